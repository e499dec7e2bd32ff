// What the run history costs on a large picture, for every method: the run
// with its history against the same run without, the memory it holds, and
// how long rendering a frame takes.
//
//   run_ms / plain_ms   the method body with every publish appended to a
//                       history kept whole, and without any history (the
//                       fastest of three runs each, taken in turn);
//   frames, changed     publishes and cells changed over the run;
//   image_bpp           bytes of whole images (keyframes and the newest
//                       frame) per image pixel (the target: at most 4);
//   change_bpc          every other byte of the history per changed cell
//                       (the target: at most 8);
//   budget_ratio        all of it against 4 bytes a pixel plus 8 a change;
//   render_max_ms       the slowest of 200 frames spread over the run, and
//   render_mean_ms      their mean (the target: at most 50 ms).
//
// The picture is OSTRELO_HISTORY_IMAGE (an 8-bit BMP, threshold 1) or a
// generated 2048 x 2048 silhouette: a body, a neck, a head and four legs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "algorithms/medial_axis.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"
#include "bench/free_running_context.h"
#include "core/image_document.h"
#include "run/run_control.h"
#include "run/run_history.h"

namespace ostrelo {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

void FillEllipse(Picture& picture, double cx, double cy, double a, double b) {
  for (std::int32_t r = 1; r < picture.height - 1; ++r) {
    for (std::int32_t c = 1; c < picture.width - 1; ++c) {
      const double x = (c - cx) / a, y = (r - cy) / b;
      if (x * x + y * y < 1) picture.pixels[static_cast<std::size_t>(r) * picture.width + c] = PIXEL_OBJECT;
    }
  }
}

Picture Silhouette(std::int32_t side) {
  Picture picture{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side, PIXEL_BACKGROUND)};
  const double s = side;
  FillEllipse(picture, 0.50 * s, 0.45 * s, 0.30 * s, 0.14 * s);  // body
  FillEllipse(picture, 0.78 * s, 0.30 * s, 0.06 * s, 0.16 * s);  // neck
  FillEllipse(picture, 0.86 * s, 0.16 * s, 0.10 * s, 0.05 * s);  // head
  for (double x : {0.28, 0.38, 0.62, 0.72}) FillEllipse(picture, x * s, 0.70 * s, 0.03 * s, 0.20 * s);  // legs
  return picture;
}

const Picture& ThePicture() {
  static const Picture picture = [] {
    if (const char* path = std::getenv("OSTRELO_HISTORY_IMAGE")) {
      ImageDocument document;
      if (document.LoadBmpFile(path) && document.Binarize()) {
        return Picture{document.Width(), document.Height(), *document.WorkingImage()};
      }
    }
    return Silhouette(2048);
  }();
  return picture;
}

GridPtr GridOf(const Picture& picture) {
  GridPtr grid = CreateGrid(picture.height, picture.width);
  GridFromBuffer(grid.get(), picture.pixels.data());
  return grid;
}

void RunBody(int method, GridPtr grid, WorkerContext& context) {
  if (method == METHOD_STENTIFORD) {
    StentifordThread(std::move(grid), context);
  } else if (method == METHOD_ZHANG_SUEN) {
    ZhangSuenThread(std::move(grid), context);
  } else {
    auto job = std::make_unique<MedialAxisJob>();
    job->grid = std::move(grid);
    job->metric = static_cast<std::uint8_t>(method - METHOD_AXIS_CITYBLOCK);
    MedialAxisThread(std::move(job), context);
  }
}

// Appends every publish to a history, as the run control does.
class HistoryFeed : public bench::FreeRunningContext {
 public:
  explicit HistoryFeed(RunHistory& history) : history_(history) {}
  void PublishGrid(const PixelGrid& grid, const FrameChange& change) override {
    ++publishes;
    history_.Append(grid, change, grey_);
  }
  void UseGreyPalette() override { grey_ = true; }
  void UseBinaryPalette() override { grey_ = false; }

 private:
  RunHistory& history_;
  bool grey_ = false;
};

void BM_History(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  const Picture& picture = ThePicture();
  for (auto _ : state) {
    double plainMs = 1e300;
    double runMs = 1e300;
    std::unique_ptr<RunHistory> history;
    for (int round = 0; round < 3; ++round) {
      bench::FreeRunningContext plain;
      GridPtr grid = GridOf(picture);
      const auto plainStart = Clock::now();
      RunBody(method, std::move(grid), plain);
      plainMs = std::min(plainMs, Milliseconds(Clock::now() - plainStart));

      history.reset();
      history = RunHistory::Start(method, picture.width, picture.height, picture.pixels.data());
      if (!history) return state.SkipWithError("no memory for the history");
      HistoryFeed feed(*history);
      grid = GridOf(picture);
      const auto start = Clock::now();
      RunBody(method, std::move(grid), feed);
      runMs = std::min(runMs, Milliseconds(Clock::now() - start));
    }
    state.SetIterationTime(runMs / 1000.0);

    const std::size_t frames = history->FrameCount();
    std::vector<double> renders;
    FrameImage frame;
    for (std::size_t i = 0; i < 200 && frames > 0; ++i) {
      const std::size_t k = std::min(frames - 1, i * frames / 200 + (frames / 200) / 2);
      const auto renderStart = Clock::now();
      history->RenderFrame(k, frame);
      renders.push_back(Milliseconds(Clock::now() - renderStart));
    }
    const double pixels = static_cast<double>(picture.width) * picture.height;
    const auto changed = static_cast<double>(history->ChangedCells());
    const auto images = static_cast<double>(history->KeyframeBytes()) + pixels;  // the newest frame is whole too
    const auto all = static_cast<double>(history->MemoryBytes());
    state.counters["plain_ms"] = plainMs;
    state.counters["run_ms"] = runMs;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["changed"] = changed;
    state.counters["image_bpp"] = images / pixels;
    state.counters["change_bpc"] = changed > 0 ? (all - images) / changed : 0.0;
    state.counters["history_MB"] = all / 1e6;
    state.counters["budget_ratio"] = all / (4 * pixels + 8 * changed);
    state.counters["render_max_ms"] = renders.empty() ? 0.0 : *std::max_element(renders.begin(), renders.end());
    double sum = 0;
    for (double r : renders) sum += r;
    state.counters["render_mean_ms"] = renders.empty() ? 0.0 : sum / static_cast<double>(renders.size());
  }
}

BENCHMARK(BM_History)
    ->Arg(METHOD_STENTIFORD)
    ->Arg(METHOD_AXIS_CITYBLOCK)
    ->Arg(METHOD_AXIS_CHESSBOARD)
    ->Arg(METHOD_AXIS_EUCLIDEAN)
    ->Arg(METHOD_ZHANG_SUEN)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrelo

BENCHMARK_MAIN();
