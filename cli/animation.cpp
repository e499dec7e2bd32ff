// The animation of a batch run. Which frames to keep depends on how many the
// run has and where its stages change, so the run goes twice: once to count
// its publishes and note where the palette switches (the medial axis's
// stages: border in black and white, distances in grey, skeleton in black
// and white), then again, giving the GIF only the kept frames. Runs are
// deterministic, so both see the same frames.
#include "cli/animation.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "cli/batch_files.h"
#include "cli/batch_language.h"
#include "export/frame_sampling.h"
#include "export/gif_animation.h"
#include "imageio/picture_reader.h"
#include "run/headless_ui_port.h"
#include "run/run_control.h"

namespace ostrelo {
namespace {

// Loads INPUT, thresholds it and runs the method to its end, calling
// `onFrame` on the worker thread after each publish with the document
// holding that frame. False when the input cannot be read or no run starts.
bool RunWithFrames(const BatchOptions& options, const std::function<void(const ImageDocument&)>& onFrame) {
  ImageDocument document;
  document.SetThreshold(static_cast<float>(options.threshold));
  HeadlessUiPort port([&] { onFrame(document); });
  RunControl run(document, port);
  ImageStore picture;
  if (!LoadPictureFile(options.input, picture).loaded) return false;
  document.ReplaceImage(std::move(picture));
  run.SetUiState(STATE_LOADED);
  run.SelectMethod(options.method);
  run.OnStep();
  if (!run.RunInProgress()) return false;
  while (run.WaitUntilPausedOrEnded()) run.OnFastForward();
  return true;
}

struct RunOutline {
  std::int64_t frames = 0;
  std::vector<std::int64_t> stageStarts;
};

std::optional<RunOutline> OutlineRun(const BatchOptions& options) {
  RunOutline outline;
  bool grey = false;
  const bool ran = RunWithFrames(options, [&](const ImageDocument& document) {
    const bool frameIsGrey = document.UsesGreyPalette();
    if (++outline.frames > 1 && frameIsGrey != grey) outline.stageStarts.push_back(outline.frames);
    grey = frameIsGrey;
  });
  if (!ran) return std::nullopt;
  return outline;
}

}  // namespace

AnimationOutcome WriteAnimation(const BatchOptions& options) {
  AnimationOutcome outcome;
  const auto fail = [&outcome](std::string text) {
    outcome.failure = std::move(text);
    outcome.framesWritten.clear();
    return outcome;
  };
  const std::optional<RunOutline> outline = OutlineRun(options);
  if (!outline) return fail(Say(BatchText::tr("no se puede aplicar el método para la animación")));
  const std::vector<std::int64_t> kept = SampleFrames(outline->frames, outline->stageStarts, options.maxFrames);

  std::unique_ptr<GifAnimation> animation;
  std::string error;
  std::int64_t frame = 0;
  std::size_t next = 0;  // the next kept frame
  bool added = true;
  const bool ran = RunWithFrames(options, [&](const ImageDocument& document) {
    ++frame;
    if (next >= kept.size() || kept[next] != frame) return;
    ++next;
    document.ReadImage([&](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette& palette) {
      if (!animation && error.empty()) {
        animation = GifAnimation::Begin(header.biWidth, header.biHeight, options.fps,
                                        static_cast<std::int64_t>(kept.size()), &error);
      }
      added = added && animation && animation->AddFrame(pixels, palette);
    });
  });
  if (!ran || frame != outline->frames) return fail(Say(BatchText::tr("la ejecución para la animación fue distinta")));
  if (!error.empty()) return fail(Say(BatchText::tr("no se puede escribir una animación: %1"), error));
  std::optional<std::vector<std::uint8_t>> bytes;
  if (added && animation) bytes = animation->Finish();
  if (!bytes) return fail(Say(BatchText::tr("no se puede codificar la animación")));
  if (auto failure = WriteBytesReplacing(*bytes, options.animation.value())) return fail(*failure);
  outcome.framesWritten = kept;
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
