// Every frame of a Zhang-Suen run's history made again, as --animation
// does, two ways side by side:
//
//   BM_FramesEachFromKeyframe   RunHistory::RenderFrame per frame: each one
//                               starts from its keyframe (the way before);
//   BM_FramesWalked             one FrameWalk: each frame from the one before;
//   BM_Animation/0 and /1       the whole GIF (EncodeAnimation) with the
//                               frames made each way, the encoding included.
//
// CPU time is what counts on a shared machine. The picture is
// OSTRELO_BENCH_PICTURE (a BMP, threshold 1) when set, otherwise a
// 1024 x 1024 ellipse with a bar through it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "algorithms/method_table.h"
#include "algorithms/zhang_suen.h"
#include "bench/free_running_context.h"
#include "core/image_document.h"
#include "core/threshold.h"
#include "export/animation_export.h"
#include "export/gif_animation.h"
#include "export/history_animation.h"
#include "run/run_history.h"

namespace ostrelo {
namespace {

struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

Picture ThePicture() {
  if (const char* path = std::getenv("OSTRELO_BENCH_PICTURE")) {
    ImageDocument document;
    if (document.LoadBmpFile(path) && document.Binarize()) {
      return Picture{document.Width(), document.Height(), *document.WorkingImage()};
    }
    return {};
  }
  constexpr std::int32_t kSide = 1024;
  Picture picture{kSide, kSide, std::vector<std::uint8_t>(std::size_t{kSide} * kSide, PIXEL_BACKGROUND)};
  for (std::int32_t r = 0; r < kSide; ++r) {
    for (std::int32_t c = 0; c < kSide; ++c) {
      const double y = (r - 512.0) / 300, x = (c - 512.0) / 450;
      if (x * x + y * y < 1 || std::abs(r - 512) < 40) picture.pixels[std::size_t(r) * kSide + c] = PIXEL_OBJECT;
    }
  }
  return picture;
}

class HistoryFeed : public bench::FreeRunningContext {
 public:
  explicit HistoryFeed(RunHistory& history) : history_(history) {}
  void PublishGrid(const PixelGrid& grid, const FrameChange& change) override { history_.Append(grid, change, false); }

 private:
  RunHistory& history_;
};

// The run's history, made once.
const std::shared_ptr<const RunHistory>& TheHistory() {
  static const std::shared_ptr<const RunHistory> history = []() -> std::shared_ptr<const RunHistory> {
    const Picture picture = ThePicture();
    if (picture.pixels.empty()) return nullptr;
    std::shared_ptr<RunHistory> made = RunHistory::Start(METHOD_ZHANG_SUEN, picture.width, picture.height,
                                                         picture.pixels.data());
    if (!made) return nullptr;
    GridPtr grid = CreateGrid(picture.height, picture.width);
    GridFromBuffer(grid.get(), picture.pixels.data());
    HistoryFeed feed(*made);
    ZhangSuenThread(std::move(grid), feed);
    return made;
  }();
  return history;
}

void SetCounters(benchmark::State& state, const RunHistory& history) {
  state.counters["frames"] = static_cast<double>(history.FrameCount());
  state.counters["side"] = history.Width();
}

void BM_FramesEachFromKeyframe(benchmark::State& state) {
  const auto& history = TheHistory();
  if (!history) return state.SkipWithError("no picture");
  FrameImage frame;
  for (auto _ : state) {
    for (std::size_t k = 0; k < history->FrameCount(); ++k) history->RenderFrame(k, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  SetCounters(state, *history);
}

void BM_FramesWalked(benchmark::State& state) {
  const auto& history = TheHistory();
  if (!history) return state.SkipWithError("no picture");
  FrameImage frame;
  for (auto _ : state) {
    FrameWalk walk(*history);
    for (std::size_t k = 0; k < history->FrameCount(); ++k) walk.Render(k, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  SetCounters(state, *history);
}

// range(0): 0 frames each from its keyframe, 1 walked.
void BM_Animation(benchmark::State& state) {
  const auto& history = TheHistory();
  if (!history) return state.SkipWithError("no picture");
  std::size_t bytes = 0;
  for (auto _ : state) {
    AnimationSource source = AnimationSourceOf(history);
    if (state.range(0) == 0) {
      source.render = [&history](std::int64_t frame, std::vector<std::uint8_t>& pixels, Palette& palette) {
        FrameImage image;
        if (!history->RenderFrame(static_cast<std::size_t>(frame - 1), image)) return false;
        pixels = std::move(image.pixels);
        return image.grey ? SetGreyPalette(&palette) : SetBinaryPalette(&palette);
      };
    }
    const AnimationEncoding encoding = EncodeAnimation(source, kDefaultFps, source.frameCount);
    if (!encoding.animation) return state.SkipWithError("no animation");
    bytes = encoding.animation->bytes.size();
  }
  SetCounters(state, *history);
  state.counters["megabytes"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(BM_FramesEachFromKeyframe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramesWalked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Animation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrelo

BENCHMARK_MAIN();
