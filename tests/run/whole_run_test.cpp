// Whole runs of every method through the run control with the real workers:
// stepping, fast forward, stop at different points, and closing mid-run.
// Each run is compared with the same method body run without pauses, so
// what is checked here is how the run control releases, shows and ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "run_rig.h"

namespace ostrelo::test {
namespace {

class WholeRun : public testing::TestWithParam<MethodCase> {
 protected:
  int Method() const { return GetParam().method; }
  void OpenAndStart() {
    rig_.run->SelectMethod(Method());
    ASSERT_TRUE(rig_.Open(kBlock));
    rig_.run->OnStep();
    ASSERT_TRUE(rig_.run->WaitUntilPausedOrEnded());
  }
  void ExpectEndedLike(const Reference& reference) {
    EXPECT_FALSE(rig_.run->WaitUntilPausedOrEnded());
    EXPECT_EQ(rig_.run->PublishCount(), static_cast<std::int64_t>(reference.publishes.size()));
    EXPECT_EQ(rig_.WorkingImage(), reference.publishes.back());
    EXPECT_EQ(rig_.PaletteEntry(PIXEL_MARKED), kRed);  // black-and-white again
    const HeadlessWindow window = rig_.Window();
    EXPECT_EQ(window.state, STATE_FINISHED);
    // Fast forward copies only some publishes into the working image.
    EXPECT_GE(window.invalidations, 1);
    EXPECT_LE(window.invalidations, rig_.run->PublishCount());
    EXPECT_FALSE(window.progressDialogShown);
    EXPECT_FALSE(RunEvents::Iniciado(*rig_.run).IsSet());
    EXPECT_TRUE(rig_.run->OpenAllowed());
    // The end message follows the end of the run; joining the worker waits for it.
    rig_.run.reset();
    EXPECT_EQ(rig_.Window().endMessages, std::vector<std::string>{"Fin del algoritmo"});
  }

  RunRig<> rig_;
};

TEST_P(WholeRun, FirstStepComputesNothingAndEachLaterStepReleasesOnePublish) {
  const Reference reference = RunReference(Method(), kBlock);
  ASSERT_EQ(reference.pauses, static_cast<int>(reference.publishes.size()));
  OpenAndStart();
  EXPECT_EQ(rig_.run->PublishCount(), 0);
  EXPECT_EQ(rig_.WorkingImage(), Bytes(*Grid(kBlock)));
  EXPECT_TRUE(RunEvents::Iniciado(*rig_.run).IsSet());

  for (std::size_t k = 0; k < reference.publishes.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "publish " << k + 1);
    rig_.run->OnStep();
    EXPECT_EQ(rig_.run->WaitUntilPausedOrEnded(), k + 1 < reference.publishes.size());
    EXPECT_EQ(rig_.run->PublishCount(), static_cast<std::int64_t>(k + 1));
    EXPECT_EQ(rig_.WorkingImage(), reference.publishes[k]);
    EXPECT_EQ(rig_.Window().invalidations, static_cast<std::int64_t>(k + 1));
    // The medial axis shows its distance map (from the second publish) in grey.
    if (IsAxisMethod(Method()) && k == 1) {
      EXPECT_EQ(rig_.PaletteEntry(PIXEL_MARKED), kGrey50);
    }
  }
  ExpectEndedLike(reference);
}

TEST_P(WholeRun, FastForwardRunsToTheEndOfTheStageUnderWay) {
  const Reference reference = RunReference(Method(), kBlock);
  OpenAndStart();
  int fastForwards = 0;
  do {
    // Neither fast forward nor the medial axis's stage boundaries leave the
    // run's states: the status line keeps what the start wrote.
    const std::vector<UiState> shown = rig_.Window().statesShown;
    const auto start = std::find(shown.begin(), shown.end(), STATE_START);
    ASSERT_NE(start, shown.end());
    EXPECT_TRUE(std::all_of(start, shown.end(), [](UiState s) { return s == STATE_START || s == STATE_RUNNING; }));
    rig_.run->OnFastForward();
    ++fastForwards;
  } while (rig_.run->WaitUntilPausedOrEnded());
  // The medial axis halts before its distance and its skeleton stage.
  EXPECT_EQ(fastForwards, IsAxisMethod(Method()) ? 3 : 1);
  ExpectEndedLike(reference);
}

TEST_P(WholeRun, ProgressDialogShowsStentifordsTemplateOfEachPass) {
  const bool stentiford = Method() == METHOD_STENTIFORD;
  OpenAndStart();
  EXPECT_EQ(rig_.Window().progressDialogShown, stentiford);
  EXPECT_FALSE(rig_.Window().templateShown);
  for (int pass = 0; pass < (stentiford ? 4 : 2); ++pass) {
    rig_.run->OnStep();
    ASSERT_TRUE(rig_.run->WaitUntilPausedOrEnded());
    const HeadlessWindow window = rig_.Window();
    EXPECT_EQ(window.templateShown, stentiford);
    if (stentiford) {
      EXPECT_EQ(window.templateCells, kStentifordTemplates[pass]) << pass;
    }
  }
}

TEST_P(WholeRun, MethodChosenDuringARunAppliesToTheNextRun) {
  const Reference reference = RunReference(Method(), kBlock);
  OpenAndStart();
  rig_.run->SelectMethod(Method() == METHOD_ZHANG_SUEN ? METHOD_STENTIFORD : METHOD_ZHANG_SUEN);
  do rig_.run->OnFastForward();
  while (rig_.run->WaitUntilPausedOrEnded());
  ExpectEndedLike(reference);
}

TEST_P(WholeRun, AnEmptyImageStillRunsToItsEnd) {
  const Reference reference = RunReference(Method(), {});
  rig_.run->SelectMethod(Method());
  ASSERT_TRUE(rig_.Open({}));
  rig_.run->OnStep();
  ASSERT_TRUE(rig_.run->WaitUntilPausedOrEnded());
  do rig_.run->OnFastForward();
  while (rig_.run->WaitUntilPausedOrEnded());
  EXPECT_EQ(rig_.run->PublishCount(), static_cast<std::int64_t>(reference.publishes.size()));
  EXPECT_EQ(rig_.Window().state, STATE_FINISHED);
}

// Closing while the worker waits at a pause stops and joins it; the run
// still ends through WorkerEnd.
TEST_P(WholeRun, DestroyingTheRunControlWhilePausedJoinsTheWorker) {
  OpenAndStart();
  rig_.run->OnStep();
  ASSERT_TRUE(rig_.run->WaitUntilPausedOrEnded());
  rig_.run.reset();
  const HeadlessWindow window = rig_.Window();
  EXPECT_TRUE(window.released);
  EXPECT_EQ(window.endMessages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Methods, WholeRun, testing::ValuesIn(kMethods),
                         [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
  const char* name;
  int method;
  int stopAtPause;  // 0: the last pause of the run
  bool marksLeft;   // the image left shows the last marks in red
};

constexpr StopCase kStops[] = {
    // A thinning run ends on the last pass it showed, marks and all; a stop
    // before the first pass leaves the picture as it was.
    {"StentifordBeforeFirstPass", METHOD_STENTIFORD, 1, false},
    {"StentifordAfterSecondPass", METHOD_STENTIFORD, 3, true},
    {"ZhangSuenBeforeFirstPass", METHOD_ZHANG_SUEN, 1, false},
    {"ZhangSuenBeforeSecondPass", METHOD_ZHANG_SUEN, 2, true},
    // The medial axis ends the stage under way and passes its later stage
    // boundaries without a pause; its skeleton stage then decides nothing.
    {"AxisBeforeBorder", METHOD_AXIS_CITYBLOCK, 1, false},
    {"AxisInDistanceStage", METHOD_AXIS_EUCLIDEAN, 5, false},
    {"AxisBeforeSkeleton", METHOD_AXIS_CHESSBOARD, 0, false},
};

class StopDuringRun : public testing::TestWithParam<StopCase> {};

// After a Stop the worker runs straight to its end: it never pauses again
// and never puts the running look back, which would offer Step, Fast
// forward and Stop while Open and Restart stay refused.
TEST_P(StopDuringRun, EndsWithTheMethodsOwnOutcomeWithoutAnotherPause) {
  const StopCase& stop = GetParam();
  const int stopAtPause = stop.stopAtPause ? stop.stopAtPause : RunReference(stop.method, kBlock).pauses;
  const Reference reference = RunReference(stop.method, kBlock, stopAtPause);
  RunRig<> rig;
  rig.run->KeepEveryFrame(true);
  rig.run->SelectMethod(stop.method);
  ASSERT_TRUE(rig.Open(kBlock));
  for (int pause = 1; pause <= stopAtPause; ++pause) {
    rig.run->OnStep();
    ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded()) << pause;
  }

  const std::size_t looksBeforeStop = rig.Window().statesShown.size();
  rig.run->OnStop();
  EXPECT_EQ(rig.Window().state, STATE_STOPPED);
  EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded()) << "the stopped worker paused again";

  const HeadlessWindow window = rig.Window();
  ASSERT_GT(window.statesShown.size(), looksBeforeStop);
  for (std::size_t look = looksBeforeStop; look < window.statesShown.size(); ++look) {
    EXPECT_TRUE(window.statesShown[look] == STATE_STOPPED || window.statesShown[look] == STATE_FINISHED) << look;
  }
  EXPECT_EQ(rig.run->PublishCount(), static_cast<std::int64_t>(reference.publishes.size()));
  const auto image = rig.WorkingImage();
  EXPECT_EQ(image, reference.publishes.empty() ? Bytes(*Grid(kBlock)) : reference.publishes.back());
  EXPECT_EQ(std::count(image.begin(), image.end(), PIXEL_MARKED) > 0, stop.marksLeft);
  EXPECT_EQ(window.state, STATE_STOPPED);
  EXPECT_TRUE(rig.run->EndedByStop());
  // The timeline names the stopped run's last frame, and whatever the method
  // published after the Stop, as stopped: never as a stage it did not reach.
  const std::shared_ptr<const RunHistory> history = rig.run->History();
  ASSERT_TRUE(history);
  EXPECT_TRUE(history->StoppedAt());
  const std::size_t frames = history->FrameCount();
  if (frames > 0) {
    EXPECT_TRUE(history->Info(frames - 1).stopped);
  }
  if (frames > 1) {
    EXPECT_FALSE(history->Info(0).stopped);
  }
  EXPECT_TRUE(rig.run->OpenAllowed());
  rig.run.reset();
  EXPECT_EQ(rig.Window().endMessages, std::vector<std::string>{"Algoritmo detenido"});
}

INSTANTIATE_TEST_SUITE_P(Points, StopDuringRun, testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

// The worker sits in its end message box, which closes only when the run
// control releases the port's waiters; a second run was started meanwhile.
TEST(Closing, DestroyingTheRunControlReleasesOpenEndMessagesAndJoinsEveryWorker) {
  RunRig<GatedPort> rig;
  ASSERT_TRUE(rig.Open(kBlock));
  rig.port.Arm(GatedPort::Gate::kEndMessage);
  for (int run = 0; run < 2; ++run) {
    rig.run->OnStep();
    ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
    rig.run->OnFastForward();
    ASSERT_FALSE(rig.run->WaitUntilPausedOrEnded());
    rig.port.WaitUntilHeld();
    rig.run->OnRestart();
  }
  rig.run->OnStep();  // a third run, paused at its start
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());

  rig.run.reset();
  const HeadlessWindow window = rig.Window();
  EXPECT_TRUE(window.released);
  EXPECT_EQ(window.endMessages.size(), 3u);
}

}  // namespace
}  // namespace ostrelo::test
