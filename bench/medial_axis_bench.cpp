// Medial axis figures: the brute-force nearest-border walk over every object
// pixel of a disk, and whole runs with a context that neither pauses nor
// shows anything, on 64, 128 and 256 pixel disks under each metric.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "algorithms/medial_axis.h"
#include "bench/free_running_context.h"

namespace ostrelo {
namespace {

// A side x side grid holding the largest disk that leaves a background margin.
GridPtr Disk(std::int32_t side) {
  GridPtr grid = CreateBlankGrid(side, side);
  const std::int32_t centre = side / 2;
  const std::int32_t radius = side / 2 - 2;
  for (std::int32_t r = 0; r < side; ++r) {
    for (std::int32_t c = 0; c < side; ++c) {
      const std::int32_t dr = r - centre;
      const std::int32_t dc = c - centre;
      if (dr * dr + dc * dc <= radius * radius) (*grid)[r][c] = PIXEL_OBJECT;
    }
  }
  return grid;
}

// One distance pass: every object pixel walks the whole border list.
void BM_NearestBorder(benchmark::State& state) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  const auto metric = static_cast<std::uint8_t>(state.range(1));
  const GridPtr disk = Disk(side);
  const BorderList border = *FindBorderPoints(*disk);
  GridPtr counts = CreateBlankGrid(side, side);
  std::int64_t objectPixels = 0;
  for (auto _ : state) {
    objectPixels = 0;
    for (std::int32_t r = 1; r < side - 1; ++r) {
      for (std::int32_t c = 1; c < side - 1; ++c) {
        if ((*disk)[r][c] != PIXEL_OBJECT) continue;
        benchmark::DoNotOptimize(NearestBorder(*disk, *counts, r, c, border, metric));
        ++objectPixels;
      }
    }
  }
  state.counters["object_pixels"] = static_cast<double>(objectPixels);
  state.counters["border_pixels"] = static_cast<double>(border.size());
  state.SetItemsProcessed(state.iterations() * objectPixels * static_cast<std::int64_t>(border.size()));
}

// A whole run as fast forward makes it: every step also copies, stretches
// and publishes the full distance map.
void BM_WholeRun(benchmark::State& state) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  const auto metric = static_cast<std::uint8_t>(state.range(1));
  const GridPtr disk = Disk(side);
  bench::FreeRunningContext run;
  for (auto _ : state) {
    auto job = std::make_unique<MedialAxisJob>();
    job->grid = CreateGrid(side, side);
    CopyGrid(disk.get(), job->grid.get());
    job->metric = metric;
    benchmark::DoNotOptimize(MedialAxisThread(std::move(job), run));
  }
}

void DisksAndMetrics(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"side", "metric"});
  for (const std::int64_t side : {64, 128, 256}) {
    for (const std::int64_t metric : {METRIC_CITYBLOCK, METRIC_CHESSBOARD, METRIC_EUCLIDEAN}) {
      bench->Args({side, metric});
    }
  }
}

BENCHMARK(BM_NearestBorder)->Apply(DisksAndMetrics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun)->Apply(DisksAndMetrics)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrelo

BENCHMARK_MAIN();
