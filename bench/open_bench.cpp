// Opening a large picture in the real main window: how long until it is
// shown, and the longest the window's thread went without serving its event
// loop meanwhile and in the 600 ms after (a 4 ms timer on it, as
// window_run_bench keeps). The open
// command reads and thresholds on a thread of its own; the same open done
// whole on the window's thread is timed beside it.
//
// Pictures: 6000 x 4000 and 8192 x 8192, as an 8-bit BMP, a PNG and a JPEG,
// written once into the temporary folder and removed at the end. Runs on
// Qt's offscreen platform unless another one is asked for; the program's
// settings go to a temporary folder, never the user's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bench/qt_benchmark_main.h"
#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "core/threshold.h"
#include "run/run_control.h"
#include "shell/image_view.h"
#include "shell/main_frame.h"
#include "shell/skeleton_app.h"

namespace ostrelo {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

enum Format { kBmp8, kPng, kJpeg };
const char* const kFormatNames[] = {"8-bit BMP", "PNG", "JPEG"};
const char* const kExtensions[] = {".bmp", ".png", ".jpg"};

// Rings and thin lines over a soft gradient: something for the thresholding
// to decide and for PNG and JPEG to compress as they would a drawing.
QImage Drawing(int width, int height) {
  QImage image(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const std::int64_t dx = x - width / 2, dy = y - height / 2;
      const bool ring = (dx * dx + dy * dy) / 40000 % 3 == 0;
      const bool thin = x % 97 == 0 || y % 89 == 0;
      line[x] = ring || thin ? 0 : static_cast<std::uint8_t>(128 + (x + y) % 128);
    }
  }
  return image;
}

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    const auto path = std::filesystem::temp_directory_path() / "ostrelo-open-bench";
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

std::filesystem::path PictureFile(int width, int height, Format format) {
  const auto path = Folder() / (std::to_string(width) + "x" + std::to_string(height) + kExtensions[format]);
  if (std::filesystem::exists(path)) return path;
  const QImage image = Drawing(width, height);
  const QString name = QString::fromStdString(path.string());
  if (format == kBmp8) {
    Palette grey{};
    SetGreyPalette(&grey);
    SaveBmpFile(image.constBits(), grey.data(), width, height, 8, path);  // rows of a multiple of 4 bytes
  } else if (format == kPng) {
    image.save(name, "PNG", 90);  // quick compression, as cameras and editors write
  } else {
    image.convertToFormat(QImage::Format_RGB32).save(name, "JPEG", 90);
  }
  return path;
}

// How late a 4 ms timer on the window's thread fires.
class LoopWatch {
 public:
  LoopWatch() {
    QObject::connect(&tick_, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      if (last_) longest_ = std::max(longest_, now - *last_);
      last_ = now;
    });
    tick_.start(4);
  }
  void Restart() {
    last_ = Clock::now();
    longest_ = {};
  }
  // Including the stretch since the last tick.
  double LongestGapMs() const { return Milliseconds(std::max(longest_, Clock::now() - *last_)); }

 private:
  QTimer tick_;
  std::optional<Clock::time_point> last_;
  Clock::duration longest_{};
};

struct Program {
  QTemporaryDir settings;
  std::unique_ptr<CSkeletonApp> app;
  Program() {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      QSettings::setPath(format, QSettings::UserScope, settings.path());
    }
    app = std::make_unique<CSkeletonApp>();
    app->InitInstance();
    app->MainFrame()->resize(1280, 900);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  ~Program() { app->MainFrame()->close(); }
};

// The window's events served for `duration`: what follows a change (the
// temporary file's copy 100 ms later) belongs to it too.
void ServeFor(Clock::duration duration) {
  const auto end = Clock::now() + duration;
  while (Clock::now() < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}
constexpr auto kAfterwards = std::chrono::milliseconds(600);

void Report(benchmark::State& state, const std::string& how, double openMs, double gapMs) {
  state.SetIterationTime(openMs / 1000.0);
  state.counters["shown_ms"] = openMs;
  state.counters["longest_gap_ms"] = gapMs;
  state.SetLabel(how + ", " + kFormatNames[state.range(2)] + ", " + std::to_string(state.range(0)) + " x " +
                 std::to_string(state.range(1)));
}

// The open command: read and thresholded off the window's thread.
void BM_OpenCommand(benchmark::State& state) {
  const auto path = PictureFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                static_cast<Format>(state.range(2)));
  Program program;
  LoopWatch watch;
  for (auto _ : state) {
    watch.Restart();
    const auto start = Clock::now();
    program.app->OpenFile(path);
    program.app->WaitForLoad();
    QCoreApplication::processEvents();  // the paint of the new picture
    const double openMs = Milliseconds(Clock::now() - start);
    ServeFor(kAfterwards);
    Report(state, "open command", openMs, watch.LongestGapMs());
    if (!program.app->MainFrame()->Document().HasImage()) state.SkipWithError("the picture did not open");
  }
}

// The same picture read and thresholded on the window's thread, as the open
// command did before.
void BM_OpenOnWindowThread(benchmark::State& state) {
  const auto path = PictureFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                static_cast<Format>(state.range(2)));
  Program program;
  LoopWatch watch;
  CMainFrame& frame = *program.app->MainFrame();
  for (auto _ : state) {
    watch.Restart();
    const auto start = Clock::now();
    const bool loaded = frame.View().LoadPicture(path).loaded;
    frame.Run().SetUiState(loaded ? STATE_LOADED : STATE_LOAD_FAILED);
    QCoreApplication::processEvents();
    const double openMs = Milliseconds(Clock::now() - start);
    ServeFor(kAfterwards);
    Report(state, "on the window's thread", openMs, watch.LongestGapMs());
    if (!loaded) state.SkipWithError("the picture did not open");
  }
}

// A move of the threshold slider (not a drag): the picture thresholded again
// off the window's thread, timed until the view has it.
void BM_ThresholdSlider(benchmark::State& state) {
  const auto path = PictureFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                static_cast<Format>(state.range(2)));
  Program program;
  program.app->OpenFile(path);
  program.app->WaitForLoad();
  LoopWatch watch;
  QSlider* slider = program.app->MainFrame()->ThresholdSlider();
  int value = 100;
  const ImageDocument& document = program.app->MainFrame()->Document();
  for (auto _ : state) {
    watch.Restart();
    const auto start = Clock::now();
    const std::uint64_t before = document.Version();
    slider->setValue(value);
    value = value == 100 ? 150 : 100;
    // Until the new thresholding is in the document, the window serving its events.
    while (document.Version() == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();  // its paint
    const double shownMs = Milliseconds(Clock::now() - start);
    ServeFor(kAfterwards);
    Report(state, "threshold slider", shownMs, watch.LongestGapMs());
  }
}

void Sizes(benchmark::internal::Benchmark* bench) {
  for (const auto& [width, height] : {std::pair{6000, 4000}, std::pair{8192, 8192}}) {
    for (const int format : {kBmp8, kPng, kJpeg}) bench->Args({width, height, format});
  }
  bench->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_OpenCommand)->Apply(Sizes);
BENCHMARK(BM_OpenOnWindowThread)->Apply(Sizes);
BENCHMARK(BM_ThresholdSlider)
    ->Args({8192, 8192, kBmp8})
    ->UseManualTime()
    ->Iterations(4)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrelo

int main(int argc, char** argv) {
  ostrelo::RunBenchmarksUnderQt(argc, argv);
  std::filesystem::remove_all(ostrelo::Folder());
  return 0;
}
