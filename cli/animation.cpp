// The animation of a batch run: the run keeps every frame in its history,
// and the kept ones are read back from it once the run has ended.
#include "cli/animation.h"

#include "cli/batch_files.h"
#include "cli/batch_language.h"
#include "export/history_animation.h"

namespace ostrelo {

AnimationOutcome WriteAnimation(const RunControl& run, const BatchOptions& options) {
  AnimationOutcome outcome;
  const AnimationEncoding encoding = EncodeAnimation(AnimationSourceOf(run.History()), options.fps, options.maxFrames);
  if (!encoding.animation) {
    outcome.failure = Say(BatchText::tr("no se puede escribir una animación: %1"),
                          encoding.error.empty() ? Say(BatchText::tr("no hay imágenes")) : encoding.error);
    return outcome;
  }
  if (auto failure = WriteBytesReplacing(encoding.animation->bytes, options.animation.value())) {
    outcome.failure = std::move(failure);
    return outcome;
  }
  outcome.framesWritten = encoding.animation->frames;
  return outcome;
}

}  // namespace ostrelo
