// The thinning workers on pictures from files, so that the shapes
// bench/compare_peers makes (horse, text, blob, noise) can be timed without
// the run around them: object is every pixel whose stored byte is 0 in an
// 8-bit BMP, as compare_peers writes them.
//
//     OSTRELO_PICTURES="horse-1024.bmp text-1024.bmp" thinning_picture_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "algorithms/stentiford.h"
#include "algorithms/guo_hall.h"
#include "algorithms/zhang_suen.h"
#include "bench/free_running_context.h"

namespace ostrelo {
namespace {

struct Picture {
  std::int32_t rows = 0, cols = 0;
  std::vector<std::uint8_t> cells;
};

std::uint32_t Field(const std::vector<char>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

// Bottom-up rows padded to 4 bytes; no checks beyond what the bench needs.
Picture ReadPicture(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
  Picture picture;
  if (bytes.size() < 54) return picture;
  const std::uint32_t offset = Field(bytes, 10);
  picture.cols = static_cast<std::int32_t>(Field(bytes, 18));
  picture.rows = static_cast<std::int32_t>(Field(bytes, 22));
  const std::size_t stride = (static_cast<std::size_t>(picture.cols) + 3) / 4 * 4;
  picture.cells.resize(static_cast<std::size_t>(picture.rows) * static_cast<std::size_t>(picture.cols));
  for (std::int32_t r = 0; r < picture.rows; ++r) {
    for (std::int32_t c = 0; c < picture.cols; ++c) {
      const char stored = bytes[offset + static_cast<std::size_t>(picture.rows - 1 - r) * stride + static_cast<std::size_t>(c)];
      picture.cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(picture.cols) + static_cast<std::size_t>(c)] =
          stored == 0 ? PIXEL_OBJECT : PIXEL_BACKGROUND;
    }
  }
  return picture;
}

void RunToTheEnd(benchmark::State& state, int (*body)(GridPtr, WorkerContext&), const Picture& picture) {
  bench::FreeRunningContext run;
  for (auto _ : state) {
    state.PauseTiming();
    GridPtr grid = CreateGrid(picture.rows, picture.cols);
    GridFromBuffer(grid.get(), picture.cells.data());
    run.publishes = 0;
    state.ResumeTiming();
    body(std::move(grid), run);
  }
  state.counters["passes"] = static_cast<double>(run.publishes);
}

void RegisterPictures() {
  const char* list = std::getenv("OSTRELO_PICTURES");
  std::istringstream paths(list ? list : "");
  // A deque keeps the pictures where they are as more come.
  static std::deque<Picture> pictures;
  for (std::string path; paths >> path;) {
    pictures.push_back(ReadPicture(path));
    const Picture& picture = pictures.back();
    benchmark::RegisterBenchmark(("ZhangSuen/" + path).c_str(), RunToTheEnd, ZhangSuenThread, picture)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Stentiford/" + path).c_str(), RunToTheEnd, StentifordThread, picture)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("GuoHall/" + path).c_str(), RunToTheEnd, GuoHallThread, picture)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace
}  // namespace ostrelo

int main(int argc, char** argv) {
  ostrelo::RegisterPictures();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
