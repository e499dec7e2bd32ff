// The animation of a batch run: the run keeps every frame in its history,
// and the kept ones are read back from it once the run has ended.
#include "cli/animation.h"

#include "cli/batch_files.h"
#include "export/history_animation.h"

namespace ostrelo {

AnimationOutcome WriteAnimation(const RunControl& run, const BatchOptions& options, std::filesystem::perms fileMode) {
  AnimationOutcome outcome;
  const AnimationEncoding encoding = EncodeAnimation(AnimationSourceOf(run.History()), options.fps, options.maxFrames);
  if (!encoding.animation) {
    outcome.failure = "cannot write an animation: " + (encoding.error.empty() ? std::string("no frames") : encoding.error);
    return outcome;
  }
  if (auto failure = WriteBytesReplacing(encoding.animation->bytes, options.animation.value(), fileMode)) {
    outcome.failure = std::move(failure);
    return outcome;
  }
  outcome.framesWritten = encoding.animation->frames;
  return outcome;
}

std::string AnimationFramesField(const std::vector<std::int64_t>& frames) {
  std::string field = "\"animation_frames\":[";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) field += ',';
    field += std::to_string(frames[i]);
  }
  return field + "]";
}

}  // namespace ostrelo
