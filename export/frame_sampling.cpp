/*
 * Builds an ascending list of frame numbers: a short run whole, a longer one from its ends and
 * stage boundaries, with the room left filled evenly from the other frames. SampleFrames filters
 * and sorts the stage starts, and hands them to FewestRequired when the boundaries alone exceed
 * the limit.
 */
#include "export/frame_sampling.h"

#include <algorithm>

namespace ostrelo {
namespace {

// Not every required frame fits in `maxFrames`: the first and the last, then
// each stage's first frame, then the frame before each, in run order.
std::vector<std::int64_t> FewestRequired(std::int64_t frameCount, const std::vector<std::int64_t>& starts,
                                         std::int64_t maxFrames) {
  std::vector<std::int64_t> kept{1, frameCount};
  const auto add = [&kept, maxFrames](std::int64_t frame) {
    if (static_cast<std::int64_t>(kept.size()) < maxFrames && std::find(kept.begin(), kept.end(), frame) == kept.end()) {
      kept.push_back(frame);
    }
  };
  // With 10 frames, starts 4 and 7 and a limit of 4, this pass fills the list and the next adds
  // nothing: 1, 4, 7, 10.
  for (const std::int64_t start : starts) add(start);
  for (const std::int64_t start : starts) add(start - 1);
  std::sort(kept.begin(), kept.end());
  return kept;
}

}  // namespace

std::vector<std::int64_t> SampleFrames(std::int64_t frameCount, std::span<const std::int64_t> stageStarts,
                                       std::int64_t maxFrames) {
  std::vector<std::int64_t> kept;
  if (frameCount <= 0) return kept;
  if (frameCount <= maxFrames) {
    kept.resize(static_cast<std::size_t>(frameCount));
    for (std::int64_t frame = 1; frame <= frameCount; ++frame) kept[static_cast<std::size_t>(frame - 1)] = frame;
    return kept;
  }

  std::vector<std::int64_t> starts;
  for (const std::int64_t start : stageStarts) {
    if (start >= 2 && start <= frameCount) starts.push_back(start);
  }
  std::sort(starts.begin(), starts.end());
  std::vector<std::int64_t> required{1, frameCount};
  for (const std::int64_t start : starts) {
    required.push_back(start - 1);
    required.push_back(start);
  }
  std::sort(required.begin(), required.end());
  // A stage starting at frame 2 lists frame 1 twice; a duplicate would spoil the counts below and
  // make nthOfRest step once too often.
  required.erase(std::unique(required.begin(), required.end()), required.end());
  if (static_cast<std::int64_t>(required.size()) > maxFrames) return FewestRequired(frameCount, starts, maxFrames);

  const auto restCount = frameCount - static_cast<std::int64_t>(required.size());
  const std::int64_t sliceCount = std::min(restCount, maxFrames - static_cast<std::int64_t>(required.size()));
  kept = required;
  // R[i] from i without listing R: step over the required frames below it.
  const auto nthOfRest = [&required](std::int64_t i) {
    // Works only while `required` is ascending, as each step can bring the next required frame
    // into reach.
    std::int64_t frame = i + 1;
    for (const std::int64_t taken : required) {
      if (taken <= frame) ++frame;
    }
    return frame;
  };
  for (std::int64_t j = 0; j < sliceCount; ++j) {
    // Ten frames, a limit of 4 and no stages leave 8 frames for 2 slices: indices 2 and 6, which
    // are frames 4 and 8. With no slices the loop never runs, so nothing is divided by zero.
    kept.push_back(nthOfRest((2 * j + 1) * restCount / (2 * sliceCount)));
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

}  // namespace ostrelo
