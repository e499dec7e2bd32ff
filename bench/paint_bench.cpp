// One paint of the image view: the shown part of the working image scaled to
// the window, for pictures of 2048 x 2048, 6000 x 4000 and 8192 x 8192 at
// every zoom the commands offer. The temporary file's writer and a read-back
// are timed on their own as well.
//
// Runs on Qt's offscreen platform unless another one is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/qt_benchmark_main.h"
#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "core/threshold.h"
#include "shell/image_view.h"

namespace ostrelo {
namespace {

constexpr std::int32_t kSide = 2048;  // the writer's and read-back's picture
// A maximised window on a full-HD screen leaves about this much to the view.
constexpr int kClientWidth = 1900;
constexpr int kClientHeight = 960;

// Grey levels that threshold 1 turns into a disk, a frame of one-pixel lines
// and scattered noise, so that every zoom has black pixels to keep.
std::vector<std::uint8_t> Picture(std::int32_t width = kSide, std::int32_t height = kSide) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 255);
  std::mt19937 random(7);
  const std::int64_t radius = std::min(width, height) / 4;
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      const std::int64_t dr = r - height / 2, dc = c - width / 3;
      const bool disk = dr * dr + dc * dc < radius * radius;
      const bool line = r % 97 == 0 || c % 89 == 0;
      const bool noise = random() % 50 == 0;
      if (disk || line || noise) pixels[static_cast<std::size_t>(r) * width + c] = 0;
    }
  }
  return pixels;
}

std::filesystem::path PicturePath(std::int32_t width, std::int32_t height) {
  return std::filesystem::temp_directory_path() /
         ("ostrelo-paint-bench-" + std::to_string(width) + "x" + std::to_string(height) + ".bmp");
}

// Written at the first use.
std::filesystem::path PictureFile(std::int32_t width = kSide, std::int32_t height = kSide) {
  const auto file = PicturePath(width, height);
  if (!std::filesystem::exists(file)) {
    Palette grey{};
    SetGreyPalette(&grey);
    SaveBmpFile(Picture(width, height).data(), grey.data(), width, height, 8, file);
  }
  return file;
}

constexpr std::pair<std::int32_t, std::int32_t> kSizes[] = {{kSide, kSide}, {6000, 4000}, {8192, 8192}};

struct LoadedView {
  ImageDocument document;
  std::unique_ptr<CImageView> view;
  LoadedView(std::int32_t width, std::int32_t height) {
    document.LoadBmpFile(PictureFile(width, height));
    document.Binarize();
    view = std::make_unique<CImageView>(document);
    view->resize(kClientWidth, kClientHeight);
    view->show();
    // A paint draws only into a window that the platform has exposed.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
  }
};

void BM_Paint(benchmark::State& state) {
  LoadedView loaded(static_cast<std::int32_t>(state.range(1)), static_cast<std::int32_t>(state.range(2)));
  loaded.view->SetZoom(static_cast<float>(state.range(0)) / 100.0f);
  loaded.view->RecomputeScrollRanges();
  for (auto _ : state) loaded.view->RedrawNow();
  // The temporary file follows a paint once the image has settled; without
  // it no paint ran, and the times mean nothing.
  QElapsedTimer settling;
  settling.start();
  while (!std::filesystem::exists(loaded.view->TempPath()) && settling.elapsed() < 2000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  if (!std::filesystem::exists(loaded.view->TempPath())) state.SkipWithError("the view did not paint");
  state.SetLabel(std::to_string(state.range(1)) + " x " + std::to_string(state.range(2)) + ", " +
                std::to_string(state.range(0)) + " %");
}

// Every zoom of the menu, on every size.
void Zooms(benchmark::internal::Benchmark* bench) {
  for (const auto& [width, height] : kSizes) {
    for (const int zoom : {25, 50, 100, 200, 400, 600, 800}) bench->Args({zoom, width, height});
  }
  bench->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Paint)->Apply(Zooms);

// The skeleton over the picture: made whole once per change of the image
// (the first paint, timed on its own as the counter), then every paint
// scales only the part shown.
void BM_PaintSkeletonOverlay(benchmark::State& state) {
  LoadedView loaded(static_cast<std::int32_t>(state.range(1)), static_cast<std::int32_t>(state.range(2)));
  loaded.view->SetSkeletonOverlay(true);
  loaded.view->SetZoom(static_cast<float>(state.range(0)) / 100.0f);
  loaded.view->RecomputeScrollRanges();
  QElapsedTimer first;
  first.start();
  loaded.view->RedrawNow();
  state.counters["first_paint_ms"] = static_cast<double>(first.elapsed());
  for (auto _ : state) loaded.view->RedrawNow();
  state.SetLabel("overlay, " + std::to_string(state.range(1)) + " x " + std::to_string(state.range(2)) + ", " +
                 std::to_string(state.range(0)) + " %");
}
BENCHMARK(BM_PaintSkeletonOverlay)->Args({25, 8192, 8192})->Args({100, 8192, 8192})->Unit(benchmark::kMillisecond);

void BM_WriteTemporaryFile(benchmark::State& state) {
  const std::vector<std::uint8_t> pixels = Picture();
  Palette palette{};
  SetBinaryPalette(&palette);
  const auto path = std::filesystem::temp_directory_path() / "ostrelo-paint-bench-write.bmp";
  for (auto _ : state) SaveBmpFile(pixels.data(), palette.data(), kSide, kSide, 8, path);
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteTemporaryFile)->Unit(benchmark::kMillisecond);

void BM_ReadBack(benchmark::State& state) {
  const QString path = QString::fromStdString(PictureFile().string());
  for (auto _ : state) {
    QImage image;
    benchmark::DoNotOptimize(image.load(path, "BMP"));
  }
}
BENCHMARK(BM_ReadBack)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrelo

int main(int argc, char** argv) {
  ostrelo::RunBenchmarksUnderQt(argc, argv);
  for (const auto& [width, height] : ostrelo::kSizes) {
    std::filesystem::remove(ostrelo::PicturePath(width, height));
  }
  return 0;
}
