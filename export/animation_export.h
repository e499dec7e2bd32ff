// A run's animation from frames that can be asked for in any order (a run's
// history): the kept frames chosen by SampleFrames, each rendered and added
// to a GifAnimation, with progress and cancelling between frames.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bmp_format.h"

namespace ostrelo {

struct AnimationSource {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t frameCount = 0;
  std::vector<std::int64_t> stageStarts;  // the first frame of each stage after the first
  // Fills `pixels` (width x height) and `palette` with frame `frame` (1 to
  // frameCount) exactly as it was shown; false when it cannot.
  std::function<bool(std::int64_t frame, std::vector<std::uint8_t>& pixels, Palette& palette)> render;
};

struct EncodedAnimation {
  std::vector<std::uint8_t> bytes;   // the whole GIF file
  std::vector<std::int64_t> frames;  // the frame numbers it holds
};

struct AnimationEncoding {
  std::optional<EncodedAnimation> animation;
  bool cancelled = false;
  std::string error;  // why there is no animation, when not cancelled
};

// `keepGoing(done, total)` is asked after each frame; false cancels.
AnimationEncoding EncodeAnimation(const AnimationSource& source, int fps, std::int64_t maxFrames,
                                  const std::function<bool(std::int64_t done, std::int64_t total)>& keepGoing = {});

}  // namespace ostrelo
