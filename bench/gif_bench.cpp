// Writing a whole run as an animated GIF: every frame of a Zhang-Suen run,
// encoded to memory as --animation does. The frames are taken first, through
// the run control with a headless window, so only the encoding is timed.
//
// The picture is OSTRELO_BENCH_PICTURE when set (bench/compare_peers makes the
// horse), otherwise a 1024 x 1024 ellipse with a bar through it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "core/pixel_values.h"
#include "core/threshold.h"
#include "export/gif_animation.h"
#include "run/headless_ui_port.h"
#include "run/run_control.h"

namespace ostrelo {
namespace {

struct Frames {
  std::int32_t width = 0, height = 0;
  std::vector<std::vector<std::uint8_t>> pixels;
  std::vector<Palette> palettes;
};

std::filesystem::path Picture() {
  if (const char* named = std::getenv("OSTRELO_BENCH_PICTURE")) return named;
  constexpr std::int32_t kSide = 1024;
  const auto path = std::filesystem::temp_directory_path() / "ostrelo-gif-bench-1024.bmp";
  if (!std::filesystem::exists(path)) {
    std::vector<std::uint8_t> image(std::size_t{kSide} * kSide, PIXEL_BACKGROUND);
    for (std::int32_t r = 0; r < kSide; ++r) {
      for (std::int32_t c = 0; c < kSide; ++c) {
        const double y = (r - 512.0) / 300, x = (c - 512.0) / 450;
        if (x * x + y * y < 1 || std::abs(r - 512) < 40) image[std::size_t(r) * kSide + c] = PIXEL_OBJECT;
      }
    }
    Palette grey{};
    SetGreyPalette(&grey);
    SaveBmpFile(image.data(), grey.data(), kSide, kSide, 8, path);
  }
  return path;
}

const Frames& ZhangSuenFrames() {
  static const Frames frames = [] {
    Frames taken;
    ImageDocument document;
    HeadlessUiPort port([&] {
      document.ReadImage([&](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette& palette) {
        taken.width = header.biWidth;
        taken.height = header.biHeight;
        taken.pixels.emplace_back(pixels, pixels + std::size_t(header.biWidth) * std::size_t(header.biHeight));
        taken.palettes.push_back(palette);
      });
    });
    RunControl run(document, port);
    if (!document.LoadBmpFile(Picture())) return taken;
    run.SetUiState(STATE_LOADED);
    run.SelectMethod(METHOD_ZHANG_SUEN);
    run.OnStep();
    while (run.WaitUntilPausedOrEnded()) run.OnFastForward();
    return taken;
  }();
  return frames;
}

void EveryFrameToGif(benchmark::State& state) {
  const Frames& frames = ZhangSuenFrames();
  if (frames.pixels.empty()) {
    state.SkipWithError("cannot load the picture");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto animation = GifAnimation::Begin(frames.width, frames.height, kDefaultFps,
                                         static_cast<std::int64_t>(frames.pixels.size()), nullptr);
    for (std::size_t i = 0; i < frames.pixels.size(); ++i) animation->AddFrame(frames.pixels[i].data(), frames.palettes[i]);
    bytes = animation->Finish().value_or(std::vector<std::uint8_t>{}).size();
  }
  state.counters["frames"] = static_cast<double>(frames.pixels.size());
  state.counters["side"] = frames.width;
  state.counters["megabytes"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(EveryFrameToGif)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrelo

BENCHMARK_MAIN();
