/*
 * Picks the frame numbers first, then renders and encodes them one by one through a single reused
 * pixel buffer. The encoder is told the exact number of kept frames at the start, and Finish
 * yields bytes only once that many were added. An early return leaves `animation` empty, with
 * `error` or `cancelled` telling why.
 */
#include "export/animation_export.h"

#include "export/frame_sampling.h"
#include "export/gif_animation.h"

namespace ostrelo {

AnimationEncoding EncodeAnimation(const AnimationSource& source, int fps, std::int64_t maxFrames,
                                  const std::function<bool(std::int64_t, std::int64_t)>& keepGoing) {
  AnimationEncoding outcome;
  const std::vector<std::int64_t> kept = SampleFrames(source.frameCount, source.stageStarts, maxFrames);
  std::unique_ptr<GifAnimation> animation = GifAnimation::Begin(
      source.width, source.height, fps, static_cast<std::int64_t>(kept.size()), &outcome.error);
  if (!animation) return outcome;
  std::vector<std::uint8_t> pixels;
  Palette palette{};
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // AddFrame gets a bare pointer and reads width x height bytes from it, so the buffer's size
    // must match first.
    if (!source.render || !source.render(kept[i], pixels, palette) ||
        pixels.size() != static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height)) {
      outcome.error = "frame " + std::to_string(kept[i]) + " is no longer kept";
      return outcome;
    }
    if (!animation->AddFrame(pixels.data(), palette)) {
      outcome.error = "giflib could not add a frame";
      return outcome;
    }
    // Asked after the last frame too, so a false at that point still discards the animation.
    if (keepGoing && !keepGoing(static_cast<std::int64_t>(i + 1), static_cast<std::int64_t>(kept.size()))) {
      outcome.cancelled = true;
      return outcome;
    }
  }
  std::optional<std::vector<std::uint8_t>> bytes = animation->Finish();
  if (!bytes) {
    outcome.error = "giflib could not finish the file";
    return outcome;
  }
  outcome.animation = EncodedAnimation{std::move(*bytes), kept};
  return outcome;
}

}  // namespace ostrelo
