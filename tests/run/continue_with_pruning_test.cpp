// A finished run going on through its pruning (the window's "Podar
// ramas..."): the steps, the history and the result are those of a run that
// prunes as it ends (the batch tool's --prune), which is the oracle; and the
// continuation is refused wherever no finished run can go on.
#include <gtest/gtest.h>

#include <cmath>

#include "run_rig.h"

namespace ostrelo::test {
namespace {

// A thick cross with arms of unequal length: spurs of several lengths.
const std::vector<std::string> kCross = {
    "..............................",
    "..............................",
    ".........###..................",
    ".........###..................",
    ".........###..................",
    ".........###..................",
    ".........###..................",
    "..#########################...",
    "..#########################...",
    "..#########################...",
    ".........###..................",
    ".........###..................",
    ".........###..................",
    ".........###..................",
    ".........###..................",
    ".........###..................",
    ".........###..................",
    "..............................",
};

void RunToEnd(RunControl& run) {
  while (run.WaitUntilPausedOrEnded()) run.OnFastForward();
}

// Opens the cross and runs Zhang-Suen on it to its end, keeping every frame
// or not; false when the picture could not be opened.
bool FinishedRun(RunRig<>& rig, bool keepEveryFrame = true) {
  rig.run->KeepEveryFrame(keepEveryFrame);
  if (!rig.Open(kCross)) return false;
  rig.run->SelectMethod(METHOD_ZHANG_SUEN);
  rig.run->OnStep();
  RunToEnd(*rig.run);
  return true;
}

struct Ended {
  std::vector<std::uint8_t> image;
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<FrameStage> stages;
  std::int64_t pruned = 0;
};

Ended Record(const RunRig<>& rig) {
  Ended ended;
  ended.image = rig.WorkingImage();
  ended.pruned = rig.run->PrunedBranches();
  const std::shared_ptr<const RunHistory> history = rig.run->History();
  for (std::size_t k = 0; history && k < history->FrameCount(); ++k) {
    FrameImage frame;
    EXPECT_TRUE(history->RenderFrame(k, frame));
    ended.frames.push_back(frame.pixels);
    ended.stages.push_back(history->Info(k).stage);
  }
  return ended;
}

TEST(ContinueWithPruning, GoesOnAsARunThatPrunesAsItEnds) {
  for (const double limit : {6.0, 12.0, 30.0}) {
    SCOPED_TRACE(limit);
    RunRig<> oracle;
    oracle.run->PruneTo(limit);
    ASSERT_TRUE(FinishedRun(oracle));
    const Ended expected = Record(oracle);

    RunRig<> rig;
    ASSERT_TRUE(FinishedRun(rig));
    const std::size_t before = rig.run->History()->FrameCount();
    ASSERT_TRUE(rig.run->ContinueWithPruning(limit));
    EXPECT_TRUE(rig.run->RunInProgress());
    // Step by step, each step one publish, until the end.
    while (rig.run->WaitUntilPausedOrEnded()) rig.run->OnStep();
    const Ended ended = Record(rig);
    EXPECT_FALSE(rig.run->EndedByStop());
    EXPECT_EQ(ended.image, expected.image);
    EXPECT_EQ(ended.pruned, expected.pruned);
    EXPECT_EQ(ended.frames, expected.frames);
    EXPECT_EQ(ended.stages, expected.stages);
    EXPECT_EQ(ended.frames.size(), before + (expected.pruned > 0 ? expected.pruned + 1 : 0));
    EXPECT_GT(expected.pruned, 0);
    // Another pruning to the same length finds nothing to do: no step, same image.
    ASSERT_TRUE(rig.run->ContinueWithPruning(limit));
    RunToEnd(*rig.run);
    EXPECT_EQ(rig.run->History()->FrameCount(), ended.frames.size());
    EXPECT_EQ(rig.WorkingImage(), expected.image);
  }
}

TEST(ContinueWithPruning, AStopKeepsTheSpursNotYetRemoved) {
  RunRig<> rig;
  ASSERT_TRUE(FinishedRun(rig));
  const std::size_t before = rig.run->History()->FrameCount();
  ASSERT_TRUE(rig.run->ContinueWithPruning(20));
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  rig.run->OnStep();  // the first spur shown marked
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  rig.run->OnStop();
  RunToEnd(*rig.run);
  EXPECT_TRUE(rig.run->EndedByStop());
  EXPECT_EQ(rig.run->PrunedBranches(), 0);
  EXPECT_EQ(rig.run->History()->FrameCount(), before + 1);
  // A stopped run does not go on.
  EXPECT_FALSE(rig.run->ContinueWithPruning(20));
}

TEST(ContinueWithPruning, IsRefusedWhereNoFinishedRunCanGoOn) {
  {
    RunRig<> rig;  // no picture
    rig.run->KeepEveryFrame(true);
    EXPECT_FALSE(rig.run->ContinueWithPruning(5));
  }
  {
    RunRig<> rig;
    rig.run->KeepEveryFrame(true);
    ASSERT_TRUE(rig.Open(kCross));
    EXPECT_FALSE(rig.run->ContinueWithPruning(5));  // loaded, no run yet
    rig.run->SelectMethod(METHOD_ZHANG_SUEN);
    rig.run->OnStep();
    ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
    EXPECT_FALSE(rig.run->ContinueWithPruning(5));  // a run in progress
    RunToEnd(*rig.run);
    for (const double limit : {0.0, -1.0, std::nan("")}) EXPECT_FALSE(rig.run->ContinueWithPruning(limit));
    rig.run->OnRestart();
    EXPECT_FALSE(rig.run->ContinueWithPruning(5));  // the run was forgotten
  }
  {
    RunRig<> rig;  // a run that kept no frames has none to go on from
    ASSERT_TRUE(FinishedRun(rig, false));
    EXPECT_FALSE(rig.run->ContinueWithPruning(5));
  }
}

}  // namespace
}  // namespace ostrelo::test
