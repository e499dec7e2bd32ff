// Whole runs of the three thinning methods, to the end and without pauses, the
// workers beside the plain scans they are tested against, on synthetic
// pictures of side 512, 1024 and 2048:
// - disk and bars: a disk with three bars of different thickness and slant,
//   so both thick blobs and long strokes are thinned (about 28% object, near
//   a filled animal silhouette);
// - blob with holes: a thick ellipse pierced by round holes, whose skeleton
//   is a net of loops.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "algorithms/guo_hall.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"
#include "bench/free_running_context.h"

namespace ostrelo {
namespace {

using Image = std::vector<std::uint8_t>;
using ThinningBody = int (*)(GridPtr, WorkerContext&);

enum Shape : std::int64_t { kDiskAndBars, kBlobWithHoles };

// Drawn on a 512 grid and scaled, so every side shows the same picture.
template <class Inside>
Image Draw(std::int32_t side, Inside inside) {
  Image image(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), PIXEL_BACKGROUND);
  const double scale = 512.0 / side;
  for (std::int32_t r = 0; r < side; ++r) {
    for (std::int32_t c = 0; c < side; ++c) {
      if (inside(r * scale, c * scale)) image[static_cast<std::size_t>(r) * side + c] = PIXEL_OBJECT;
    }
  }
  return image;
}

Image DiskAndBars(std::int32_t side) {
  return Draw(side, [](double r, double c) {
    const double dr = r - 300, dc = c - 220;
    const bool disk = dr * dr + dc * dc <= 130 * 130;
    const bool horizontalBar = r >= 30 && r < 54 && c >= 20 && c < 492;
    const bool verticalBar = c >= 452 && c < 464 && r >= 80 && r < 492;
    const bool slantedBar = std::abs((r - 60) - (c - 40)) < 6 && c >= 40 && c < 420;
    return disk || horizontalBar || verticalBar || slantedBar;
  });
}

Image BlobWithHoles(std::int32_t side) {
  return Draw(side, [](double r, double c) {
    const double er = (r - 256) / 200, ec = (c - 256) / 240;
    if (er * er + ec * ec > 1) return false;
    for (double hr = 136; hr < 400; hr += 64) {
      for (double hc = 80; hc < 450; hc += 72) {
        const double dr = r - hr, dc = c - hc;
        if (dr * dr + dc * dc < 14 * 14) return false;
      }
    }
    return true;
  });
}

void RunToTheEnd(benchmark::State& state, ThinningBody body) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  const bool blob = state.range(1) == kBlobWithHoles;
  const Image image = blob ? BlobWithHoles(side) : DiskAndBars(side);
  bench::FreeRunningContext run;
  for (auto _ : state) {
    state.PauseTiming();
    GridPtr grid = CreateGrid(side, side);
    GridFromBuffer(grid.get(), image.data());
    run.publishes = 0;
    state.ResumeTiming();
    body(std::move(grid), run);
  }
  std::int64_t objects = 0;
  for (std::uint8_t value : image) objects += value == PIXEL_OBJECT ? 1 : 0;
  state.SetLabel(blob ? "blob with holes" : "disk and bars");
  state.counters["passes"] = static_cast<double>(run.publishes);
  state.counters["objects"] = static_cast<double>(objects);
}

void Sides(benchmark::internal::Benchmark* bench, Shape shape) {
  for (std::int64_t side : {512, 1024, 2048}) bench->Args({side, shape});
}

// The plain scans take seconds a run from 1024 on, so they see only the
// first picture there.
void Workers(benchmark::internal::Benchmark* bench) {
  Sides(bench, kDiskAndBars);
  Sides(bench, kBlobWithHoles);
}
void PlainScans(benchmark::internal::Benchmark* bench) {
  Sides(bench, kDiskAndBars);
  bench->Args({512, kBlobWithHoles});
}

BENCHMARK_CAPTURE(RunToTheEnd, Stentiford, StentifordThread)->Apply(Workers)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunToTheEnd, PlainStentiford, PlainStentifordThread)
    ->Apply(PlainScans)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunToTheEnd, ZhangSuen, ZhangSuenThread)->Apply(Workers)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunToTheEnd, PlainZhangSuen, PlainZhangSuenThread)
    ->Apply(PlainScans)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunToTheEnd, GuoHall, GuoHallThread)->Apply(Workers)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunToTheEnd, PlainGuoHall, PlainGuoHallThread)->Apply(PlainScans)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrelo

BENCHMARK_MAIN();
