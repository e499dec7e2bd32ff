// Fuzzes whole runs: every small image the BMP parser accepts is thresholded
// and run to its end by each of the five methods, through the real run
// control and a port without a window, as the batch runner drives it. The
// threshold comes from the file header's first reserved field, which the
// reader ignores: its low byte is the level, an odd high byte makes it
// negative.
//
// What a finished run must show: the run ended with its end message; the
// image holds only object and background; no object pixel appears where the
// thresholded input had background; the outermost rows and columns are as
// the input had them; the image is what the method body gives when nothing
// pauses it; the medial axis never keeps a border pixel. A thinning method
// run again on its own result deletes nothing where its run ended on a fixed
// point, and adds nothing otherwise. Restart then gives the thresholded input
// back.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "algorithms/medial_axis.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"
#include "core/image_document.h"
#include "core/image_store.h"
#include "core/pixel_values.h"
#include "run/headless_ui_port.h"
#include "run/run_control.h"
#include "fuzz/scratch_file.h"

namespace ostrelo {
namespace {

constexpr std::int32_t kLargestSide = 64;
constexpr auto kPoll = std::chrono::microseconds(50);

// The line of the broken check is what a finding's report needs first
// (this compiler's library has no std::source_location yet).
void Fail(int line) {
  std::fprintf(stderr, "whole_run_fuzzer: check failed at line %d\n", line);
  std::abort();
}
#define REQUIRE(condition) ((condition) ? void() : Fail(__LINE__))

bool WriteAll(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// A run with nobody at the controls: no pause, no stop; keeps the last grid shown.
class FreeRun : public WorkerContext {
 public:
  std::vector<std::uint8_t> lastPublished;

  void WorkerBegin() override {}
  void WaitForStep() override {}
  void PublishGrid(const PixelGrid& grid, const FrameChange&) override {
    lastPublished.resize(static_cast<std::size_t>(grid.rows) * grid.cols);
    GridToBuffer(&grid, lastPublished.data());
  }
  int WorkerEnd(GridPtr) override { return 1; }
  bool StopRequested() override { return false; }
  void ShowTemplate(const Template&) override {}
  void EnterRunningState() override {}
  void UseGreyPalette() override {}
  void UseBinaryPalette() override {}
};

bool IsAxisMethod(int method) { return method != METHOD_STENTIFORD && method != METHOD_ZHANG_SUEN; }

std::vector<std::uint8_t> FreeRunResult(int method, const std::vector<std::uint8_t>& image,
                                        std::int32_t rows, std::int32_t cols) {
  GridPtr grid = CreateGrid(rows, cols);
  REQUIRE(grid != nullptr);
  GridFromBuffer(grid.get(), image.data());
  FreeRun run;
  if (method == METHOD_STENTIFORD) {
    StentifordThread(std::move(grid), run);
  } else if (method == METHOD_ZHANG_SUEN) {
    ZhangSuenThread(std::move(grid), run);
  } else {
    auto job = std::make_unique<MedialAxisJob>();
    job->grid = std::move(grid);
    job->metric = static_cast<std::uint8_t>(method - METHOD_AXIS_CITYBLOCK);
    MedialAxisThread(std::move(job), run);
  }
  return run.lastPublished;
}

struct Rig {
  HeadlessUiPort port;
  ImageDocument document;
  RunControl run{document, port};

  std::vector<std::uint8_t> Image() const { return document.WorkingImage().value_or(std::vector<std::uint8_t>{}); }

  // Step, then Fast forward at every pause: the medial axis ends fast
  // forward at each of its stage boundaries.
  void RunToEnd(int method) {
    const std::size_t endMessages = port.Window().endMessages.size();
    run.SelectMethod(method);
    run.OnStep();
    REQUIRE(run.RunInProgress());
    while (run.WaitUntilPausedOrEnded()) run.OnFastForward();
    REQUIRE(!run.RunInProgress() && !run.WorkerRunning());
    REQUIRE(port.Window().state == STATE_FINISHED);
    // The end message comes after the finished look, from the worker's own
    // thread; a run whose message never comes is a hang, and the fuzzer's
    // timeout reports it.
    while (port.Window().endMessages.size() == endMessages) std::this_thread::sleep_for(kPoll);
    const HeadlessWindow window = port.Window();
    REQUIRE(window.endMessages.size() == endMessages + 1 && window.endMessages.back() == "Fin del algoritmo");
  }
};

// Stentiford ends only after a whole iteration marked nothing, so its
// result is a fixed point. Zhang-Suen ends after any single pass that marks
// nothing: after a pass 1 (an odd count of passes) the result is a fixed
// point of pass 1, which a new run begins with; after a pass 2, a new run's
// pass 1 may still delete.
bool EndsOnFixedPoint(int method, std::int64_t passes) {
  return method == METHOD_STENTIFORD || passes % 2 == 1;
}

bool OnOutline(std::int32_t r, std::int32_t c, std::int32_t rows, std::int32_t cols) {
  return r == 0 || c == 0 || r == rows - 1 || c == cols - 1;
}

// An interior object pixel with a background pixel among its eight neighbours.
bool IsBorder(const std::vector<std::uint8_t>& image, std::int32_t r, std::int32_t c, std::int32_t cols) {
  if (image[r * cols + c] != PIXEL_OBJECT) return false;
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      if (image[(r + dr) * cols + c + dc] == PIXEL_BACKGROUND) return true;
    }
  }
  return false;
}

void CheckFinishedImage(int method, const std::vector<std::uint8_t>& input,
                        const std::vector<std::uint8_t>& output, std::int32_t rows, std::int32_t cols) {
  REQUIRE(output.size() == input.size());
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      const std::uint8_t before = input[r * cols + c];
      const std::uint8_t after = output[r * cols + c];
      REQUIRE(after == PIXEL_OBJECT || after == PIXEL_BACKGROUND);
      REQUIRE(after == PIXEL_BACKGROUND || before == PIXEL_OBJECT);
      if (OnOutline(r, c, rows, cols)) {
        REQUIRE(after == before);
      } else if (IsAxisMethod(method) && IsBorder(input, r, c, cols)) {
        REQUIRE(after == PIXEL_BACKGROUND);
      }
    }
  }
}

}  // namespace
}  // namespace ostrelo

// As in the parser's target: a smaller quarantine keeps ASan from spending
// whole seconds recycling the many grid copies of a medial-axis run.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrelo;
  ImageStore parsed;
  if (!ParseBmp(std::span(data, size), parsed)) return 0;
  const std::int32_t rows = parsed.Height();
  const std::int32_t cols = parsed.Width();
  if (rows > kLargestSide || cols > kLargestSide) return 0;

  static const ostrelo::fuzz::ScratchFile scratch;
  REQUIRE(WriteAll(scratch.path, data, size));
  Rig rig;
  const int level = data[6];
  rig.document.SetThreshold(static_cast<float>(data[7] % 2 ? -level : level));
  REQUIRE(rig.document.LoadBmpFile(scratch.path));
  rig.run.SetUiState(STATE_LOADED);
  const std::vector<std::uint8_t> input = rig.Image();
  REQUIRE(static_cast<std::int64_t>(input.size()) == std::int64_t{rows} * cols);

  for (int method = METHOD_STENTIFORD; method <= METHOD_ZHANG_SUEN; ++method) {
    const std::int64_t publishesBefore = rig.run.PublishCount();
    rig.RunToEnd(method);
    const std::vector<std::uint8_t> output = rig.Image();
    CheckFinishedImage(method, input, output, rows, cols);
    if (rows * cols > 0) REQUIRE(output == FreeRunResult(method, input, rows, cols));
    if (!IsAxisMethod(method)) {
      const std::int64_t passes = rig.run.PublishCount() - publishesBefore;
      rig.RunToEnd(method);
      const std::vector<std::uint8_t> again = rig.Image();
      if (EndsOnFixedPoint(method, passes)) {
        REQUIRE(again == output);
      } else {
        CheckFinishedImage(method, output, again, rows, cols);
      }
    }
    rig.run.OnRestart();
    REQUIRE(rig.Image() == input);
  }
  return 0;
}
