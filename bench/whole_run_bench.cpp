// Whole runs as ostrelo-batch makes them: a picture loaded into the document,
// thresholded, then every method driven to its end by Fast forward through the
// run control and the headless window. Unlike the method benchmarks, this
// counts what a run costs beyond the method body: every publish, the palette
// switches, the end of the run.
//
// The picture is a thick wavy blob with round holes, side N, so that thinning
// meets both long boundaries and holes and the medial axis meets near-ties.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "core/pixel_values.h"
#include "core/threshold.h"
#include "run/headless_ui_port.h"
#include "run/run_control.h"

namespace ostrelo {
namespace {

std::vector<std::uint8_t> BlobWithHoles(std::int32_t side) {
  struct Hole {
    double row, col, radius;
  };
  constexpr Hole kHoles[] = {{0.40, 0.38, 0.05}, {0.62, 0.45, 0.03}, {0.48, 0.64, 0.04},
                             {0.33, 0.58, 0.02}, {0.66, 0.66, 0.05}};
  std::vector<std::uint8_t> image(static_cast<std::size_t>(side) * side, PIXEL_BACKGROUND);
  for (std::int32_t r = 0; r < side; ++r) {
    for (std::int32_t c = 0; c < side; ++c) {
      const double y = static_cast<double>(r) / side - 0.5, x = static_cast<double>(c) / side - 0.5;
      bool object = std::hypot(y, x) < 0.42 + 0.04 * std::sin(5 * std::atan2(y, x));
      for (const Hole& hole : kHoles) {
        if (std::hypot(y + 0.5 - hole.row, x + 0.5 - hole.col) < hole.radius) object = false;
      }
      if (object) image[static_cast<std::size_t>(r) * side + c] = PIXEL_OBJECT;
    }
  }
  return image;
}

// The picture as a file, written once per size: the document loads files only.
std::filesystem::path PictureFile(std::int32_t side) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("ostrelo-whole-run-bench-" + std::to_string(side) + ".bmp");
  if (!std::filesystem::exists(path)) {
    Palette grey{};
    SetGreyPalette(&grey);
    SaveBmpFile(BlobWithHoles(side).data(), grey.data(), side, side, 8, path);
  }
  return path;
}

void WholeRun(benchmark::State& state, int method) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  const std::filesystem::path file = PictureFile(side);
  std::int64_t publishes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ImageDocument document;
    HeadlessUiPort port;
    RunControl run(document, port);
    if (!document.LoadBmpFile(file)) {
      state.SkipWithError("cannot load the picture");
      return;
    }
    run.SetUiState(STATE_LOADED);
    run.SelectMethod(method);
    state.ResumeTiming();
    run.OnStep();
    while (run.WaitUntilPausedOrEnded()) run.OnFastForward();
    state.PauseTiming();
    publishes = run.PublishCount();
    run.Shutdown();
    state.ResumeTiming();
  }
  state.counters["publishes"] = static_cast<double>(publishes);
}

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(WholeRun, Stentiford, METHOD_STENTIFORD)->Apply(Sizes);
BENCHMARK_CAPTURE(WholeRun, ZhangSuen, METHOD_ZHANG_SUEN)->Apply(Sizes);
BENCHMARK_CAPTURE(WholeRun, AxisCityBlock, METHOD_AXIS_CITYBLOCK)->Apply(Sizes);
BENCHMARK_CAPTURE(WholeRun, AxisChessboard, METHOD_AXIS_CHESSBOARD)->Apply(Sizes);
BENCHMARK_CAPTURE(WholeRun, AxisEuclidean, METHOD_AXIS_EUCLIDEAN)->Apply(Sizes);

}  // namespace
}  // namespace ostrelo

BENCHMARK_MAIN();
