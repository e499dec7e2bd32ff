// Whole runs of the two thinning methods, to the end and without pauses, on a
// 512x512 synthetic picture: a disk with three bars of different thickness
// and slant, so both thick blobs and long strokes are thinned.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"
#include "bench/free_running_context.h"

namespace ostrelo {
namespace {

constexpr std::int32_t kSide = 512;

std::vector<std::uint8_t> DiskAndBars() {
  std::vector<std::uint8_t> image(kSide * kSide, PIXEL_BACKGROUND);
  for (std::int32_t r = 0; r < kSide; ++r) {
    for (std::int32_t c = 0; c < kSide; ++c) {
      const std::int32_t dr = r - 300, dc = c - 220;
      const bool disk = dr * dr + dc * dc <= 130 * 130;
      const bool horizontalBar = r >= 30 && r < 54 && c >= 20 && c < 492;
      const bool verticalBar = c >= 452 && c < 464 && r >= 80 && r < 492;
      const bool slantedBar = std::abs((r - 60) - (c - 40)) < 6 && c >= 40 && c < 420;
      if (disk || horizontalBar || verticalBar || slantedBar) image[r * kSide + c] = PIXEL_OBJECT;
    }
  }
  return image;
}

void RunToTheEnd(benchmark::State& state, int (*body)(GridPtr, WorkerContext&)) {
  const std::vector<std::uint8_t> image = DiskAndBars();
  bench::FreeRunningContext run;
  for (auto _ : state) {
    state.PauseTiming();
    GridPtr grid = CreateGrid(kSide, kSide);
    GridFromBuffer(grid.get(), image.data());
    run.publishes = 0;
    state.ResumeTiming();
    body(std::move(grid), run);
  }
  state.counters["passes"] = static_cast<double>(run.publishes);
  state.counters["pixels"] = static_cast<double>(kSide * kSide);
}

void BM_StentifordThread(benchmark::State& state) { RunToTheEnd(state, StentifordThread); }
void BM_ZhangSuenThread(benchmark::State& state) { RunToTheEnd(state, ZhangSuenThread); }

BENCHMARK(BM_StentifordThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhangSuenThread)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrelo

BENCHMARK_MAIN();
