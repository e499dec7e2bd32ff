// The run control outside a method's own results: the state each change shows,
// the event changes and their order, the follow-up actions, the guards of the
// run commands, and the narrow windows at the start and end of a run.
#include "run/run_control.h"

#include <gtest/gtest.h>

#include "run_rig.h"

namespace ostrelo::test {
namespace {

// Finished, stopped and out of memory look alike: a finished run's controls.
bool EndLook(std::optional<UiState> state) {
  // A window that has shown no state yet passes an empty optional, which equals none of the three
  // and gives false.
  return state == STATE_FINISHED || state == STATE_STOPPED || state == STATE_OUT_OF_MEMORY;
}

TEST(SetUiState, NamesThePicturesKindWithTheLoadedState) {
  RunRig<> rig;
  ASSERT_TRUE(rig.Open(kBlock));
  EXPECT_EQ(rig.Window().state, STATE_LOADED);
  EXPECT_EQ(rig.Window().source, PictureSource::Bmp8File);
  // The new store keeps the loaded picture's header and gets width times height pixels, so size
  // and header still agree and only the source kind differs from the loaded file.
  ImageStore grey;
  grey.header = rig.document.Header();
  grey.pixels.assign(static_cast<std::size_t>(rig.document.Width() * rig.document.Height()), 0);
  grey.source = PictureSource::ConvertedPicture;
  rig.document.ReplaceImage(std::move(grey));
  rig.run->SetUiState(STATE_LOADED);
  EXPECT_EQ(rig.Window().source, PictureSource::ConvertedPicture);
  // The window already shows this state and source, so the two checks after Restart would pass
  // even if it did nothing. The grown count proves that the look was applied again.
  const std::size_t shown = rig.Window().statesShown.size();
  rig.run->OnRestart();
  EXPECT_GT(rig.Window().statesShown.size(), shown);
  EXPECT_EQ(rig.Window().state, STATE_LOADED);
  EXPECT_EQ(rig.Window().source, PictureSource::ConvertedPicture);
}

// The four events as one value, so a whole change can be compared at once.
enum EventBit : unsigned { kIniciado = 1, kAvanzar = 2, kAvanzarFinal = 4, kDetener = 8, kAll = 15 };

// Reads the events one after another, so the value is one consistent moment only while no other
// thread changes them. With "Avanzar" and "AvanzarFinal" set it gives 2 | 4 = 6.
unsigned EventsOf(const RunControl& run) {
  return (RunEvents::Iniciado(run).IsSet() ? kIniciado : 0u) | (RunEvents::Avanzar(run).IsSet() ? kAvanzar : 0u) |
         (RunEvents::AvanzarFinal(run).IsSet() ? kAvanzarFinal : 0u) |
         (RunEvents::Detener(run).IsSet() ? kDetener : 0u);
}

// The tests own no worker here, so they may put the events into any state.
void ForceEvents(const RunControl& run, unsigned bits) {
  // Each event is written, set or reset, so nothing of the earlier state survives: bits 6 sets
  // "Avanzar" and "AvanzarFinal" and clears the other two.
  const std::pair<unsigned, const ManualResetEvent*> events[] = {
      {kIniciado, &RunEvents::Iniciado(run)}, {kAvanzar, &RunEvents::Avanzar(run)},
      {kAvanzarFinal, &RunEvents::AvanzarFinal(run)}, {kDetener, &RunEvents::Detener(run)}};
  for (const auto& [bit, event] : events) {
    // The events are held here through const pointers, so writing one needs the cast.
    auto& writable = const_cast<ManualResetEvent&>(*event);
    (bits & bit) ? writable.Set() : writable.Reset();
  }
}

// Notes the events as they stand when the look is applied and when the
// follow-up reaches the window, to check the order of a state's actions.
class OrderProbePort : public HeadlessUiPort {
 public:
  // Not owned. It must be filled in before the first state is shown, because the overrides below
  // dereference it without a null test.
  const RunControl* run = nullptr;
  // Optional, because 0 is a real reading (no event set) and must differ from a look that was
  // never applied.
  std::optional<unsigned> eventsAtLook;
  std::optional<unsigned> eventsAtFollowUp;

  void ShowState(UiState state, PictureSource source) override {
    eventsAtLook = EventsOf(*run);
    HeadlessUiPort::ShowState(state, source);
  }
  // The threshold value and the redraw are both follow-ups and share one field. If a state caused
  // both, the later reading would stay.
  void ShowThresholdValue(int value) override {
    eventsAtFollowUp = EventsOf(*run);
    HeadlessUiPort::ShowThresholdValue(value);
  }
  void RedrawView() override {
    eventsAtFollowUp = EventsOf(*run);
    HeadlessUiPort::RedrawView();
  }
};

// The state is a plain int so that the table can also hold numbers that are no UiState. The two
// masks combine as (before & ~cleared) | set.
struct EventRow {
  int state;
  unsigned cleared;
  unsigned set;
};

// STATE_START clears 8 | 4 | 2 = 14, so from 15 only "Iniciado" (1) is left. STATE_FINISHED sets 4
// | 2 = 6, so from 0 it gives 6, and from 15 it stays 15. The rows with two zero masks must leave
// the events as they were.
constexpr EventRow kEventChanges[] = {
    {STATE_IDLE, kAll, 0},
    {STATE_LOADED, kAll, 0},
    {STATE_LOAD_FAILED, kAll, 0},
    {STATE_START, kDetener | kAvanzarFinal | kAvanzar, 0},  // "Iniciado" is the worker's
    {STATE_RUNNING, kAvanzarFinal, 0},
    {STATE_FINISHED, 0, kAvanzarFinal | kAvanzar},
    {STATE_STOPPED, 0, kAvanzarFinal | kAvanzar},
    {STATE_OUT_OF_MEMORY, 0, kAvanzarFinal | kAvanzar},
    {2, 0, 0},
    {6, 0, 0},
    {-1, 0, 0},
};

TEST(SetUiState, AppliesTheLookThenChangesTheEventsThenFollowsUp) {
  for (const EventRow& row : kEventChanges) {
    // Both extremes are needed: starting from 0 shows which events a state sets, starting from 15
    // which ones it clears. Either start alone would hide half of the change.
    for (const unsigned before : {0u, unsigned{kAll}}) {
      SCOPED_TRACE(testing::Message() << "state " << row.state << ", events before " << before);
      RunRig<OrderProbePort> rig;  // no image: STATE_START cannot start a worker
      rig.port.run = rig.run.get();
      ForceEvents(*rig.run, before);

      rig.run->SetUiState(row.state);

      const unsigned after = (before & ~row.cleared) | row.set;
      EXPECT_EQ(EventsOf(*rig.run), after);
      const HeadlessWindow window = rig.Window();
      // A number that is no state must not reach the window at all, so there is no look to compare
      // and the row ends here.
      if (!IsUiState(row.state)) {
        EXPECT_TRUE(window.statesShown.empty());
        EXPECT_FALSE(rig.port.eventsAtFollowUp.has_value());
        continue;
      }
      ASSERT_EQ(window.statesShown.size(), 1u);
      EXPECT_EQ(window.statesShown[0], row.state);
      // The look must still see the old events. Had they been changed first, this reading would
      // equal `after` in the rows where the two differ.
      EXPECT_EQ(rig.port.eventsAtLook, before);
      // A state may have no follow-up, so the order is checked only where one was noted.
      if (rig.port.eventsAtFollowUp) {
        EXPECT_EQ(*rig.port.eventsAtFollowUp, after);
      }
    }
  }
}

// The cases tell truncation from its neighbours: 12.7 would round to 13, and -7.9 would become -8
// with floor. -0.5 must show "0" without a sign.
TEST(SetUiState, IdleShowsTheThresholdTruncatedTowardZero) {
  constexpr std::pair<float, const char*> kCases[] = {
      {1.0f, "1"}, {12.7f, "12"}, {-7.9f, "-7"}, {-0.5f, "0"}, {255.0f, "255"}, {-255.0f, "-255"}};
  for (const auto& [threshold, shown] : kCases) {
    RunRig<> rig;
    rig.document.SetThreshold(threshold);
    rig.run->SetUiState(STATE_IDLE);
    EXPECT_EQ(rig.Window().valueBoxText, shown) << threshold;
  }
}

// One rig goes through all the listed states without a reset in between, so a write by any of them
// would still be seen at the end.
TEST(SetUiState, NoOtherStateWritesTheValueBox) {
  RunRig<> rig;
  for (int state : {STATE_LOADED, STATE_LOAD_FAILED, STATE_START, STATE_RUNNING, STATE_FINISHED}) {
    rig.run->SetUiState(state);
  }
  EXPECT_FALSE(rig.Window().valueBoxText.has_value());
}

TEST(SetUiState, LoadStatesThresholdAgainAndRedraw) {
  RunRig<> rig;
  ASSERT_TRUE(rig.Open(kBlock));
  const auto thresholded = rig.WorkingImage();
  EXPECT_EQ(thresholded, Bytes(*Grid(kBlock)));
  EXPECT_EQ(rig.Window().redraws, 1);

  // A failed load keeps the earlier image and thresholds it at the new value.
  rig.document.SetThreshold(0.0f);  // every pixel passes: all background
  // The failed load must do the same work as a good one: threshold the kept picture with the new
  // value, then redraw once, which brings the count from 1 to 2.
  rig.OpenMissingFile();
  EXPECT_EQ(rig.WorkingImage(), std::vector<std::uint8_t>(thresholded.size(), PIXEL_BACKGROUND));
  EXPECT_EQ(rig.Window().state, STATE_LOAD_FAILED);
  EXPECT_EQ(rig.Window().redraws, 2);
}

TEST(SetUiState, StartWithoutAWorkingImageStartsNoWorkerAndTheNextStepTriesAgain) {
  RunRig<> rig;
  const auto path = WritePictureBmp(kBlock);
  ASSERT_TRUE(rig.document.LoadBmpFile(path));  // loaded but never thresholded
  std::filesystem::remove(path);

  rig.run->OnStep();
  // The look changes to STATE_START even though no worker could start, so the look alone does not
  // tell that a run is going on. The checks below ask the run itself.
  EXPECT_EQ(rig.Window().state, STATE_START);
  EXPECT_FALSE(rig.run->RunInProgress());
  EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded());
  EXPECT_EQ(EventsOf(*rig.run), 0u);

  // Supplies the missing working image without changing the state, so the next Step is given from
  // STATE_START and must still be able to begin the run.
  rig.document.Binarize();
  rig.run->OnStep();
  EXPECT_TRUE(rig.run->WaitUntilPausedOrEnded());
  EXPECT_TRUE(RunEvents::Iniciado(*rig.run).IsSet());
}

// The state a refused command is tried in.
enum class Situation { kNothingLoaded, kFirstLoadFailed, kLoaded, kRunPaused, kRunFinished };

// The situations build on each other: a finished run passes through the loaded and the paused one.
// It returns void because the ASSERT macros leave their function with a plain return.
void Prepare(RunRig<>& rig, Situation setup) {
  if (setup == Situation::kNothingLoaded) return;
  if (setup == Situation::kFirstLoadFailed) return rig.OpenMissingFile();
  ASSERT_TRUE(rig.Open(kBlock));
  if (setup == Situation::kLoaded) return;
  rig.run->SelectMethod(METHOD_ZHANG_SUEN);
  rig.run->OnStep();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  // The first Step only begins the run, which pauses before it publishes anything. This second one
  // lets it go on to the next pause, so the paused situation has a grid already shown.
  rig.run->OnStep();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  if (setup == Situation::kRunPaused) return;
  rig.run->OnFastForward();
  ASSERT_FALSE(rig.run->WaitUntilPausedOrEnded());
}

enum class Command { kStep, kFastForward, kStop, kRestart };

// Each case returns the void call directly, so no case falls through into the next.
void Give(RunControl& run, Command command) {
  switch (command) {
    case Command::kStep: return run.OnStep();
    case Command::kFastForward: return run.OnFastForward();
    case Command::kStop: return run.OnStop();
    case Command::kRestart: return run.OnRestart();
  }
}

struct RefusedRow {
  const char* name;
  Situation setup;
  Command command;
};

// Each row pairs a command with a situation in which it must have no effect. The names become part
// of the test names, so they must be unique and hold only letters, digits or underscores.
constexpr RefusedRow kRefused[] = {
    {"StepWithNothingLoaded", Situation::kNothingLoaded, Command::kStep},
    {"FastForwardWithNothingLoaded", Situation::kNothingLoaded, Command::kFastForward},
    {"StopWithNothingLoaded", Situation::kNothingLoaded, Command::kStop},
    {"RestartWithNothingLoaded", Situation::kNothingLoaded, Command::kRestart},
    {"StepAfterAFailedFirstLoad", Situation::kFirstLoadFailed, Command::kStep},
    {"StopAfterALoad", Situation::kLoaded, Command::kStop},
    {"RestartDuringARun", Situation::kRunPaused, Command::kRestart},
    {"FastForwardAfterARun", Situation::kRunFinished, Command::kFastForward},
    {"StopAfterARun", Situation::kRunFinished, Command::kStop},
};

class RefusedCommand : public testing::TestWithParam<RefusedRow> {};

TEST_P(RefusedCommand, ChangesNothing) {
  RunRig<> rig;
  Prepare(rig, GetParam().setup);
  // A copy of the window, not a view of it, so the command cannot change what it is compared with.
  const HeadlessWindow before = rig.Window();
  const unsigned eventsBefore = EventsOf(*rig.run);
  const auto imageBefore = rig.WorkingImage();
  const bool runBefore = rig.run->RunInProgress();

  Give(*rig.run, GetParam().command);

  // The wait comes before the comparisons: a worker that was wrongly started or released comes to
  // rest first, and its traces are then in the values read below. It answers true for the paused
  // run and false where there is none.
  EXPECT_EQ(rig.run->WaitUntilPausedOrEnded(), runBefore);
  const HeadlessWindow after = rig.Window();
  EXPECT_EQ(after.statesShown, before.statesShown);
  EXPECT_EQ(after.redraws, before.redraws);
  EXPECT_EQ(after.invalidations, before.invalidations);
  EXPECT_EQ(EventsOf(*rig.run), eventsBefore);
  EXPECT_EQ(rig.WorkingImage(), imageBefore);
  EXPECT_EQ(rig.run->RunInProgress(), runBefore);
}

INSTANTIATE_TEST_SUITE_P(Guards, RefusedCommand, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// A paused run still counts as in progress and refuses an open, while a finished one allows it
// again.
TEST(OpenAllowed, OnlyWhileNoRunIsInProgress) {
  constexpr std::pair<Situation, bool> kCases[] = {{Situation::kNothingLoaded, true},
                                               {Situation::kLoaded, true},
                                               {Situation::kRunPaused, false},
                                               {Situation::kRunFinished, true}};
  for (const auto& [setup, allowed] : kCases) {
    RunRig<> rig;
    Prepare(rig, setup);
    EXPECT_EQ(rig.run->OpenAllowed(), allowed) << static_cast<int>(setup);
  }
}

TEST(RunCommands, LeaveTheLookOfTheirState) {
  RunRig<> rig;
  rig.run->SetUiState(STATE_IDLE);
  EXPECT_EQ(rig.Window().state, STATE_IDLE);
  EXPECT_EQ(rig.Window().valueBoxText, "1");
  ASSERT_TRUE(rig.Open(kBlock));
  const auto thresholded = rig.WorkingImage();

  auto expectState = [&rig](UiState state) { EXPECT_EQ(rig.Window().state, state) << state; };
  expectState(STATE_LOADED);
  rig.run->OnStep();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  // Steps do not change the look: it stays at STATE_START from the first pause through the next
  // one, until Stop is given.
  expectState(STATE_START);
  rig.run->OnStep();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  expectState(STATE_START);
  rig.run->OnStop();
  // Stop shows its look at once, before the worker has ended. The same check after the wait makes
  // sure that the worker's end does not replace it with the finished look.
  expectState(STATE_STOPPED);
  ASSERT_FALSE(rig.run->WaitUntilPausedOrEnded());
  expectState(STATE_STOPPED);
  EXPECT_TRUE(rig.run->EndedByStop());
  // A stopped run keeps what its passes have removed so far. Only the Restart below brings the
  // thresholded image back.
  EXPECT_NE(rig.WorkingImage(), thresholded);

  rig.run->OnRestart();
  expectState(STATE_LOADED);
  EXPECT_EQ(rig.WorkingImage(), thresholded);
  EXPECT_EQ(EventsOf(*rig.run), 0u);
}

TEST(RunCommands, WaitUntilPausedOrEndedAnswersAtOnceWithoutARun) {
  RunRig<> rig;
  EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded());
  ASSERT_TRUE(rig.Open(kBlock));
  EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded());
}

// Between STATE_START and the worker's WorkerBegin "Iniciado" is still
// clear, yet the run has begun: a Step must not start a second worker.
TEST(RunWindows, CommandsWhileTheWorkerStartsTreatTheRunAsInProgress) {
  RunRig<GatedPort> rig;
  ASSERT_TRUE(rig.Open(kBlock));
  // The gate has to be armed before the Step that starts the worker, or the worker could be past
  // it already. WaitUntilHeld then makes the checks below run inside the window instead of racing
  // with it.
  rig.port.Arm(GatedPort::Gate::kWorkerBegin);
  rig.run->OnStep();
  rig.port.WaitUntilHeld();

  EXPECT_FALSE(RunEvents::Iniciado(*rig.run).IsSet());
  EXPECT_TRUE(rig.run->RunInProgress());
  EXPECT_FALSE(rig.run->OpenAllowed());
  const std::size_t looks = rig.Window().statesShown.size();
  rig.run->OnRestart();
  EXPECT_EQ(rig.Window().statesShown.size(), looks);
  // The event stays set until it is reset, so a Step given before the worker reaches its first
  // pause is not lost. That is why the run is found at its second pause with one publish.
  rig.run->OnStep();  // releases the first pause instead of starting again
  EXPECT_EQ(rig.Window().statesShown.size(), looks);

  rig.port.Open();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  EXPECT_EQ(rig.run->PublishCount(), 1);
}

// Stop and Fast forward given while the worker still copies the image are
// taken at once: the run does not first pause at its first step.
TEST(RunWindows, StopAndFastForwardWhileTheWorkerStartsAreTaken) {
  const Reference reference = RunReference(METHOD_STENTIFORD, kBlock);
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "Stop" : "Fast forward");
    RunRig<GatedPort> rig;
    ASSERT_TRUE(rig.Open(kBlock));
    const auto thresholded = rig.WorkingImage();
    rig.port.Arm(GatedPort::Gate::kWorkerBegin);
    rig.run->OnStep();
    rig.port.WaitUntilHeld();
    stop ? rig.run->OnStop() : rig.run->OnFastForward();
    EXPECT_EQ(rig.Window().state, stop ? STATE_STOPPED : STATE_RUNNING);

    rig.port.Open();
    EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded()) << "the run paused as if nothing was asked";
    EXPECT_EQ(rig.run->EndedByStop(), stop);
    EXPECT_EQ(rig.Window().state, stop ? STATE_STOPPED : STATE_FINISHED);
    if (stop) {
      // The stop was there before the first pass, so nothing was published and the image is still
      // the thresholded one.
      EXPECT_EQ(rig.run->PublishCount(), 0);
      EXPECT_EQ(rig.WorkingImage(), thresholded);
    } else {
      EXPECT_EQ(rig.run->PublishCount(), static_cast<std::int64_t>(reference.publishes.size()));
      EXPECT_EQ(rig.WorkingImage(), reference.publishes.back());
    }
  }
}

// Loads the block, arms `gate` and starts a run that waits at its first pause.
void StartGatedRun(RunRig<GatedPort>& rig, GatedPort::Gate gate) {
  // The armed gate lies later in the run than the first pause, so the run can reach that pause
  // without being held.
  ASSERT_TRUE(rig.Open(kBlock));
  rig.port.Arm(gate);
  rig.run->OnStep();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
}

// WorkerEnd clears "Iniciado" before it puts the controls into
// STATE_FINISHED, which also sets "AvanzarFinal" and "Avanzar": a run started
// in between would be pushed to its end by the old one.
TEST(RunWindows, CommandsWhileTheWorkerEndsStartNoNewRun) {
  RunRig<GatedPort> rig;
  StartGatedRun(rig, GatedPort::Gate::kFinishedLook);
  rig.run->OnFastForward();
  // Waits for the gate and not for the run's end, since the worker is held before its finished
  // look and cannot end until the gate opens.
  rig.port.WaitUntilHeld();

  EXPECT_FALSE(RunEvents::Iniciado(*rig.run).IsSet());
  EXPECT_FALSE(rig.run->OpenAllowed());
  const std::size_t looks = rig.Window().statesShown.size();
  rig.run->OnStep();
  rig.run->OnRestart();
  // A new run would have shown STATE_START and a restart STATE_LOADED, so an unchanged count shows
  // that both commands were refused.
  EXPECT_EQ(rig.Window().statesShown.size(), looks);

  rig.port.Open();
  EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded());
  EXPECT_EQ(rig.Window().state, STATE_FINISHED);
  EXPECT_TRUE(rig.run->OpenAllowed());
}

TEST(RunWindows, FastForwardAfterStopHoldsTheRunningLookUntilTheWorkerEnds) {
  RunRig<GatedPort> rig;
  StartGatedRun(rig, GatedPort::Gate::kDialogHidden);
  rig.run->OnStop();
  // The worker is held after it took the stop but before it cleared "Iniciado", so the run still
  // counts as in progress and Fast forward is accepted.
  rig.port.WaitUntilHeld();

  EXPECT_TRUE(RunEvents::Iniciado(*rig.run).IsSet());
  EXPECT_FALSE(rig.run->OpenAllowed());
  rig.run->OnFastForward();
  EXPECT_EQ(rig.Window().state, STATE_RUNNING);

  rig.port.Open();
  EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded());
  const HeadlessWindow window = rig.Window();
  // stateAt subtracts from the size, so with fewer than three states the unsigned index would wrap
  // around. The ASSERT ends the test before that.
  ASSERT_GE(window.statesShown.size(), 3u);
  const auto stateAt = [&window](std::size_t fromEnd) {
    return window.statesShown[window.statesShown.size() - fromEnd];
  };
  // Read from the end, the last three looks are Stop's, Fast forward's and the worker's, so the
  // running look stays only until the worker ends.
  EXPECT_TRUE(EndLook(stateAt(3))) << stateAt(3);  // Stop
  EXPECT_EQ(stateAt(2), STATE_RUNNING);             // Fast forward
  EXPECT_TRUE(EndLook(stateAt(1))) << stateAt(1);  // WorkerEnd
}

}  // namespace
}  // namespace ostrelo::test
