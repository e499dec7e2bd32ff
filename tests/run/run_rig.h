// Helpers for driving whole runs headlessly: a document loaded from a tiny
// picture written as a BMP, a run control over it, reference runs of the same
// method body without any pausing, and a port that can hold the worker at a
// chosen request so the tests can act inside the narrow windows of a run.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "algorithms/medial_axis.h"
#include "algorithms/method_table.h"
#include "algorithms/recording_context.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"
#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "core/threshold.h"
#include "grid_picture.h"
#include "run/headless_ui_port.h"
#include "run/manual_reset_event.h"
#include "run/run_control.h"
#include "run_events.h"

namespace ostrelo::test {

inline bool IsAxisMethod(int method) {
  return method == METHOD_AXIS_CITYBLOCK || method == METHOD_AXIS_CHESSBOARD ||
         method == METHOD_AXIS_EUCLIDEAN;
}

inline std::vector<std::uint8_t> Bytes(const PixelGrid& grid) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(grid.rows) * grid.cols);
  GridToBuffer(&grid, bytes.data());
  return bytes;
}

// Writes `picture` as an 8-bit BMP with a grey palette, so that threshold 1
// turns '#' (index 0) into object and '.' (index 255) into background.
inline std::filesystem::path WritePictureBmp(
    const std::vector<std::string>& picture,
    const std::filesystem::path& folder = std::filesystem::temp_directory_path()) {
  static std::atomic<int> serial{0};
  const GridPtr grid = Grid(picture);
  Palette palette{};
  SetGreyPalette(&palette);
  const auto path = folder /
                    ("ostrelo-run-test-" + std::to_string(::getpid()) + "-" +
                     std::to_string(serial++) + ".bmp");
  const std::vector<std::uint8_t> pixels = Bytes(*grid);
  const std::uint8_t noPixel = 0;  // the writer wants a buffer even for an empty image
  SaveBmpFile(pixels.empty() ? &noPixel : pixels.data(), palette.data(), grid->cols, grid->rows, 8, path);
  return path;
}

// A document, a port and a run control over them; the run control goes
// first when the rig is destroyed, so its workers never outlive the port.
template <typename Port = HeadlessUiPort>
struct RunRig {
  Port port;
  ImageDocument document;
  std::unique_ptr<RunControl> run = std::make_unique<RunControl>(document, port);

  // Loads the picture as the open command does: the state after the load
  // thresholds it and redraws the view.
  bool Open(const std::vector<std::string>& picture) {
    const auto path = WritePictureBmp(picture);
    const bool loaded = document.LoadBmpFile(path);
    std::filesystem::remove(path);
    run->SetUiState(loaded ? STATE_LOADED : STATE_LOAD_FAILED);
    return loaded;
  }
  void OpenMissingFile() {
    const bool loaded = document.LoadBmpFile("/nonexistent/ostrelo/none.bmp");
    run->SetUiState(loaded ? STATE_LOADED : STATE_LOAD_FAILED);
  }
  std::vector<std::uint8_t> WorkingImage() const {
    return document.WorkingImage().value_or(std::vector<std::uint8_t>{});
  }
  // Blue, green, red of one display palette entry.
  std::array<std::uint8_t, 3> PaletteEntry(int index) const {
    const Palette palette = document.DisplayPalette().value_or(Palette{});
    const auto at = static_cast<std::size_t>(4 * index);
    return {palette[at], palette[at + 1], palette[at + 2]};
  }
  HeadlessWindow Window() const { return port.Window(); }
};

inline constexpr std::array<std::uint8_t, 3> kRed{0, 0, 255};
inline constexpr std::array<std::uint8_t, 3> kGrey50{50, 50, 50};

// A recording context in which the user pressed Stop while the worker waited
// at its `stopAtPause`-th pause: from then on every stop test answers true.
class StoppedAtPause : public RecordingContext {
 public:
  explicit StoppedAtPause(std::optional<int> stopAtPause) : stopAtPause_(stopAtPause) {}
  bool StopRequested() override {
    RecordingContext::StopRequested();
    return stopAtPause_ && waits >= *stopAtPause_;
  }

 private:
  std::optional<int> stopAtPause_;
};

// A recording context in which the stop was noticed at the first stop test
// after `publishes` publishes. Between two publishes a method only skips
// background cells or sweeps, so this places any stop a run can notice.
class StoppedAfterPublishes : public RecordingContext {
 public:
  explicit StoppedAfterPublishes(std::size_t publishes) : publishes_(publishes) {}
  bool StopRequested() override {
    RecordingContext::StopRequested();
    return publishedGrids.size() >= publishes_;
  }

 private:
  std::size_t publishes_;
};

// Every method, named for parameterised tests.
struct MethodCase {
  const char* name;
  int method;
};

constexpr MethodCase kMethods[] = {
    {"Stentiford", METHOD_STENTIFORD},
    {"AxisCityBlock", METHOD_AXIS_CITYBLOCK},
    {"AxisChessboard", METHOD_AXIS_CHESSBOARD},
    {"AxisEuclidean", METHOD_AXIS_EUCLIDEAN},
    {"ZhangSuen", METHOD_ZHANG_SUEN},
};

// What the method body publishes when nothing pauses it.
struct Reference {
  std::vector<std::vector<std::uint8_t>> publishes;
  int pauses = 0;
};

// Runs the worker body of `method` on `grid` on this thread, with `context`
// standing in for the run control.
inline void RunMethodBody(int method, GridPtr grid, WorkerContext& context) {
  const MethodInfo* info = FindMethod(method);
  info->run(*info, std::move(grid), context);
}

inline Reference RunBody(int method, const std::vector<std::string>& picture, RecordingContext& context) {
  RunMethodBody(method, Grid(picture), context);
  Reference reference;
  for (const GridPtr& published : context.publishedGrids) reference.publishes.push_back(Bytes(*published));
  reference.pauses = context.waits;
  return reference;
}

inline Reference RunReference(int method, const std::vector<std::string>& picture,
                              std::optional<int> stopAtPause = std::nullopt) {
  StoppedAtPause context(stopAtPause);
  return RunBody(method, picture, context);
}

inline Reference RunReferenceStoppedAfter(int method, const std::vector<std::string>& picture,
                                          std::size_t publishes) {
  StoppedAfterPublishes context(publishes);
  return RunBody(method, picture, context);
}

// A headless port that holds the worker at one kind of request until the
// test opens the gate (or the run control releases its waiters), so the test
// can give commands while the worker stands exactly there.
class GatedPort : public HeadlessUiPort {
 public:
  enum class Gate {
    kNone,
    kWorkerBegin,   // WorkerBegin hides the template cells: "Iniciado" not yet set
    kDialogHidden,  // WorkerEnd's first request: "Iniciado" still set
    kFinishedLook,  // WorkerEnd applies STATE_FINISHED: "Iniciado" already clear
    kEndMessage,    // the end message box stays open
  };

  void Arm(Gate gate) { armed_ = gate; }
  void WaitUntilHeld() { held_.Wait(); }
  void Open() { open_.Set(); }

  void ShowState(UiState state, PictureSource source) override {
    const bool endLook = state == STATE_FINISHED || state == STATE_STOPPED;
    if (endLook && std::this_thread::get_id() != testThread_) {
      Hold(Gate::kFinishedLook);
    }
    HeadlessUiPort::ShowState(state, source);
  }
  void ShowTemplate(const std::optional<Template>& cells) override {
    if (!cells) Hold(Gate::kWorkerBegin);
    HeadlessUiPort::ShowTemplate(cells);
  }
  void ShowProgressDialog(bool shown) override {
    if (!shown) Hold(Gate::kDialogHidden);
    HeadlessUiPort::ShowProgressDialog(shown);
  }
  int ShowEndMessage(const std::string& text) override {
    Hold(Gate::kEndMessage);
    return HeadlessUiPort::ShowEndMessage(text);
  }
  void ReleaseWaiters() override {
    HeadlessUiPort::ReleaseWaiters();
    open_.Set();
  }

 private:
  void Hold(Gate gate) {
    if (armed_.load() != gate) return;
    held_.Set();
    open_.Wait();
  }

  const std::thread::id testThread_ = std::this_thread::get_id();
  std::atomic<Gate> armed_{Gate::kNone};
  ManualResetEvent held_;
  ManualResetEvent open_;
};

// The shape every whole-run test uses: a 3 x 5 block, so every method needs
// several steps and the thinning methods more than one iteration.
inline const std::vector<std::string> kBlock = {
    ".......",
    ".#####.",
    ".#####.",
    ".#####.",
    ".......",
};

using Drawing = std::vector<std::string>;

inline Drawing RandomBlobs(int rows, int cols, unsigned seed) {
  std::mt19937 random(seed);
  Drawing picture(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(cols), '.'));
  for (int blob = 0; blob < 6; ++blob) {
    const int cr = static_cast<int>(random() % rows);
    const int cc = static_cast<int>(random() % cols);
    const int radius = 2 + static_cast<int>(random() % 6);
    for (int r = 1; r < rows - 1; ++r) {
      for (int c = 1; c < cols - 1; ++c) {
        if ((r - cr) * (r - cr) + (c - cc) * (c - cc) <= radius * radius) picture[r][c] = '#';
      }
    }
  }
  return picture;
}

// A `block` x `block` square of object in a `side` x `side` field.
inline Drawing BlockInAField(int side, int block) {
  Drawing picture(static_cast<std::size_t>(side), std::string(static_cast<std::size_t>(side), '.'));
  for (int r = 0; r < block; ++r) {
    for (int c = 0; c < block; ++c) picture[static_cast<std::size_t>(side / 3 + r)][static_cast<std::size_t>(side / 3 + c)] = '#';
  }
  return picture;
}

struct PictureCase {
  const char* name;
  Drawing picture;
};

// Pictures whose runs reach every kind of change a method reports.
inline std::vector<PictureCase> Pictures() {
  return {
      {"Block", kBlock},
      {"Blobs", RandomBlobs(24, 30, 7)},
      // Marks the grid came with are swept by the first sweep.
      {"StrayMarks", {"........", ".##m###.", ".######.", ".m####m.", ".######.", "........"}},
      // Thinning a full square changes more cells than the image holds, so
      // the history takes keyframes of its own along the way.
      {"FullSquare", Drawing(66, std::string(66, '#'))},
      // Mostly background: the border and the skeleton are kept as their cells.
      {"BlockInAField", BlockInAField(40, 9)},
      {"Empty", {"...", "...", "..."}},
  };
}

}  // namespace ostrelo::test
