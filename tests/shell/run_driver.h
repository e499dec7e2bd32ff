// Helpers for the tests that drive whole runs through the real window at
// random moments: the program with a scripted open dialog, random grey
// pictures, what a method's free run ends with, and a watchdog for the waits
// that cannot poll.
//
// The test thread is the window thread: it serves the worker's window
// requests, so it never blocks on the worker. Every wait polls the event loop
// under a deadline; the few calls that block by design (closing the window
// joins the worker) run under the watchdog, which aborts the process with the
// seed when one of them hangs.
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "algorithms/recording_context.h"
#include "core/threshold.h"
#include "run/run_control.h"
#include "run/run_rig.h"
#include "shell/main_frame.h"
#include "shell/skeleton_app.h"
#include "shell_fixtures.h"

namespace ostrelo::test {

using Pixels = std::vector<std::uint8_t>;
using Path = std::filesystem::path;

constexpr bool kUnderSanitizer =
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

// "A few seconds" of waiting; sanitizers slow everything down several times.
constexpr int kWaitLimitMs = kUnderSanitizer ? 20000 : 5000;

// Aborts the process when a blocking call outlives its deadline, saying what
// hung and how to replay it: a hang cannot fail a test any other way.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void SetReplayNote(std::string note) {
    std::lock_guard lock(mutex_);
    replay_ = std::move(note);
  }
  void Arm(std::string what, int limitMs = kWaitLimitMs) {
    {
      std::lock_guard lock(mutex_);
      what_ = std::move(what);
      deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
      armed_ = true;
    }
    changed_.notify_all();
  }
  void Disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (!armed_) {
        changed_.wait(lock);
        continue;
      }
      const auto deadline = deadline_;
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && armed_ &&
          deadline_ == deadline) {
        std::fprintf(stderr, "WATCHDOG: \"%s\" did not return within the limit; %s\n", what_.c_str(),
                     replay_.c_str());
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool quit_ = false;
  bool armed_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::string what_;
  std::string replay_;
  std::thread thread_;
};

// Keeps the event loop running until `done` holds; false after the limit.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = kWaitLimitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
  return true;
}

// Blocks until the worker waits at a pause or no run is in progress, while
// this thread keeps serving the worker's window requests. True when the run
// settled; false when it did not within the limit, in which case the
// observer thread is still blocked and the process cannot go on.
inline bool Settle(RunControl& run, Watchdog& watchdog) {
  std::atomic<bool> settled{false};
  std::thread observer([&] {
    run.WaitUntilPausedOrEnded();
    settled.store(true);
  });
  const bool ok = WaitFor([&] { return settled.load(); });
  if (!ok) watchdog.Arm("the run settling", 0);  // aborts with the replay note
  observer.join();
  return ok;
}

// What a run of `method` started on `start` (rows x cols, a working image)
// shows at its natural end: the last grid it published, and the display
// palette after its last palette switch.
struct FreeRunEnd {
  Pixels image;
  std::optional<bool> greyPalette;  // absent: the run never switched it
};

inline FreeRunEnd RunFreely(int method, std::int32_t rows, std::int32_t cols, const Pixels& start) {
  RecordingContext context;
  GridPtr grid = CreateGrid(rows, cols);
  if (!start.empty()) GridFromBuffer(grid.get(), start.data());
  RunMethodBody(method, std::move(grid), context);
  FreeRunEnd end{start, std::nullopt};
  if (!context.publishedGrids.empty()) {
    const PixelGrid& last = *context.publishedGrids.back();
    end.image.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0);
    if (!end.image.empty()) GridToBuffer(&last, end.image.data());
  }
  for (const std::string& event : context.events) {
    if (event == "grey") end.greyPalette = true;
    if (event == "binary") end.greyPalette = false;
  }
  return end;
}

inline Palette PaletteAfter(const Palette& start, const std::optional<bool>& grey) {
  Palette palette = start;
  if (grey) *grey ? SetGreyPalette(&palette) : SetBinaryPalette(&palette);
  return palette;
}

// A grey picture of dark blobs on a light, noisy ground: thresholds across
// the slider's range give different black-and-white images, and every method
// has work to do at the default threshold.
inline std::vector<std::uint8_t> RandomBlobs(std::mt19937& random, std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::uniform_int_distribution<int> light(1, 255);
  for (auto& pixel : pixels) pixel = static_cast<std::uint8_t>(light(random));
  const int blobs = std::uniform_int_distribution<int>(1, 4)(random);
  for (int blob = 0; blob < blobs; ++blob) {
    const int top = std::uniform_int_distribution<int>(0, height - 1)(random);
    const int left = std::uniform_int_distribution<int>(0, width - 1)(random);
    const int bottom = std::uniform_int_distribution<int>(top, height - 1)(random);
    const int right = std::uniform_int_distribution<int>(left, width - 1)(random);
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) pixels[static_cast<std::size_t>(r * width + c)] = 0;
    }
  }
  return pixels;
}

// The program as its entry point starts it, with the open dialog replaced by
// an answer the test sets.
class ScriptedProgram {
 public:
  bool Start() {
    // Remembered settings would carry one program's method and zoom into the next.
    if (!dir_.isValid() || !ClearSettings()) return false;
    app_ = std::make_unique<CSkeletonApp>();
    if (!app_->InitInstance()) return false;
    app_->SetFileChooser([this](QWidget*, const Path&) -> std::optional<Path> {
      ++dialogsShown_;
      return answer_;
    });
    return QTest::qWaitForWindowExposed(&Frame());
  }
  // Destroys the application, its frame and view, as leaving main does.
  void End() { app_.reset(); }

  CSkeletonApp& App() { return *app_; }
  CMainFrame& Frame() { return *app_->MainFrame(); }
  RunControl& Run() { return Frame().Run(); }
  ImageDocument& Document() { return Frame().Document(); }
  const QTemporaryDir& Dir() const { return dir_; }
  int DialogsShown() const { return dialogsShown_; }

  // What the next open dialog answers; nothing is a cancel.
  void WillChoose(std::optional<Path> path) { answer_ = std::move(path); }
  // An open is waited for: the picture is read on a thread of its own.
  void Command(int command) {
    app_->MenuAction(command)->trigger();
    app_->WaitForLoad();
  }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<CSkeletonApp> app_;
  std::optional<Path> answer_;
  int dialogsShown_ = 0;
};

}  // namespace ostrelo::test
