#include "export/history_animation.h"

#include "core/threshold.h"

namespace ostrelo {

AnimationSource AnimationSourceOf(std::shared_ptr<const RunHistory> history) {
  AnimationSource source;
  if (!history) return source;
  source.width = history->Width();
  source.height = history->Height();
  const HistoryOutline outline = history->Outline();
  source.frameCount = static_cast<std::int64_t>(outline.frames);
  for (std::size_t s = 1; s < outline.stages.size(); ++s) {
    source.stageStarts.push_back(static_cast<std::int64_t>(outline.stages[s].first + 1));
  }
  // The kept frames are asked for in order: each is made from the one before.
  auto walk = std::make_shared<FrameWalk>(*history);
  source.render = [history = std::move(history), walk](std::int64_t frame, std::vector<std::uint8_t>& pixels,
                                                       Palette& palette) {
    FrameImage image;
    image.pixels.swap(pixels);  // the last frame's room, reused
    if (frame < 1 || !walk->Render(static_cast<std::size_t>(frame - 1), image)) return false;
    pixels = std::move(image.pixels);
    return image.grey ? SetGreyPalette(&palette) : SetBinaryPalette(&palette);
  };
  return source;
}

}  // namespace ostrelo
