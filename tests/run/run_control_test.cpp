// The run control outside a method's own results: the look of each state,
// the event changes and their order, the follow-up actions, the guards of the
// run commands, and the narrow windows at the start and end of a run.
#include "run/run_control.h"

#include <gtest/gtest.h>

#include "run_rig.h"

namespace ostrelo::test {
namespace {

constexpr int U = ID_UNBOUND;

struct LookRow {
  int state;
  bool slider;
  const char* status;  // null: the status line is left as it is
  std::array<int, kToolbarSlotCount> slots;
};

constexpr LookRow kLooks[] = {
    {STATE_IDLE, false, "Seleccione BMP a cargar.", {57601, U, U, U, U}},
    {STATE_LOADED, true, "Archivo BMP cargado.", {57601, 32774, U, U, U}},
    {STATE_LOAD_FAILED, true, "No es un fichero BMP de 8 bpp, o est\xC3\xA1 comprimido.", {57601, 32774, U, U, U}},
    {STATE_START, false, "<< Algoritmo iniciado. >>", {U, 32774, 32775, 32783, U}},
    {STATE_RUNNING, false, nullptr, {U, 32774, 32775, 32783, U}},
    {STATE_FINISHED, false, "Algoritmo finalizado.", {57601, U, U, U, 32782}},
    {STATE_STOPPED, false, "Algoritmo detenido.", {57601, U, U, U, 32782}},
    {STATE_OUT_OF_MEMORY, false, "Memoria insuficiente: el algoritmo se ha interrumpido.", {57601, U, U, U, 32782}},
};

TEST(LookOf, GivesEachStateItsSliderStatusTextAndBindings) {
  for (const LookRow& row : kLooks) {
    SCOPED_TRACE(row.state);
    const StateLook* look = LookOf(row.state);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->sliderEnabled, row.slider);
    EXPECT_EQ(look->statusText, row.status ? std::optional<std::string>(row.status) : std::nullopt);
    EXPECT_EQ(look->slotCommands, row.slots);
  }
  for (int notAState : {-1, 2, 6, 10, 57601}) EXPECT_EQ(LookOf(notAState), nullptr) << notAState;
}

// A picture converted from another kind is no BMP file: only its loaded
// state's text differs, and only that state's.
TEST(LookOf, AConvertedPictureLoadsAsAnImage) {
  for (const LookRow& row : kLooks) {
    SCOPED_TRACE(row.state);
    const StateLook* bmp = LookOf(row.state, PictureSource::Bmp8File);
    const StateLook* converted = LookOf(row.state, PictureSource::ConvertedPicture);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->sliderEnabled, bmp->sliderEnabled);
    EXPECT_EQ(converted->slotCommands, bmp->slotCommands);
    EXPECT_EQ(converted->statusText, row.state == STATE_LOADED ? "Imagen cargada." : bmp->statusText);
  }
}

TEST(LookOf, TheDocumentsSourceChoosesTheLoadedText) {
  RunRig<> rig;
  ASSERT_TRUE(rig.Open(kBlock));
  EXPECT_EQ(rig.Window().statusText, "Archivo BMP cargado.");
  ImageStore grey;
  grey.header = rig.document.Header();
  grey.pixels.assign(static_cast<std::size_t>(rig.document.Width() * rig.document.Height()), 0);
  grey.source = PictureSource::ConvertedPicture;
  rig.document.ReplaceImage(std::move(grey));
  rig.run->SetUiState(STATE_LOADED);
  EXPECT_EQ(rig.Window().statusText, "Imagen cargada.");
  rig.run->OnRestart();
  EXPECT_EQ(rig.Window().statusText, "Imagen cargada.");
}

// The four events as one value, so a whole change can be compared at once.
enum EventBit : unsigned { kIniciado = 1, kAvanzar = 2, kAvanzarFinal = 4, kDetener = 8, kAll = 15 };

unsigned EventsOf(const RunControl& run) {
  return (run.Iniciado().IsSet() ? kIniciado : 0u) | (run.Avanzar().IsSet() ? kAvanzar : 0u) |
         (run.AvanzarFinal().IsSet() ? kAvanzarFinal : 0u) | (run.Detener().IsSet() ? kDetener : 0u);
}

// The tests own no worker here, so they may put the events into any state.
void ForceEvents(const RunControl& run, unsigned bits) {
  const std::pair<unsigned, const ManualResetEvent*> events[] = {
      {kIniciado, &run.Iniciado()}, {kAvanzar, &run.Avanzar()},
      {kAvanzarFinal, &run.AvanzarFinal()}, {kDetener, &run.Detener()}};
  for (const auto& [bit, event] : events) {
    auto& writable = const_cast<ManualResetEvent&>(*event);
    (bits & bit) ? writable.Set() : writable.Reset();
  }
}

// Notes the events as they stand when the look is applied and when the
// follow-up reaches the window, to check the order of a state's actions.
class OrderProbePort : public HeadlessUiPort {
 public:
  const RunControl* run = nullptr;
  std::optional<unsigned> eventsAtLook;
  std::optional<unsigned> eventsAtFollowUp;

  void ApplyLook(const StateLook& look) override {
    eventsAtLook = EventsOf(*run);
    HeadlessUiPort::ApplyLook(look);
  }
  void ShowThresholdValue(int value) override {
    eventsAtFollowUp = EventsOf(*run);
    HeadlessUiPort::ShowThresholdValue(value);
  }
  void RedrawView() override {
    eventsAtFollowUp = EventsOf(*run);
    HeadlessUiPort::RedrawView();
  }
};

struct EventRow {
  int state;
  unsigned cleared;
  unsigned set;
};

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
    for (const unsigned before : {0u, unsigned{kAll}}) {
      SCOPED_TRACE(testing::Message() << "state " << row.state << ", events before " << before);
      RunRig<OrderProbePort> rig;  // no image: STATE_START cannot start a worker
      rig.port.run = rig.run.get();
      ForceEvents(*rig.run, before);

      rig.run->SetUiState(row.state);

      const unsigned after = (before & ~row.cleared) | row.set;
      EXPECT_EQ(EventsOf(*rig.run), after);
      const HeadlessWindow window = rig.Window();
      if (LookOf(row.state) == nullptr) {
        EXPECT_TRUE(window.looksApplied.empty());
        EXPECT_FALSE(rig.port.eventsAtFollowUp.has_value());
        continue;
      }
      ASSERT_EQ(window.looksApplied.size(), 1u);
      EXPECT_EQ(window.looksApplied[0].slotCommands, LookOf(row.state)->slotCommands);
      EXPECT_EQ(rig.port.eventsAtLook, before);
      if (rig.port.eventsAtFollowUp) {
        EXPECT_EQ(*rig.port.eventsAtFollowUp, after);
      }
    }
  }
}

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
  rig.OpenMissingFile();
  EXPECT_EQ(rig.WorkingImage(), std::vector<std::uint8_t>(thresholded.size(), PIXEL_BACKGROUND));
  EXPECT_EQ(rig.Window().statusText, "No es un fichero BMP de 8 bpp, o est\xC3\xA1 comprimido.");
  EXPECT_EQ(rig.Window().redraws, 2);
}

TEST(SetUiState, StartWithoutAWorkingImageStartsNoWorkerAndTheNextStepTriesAgain) {
  RunRig<> rig;
  const auto path = WritePictureBmp(kBlock);
  ASSERT_TRUE(rig.document.LoadBmpFile(path));  // loaded but never thresholded
  std::filesystem::remove(path);

  rig.run->OnStep();
  EXPECT_EQ(rig.Window().statusText, "<< Algoritmo iniciado. >>");
  EXPECT_FALSE(rig.run->RunInProgress());
  EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded());
  EXPECT_EQ(EventsOf(*rig.run), 0u);

  rig.document.Binarize();
  rig.run->OnStep();
  EXPECT_TRUE(rig.run->WaitUntilPausedOrEnded());
  EXPECT_TRUE(rig.run->Iniciado().IsSet());
}

// The state a refused command is tried in.
enum class Situation { kNothingLoaded, kFirstLoadFailed, kLoaded, kRunPaused, kRunFinished };

void Prepare(RunRig<>& rig, Situation setup) {
  if (setup == Situation::kNothingLoaded) return;
  if (setup == Situation::kFirstLoadFailed) return rig.OpenMissingFile();
  ASSERT_TRUE(rig.Open(kBlock));
  if (setup == Situation::kLoaded) return;
  rig.run->SelectMethod(METHOD_ZHANG_SUEN);
  rig.run->OnStep();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  rig.run->OnStep();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  if (setup == Situation::kRunPaused) return;
  rig.run->OnFastForward();
  ASSERT_FALSE(rig.run->WaitUntilPausedOrEnded());
}

enum class Command { kStep, kFastForward, kStop, kRestart };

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
  const HeadlessWindow before = rig.Window();
  const unsigned eventsBefore = EventsOf(*rig.run);
  const auto imageBefore = rig.WorkingImage();
  const bool runBefore = rig.run->RunInProgress();

  Give(*rig.run, GetParam().command);

  EXPECT_EQ(rig.run->WaitUntilPausedOrEnded(), runBefore);
  const HeadlessWindow after = rig.Window();
  EXPECT_EQ(after.looksApplied.size(), before.looksApplied.size());
  EXPECT_EQ(after.redraws, before.redraws);
  EXPECT_EQ(after.invalidations, before.invalidations);
  EXPECT_EQ(EventsOf(*rig.run), eventsBefore);
  EXPECT_EQ(rig.WorkingImage(), imageBefore);
  EXPECT_EQ(rig.run->RunInProgress(), runBefore);
}

INSTANTIATE_TEST_SUITE_P(Guards, RefusedCommand, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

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
  EXPECT_EQ(rig.Window().statusText, "Seleccione BMP a cargar.");
  EXPECT_EQ(rig.Window().valueBoxText, "1");
  ASSERT_TRUE(rig.Open(kBlock));
  const auto thresholded = rig.WorkingImage();

  auto expectLook = [&rig](int state, const char* status) {
    const HeadlessWindow window = rig.Window();
    EXPECT_EQ(window.slotCommands, LookOf(state)->slotCommands) << state;
    EXPECT_EQ(window.sliderEnabled, LookOf(state)->sliderEnabled) << state;
    EXPECT_EQ(window.statusText, status) << state;
  };
  expectLook(STATE_LOADED, "Archivo BMP cargado.");
  rig.run->OnStep();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  expectLook(STATE_START, "<< Algoritmo iniciado. >>");
  rig.run->OnStep();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  expectLook(STATE_START, "<< Algoritmo iniciado. >>");
  rig.run->OnStop();
  expectLook(STATE_STOPPED, "Algoritmo detenido.");
  ASSERT_FALSE(rig.run->WaitUntilPausedOrEnded());
  expectLook(STATE_STOPPED, "Algoritmo detenido.");
  EXPECT_TRUE(rig.run->EndedByStop());
  EXPECT_NE(rig.WorkingImage(), thresholded);

  rig.run->OnRestart();
  expectLook(STATE_LOADED, "Archivo BMP cargado.");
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
  rig.port.Arm(GatedPort::Gate::kWorkerBegin);
  rig.run->OnStep();
  rig.port.WaitUntilHeld();

  EXPECT_FALSE(rig.run->Iniciado().IsSet());
  EXPECT_TRUE(rig.run->RunInProgress());
  EXPECT_FALSE(rig.run->OpenAllowed());
  const std::size_t looks = rig.Window().looksApplied.size();
  rig.run->OnRestart();
  EXPECT_EQ(rig.Window().looksApplied.size(), looks);
  rig.run->OnStep();  // releases the first pause instead of starting again
  EXPECT_EQ(rig.Window().looksApplied.size(), looks);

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
    EXPECT_EQ(rig.Window().slotCommands, LookOf(stop ? STATE_STOPPED : STATE_RUNNING)->slotCommands);

    rig.port.Open();
    EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded()) << "the run paused as if nothing was asked";
    EXPECT_EQ(rig.run->EndedByStop(), stop);
    EXPECT_EQ(rig.Window().statusText, stop ? "Algoritmo detenido." : "Algoritmo finalizado.");
    if (stop) {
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
  rig.port.WaitUntilHeld();

  EXPECT_FALSE(rig.run->Iniciado().IsSet());
  EXPECT_FALSE(rig.run->OpenAllowed());
  const std::size_t looks = rig.Window().looksApplied.size();
  rig.run->OnStep();
  rig.run->OnRestart();
  EXPECT_EQ(rig.Window().looksApplied.size(), looks);

  rig.port.Open();
  EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded());
  EXPECT_EQ(rig.Window().statusText, "Algoritmo finalizado.");
  EXPECT_TRUE(rig.run->OpenAllowed());
}

TEST(RunWindows, FastForwardAfterStopHoldsTheRunningLookUntilTheWorkerEnds) {
  RunRig<GatedPort> rig;
  StartGatedRun(rig, GatedPort::Gate::kDialogHidden);
  rig.run->OnStop();
  rig.port.WaitUntilHeld();

  EXPECT_TRUE(rig.run->Iniciado().IsSet());
  EXPECT_FALSE(rig.run->OpenAllowed());
  rig.run->OnFastForward();
  EXPECT_EQ(rig.Window().slotCommands, LookOf(STATE_RUNNING)->slotCommands);

  rig.port.Open();
  EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded());
  const HeadlessWindow window = rig.Window();
  ASSERT_GE(window.looksApplied.size(), 3u);
  const auto slotsAt = [&window](std::size_t fromEnd) {
    return window.looksApplied[window.looksApplied.size() - fromEnd].slotCommands;
  };
  EXPECT_EQ(slotsAt(3), LookOf(STATE_FINISHED)->slotCommands);  // Stop
  EXPECT_EQ(slotsAt(2), LookOf(STATE_RUNNING)->slotCommands);   // Fast forward
  EXPECT_EQ(slotsAt(1), LookOf(STATE_FINISHED)->slotCommands);  // WorkerEnd
}

}  // namespace
}  // namespace ostrelo::test
