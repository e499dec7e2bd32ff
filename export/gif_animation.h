// An animated GIF built frame by frame in memory with giflib.
//
// Every frame is an 8-bit image with its own 256-entry palette (the display
// palette it was shown with). The file loops for ever; each frame shows for
// 1/fps seconds and the last one for kLastFrameHold. The first frame is
// stored whole; each later one stores only the smallest rectangle holding
// every pixel whose colour changed, drawn over the previous frame, which is
// left in place. The colour, not the index, is compared, since a palette
// switch changes colours without touching an index. A frame whose palette
// differs from the first frame's carries it as its local colour map.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bmp_format.h"

namespace ostrelo {

inline constexpr int kMinFps = 1;
inline constexpr int kMaxFps = 50;  // a GIF delay counts hundredths: 2 is the shortest that viewers honour
inline constexpr int kDefaultFps = 10;
inline constexpr int kLastFrameHoldCentiseconds = 200;
inline constexpr std::int32_t kMaxGifSide = 65535;  // the format's 16-bit sizes

class GifAnimation {
 public:
  // Starts an animation of `frameCount` frames of width x height. An error
  // text for a size the format cannot hold, an fps outside kMinFps..kMaxFps
  // or no frames.
  static std::unique_ptr<GifAnimation> Begin(std::int32_t width, std::int32_t height, int fps,
                                             std::int64_t frameCount, std::string* error);
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // Adds the next frame: width x height `pixels`, top-down, no padding.
  // False when giflib failed or every announced frame was already added.
  bool AddFrame(const std::uint8_t* pixels, const Palette& palette);
  // The whole file once every announced frame is in; nothing otherwise.
  std::optional<std::vector<std::uint8_t>> Finish();

 private:
  struct Encoder;
  GifAnimation(std::int32_t width, std::int32_t height, int fps, std::int64_t frameCount);

  std::unique_ptr<Encoder> encoder_;
  std::int32_t width_;
  std::int32_t height_;
  int delayCentiseconds_;
  std::int64_t frameCount_;
  std::int64_t framesAdded_ = 0;
  // The previous frame as shown, to find what changed.
  std::vector<std::uint8_t> shownPixels_;
  Palette shownPalette_{};
  Palette globalPalette_{};
};

}  // namespace ostrelo
