// The skeleton's analysis and pruning against the run that makes the
// skeleton: a Zhang-Suen run to its end through the run control (headless,
// keeping no frames, as ostrelo-batch does), the analysis of its result as
// --analysis makes it (widths included), and pruning it to 20 px, planned
// alone and as the window's pruning steps after the run.
//
// The picture is OSTRELO_BENCH_PICTURE when set (the 2048² horse of
// bench/compare_peers), otherwise a 2048 x 2048 ellipse with a bar through it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "algorithms/spur_pruning.h"
#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "core/threshold.h"
#include "export/skeleton_tables.h"
#include "run/headless_ui_port.h"
#include "run/run_control.h"

namespace ostrelo {
namespace {

std::filesystem::path Picture() {
  if (const char* named = std::getenv("OSTRELO_BENCH_PICTURE")) return named;
  constexpr std::int32_t kSide = 2048;
  const auto path = std::filesystem::temp_directory_path() / "ostrelo-analysis-bench-2048.bmp";
  if (!std::filesystem::exists(path)) {
    std::vector<std::uint8_t> image(std::size_t{kSide} * kSide, PIXEL_BACKGROUND);
    for (std::int32_t r = 0; r < kSide; ++r) {
      for (std::int32_t c = 0; c < kSide; ++c) {
        const double y = (r - 1024.0) / 600, x = (c - 1024.0) / 900;
        if (x * x + y * y < 1 || std::abs(r - 1024) < 80) image[std::size_t(r) * kSide + c] = PIXEL_OBJECT;
      }
    }
    Palette grey{};
    SetGreyPalette(&grey);
    SaveBmpFile(image.data(), grey.data(), kSide, kSide, 8, path);
  }
  return path;
}

// Runs Zhang-Suen on `document` to its end through `run`.
bool RunZhangSuen(ImageDocument& document, RunControl& run) {
  if (!document.LoadBmpFile(Picture())) return false;
  run.SetUiState(STATE_LOADED);
  run.SelectMethod(METHOD_ZHANG_SUEN);
  run.OnStep();
  while (run.WaitUntilPausedOrEnded()) run.OnFastForward();
  return true;
}

bool RunZhangSuen(ImageDocument& document) {
  HeadlessUiPort port(nullptr);
  RunControl run(document, port);
  return RunZhangSuen(document, run);
}

const ImageDocument& Skeleton() {
  static ImageDocument document;
  static const bool ran = RunZhangSuen(document);
  (void)ran;
  return document;
}

void ZhangSuenRun(benchmark::State& state) {
  for (auto _ : state) {
    ImageDocument document;
    if (!RunZhangSuen(document)) state.SkipWithError("cannot load the picture");
  }
}

void AnalysisOfTheResult(benchmark::State& state) {
  const ImageDocument& document = Skeleton();
  std::int64_t branches = 0;
  std::int64_t pixels = 0;
  for (auto _ : state) {
    const std::optional<SkeletonAnalysis> analysis = AnalyzeDocument(document);
    branches = analysis ? analysis->summary.branches : 0;
    pixels = analysis ? analysis->summary.skeletonPixels : 0;
    benchmark::DoNotOptimize(AnalysisCsv(*analysis));
  }
  state.counters["branches"] = static_cast<double>(branches);
  state.counters["skeleton_pixels"] = static_cast<double>(pixels);
}

void PruningTo20(benchmark::State& state) {
  const ImageDocument& document = Skeleton();
  const std::int32_t rows = document.Height();
  const std::int32_t cols = document.Width();
  const std::vector<std::uint8_t> image = document.WorkingImage().value_or(std::vector<std::uint8_t>{});
  std::size_t removals = 0;
  for (auto _ : state) {
    const PixelSet skeleton = PixelSet::ObjectPixels(rows, cols, [&](std::int32_t r) {
      return image.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
    });
    const std::vector<SpurRemoval> plan = PlanPruning(skeleton, 20);
    benchmark::DoNotOptimize(PixelsLeft(skeleton, plan));
    removals = plan.size();
  }
  state.counters["removals"] = static_cast<double>(removals);
}

// Pruning as the window's "Podar ramas..." does it: the finished run, which
// kept its frames, goes on through one step per spur and one for the
// result, fast forwarded, each step appended to the run's history.
void PruningStepsAfterTheRun(benchmark::State& state) {
  std::int64_t pruned = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      ImageDocument document;
      HeadlessUiPort port(nullptr);
      RunControl run(document, port);
      run.KeepEveryFrame(true);
      if (!RunZhangSuen(document, run)) state.SkipWithError("cannot load the picture");
      state.ResumeTiming();
      if (!run.ContinueWithPruning(20)) state.SkipWithError("the run cannot be pruned");
      run.OnFastForward();
      while (run.WaitUntilPausedOrEnded()) run.OnFastForward();
      pruned = run.PrunedBranches();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["pruned"] = static_cast<double>(pruned);
}

BENCHMARK(ZhangSuenRun)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalysisOfTheResult)->Unit(benchmark::kMillisecond);
BENCHMARK(PruningTo20)->Unit(benchmark::kMillisecond);
BENCHMARK(PruningStepsAfterTheRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ostrelo

BENCHMARK_MAIN();
