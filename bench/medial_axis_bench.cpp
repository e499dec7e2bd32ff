// Medial axis figures: the nearest-border walk over the whole list and the
// indexed search side by side on the same pictures, and whole runs with a
// context that neither pauses nor shows anything: plain and indexed on small
// disks, indexed on blobs with holes of 512, 1024 and 2048 pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "algorithms/medial_axis.h"
#include "algorithms/nearest_border.h"
#include "bench/free_running_context.h"

namespace ostrelo {
namespace {

struct Circle {
  double row, col, radius;  // as fractions of the side
};

GridPtr Circles(std::int32_t side, const std::vector<Circle>& objects, const std::vector<Circle>& holes) {
  GridPtr grid = CreateBlankGrid(side, side);
  const auto paint = [&](const Circle& circle, std::uint8_t value) {
    const double radius = circle.radius * side;
    for (std::int32_t r = 0; r < side; ++r) {
      const double dr = r - circle.row * side;
      if (std::fabs(dr) > radius) continue;
      const double half = std::sqrt(radius * radius - dr * dr);
      const auto left = static_cast<std::int32_t>(std::max(1.0, std::ceil(circle.col * side - half)));
      const auto right = static_cast<std::int32_t>(std::min(side - 2.0, std::floor(circle.col * side + half)));
      for (std::int32_t c = left; c <= right; ++c) (*grid)[r][c] = value;
    }
  };
  for (const Circle& circle : objects) paint(circle, PIXEL_OBJECT);
  for (const Circle& circle : holes) paint(circle, PIXEL_BACKGROUND);
  return grid;
}

// The largest disk that leaves a background margin.
GridPtr Disk(std::int32_t side) { return Circles(side, {{0.5, 0.5, 0.5 - 2.0 / side}}, {}); }

// Four overlapping blobs, a third of the area, with a dozen holes of several
// sizes: thick parts, narrow necks and inner borders.
GridPtr BlobsWithHoles(std::int32_t side) {
  return Circles(side, {{0.30, 0.30, 0.22}, {0.68, 0.35, 0.18}, {0.45, 0.72, 0.20}, {0.80, 0.78, 0.12}},
                 {{0.25, 0.22, 0.03}, {0.36, 0.38, 0.02}, {0.20, 0.40, 0.015}, {0.70, 0.30, 0.025},
                  {0.62, 0.42, 0.01}, {0.75, 0.38, 0.02}, {0.40, 0.75, 0.03}, {0.52, 0.66, 0.012},
                  {0.47, 0.84, 0.02}, {0.80, 0.80, 0.015}, {0.84, 0.72, 0.008}, {0.30, 0.30, 0.01}});
}

using Picture = GridPtr (*)(std::int32_t side);

template <typename Measure>
void MeasureEveryObjectPixel(benchmark::State& state, const PixelGrid& grid, Measure measure) {
  std::int64_t objectPixels = 0;
  for (auto _ : state) {
    objectPixels = 0;
    for (std::int32_t r = 1; r < grid.rows - 1; ++r) {
      for (std::int32_t c = 1; c < grid.cols - 1; ++c) {
        if (grid[r][c] != PIXEL_OBJECT) continue;
        benchmark::DoNotOptimize(measure(r, c));
        ++objectPixels;
      }
    }
  }
  state.counters["object_pixels"] = static_cast<double>(objectPixels);
  state.SetItemsProcessed(state.iterations() * objectPixels);
}

// A picture with its border list and a count grid, for one distance pass.
struct DistancePass {
  std::int32_t side;
  std::uint8_t metric;
  GridPtr grid;
  BorderList border;
  GridPtr counts;

  DistancePass(benchmark::State& state, Picture picture)
      : side(static_cast<std::int32_t>(state.range(0))),
        metric(static_cast<std::uint8_t>(state.range(1))),
        grid(picture(side)),
        border(*FindBorderPoints(*grid)),
        counts(CreateBlankGrid(side, side)) {
    state.counters["border_pixels"] = static_cast<double>(border.size());
  }
};

// Every object pixel walks the whole border list.
void BM_NearestBorderWalk(benchmark::State& state, Picture picture) {
  DistancePass pass(state, picture);
  MeasureEveryObjectPixel(state, *pass.grid, [&](std::int32_t r, std::int32_t c) {
    return NearestBorder(*pass.grid, *pass.counts, r, c, pass.border, pass.metric);
  });
}

// The same pass through the indexed search, built afresh each time as a run does.
void BM_NearestBorderSearch(benchmark::State& state, Picture picture) {
  DistancePass pass(state, picture);
  std::optional<NearestBorderSearch> search;
  std::int32_t lastRow = -1;
  MeasureEveryObjectPixel(state, *pass.grid, [&](std::int32_t r, std::int32_t c) {
    if (r < lastRow || !search) search = NearestBorderSearch::Create(pass.side, pass.side, pass.border, pass.metric);
    lastRow = r;
    return search->Nearest(*pass.grid, *pass.counts, r, c);
  });
}

// A whole run as fast forward makes it, every publish counted.
void BM_WholeRun(benchmark::State& state, Picture picture, detail::AxisSearch how) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  const auto metric = static_cast<std::uint8_t>(state.range(1));
  const GridPtr grid = picture(side);
  bench::FreeRunningContext run;
  for (auto _ : state) {
    auto job = std::make_unique<MedialAxisJob>();
    job->grid = CreateGrid(side, side);
    CopyGrid(grid.get(), job->grid.get());
    job->metric = metric;
    run.publishes = 0;
    benchmark::DoNotOptimize(detail::MedialAxisThread(std::move(job), run, how));
  }
  state.counters["publishes"] = static_cast<double>(run.publishes);
}

void SidesAndMetrics(benchmark::internal::Benchmark* bench, std::initializer_list<std::int64_t> sides) {
  bench->ArgNames({"side", "metric"});
  for (const std::int64_t side : sides) {
    for (const std::int64_t metric : {METRIC_CITYBLOCK, METRIC_CHESSBOARD, METRIC_EUCLIDEAN}) {
      bench->Args({side, metric});
    }
  }
}

void SmallDisks(benchmark::internal::Benchmark* bench) { SidesAndMetrics(bench, {64, 128, 256}); }
void LargeBlobs(benchmark::internal::Benchmark* bench) { SidesAndMetrics(bench, {512, 1024, 2048}); }
void WalkableBlobs(benchmark::internal::Benchmark* bench) { SidesAndMetrics(bench, {256, 512}); }

BENCHMARK_CAPTURE(BM_NearestBorderWalk, disk, Disk)->Apply(SmallDisks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NearestBorderSearch, disk, Disk)->Apply(SmallDisks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NearestBorderWalk, blobs, BlobsWithHoles)->Apply(WalkableBlobs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NearestBorderSearch, blobs, BlobsWithHoles)->Apply(LargeBlobs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, disk_plain, Disk, detail::AxisSearch::PlainWalk)->Apply(SmallDisks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, disk_indexed, Disk, detail::AxisSearch::Indexed)->Apply(SmallDisks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, blobs_indexed, BlobsWithHoles, detail::AxisSearch::Indexed)
    ->Apply(LargeBlobs)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrelo

BENCHMARK_MAIN();
