// A second run started from Finished works on the first run's result, as the
// user sees it. Stentiford ends only after a whole iteration marks nothing,
// so its result is final; Zhang-Suen ends after any single pass that marks
// nothing, so a run that ends on pass 2 can leave pixels that the next run's
// pass 1 deletes. The picture is the smallest the whole-run fuzzer found.
#include <gtest/gtest.h>

#include "run_rig.h"

namespace ostrelo::test {
namespace {

const std::vector<std::string> kNotch = {
    "######",
    "#.####",
    "#.####",
    "#.####",
};

std::vector<std::uint8_t> RunToEnd(RunRig<>& rig, int method) {
  rig.run->SelectMethod(method);
  rig.run->OnStep();
  while (rig.run->WaitUntilPausedOrEnded()) rig.run->OnFastForward();
  return rig.WorkingImage();
}

TEST(SecondRun, StentifordsResultIsFinal) {
  RunRig<> rig;
  ASSERT_TRUE(rig.Open(kNotch));
  const std::vector<std::uint8_t> first = RunToEnd(rig, METHOD_STENTIFORD);
  EXPECT_EQ(RunToEnd(rig, METHOD_STENTIFORD), first);
}

TEST(SecondRun, ZhangSuenEndingOnPassTwoLeavesWorkForTheNextRun) {
  RunRig<> rig;
  ASSERT_TRUE(rig.Open(kNotch));
  // pass 1 deletes (1, 2) and (2, 2), pass 2 marks nothing: the run ends
  EXPECT_EQ(RunToEnd(rig, METHOD_ZHANG_SUEN), Bytes(*Grid({
                                                   "######",
                                                   "#..###",
                                                   "#..###",
                                                   "#.####",
                                               })));
  EXPECT_EQ(rig.run->PublishCount(), 2);
  // the next run's pass 1 finds (1, 3) and (2, 3) deletable, then ends the same way
  EXPECT_EQ(RunToEnd(rig, METHOD_ZHANG_SUEN), Bytes(*Grid({
                                                   "######",
                                                   "#...##",
                                                   "#...##",
                                                   "#.####",
                                               })));
  EXPECT_EQ(rig.run->PublishCount(), 2);  // each run counts its own
}

}  // namespace
}  // namespace ostrelo::test
