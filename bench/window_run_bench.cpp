// A Fast forward in the real window, measured against the same run without
// a window (the headless port ostrelo-batch uses), on the same picture. Both
// are timed as a person runs them: Step, which starts the worker, and once
// it waits at its first pause, Fast forward (again at each pause of the
// medial axis) until the run has ended:
//
//   window_s / batch_s  from Fast forward until the run has ended: the
//                       headless run's end, or the moment the window shows
//                       "Algoritmo finalizado." (the end box follows);
//                       batch_s is the median of three headless runs;
//   max_frame_gap_ms    the longest time between two paints of the view
//                       while the run goes on (from Fast forward to its end);
//   max_loop_gap_ms     the longest time between two shots of a 4 ms timer
//                       on the GUI thread: how long the window was
//                       unresponsive;
//   step_loop_gap_ms    the same from the first Step until the worker waits
//                       at its first pause (the run's start);
//   restart_ms          how long Restart holds the window thread after a
//                       whole run;
//   stop_ms             from Stop, given halfway through a run (or
//                       OSTRELO_WINDOW_STOP_AT_S seconds after Fast
//                       forward), to the end of the worker's run.
//
// The second argument says whether the window keeps the run's every frame
// (1, as the program does) or only the newest (0), so the cost of the
// history shows as the ratio of the two.
//
// Each figure comes from one run, so repeat the program for a spread. The
// picture is an 800 x 600 ellipse for the thinning methods and a 200 x 150
// one for the medial axis, or OSTRELO_WINDOW_IMAGE for all of them. Runs on
// Qt's offscreen platform unless another one is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "bench/qt_benchmark_main.h"
#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "core/threshold.h"
#include "run/headless_ui_port.h"
#include "run/run_control.h"
#include "shell/image_view.h"
#include "shell/main_frame.h"
#include "tests/run/run_events.h"

namespace ostrelo {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

bool IsAxis(int method) { return method >= METHOD_AXIS_CITYBLOCK && method <= METHOD_AXIS_EUCLIDEAN; }

std::filesystem::path EllipsePath(int width, int height) {
  return std::filesystem::temp_directory_path() /
         ("ostrelo-window-bench-" + std::to_string(width) + "x" + std::to_string(height) + ".bmp");
}

// Written by the first benchmark that asks for it, removed at the end.
std::filesystem::path Ellipse(int width, int height) {
  const auto path = EllipsePath(width, height);
  if (std::filesystem::exists(path)) return path;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 255);
  const double a = width * 0.45, b = height * 0.42;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const double x = (c - width / 2.0) / a, y = (r - height / 2.0) / b;
      if (x * x + y * y < 1) pixels[static_cast<std::size_t>(r) * width + c] = 0;
    }
  }
  Palette grey{};
  SetGreyPalette(&grey);
  SaveBmpFile(pixels.data(), grey.data(), width, height, 8, path);
  return path;
}

std::filesystem::path PictureFor(int method) {
  if (const char* chosen = std::getenv("OSTRELO_WINDOW_IMAGE")) return chosen;
  return IsAxis(method) ? Ellipse(200, 150) : Ellipse(800, 600);
}

// The run as ostrelo-batch makes it: Step, then Fast forward at every pause;
// timed from the first Fast forward. Median of three; none when the picture
// cannot be read.
std::optional<double> HeadlessSeconds(int method, const std::filesystem::path& picture) {
  std::vector<double> runs;
  for (int i = 0; i < 3; ++i) {
    ImageDocument document;
    HeadlessUiPort port;
    RunControl run(document, port);
    if (!document.LoadBmpFile(picture)) return std::nullopt;
    run.SetUiState(STATE_LOADED);
    run.SelectMethod(method);
    run.OnStep();
    run.WaitUntilPausedOrEnded();
    const auto start = Clock::now();
    do {
      run.OnFastForward();
    } while (run.WaitUntilPausedOrEnded());
    runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// Records when the view paints and how late a 4 ms timer fires; a shorter
// one would itself cost the GUI thread a noticeable share of a core.
class WindowWatch : public QObject {
 public:
  explicit WindowWatch(QWidget* viewport) {
    viewport->installEventFilter(this);
    connect(&tick_, &QTimer::timeout, this, [this] {
      const auto now = Clock::now();
      if (lastTick_) maxLoopGap_ = std::max(maxLoopGap_, now - *lastTick_);
      lastTick_ = now;
    });
    tick_.start(4);
  }
  void Restart() {
    paints_.assign(1, Clock::now());
    maxLoopGap_ = {};
    lastTick_.reset();
  }
  // The longest stretch without a paint, up to `end`.
  double MaxFrameGapMs(Clock::time_point end) const {
    Clock::duration longest{};
    for (std::size_t i = 1; i < paints_.size(); ++i) longest = std::max(longest, paints_[i] - paints_[i - 1]);
    return Milliseconds(std::max(longest, end - paints_.back()));
  }
  double MaxLoopGapMs() const { return Milliseconds(maxLoopGap_); }
  // The timer has fired since the restart, so a stall from now on counts.
  bool Ticking() const { return lastTick_.has_value(); }
  std::size_t Paints() const { return paints_.size() - 1; }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) paints_.push_back(Clock::now());
    return false;
  }

 private:
  QTimer tick_;
  std::vector<Clock::time_point> paints_{Clock::now()};
  std::optional<Clock::time_point> lastTick_;
  Clock::duration maxLoopGap_{};
};

// Serves the GUI thread until `done` holds; the watch's timer wakes it.
template <typename Done>
void ServeUntil(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void CloseEndMessages() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) box->accept();
  }
}

struct Window {
  CMainFrame frame;
  std::unique_ptr<WindowWatch> watch;
  // When the window last showed the end of a run.
  std::optional<Clock::time_point> finishedShown;
  double stepLoopGapMs = 0;
  Window(const std::filesystem::path& picture, bool keepHistory) {
    frame.LoadFrame();
    frame.Run().KeepEveryFrame(keepHistory);
    frame.resize(1280, 900);
    frame.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    frame.View().LoadBmpFile(picture);
    frame.Run().SetUiState(STATE_LOADED);
    watch = std::make_unique<WindowWatch>(frame.View().viewport());
    // The loaded picture's first paint belongs to the opening, not to the run.
    const auto openedBy = Clock::now() + std::chrono::seconds(5);
    ServeUntil([this, openedBy] { return watch->Paints() > 0 || Clock::now() > openedBy; });
    QObject::connect(frame.statusBar(), &QStatusBar::messageChanged, [this](const QString& text) {
      if (text == QStringLiteral("Algoritmo finalizado.")) finishedShown = Clock::now();
    });
  }
  ~Window() {
    frame.close();
    CloseEndMessages();
  }
  // Step, then Fast forward once the worker waits at its first pause;
  // returns when Fast forward was given.
  Clock::time_point StartFastForward(int method) {
    RunControl& run = frame.Run();
    run.SelectMethod(method);
    watch->Restart();
    ServeUntil([&] { return watch->Ticking(); });
    run.OnStep();
    ServeUntil([&] { return RunEvents::Iniciado(run).IsSet() && !run.StepInProgress(); });
    stepLoopGapMs = watch->MaxLoopGapMs();
    watch->Restart();
    ServeUntil([&] { return watch->Ticking(); });
    const auto start = Clock::now();
    run.OnFastForward();
    return start;
  }
  // Fast forward again at each pause of the medial axis, as a user would.
  void KeepFastForwarding() {
    RunControl& run = frame.Run();
    // A paused medial axis waits with "AvanzarFinal" clear and "Avanzar" clear.
    if (run.RunInProgress() && !RunEvents::AvanzarFinal(run).IsSet() && !RunEvents::Avanzar(run).IsSet() &&
        !RunEvents::Detener(run).IsSet()) {
      run.OnFastForward();
    }
  }
};

void BM_WindowFastForward(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  const auto picture = PictureFor(method);
  const std::optional<double> headless = HeadlessSeconds(method, picture);
  if (!headless) return state.SkipWithError("the picture cannot be read");
  const double batch = *headless;
  for (auto _ : state) {
    Window window(picture, state.range(1) != 0);
    const auto start = window.StartFastForward(method);
    ServeUntil([&] {
      window.KeepFastForwarding();
      return !window.frame.Run().RunInProgress();
    });
    const auto end = window.finishedShown.value_or(Clock::now());
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    state.counters["batch_s"] = batch;
    state.counters["window_s"] = seconds;
    state.counters["ratio"] = seconds / batch;
    state.counters["max_frame_gap_ms"] = window.watch->MaxFrameGapMs(end);
    state.counters["max_loop_gap_ms"] = window.watch->MaxLoopGapMs();
    state.counters["step_loop_gap_ms"] = window.stepLoopGapMs;
    state.counters["paints"] = static_cast<double>(window.watch->Paints());
  }
}

// OSTRELO_WINDOW_STOP_AT_S, when set, gives the stop's moment in seconds
// after Fast forward, and spares the headless runs that would find it.
std::optional<double> StopMomentChosen() {
  const char* chosen = std::getenv("OSTRELO_WINDOW_STOP_AT_S");
  if (chosen == nullptr) return std::nullopt;
  return std::atof(chosen);
}

void BM_WindowStop(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  const auto picture = PictureFor(method);
  const std::optional<double> chosen = StopMomentChosen();
  const std::optional<double> headless = chosen ? std::optional<double>(2 * *chosen) : HeadlessSeconds(method, picture);
  if (!headless) return state.SkipWithError("the picture cannot be read");
  const double batch = *headless;
  for (auto _ : state) {
    Window window(picture, state.range(1) != 0);
    window.StartFastForward(method);
    const auto stopAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(batch / 2));
    ServeUntil([&] { return Clock::now() >= stopAt || !window.frame.Run().RunInProgress(); });
    const auto stop = Clock::now();
    window.frame.Run().OnStop();
    // The medial axis pauses once more before its skeleton stage after a stop.
    const RunControl& run = window.frame.Run();
    ServeUntil([&] { return !run.RunInProgress() || !RunEvents::AvanzarFinal(run).IsSet(); });
    const auto stopped = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stopped - stop).count());
    state.counters["stop_ms"] = Milliseconds(stopped - stop);
    state.counters["step_loop_gap_ms"] = window.stepLoopGapMs;
  }
}

// Restart after a whole run: how long the window thread spends on it.
void BM_WindowRestart(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  const auto picture = PictureFor(method);
  for (auto _ : state) {
    Window window(picture, state.range(1) != 0);
    window.StartFastForward(method);
    ServeUntil([&] {
      window.KeepFastForwarding();
      return !window.frame.Run().RunInProgress();
    });
    CloseEndMessages();
    const auto start = Clock::now();
    window.frame.Run().OnRestart();
    const auto restarted = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(restarted - start).count());
    state.counters["restart_ms"] = Milliseconds(restarted - start);
  }
}

void Methods(benchmark::internal::Benchmark* benchmark) {
  for (int method : {METHOD_ZHANG_SUEN, METHOD_STENTIFORD, METHOD_AXIS_CITYBLOCK, METHOD_AXIS_CHESSBOARD,
                     METHOD_AXIS_EUCLIDEAN}) {
    for (int keepHistory : {0, 1}) benchmark->Args({method, keepHistory});
  }
  benchmark->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_WindowFastForward)->Apply(Methods);
BENCHMARK(BM_WindowStop)->Apply(Methods);
BENCHMARK(BM_WindowRestart)->Apply(Methods);

}  // namespace
}  // namespace ostrelo

int main(int argc, char** argv) {
  ostrelo::RunBenchmarksUnderQt(argc, argv);
  for (const auto& [width, height] : {std::pair{800, 600}, {200, 150}}) {
    std::filesystem::remove(ostrelo::EllipsePath(width, height));
  }
  return 0;
}
