// Random use of the whole program through its real window: Step, Fast
// forward, Stop, Restart, opening other files, method, zoom and threshold
// changes, closing end boxes and closing the window, at random moments, over
// every method.
//
// The worker runs while the test waits a random time between commands, so a
// command may land while the worker computes, pauses or ends. Each check
// therefore accepts exactly the outcomes that such a moment allows and no
// other:
// - the window thread applies a state at once, so right after a command the
//   controls show either the command's state or, where its guard may have
//   refused it, the state from before;
// - "Iniciado" changes at most once between two looks at it without the
//   event loop running, so a guard that saw it set (or clear) on both sides
//   must have accepted (or refused) the command;
// - the test clears the status line after each command, as pointing at a
//   toolbar button does, so a state that writes its text shows who applied
//   it: the command, or the worker at its end.
// At random points and at the end of each round the test lets the run settle
// (the worker waits at a pause or has ended) and checks the events against
// the controls as the state table has them. A run's natural end must show
// what the method's own free run ends with.
//
// OSTRELO_STRESS_ROUNDS sets the number of rounds (each a fresh program and
// a random command sequence); OSTRELO_STRESS_SEED the first round's seed.
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QtTest>
#include <array>
#include <deque>
#include <map>

#include "run_driver.h"
#include "shell/image_view.h"
#include "shell/progress_dialog.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

constexpr int kShortFormRounds = kUnderSanitizer ? 40 : 150;

constexpr std::array kMethodItems{
    std::pair{ID_METHOD_STENTIFORD, METHOD_STENTIFORD},
    std::pair{ID_METHOD_AXIS_CITYBLOCK, METHOD_AXIS_CITYBLOCK},
    std::pair{ID_METHOD_AXIS_CHESSBOARD, METHOD_AXIS_CHESSBOARD},
    std::pair{ID_METHOD_AXIS_EUCLIDEAN, METHOD_AXIS_EUCLIDEAN},
    std::pair{ID_METHOD_ZHANG_SUEN, METHOD_ZHANG_SUEN},
};
constexpr std::array kZoomItems{
    std::pair{ID_ZOOM_25, 0.25f}, std::pair{ID_ZOOM_50, 0.5f}, std::pair{ID_ZOOM_100, 1.0f},
    std::pair{ID_ZOOM_200, 2.0f}, std::pair{ID_ZOOM_400, 4.0f}, std::pair{ID_ZOOM_600, 6.0f},
    std::pair{ID_ZOOM_800, 8.0f},
};
// The toolbar slot of each run command, for pressing its button instead of the menu item.
const std::map<int, int> kSlotOf{{ID_OPEN_BMP, 0}, {ID_STEP, 1}, {ID_FAST_FORWARD, 2}, {ID_STOP, 3}, {ID_RESTART, 4}};


// The controls' look, told apart by the slider and the slots.
enum class Look { kIdle, kLoaded, kRun, kFinished, kNone };

const char* Name(Look look) {
  switch (look) {
    case Look::kIdle: return "idle";
    case Look::kLoaded: return "loaded";
    case Look::kRun: return "run";
    case Look::kFinished: return "finished";
    case Look::kNone: break;
  }
  return "no state's look";
}

struct Observed {
  Look look = Look::kNone;
  QString text;
  bool iniciado = false;
  bool avanzar = false;
  bool avanzarFinal = false;
  bool detener = false;
};

Look LookOf(const CMainFrame& frame) {
  const bool slider = frame.ThresholdSlider()->isEnabled();
  const SlotsEnabled buttons = EnabledSlots(frame);
  struct Row {
    bool slider;
    SlotsEnabled buttons;
    Look look;
  };
  static constexpr std::array kRows{
      Row{false, {true, false, false, false, false}, Look::kIdle},
      Row{true, {true, true, false, false, false}, Look::kLoaded},
      Row{false, {false, true, true, true, false}, Look::kRun},
      Row{false, {true, false, false, false, true}, Look::kFinished},
  };
  for (const Row& row : kRows) {
    if (row.slider == slider && row.buttons == buttons) return row.look;
  }
  return Look::kNone;
}

// One run as the test saw it start.
struct RunSeen {
  int method = METHOD_STENTIFORD;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  Pixels start;
  Palette startPalette{};
  bool stopped = false;         // a Stop was accepted during it
  bool workerFinished = false;  // its worker has applied the finished state
  bool ended = false;           // its end box has appeared
};

// What the rounds did, so a pass shows that the checks had something to check.
struct Tally {
  long commands = 0;
  long runs = 0;
  long naturalEnds = 0;  // compared with the free run
  long stoppedRuns = 0;
  long settles = 0;
  long windowsClosed = 0;
};

class Round : public QObject {
 public:
  Round(std::uint32_t seed, Watchdog& watchdog, Tally& tally)
      : seed_(seed), random_(seed), watchdog_(watchdog), tally_(tally) {
    watchdog_.SetReplayNote("replay with OSTRELO_STRESS_SEED=" + std::to_string(seed) +
                            " OSTRELO_STRESS_ROUNDS=1");
  }

  // The whole round; false with Failure() set when a check failed.
  bool Play() {
    if (!program_.Start()) return Fail("the program did not start");
    qApp->installEventFilter(this);
    connect(program_.Frame().statusBar(), &QStatusBar::messageChanged, this, &Round::OnStatusText);
    WritePictures();
    if (!OpenAPicture()) return false;
    const int commands = Between(10, 40);
    for (int i = 0; i < commands && failure_.empty(); ++i) {
      if (!RandomCommand() || !CheckAfterCommand()) break;
      Pause();
    }
    if (failure_.empty()) DriveEveryRunToItsEnd();
    if (failure_.empty()) CloseWindowAndEnd();
    qApp->removeEventFilter(this);
    return failure_.empty();
  }

  std::string Failure() const {
    std::string report = failure_ + "\nseed " + std::to_string(seed_) +
                         " (OSTRELO_STRESS_SEED=" + std::to_string(seed_) +
                         " OSTRELO_STRESS_ROUNDS=1 replays this round's commands); last commands:";
    for (const std::string& line : log_) report += "\n  " + line;
    return report;
  }

 protected:
  // Counts the end boxes as they appear: the k-th box ends the k-th run.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* box = qobject_cast<QMessageBox*>(watched);
      if (box && (box->text() == kEndMessage || box->text() == kStoppedMessage)) OnEndBox();
    }
    return false;
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }

  bool Fail(const std::string& what) {
    if (failure_.empty()) failure_ = what;
    return false;
  }
  void Log(const std::string& line) {
    log_.push_back(line);
    if (log_.size() > 40) log_.pop_front();
  }

  CMainFrame& Frame() { return program_.Frame(); }
  RunControl& Run() { return program_.Run(); }
  ImageDocument& Document() { return program_.Document(); }

  Observed Observe() {
    const RunControl& run = Run();
    return {LookOf(Frame()), Frame().StatusText(), RunEvents::Iniciado(run).IsSet(), RunEvents::Avanzar(run).IsSet(),
            RunEvents::AvanzarFinal(run).IsSet(), RunEvents::Detener(run).IsSet()};
  }

  // A worker is still computing or paused: it has not applied its finished state.
  bool WorkerComputing() const { return !runs_.empty() && !runs_.back().workerFinished; }
  // Its worker has finished, but its end box has not appeared yet.
  bool RunEnding() const { return !runs_.empty() && runs_.back().workerFinished && !runs_.back().ended; }

  void WritePictures() {
    for (int i = 0; i < 3; ++i) {
      const int width = Between(3, 14);
      const int height = Between(3, 14);
      pictures_.push_back(WriteGreyBmp(program_.Dir(), QStringLiteral("p%1.bmp").arg(i), width, height,
                                       RandomBlobs(random_, width, height)));
    }
    pictures_.push_back(WriteNotBmp(program_.Dir(), QStringLiteral("notes.bmp")));
  }

  // Pointing at a toolbar button shows its empty prompt.
  void ClearStatusText() { Frame().ShowStatusText(QString()); }

  // Gives `command` by its menu item or, when its button can be pressed, by the toolbar.
  void Give(int command) {
    const auto slot = kSlotOf.find(command);
    if (slot != kSlotOf.end() && Frame().SlotAction(slot->second)->isEnabled() && Chance(50)) {
      Frame().SlotAction(slot->second)->trigger();
      program_.App().WaitForLoad();  // an open reads its picture on another thread
    } else {
      program_.Command(command);
    }
  }

  bool RandomCommand() {
    ++tally_.commands;
    inCommand_ = true;
    ClearStatusText();
    // Weights out of 100: mostly run commands, and a settle now and then.
    struct Choice {
      int weight;
      bool (Round::*give)();
    };
    static constexpr std::array kChoices{
        Choice{30, &Round::Step},          Choice{10, &Round::FastForward},
        Choice{8, &Round::Stop},           Choice{6, &Round::Restart},
        Choice{6, &Round::Open},           Choice{6, &Round::ChooseMethod},
        Choice{5, &Round::Zoom},           Choice{5, &Round::MoveThreshold},
        Choice{8, &Round::CloseAnEndBox},  Choice{15, &Round::SettleAndCheck},
        Choice{1, &Round::CloseWindowAndStartAgain},
    };
    int pick = Between(1, 100);
    bool ok = true;
    for (const Choice& choice : kChoices) {
      pick -= choice.weight;
      if (pick <= 0) {
        ok = (this->*choice.give)();
        break;
      }
    }
    ClearStatusText();
    inCommand_ = false;
    return ok;
  }

  bool Step() {
    // A threshold move is applied on another thread; Step first waits for it,
    // so the run starts from the image the slider asked for.
    Frame().SettleThreshold();
    const Observed before = Observe();
    const bool hasImage = Document().HasImage();
    RunSeen run{selectedMethod_, Document().Height(), Document().Width(),
                Document().WorkingImage().value_or(Pixels{}),
                Document().DisplayPalette().value_or(Palette{})};
    Give(ID_STEP);
    const Observed after = Observe();
    Log("Step");
    if (after.text == kStartedText) {
      if (!hasImage) return Fail("Step started a run with no image loaded");
      if (WorkerComputing()) return Fail("Step started a second worker while the first still ran");
      if (after.look != Look::kRun || after.detener || after.avanzarFinal || after.avanzar) {
        return Fail("the start state's look or events are wrong");
      }
      runs_.push_back(std::move(run));
      ++tally_.runs;
      return true;
    }
    if (after.look != before.look || after.detener != before.detener) return Fail("a refused Step changed the window");
    if (hasImage && !WorkerComputing() && !RunEnding()) return Fail("Step started no run although none was in progress");
    return true;
  }

  bool FastForward() {
    const Observed before = Observe();
    Give(ID_FAST_FORWARD);
    const Observed after = Observe();
    Log("Fast forward");
    // Offered only by the running look: a stopped run's worker may still hold
    // "Iniciado" on its way out, but the command is no longer on offer.
    const bool offered = before.look == Look::kRun;
    const bool mustAccept = offered && before.iniciado && after.iniciado;
    // Taken from the moment a run starts, before its worker has set "Iniciado".
    const bool mustRefuse = !offered || (!before.iniciado && !after.iniciado && !WorkerComputing());
    if (after.look != before.look && after.look != Look::kRun) return Fail("Fast forward entered a wrong state");
    if (after.text != before.text) return Fail("the running state wrote the status line");
    if (mustAccept && (after.look != Look::kRun || !after.avanzarFinal)) {
      return Fail("Fast forward during a run did not enter the running state with \"AvanzarFinal\" set");
    }
    if (mustRefuse && after.look != before.look) return Fail("a refused Fast forward changed the window");
    if (mustAccept && !WorkerComputing()) return Fail("\"Iniciado\" is set with no worker running");
    return true;
  }

  bool Stop() {
    const Observed before = Observe();
    Give(ID_STOP);
    const Observed after = Observe();
    Log("Stop");
    // Offered only by the running look, as Fast forward: once stopped, the
    // run's worker may still hold "Iniciado" on its way out.
    const bool offered = before.look == Look::kRun;
    const bool accepted = offered && after.text == kStoppedText;
    if (accepted) {
      if (after.look != Look::kFinished || !after.detener || !after.avanzarFinal) {
        return Fail("Stop did not enter the finished state with \"Detener\" and \"AvanzarFinal\" set");
      }
      if (!WorkerComputing()) return Fail("Stop was accepted with no worker running");
      if (!runs_.back().stopped) ++tally_.stoppedRuns;
      runs_.back().stopped = true;
    } else if (after.look != before.look || after.detener != before.detener) {
      return Fail("a refused Stop changed the window or the events");
    }
    if (offered && before.iniciado && after.iniciado && !accepted) return Fail("Stop refused during a run");
    // A Stop is taken from the moment a run starts, before its worker has set "Iniciado";
    // an accepted one with no worker running failed above.
    return true;
  }

  // Restart and open are refused exactly while a run is in progress; in the
  // moment between a worker's finished state and its end box either outcome is right.
  bool ExpectLoadGuard(bool accepted, const char* command) {
    if (accepted && WorkerComputing()) return Fail(std::string(command) + " accepted during a run");
    if (!accepted && !WorkerComputing() && !RunEnding()) {
      return Fail(std::string(command) + " refused with no run in progress");
    }
    return true;
  }

  bool ExpectLoadedState(const Observed& after) {
    if (after.look != Look::kLoaded || after.iniciado || after.avanzar || after.avanzarFinal || after.detener) {
      return Fail("the loaded state's look or events are wrong");
    }
    return true;
  }

  bool Restart() {
    const Observed before = Observe();
    const bool hasImage = Document().HasImage();
    Give(ID_RESTART);
    const Observed after = Observe();
    Log("Restart");
    const bool accepted = after.text == kLoadedText;
    if (!hasImage) return accepted ? Fail("Restart with no image") : true;
    if (!accepted && (after.look != before.look || after.detener != before.detener)) {
      return Fail("a refused Restart changed the window");
    }
    return ExpectLoadGuard(accepted, "Restart") && (!accepted || ExpectLoadedState(after));
  }

  bool Open() {
    const Observed before = Observe();
    const int choice = Between(0, static_cast<int>(pictures_.size()));
    const bool cancel = choice == static_cast<int>(pictures_.size());
    program_.WillChoose(cancel ? std::nullopt : std::optional<Path>(pictures_[static_cast<std::size_t>(choice)]));
    const int dialogs = program_.DialogsShown();
    Give(ID_OPEN_BMP);
    const Observed after = Observe();
    Log(cancel ? "Open, cancelled" : "Open " + pictures_[static_cast<std::size_t>(choice)].filename().string());
    const bool accepted = program_.DialogsShown() > dialogs;
    if (!ExpectLoadGuard(accepted, "Open")) return false;
    if (!accepted || cancel) {
      if (after.look != before.look || after.text != before.text) return Fail("an open that loaded nothing changed the window");
      return true;
    }
    const bool good = choice < static_cast<int>(pictures_.size()) - 1;
    if (after.text != (good ? kLoadedText : kLoadFailedText)) return Fail("the open's status text is wrong");
    return ExpectLoadedState(after);
  }

  bool ChooseMethod() {
    const auto& [command, method] = kMethodItems[static_cast<std::size_t>(Between(0, 4))];
    program_.Command(command);
    Log("Method " + std::to_string(method));
    selectedMethod_ = method;
    for (const auto& [other, unused] : kMethodItems) {
      if (program_.App().MenuAction(other)->isChecked() != (other == command)) return Fail("method check marks wrong");
    }
    return true;
  }

  bool Zoom() {
    const auto& [command, zoom] = kZoomItems[static_cast<std::size_t>(Between(0, 6))];
    const Look before = LookOf(Frame());
    program_.Command(command);
    Log("Zoom " + std::to_string(zoom));
    if (Frame().View().Zoom() != zoom || !program_.App().MenuAction(command)->isChecked()) return Fail("zoom not applied");
    return LookOf(Frame()) == before || Fail("a zoom changed the controls");
  }

  bool MoveThreshold() {
    QSlider* slider = Frame().ThresholdSlider();
    if (!slider->isEnabled()) return true;  // a disabled slider cannot be moved
    const int value = Between(kThresholdMin, kThresholdMax);
    const Observed before = Observe();
    slider->setValue(value);
    Log("Threshold " + std::to_string(value));
    const Observed after = Observe();
    if (Frame().ValueBox()->text() != QString::number(slider->value())) return Fail("the value box does not follow the slider");
    if (after.look != before.look) return Fail("a threshold move changed the controls");
    return true;
  }

  bool CloseAnEndBox() {
    const QList<QMessageBox*> boxes = OpenMessageBoxes();
    if (boxes.isEmpty()) return true;
    QPointer<QMessageBox> box = boxes[Between(0, static_cast<int>(boxes.size()) - 1)];
    Log("Close an end box");
    box->button(QMessageBox::Ok)->click();
    return WaitFor([&] { return box.isNull() || !box->isVisible(); }) || Fail("an end box did not close");
  }

  void Pause() {
    // Often none at all, so commands also meet the worker in its first microseconds.
    const int ms = Chance(30) ? 0 : Between(1, 20);
    QTest::qWait(ms);
  }

  // Whatever a command or the worker did, the controls show some state's look.
  bool CheckAfterCommand() {
    if (!failure_.empty()) return false;
    if (closed_) return true;
    return LookOf(Frame()) != Look::kNone || Fail("the controls show no state's look");
  }

  // The worker waits at a pause or has ended and its end box is up: events
  // and controls must then agree with the state table.
  bool SettleAndCheck() {
    inCommand_ = false;  // the worker may apply its finished state meanwhile
    Log("Settle");
    ++tally_.settles;
    watchdog_.Arm("settling");
    const bool settled = Settle(Run(), watchdog_);
    watchdog_.Disarm();
    if (!settled) return Fail("the run did not settle");
    const bool inProgress = Run().RunInProgress();
    if (inProgress && !WorkerComputing()) return Fail("a run is in progress that no Step started");
    const std::size_t ended = inProgress ? runs_.size() - 1 : runs_.size();
    if (!WaitFor([&] { return boxesSeen_ >= ended; })) return Fail("a run ended without its end box");
    if (!failure_.empty()) return false;
    if (boxesSeen_ != ended) return Fail("more runs ended than were started");
    const Observed now = Observe();
    if (inProgress) {
      const bool stoppedAxis = runs_.back().stopped && IsAxisMethod(runs_.back().method);
      if (!now.iniciado || now.avanzar || now.avanzarFinal || now.look != Look::kRun ||
          (now.detener && !stoppedAxis)) {
        return Fail("a paused run's events or controls disagree with the state table (look " +
                    std::string(Name(now.look)) + ")");
      }
      return true;
    }
    if (now.iniciado) return Fail("\"Iniciado\" set with no run in progress");
    if (Frame().ProgressDialog().isVisible()) return Fail("the progress window outlived its run");
    switch (now.look) {
      case Look::kFinished:
        return (now.avanzar && now.avanzarFinal) || Fail("the finished state without \"Avanzar\" and \"AvanzarFinal\"");
      case Look::kIdle:
      case Look::kLoaded:
        return (!now.avanzar && !now.avanzarFinal && !now.detener) || Fail("events set outside a run");
      default:
        return Fail(std::string("no run in progress, but the controls show the ") + Name(now.look) + " look");
    }
  }

  // Fast forward until no run is in progress, then every run must have ended.
  bool DriveEveryRunToItsEnd() {
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (!SettleAndCheck()) return false;
      if (!Run().RunInProgress()) return true;
      inCommand_ = true;
      ClearStatusText();
      if (!FastForward()) return false;
      ClearStatusText();
      inCommand_ = false;
    }
    return Fail("the run did not end under repeated Fast forward");
  }

  // Closes the window with whatever is under way, then ends the program as
  // leaving main does: nothing may hang, the temporary file must go.
  bool CloseWindowAndEnd() {
    Log("Close the window");
    ++tally_.windowsClosed;
    const Path temp = Frame().View().TempPath();
    watchdog_.Arm("closing the window");
    const bool closed = Frame().close();
    watchdog_.Disarm();
    if (!closed) return Fail("the window refused to close");
    if (Run().RunInProgress() || Frame().ProgressDialog().isVisible()) return Fail("a run outlived the window");
    if (!WaitFor([] { return OpenMessageBoxes().isEmpty(); })) return Fail("an end box outlived the window");
    watchdog_.Arm("ending the program");
    program_.End();
    watchdog_.Disarm();
    closed_ = true;
    if (std::filesystem::exists(temp)) return Fail("the temporary file outlived the program");
    return true;
  }

  bool CloseWindowAndStartAgain() { return CloseWindowAndEnd() && StartAgain(); }

  // After closing, the user starts the program again.
  bool StartAgain() {
    runs_.clear();
    boxesSeen_ = 0;
    pictures_.clear();
    selectedMethod_ = METHOD_STENTIFORD;
    if (!program_.Start()) return Fail("the program did not start again");
    closed_ = false;
    connect(program_.Frame().statusBar(), &QStatusBar::messageChanged, this, &Round::OnStatusText);
    WritePictures();
    return OpenAPicture();
  }

  // A session starts with a picture opened.
  bool OpenAPicture() {
    program_.WillChoose(pictures_[static_cast<std::size_t>(Between(0, 2))]);
    program_.Command(ID_OPEN_BMP);
    Log("Open a picture");
    return Frame().StatusText() == kLoadedText || Fail("a good picture did not load");
  }

  // The worker at its end applies the finished state, the only text a worker
  // writes; at that moment it has published everything it will.
  void OnStatusText(const QString& text) {
    if (inCommand_ || (text != kFinishedText && text != kStoppedText)) return;
    if (!WorkerComputing()) {
      Fail("a worker finished with no run in progress");
      return;
    }
    RunSeen& run = runs_.back();
    run.workerFinished = true;
    if (run.stopped) return;
    ++tally_.naturalEnds;
    const FreeRunEnd expected = RunFreely(run.method, run.rows, run.cols, run.start);
    if (Document().WorkingImage().value_or(Pixels{}) != expected.image) {
      Fail("the image at the run's end differs from the method's free run");
    } else if (Document().DisplayPalette() != PaletteAfter(run.startPalette, expected.greyPalette)) {
      Fail("the palette at the run's end differs from the method's free run");
    }
  }

  void OnEndBox() {
    if (boxesSeen_ >= runs_.size()) {
      Fail("an end box appeared for a run that never started");
      return;
    }
    RunSeen& run = runs_[boxesSeen_++];
    if (!run.workerFinished) Fail("an end box appeared before its worker finished");
    run.ended = true;
  }

  const std::uint32_t seed_;
  std::mt19937 random_;
  Watchdog& watchdog_;
  Tally& tally_;
  ScriptedProgram program_;
  std::vector<Path> pictures_;  // the last one is no BMP
  std::vector<RunSeen> runs_;
  std::size_t boxesSeen_ = 0;
  int selectedMethod_ = METHOD_STENTIFORD;
  bool inCommand_ = false;
  bool closed_ = false;
  std::string failure_;
  std::deque<std::string> log_;
};

// The offscreen platform cannot raise windows or pass size hints and says so
// each time an end box or the progress window is shown: thousands of times
// here, which would bury any warning that matters.
QtMessageHandler g_testLogHandler = nullptr;

void DropOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QStringLiteral("This plugin does not support"))) return;
  g_testLogHandler(type, context, message);
}

int EnvInt(const char* name, int fallback) {
  const QByteArray value = qgetenv(name);
  bool ok = false;
  const long long parsed = value.toLongLong(&ok);
  return ok ? static_cast<int>(parsed) : fallback;
}

}  // namespace

class StressTest : public QObject {
  Q_OBJECT

 private slots:
  void randomCommandSequencesKeepTheRunProtocol();
};

void StressTest::randomCommandSequencesKeepTheRunProtocol() {
  const int rounds = EnvInt("OSTRELO_STRESS_ROUNDS", kShortFormRounds);
  const auto firstSeed = static_cast<std::uint32_t>(EnvInt("OSTRELO_STRESS_SEED", static_cast<int>(std::random_device{}())));
  qInfo("%d rounds from seed %u", rounds, firstSeed);
  g_testLogHandler = qInstallMessageHandler(DropOffscreenNotices);
  const auto restoreLog = qScopeGuard([] { qInstallMessageHandler(g_testLogHandler); });
  Watchdog watchdog;
  Tally tally;
  for (int round = 0; round < rounds; ++round) {
    Round play(firstSeed + static_cast<std::uint32_t>(round), watchdog, tally);
    if (!play.Play()) QFAIL(play.Failure().c_str());
  }
  qInfo("%ld commands, %ld runs (%ld natural ends matched the free run, %ld stopped), %ld settles, %ld windows closed",
        tally.commands, tally.runs, tally.naturalEnds, tally.stoppedRuns, tally.settles, tally.windowsClosed);
}

QTEST_MAIN(StressTest)
#include "stress_test.moc"
