// One paint of the image view: the working image written to the temporary
// BMP file, read back and scaled to the window, for a 2048 x 2048 picture at
// every zoom the commands offer. The writer and the read-back are timed on
// their own as well, to show where a paint's time goes.
//
// Runs on Qt's offscreen platform unless another one is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "bench/qt_benchmark_main.h"
#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "core/threshold.h"
#include "shell/image_view.h"

namespace ostrelo {
namespace {

constexpr std::int32_t kSide = 2048;
// A maximised window on a full-HD screen leaves about this much to the view.
constexpr int kClientWidth = 1900;
constexpr int kClientHeight = 960;

// Grey levels that threshold 1 turns into a disk, a frame of one-pixel lines
// and scattered noise, so that every zoom has black pixels to keep.
std::vector<std::uint8_t> Picture() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSide) * kSide, 255);
  std::mt19937 random(7);
  for (std::int32_t r = 0; r < kSide; ++r) {
    for (std::int32_t c = 0; c < kSide; ++c) {
      const std::int64_t dr = r - kSide / 2, dc = c - kSide / 3;
      const bool disk = dr * dr + dc * dc < std::int64_t{kSide / 4} * (kSide / 4);
      const bool line = r % 97 == 0 || c % 89 == 0;
      const bool noise = random() % 50 == 0;
      if (disk || line || noise) pixels[static_cast<std::size_t>(r) * kSide + c] = 0;
    }
  }
  return pixels;
}

std::filesystem::path PictureFile() {
  static const std::filesystem::path path = [] {
    const auto file = std::filesystem::temp_directory_path() / "ostrelo-paint-bench.bmp";
    Palette grey{};
    SetGreyPalette(&grey);
    SaveBmpFile(Picture().data(), grey.data(), kSide, kSide, 8, file);
    return file;
  }();
  return path;
}

struct LoadedView {
  ImageDocument document;
  std::unique_ptr<CImageView> view;
  LoadedView() {
    document.LoadBmpFile(PictureFile());
    document.Binarize();
    view = std::make_unique<CImageView>(document);
    view->resize(kClientWidth, kClientHeight);
    view->show();
    // A paint draws only into a window that the platform has exposed.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
  }
};

void BM_Paint(benchmark::State& state) {
  LoadedView loaded;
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
  state.SetLabel(std::to_string(state.range(0)) + " %");
}
BENCHMARK(BM_Paint)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(600)->Arg(800)->Unit(benchmark::kMillisecond);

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
  std::filesystem::remove(ostrelo::PictureFile());
  return 0;
}
