// The run's origin, kept for the pixel inspector: only when asked, the input
// and method of the run in progress or last ended, and the publishes before
// it; forgotten once the image is thresholded anew.
#include <gtest/gtest.h>

#include "run_rig.h"

namespace ostrelo::test {
namespace {

const std::vector<std::string> kBar = {".......", ".#####.", ".#####.", "......."};

void RunToEnd(RunRig<>& rig, int method) {
  rig.run->SelectMethod(method);
  rig.run->OnStep();
  while (rig.run->WaitUntilPausedOrEnded()) rig.run->OnFastForward();
}

TEST(RunOrigin, KeptOnlyWhenAsked) {
  RunRig<> rig;
  ASSERT_TRUE(rig.Open(kBar));
  RunToEnd(rig, METHOD_ZHANG_SUEN);
  EXPECT_EQ(rig.run->LastRunOrigin(), nullptr);
}

TEST(RunOrigin, EachRunStartsFromTheImageShownAndARestartForgetsIt) {
  RunRig<> rig;
  rig.run->KeepRunOrigins(true);
  ASSERT_TRUE(rig.Open(kBar));
  EXPECT_EQ(rig.run->LastRunOrigin(), nullptr);
  RunToEnd(rig, METHOD_STENTIFORD);
  const auto first = rig.run->LastRunOrigin();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->method, METHOD_STENTIFORD);
  EXPECT_EQ(first->publishesBefore, 0);
  EXPECT_EQ(first->input, Bytes(*Grid(kBar)));
  EXPECT_EQ(std::pair(first->rows, first->cols), std::pair(4, 7));

  // A Step after the end runs again on the result, which becomes the input.
  const std::vector<std::uint8_t> result = rig.WorkingImage();
  const std::int64_t publishes = rig.run->PublishCount();
  RunToEnd(rig, METHOD_AXIS_CITYBLOCK);
  const auto second = rig.run->LastRunOrigin();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->method, METHOD_AXIS_CITYBLOCK);
  EXPECT_EQ(second->publishesBefore, publishes);
  EXPECT_EQ(second->input, result);

  rig.run->OnRestart();
  EXPECT_EQ(rig.run->LastRunOrigin(), nullptr);
}

}  // namespace
}  // namespace ostrelo::test
