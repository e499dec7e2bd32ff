// The run's history, kept only when asked, holds the input of the run in
// progress or last ended (what the pixel dock explains a frame against), and
// is forgotten once the image is thresholded anew.
#include <gtest/gtest.h>

#include "run_rig.h"

namespace ostrelo::test {
namespace {

const std::vector<std::string> kBar = {".......", ".#####.", ".#####.", "......."};

std::vector<std::uint8_t> InputOf(const RunHistory& history) {
  return {history.Input().begin(), history.Input().end()};
}

void RunToEnd(RunRig<>& rig, int method) {
  rig.run->SelectMethod(method);
  rig.run->OnStep();
  while (rig.run->WaitUntilPausedOrEnded()) rig.run->OnFastForward();
}

TEST(RunInput, NoHistoryUnlessAsked) {
  RunRig<> rig;
  ASSERT_TRUE(rig.Open(kBar));
  RunToEnd(rig, METHOD_ZHANG_SUEN);
  EXPECT_EQ(rig.run->History(), nullptr);
  EXPECT_EQ(rig.run->MarkedPerPublish().size(), static_cast<std::size_t>(rig.run->PublishCount()));
}

TEST(RunInput, EachRunStartsFromTheImageShownAndARestartForgetsIt) {
  RunRig<> rig;
  rig.run->KeepEveryFrame(true);
  ASSERT_TRUE(rig.Open(kBar));
  EXPECT_EQ(rig.run->History(), nullptr);
  RunToEnd(rig, METHOD_STENTIFORD);
  const auto first = rig.run->History();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Method(), METHOD_STENTIFORD);
  EXPECT_EQ(InputOf(*first), Bytes(*Grid(kBar)));
  EXPECT_EQ(std::pair(first->Height(), first->Width()), std::pair(4, 7));
  EXPECT_EQ(static_cast<std::int64_t>(first->FrameCount()), rig.run->PublishCount());

  // A Step after the end runs again on the result, which becomes the input.
  const std::vector<std::uint8_t> result = rig.WorkingImage();
  RunToEnd(rig, METHOD_AXIS_CITYBLOCK);
  const auto second = rig.run->History();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Method(), METHOD_AXIS_CITYBLOCK);
  EXPECT_EQ(InputOf(*second), result);
  EXPECT_EQ(static_cast<std::int64_t>(second->FrameCount()), rig.run->PublishCount());  // this run's alone
  EXPECT_TRUE(rig.run->MarkedPerPublish().empty());  // the medial axis marks nothing

  rig.run->OnRestart();
  EXPECT_EQ(rig.run->History(), nullptr);
}

}  // namespace
}  // namespace ostrelo::test
