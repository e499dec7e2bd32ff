// The run is driven as a user would with Step then Fast forward: the first
// Step starts the worker, which pauses at once; Fast forward is given again
// whenever the worker pauses, because the medial axis ends fast forward at
// each of its stage boundaries.
#include "cli/file_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "cli/analysis_output.h"
#include "cli/animation.h"
#include "cli/batch_files.h"
#include "cli/batch_language.h"
#include "cli/explain.h"
#include "cli/pictures.h"
#include "cli/quiet_decoding.h"
#include "cli/reconstruction.h"
#include "cli/run_stats.h"
#include "core/image_document.h"
#include "imageio/picture_reader.h"
#include "imageio/picture_writer.h"
#include "run/headless_ui_port.h"
#include "run/run_control.h"

namespace ostrelo {
namespace {

namespace fs = std::filesystem;

// The exit status when the file's run ends early; nothing while it goes on.
using EarlyEnd = std::optional<int>;

int Fail(const FileRunIo& io, const std::string& message) {
  std::fprintf(io.err, "ostrelo-batch: %s\n", message.c_str());
  return 1;
}

// A request that the input turns out not to allow, such as a pixel outside it.
int UsageFailure(const FileRunIo& io, const std::string& message) {
  std::fprintf(io.err, "ostrelo-batch: %s\n", message.c_str());
  return 2;
}

// Counted in place: a copy of a very large image could be the allocation
// that memory no longer holds.
std::int64_t CountObjectPixels(const ImageDocument& document) {
  std::int64_t count = 0;
  document.ReadImage([&count](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette&) {
    count = std::count(pixels, pixels + std::int64_t{header.biWidth} * header.biHeight, PIXEL_OBJECT);
  });
  return count;
}

// The reader's message ("El fichero no existe.") as the reason a file could
// not be opened, naming it; with an output folder the report names the file
// before every message, so the reason goes alone.
std::string CannotOpen(const BatchOptions& options, std::string reason) {
  if (options.outDir) return reason;
  if (!reason.empty() && reason.back() == '.') reason.pop_back();
  if (!reason.empty() && reason.front() >= 'A' && reason.front() <= 'Z') reason.front() += 'a' - 'A';
  return Say(BatchText::tr("no se puede abrir «%1»: %2"), options.input.string(), reason);
}

// ".bmp" or ".png" in any case; a name without an extension is a BMP.
bool OutputFormatIsKnown(const fs::path& output) {
  return !output.has_extension() || PictureFormatOf(output).has_value();
}

// Before any work: no output may overwrite the input, and the writers must
// know every name's kind.
EarlyEnd RefuseOutputNames(const BatchOptions& options, const std::optional<fs::path>& analysisFile,
                           const FileRunIo& io) {
  if (SameFile(options.input, options.output)) {
    Fail(io, Say(BatchText::tr("SALIDA nombra el fichero de entrada «%1», que nunca se sobrescribe"),
                 options.input.string()));
    return 2;
  }
  if (!OutputFormatIsKnown(options.output)) {
    Fail(io, Say(BatchText::tr("no se puede escribir «%1»: SALIDA debe acabar en .bmp o .png"),
                 options.output.string()));
    return 2;
  }
  if (analysisFile) {
    if (const auto refusal = AnalysisFileRefusal(*analysisFile, options.input)) return UsageFailure(io, *refusal);
  }
  for (const auto& extra : {options.animation, options.overlay, options.compare, options.reconstruction}) {
    if (extra && SameFile(options.input, *extra)) {
      Fail(io, Say(BatchText::tr("«%1» nombra el fichero de entrada, que nunca se sobrescribe"), extra->string()));
      return 2;
    }
  }
  return std::nullopt;
}

// The document, the run control with its headless port, and what watches
// the run for --frames and --explain.
struct FileRun {
  explicit FileRun(const BatchOptions& options)
      : frames(FramesFor(options, document)),
        explainer(ExplainerFor(options, document)),
        port(EveryPublishFor(frames)),
        run(document, port) {
    run.KeepEveryFrame(options.animation.has_value());  // the animation reads the run back
    run.PruneTo(options.prune);
  }

  static std::optional<FrameWriter> FramesFor(const BatchOptions& options, ImageDocument& document) {
    if (!options.framesDir) return std::nullopt;
    return std::optional<FrameWriter>(std::in_place, document, *options.framesDir, options.input);
  }
  static std::optional<PixelExplainer> ExplainerFor(const BatchOptions& options, const ImageDocument& document) {
    if (!options.explain) return std::nullopt;
    return std::optional<PixelExplainer>(std::in_place, document, *options.explain);
  }
  // Only a frames folder needs the image of every publish; without one the
  // run control may leave the publishes nobody sees out of the working image.
  static std::function<void()> EveryPublishFor(std::optional<FrameWriter>& frames) {
    if (!frames) return {};
    return [&frames] { frames->WriteNext(); };
  }

  ImageDocument document;
  std::optional<FrameWriter> frames;
  std::optional<PixelExplainer> explainer;
  HeadlessUiPort port;
  RunControl run;
};

// The picture read, thresholded (at Otsu's level when asked) and counted.
EarlyEnd LoadInput(FileRun& file, const BatchOptions& options, const FileRunIo& io, std::int64_t& objectBefore) {
  ImageDocument& document = file.document;
  document.SetThreshold(static_cast<float>(options.threshold));
  ImageStore picture;
  const PictureLoad load = [&] {
    const QuietDecoding quiet;
    return LoadPictureFile(options.input, picture);
  }();
  if (!load.loaded) return Fail(io, CannotOpen(options, load.message));
  document.ReplaceImage(std::move(picture));
  if (options.otsuThreshold) {
    // A picture without pixels has no levels to split: the start threshold stays.
    document.SetThreshold(static_cast<float>(document.OtsuThreshold().value_or(options.threshold)));
  }
  file.run.SetUiState(STATE_LOADED);
  objectBefore = CountObjectPixels(document);
  if (file.explainer) {
    if (const auto outside = file.explainer->TakeInput()) return UsageFailure(io, *outside);
  }
  return std::nullopt;
}

// What must exist before the run: the frames folder, the comparison sheet
// (of the thresholded picture) and the input the shape is rebuilt against.
EarlyEnd PrepareBeforeTheRun(const FileRun& file, const BatchOptions& options, const FileRunIo& io,
                             GridPtr& runInput) {
  if (options.framesDir) {
    std::error_code error;
    fs::create_directories(*options.framesDir, error);
    if (error) {
      return Fail(io, Say(BatchText::tr("no se puede crear la carpeta de imágenes «%1»"),
                          options.framesDir->string()));
    }
  }
  if (options.compare) {
    if (const auto failure = WriteCompareSheet(file.document, *options.compare, options.stats ? io.out : nullptr)) {
      return Fail(io, *failure);
    }
  }
  if (options.reconstruction) {
    runInput = RunInputOf(file.document);
    if (!runInput) return Fail(io, Say(BatchText::tr("no hay memoria suficiente")));
  }
  return std::nullopt;
}

// Runs the selected method to its end; the wall time of the run, or nothing
// when no worker could start. With `explainer` asking for a frame, the run
// goes step by step up to it: every method publishes once between two
// pauses, so the pause after publish K shows exactly frame K, and the rest
// runs as Fast forward, keeping nothing.
std::optional<std::chrono::steady_clock::duration> RunToEnd(RunControl& run, int method,
                                                            PixelExplainer* explainer) {
  run.SelectMethod(method);
  const auto start = std::chrono::steady_clock::now();
  run.OnStep();
  if (!run.RunInProgress()) return std::nullopt;
  if (const std::optional<std::int64_t> stop = explainer ? explainer->FrameToStopAt() : std::nullopt) {
    while (run.WaitUntilPausedOrEnded() && run.PublishCount() < *stop) run.OnStep();
    if (run.PublishCount() == *stop) explainer->TakeFrame();
  }
  while (run.WaitUntilPausedOrEnded()) run.OnFastForward();
  return std::chrono::steady_clock::now() - start;
}

// The method's run, timed without the time spent writing frames.
EarlyEnd RunTheMethod(FileRun& file, const BatchOptions& options, const FileRunIo& io, double& seconds) {
  if (options.method != kNoMethod) {
    const auto runTime = RunToEnd(file.run, options.method, file.explainer ? &*file.explainer : nullptr);
    if (!runTime) return Fail(io, Say(BatchText::tr("no se puede empezar: faltan memoria o hilos")));
    if (file.run.RanOutOfMemory()) return Fail(io, Say(BatchText::tr("no hay memoria suficiente")));
    const auto fileTime = file.frames ? file.frames->TimeSpent() : std::chrono::steady_clock::duration{};
    seconds = std::chrono::duration<double>(*runTime - fileTime).count();
  }
  if (file.frames) {
    if (const auto failure = file.frames->Failure()) return Fail(io, *failure);
  }
  return std::nullopt;
}

// The result image, then the explanation, the overlay, the animation, the
// analysis and the reconstruction, each as asked, their figures into `figures`.
EarlyEnd WriteOutputs(FileRun& file, const BatchOptions& options, const std::optional<fs::path>& analysisFile,
                      const GridPtr& runInput, const FileRunIo& io, RunFigures& figures) {
  ImageDocument& document = file.document;
  std::optional<PixelExplainer::Result> explanation;
  if (file.explainer) {
    explanation = file.explainer->Explain(options.method, file.run.PublishCount(), options.prune, file.run.PrunedBranches());
    if (explanation->error) return UsageFailure(io, *explanation->error);
  }
  if (const auto failure = WriteImageReplacing(document, options.output)) return Fail(io, *failure);
  if (explanation) std::fprintf(io.out, "%s\n", explanation->json->c_str());
  if (options.overlay) {
    if (const auto failure = WriteOverlay(document, *options.overlay)) return Fail(io, *failure);
  }
  figures.publishes = file.run.PublishCount();
  if (options.animation) {
    AnimationOutcome animation = WriteAnimation(file.run, options);
    if (animation.failure) return Fail(io, *animation.failure);
    figures.animationFrames = std::move(animation.framesWritten);
  }
  if (options.prune > 0) figures.prunedBranches = file.run.PrunedBranches();
  if (analysisFile) {
    const AnalysisOutcome analysis = WriteAnalysis(document, *analysisFile, options.analysis->format);
    if (analysis.failure) return Fail(io, *analysis.failure);
    constexpr std::string_view kField = ",\"analysis\":";
    if (analysis.statsField.starts_with(kField)) figures.analysis = analysis.statsField.substr(kField.size());
  }
  if (options.reconstruction) {
    const ReconstructionOutcome rebuilt =
        WriteReconstruction(*FindMethod(options.method), *runInput, document, *options.reconstruction);
    if (rebuilt.failure) return Fail(io, *rebuilt.failure);
    figures.recovered = rebuilt.recovered;
  }
  return std::nullopt;
}

}  // namespace

int RunBatch(const BatchOptions& options, const FileRunIo& io) {
  const std::optional<fs::path> analysisFile =
      options.analysis ? std::optional(AnalysisFileFor(*options.analysis, options.output)) : std::nullopt;
  if (const EarlyEnd refused = RefuseOutputNames(options, analysisFile, io)) return *refused;

  FileRun file(options);
  RunFigures figures;
  if (const EarlyEnd end = LoadInput(file, options, io, figures.objectBefore)) return *end;
  GridPtr runInput;  // what the shape is rebuilt against
  if (const EarlyEnd end = PrepareBeforeTheRun(file, options, io, runInput)) return *end;
  if (const EarlyEnd end = RunTheMethod(file, options, io, figures.seconds)) return *end;
  if (const EarlyEnd end = WriteOutputs(file, options, analysisFile, runInput, io, figures)) return *end;
  if (options.stats) {
    figures.objectAfter = CountObjectPixels(file.document);
    const MethodInfo* method = FindMethod(options.method);
    if (method && method->kind == MethodKind::Thinning) figures.markedPerFrame = file.run.MarkedPerPublish();
    PrintStats(io, options, file.document, figures);
  }
  return 0;
}

}  // namespace ostrelo
