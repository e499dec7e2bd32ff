// ostrelo-batch: loads a picture (an 8-bit BMP as it is, any other kind as
// grey levels), thresholds it and runs a skeleton method
// to its end through the same run control as the desktop program, with a
// port that has no window, then writes the final image.
//
// The run is driven as a user would with Step then Fast forward: the first
// Step starts the worker, which pauses at once; Fast forward is given again
// whenever the worker pauses, because the medial axis ends fast forward at
// each of its stage boundaries.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <new>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/analysis_output.h"
#include "cli/animation.h"
#include "cli/batch_files.h"
#include "cli/batch_jobs.h"
#include "cli/batch_language.h"
#include "cli/batch_options.h"
#include "cli/explain.h"
#include "cli/pictures.h"
#include "cli/quiet_decoding.h"
#include "cli/reconstruction.h"
#include "core/image_document.h"
#include "core/json_writer.h"
#include "imageio/picture_reader.h"
#include "imageio/picture_writer.h"
#include "run/headless_ui_port.h"
#include "run/run_control.h"

namespace ostrelo {
namespace {

namespace fs = std::filesystem;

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

// The figures of one file's --stats line beyond its picture's.
struct RunFigures {
  std::int64_t publishes = 0;
  std::int64_t objectBefore = 0;
  std::int64_t objectAfter = 0;
  double seconds = 0;
  std::optional<std::vector<std::int64_t>> animationFrames;  // with --animation
  std::optional<std::string> analysis;                       // with --analysis: its summary as JSON
  std::optional<std::vector<std::int64_t>> markedPerFrame;   // for a thinning run
  std::optional<std::int64_t> prunedBranches;                // with --prune
  std::optional<double> recovered;                           // with --reconstruction: the share rebuilt
};

void WriteList(JsonWriter& json, const std::vector<std::int64_t>& values) {
  json.BeginArray();
  for (const std::int64_t value : values) json.Int(value);
  json.EndArray();
}

// With an output folder the line also names its files, as the lines of
// skipped and failed files do.
void PrintStats(const FileRunIo& io, const BatchOptions& options, const ImageDocument& document,
                const RunFigures& figures) {
  JsonWriter json;
  if (options.outDir) {
    json = FileFields(options);
    json.Key("status").String("written");
  } else {
    json.BeginObject();
  }
  json.Key("method").String(options.methodName)
      .Key("width").Int(document.Width())
      .Key("height").Int(document.Height())
      .Key("threshold").Int(static_cast<int>(document.Threshold()))
      .Key("publishes").Int(figures.publishes)
      .Key("object_before").Int(figures.objectBefore)
      .Key("object_after").Int(figures.objectAfter)
      .Key("seconds").Fixed(figures.seconds, 6);
  if (figures.animationFrames) WriteList(json.Key("animation_frames"), *figures.animationFrames);
  if (figures.analysis) json.Key("analysis").Json(*figures.analysis);
  if (figures.markedPerFrame) WriteList(json.Key("marked_per_frame"), *figures.markedPerFrame);
  if (figures.prunedBranches) json.Key("pruned_branches").Int(*figures.prunedBranches);
  if (figures.recovered) json.Key("recovered").Fixed(*figures.recovered, 6);
  json.EndObject();
  std::fprintf(io.out, "%s\n", json.Text().c_str());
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

int RunBatch(const BatchOptions& options, const FileRunIo& io) {
  if (SameFile(options.input, options.output)) {
    Fail(io, Say(BatchText::tr("SALIDA nombra el fichero de entrada «%1», que nunca se sobrescribe"),
                 options.input.string()));
    return 2;
  }
  // A name the writer cannot serve is refused before any work is done.
  if (!OutputFormatIsKnown(options.output)) {
    Fail(io, Say(BatchText::tr("no se puede escribir «%1»: SALIDA debe acabar en .bmp o .png"),
                 options.output.string()));
    return 2;
  }
  const std::optional<fs::path> analysisFile =
      options.analysis ? std::optional(AnalysisFileFor(*options.analysis, options.output)) : std::nullopt;
  if (analysisFile) {
    if (const auto refusal = AnalysisFileRefusal(*analysisFile, options.input)) return UsageFailure(io, *refusal);
  }
  for (const auto& extra : {options.animation, options.overlay, options.compare, options.reconstruction}) {
    if (extra && SameFile(options.input, *extra)) {
      Fail(io, Say(BatchText::tr("«%1» nombra el fichero de entrada, que nunca se sobrescribe"), extra->string()));
      return 2;
    }
  }

  ImageDocument document;
  document.SetThreshold(static_cast<float>(options.threshold));
  std::optional<FrameWriter> frames;
  if (options.framesDir) frames.emplace(document, *options.framesDir, options.input);
  std::optional<PixelExplainer> explainer;
  if (options.explain) explainer.emplace(document, *options.explain);
  // Only a frames folder needs the image of every publish; without one the
  // run control may leave the publishes nobody sees out of the working image.
  std::function<void()> writeFrame;
  if (frames) writeFrame = [&frames] { frames->WriteNext(); };
  HeadlessUiPort port(std::move(writeFrame));
  RunControl run(document, port);
  run.KeepEveryFrame(options.animation.has_value());  // the animation reads the run back
  run.PruneTo(options.prune);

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
  run.SetUiState(STATE_LOADED);
  const std::int64_t objectBefore = CountObjectPixels(document);
  if (explainer) {
    if (const auto outside = explainer->TakeInput()) return UsageFailure(io, *outside);
  }

  if (options.framesDir) {
    std::error_code error;
    fs::create_directories(*options.framesDir, error);
    if (error) {
      return Fail(io, Say(BatchText::tr("no se puede crear la carpeta de imágenes «%1»"),
                          options.framesDir->string()));
    }
  }

  if (options.compare) {
    if (const auto failure = WriteCompareSheet(document, *options.compare, options.stats ? io.out : nullptr)) {
      return Fail(io, *failure);
    }
  }

  GridPtr runInput;  // what the shape is rebuilt against
  if (options.reconstruction) {
    runInput = RunInputOf(document);
    if (!runInput) return Fail(io, Say(BatchText::tr("no hay memoria suficiente")));
  }

  double seconds = 0;
  if (options.method != kNoMethod) {
    const auto runTime = RunToEnd(run, options.method, explainer ? &*explainer : nullptr);
    if (!runTime) return Fail(io, Say(BatchText::tr("no se puede empezar: faltan memoria o hilos")));
    if (run.RanOutOfMemory()) return Fail(io, Say(BatchText::tr("no hay memoria suficiente")));
    const auto fileTime = frames ? frames->TimeSpent() : std::chrono::steady_clock::duration{};
    seconds = std::chrono::duration<double>(*runTime - fileTime).count();
  }
  if (frames) {
    if (const auto failure = frames->Failure()) return Fail(io, *failure);
  }
  std::optional<PixelExplainer::Result> explanation;
  if (explainer) {
    explanation = explainer->Explain(options.method, run.PublishCount(), options.prune, run.PrunedBranches());
    if (explanation->error) return UsageFailure(io, *explanation->error);
  }
  if (const auto failure = WriteImageReplacing(document, options.output)) return Fail(io, *failure);
  if (explanation) std::fprintf(io.out, "%s\n", explanation->json->c_str());
  if (options.overlay) {
    if (const auto failure = WriteOverlay(document, *options.overlay)) return Fail(io, *failure);
  }
  RunFigures figures;
  figures.publishes = run.PublishCount();
  figures.objectBefore = objectBefore;
  figures.seconds = seconds;
  if (options.animation) {
    AnimationOutcome animation = WriteAnimation(run, options);
    if (animation.failure) return Fail(io, *animation.failure);
    figures.animationFrames = std::move(animation.framesWritten);
  }
  if (options.prune > 0) figures.prunedBranches = run.PrunedBranches();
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
  if (options.stats) {
    figures.objectAfter = CountObjectPixels(document);
    const MethodInfo* method = FindMethod(options.method);
    if (method && method->kind == MethodKind::Thinning) figures.markedPerFrame = run.MarkedPerPublish();
    PrintStats(io, options, document, figures);
  }
  return 0;
}

}  // namespace
}  // namespace ostrelo

int main(int argc, char** argv) {
  using namespace ostrelo;
  // A pipe whose reader went away is a write error with a message (EPIPE),
  // not the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
  SetPictureReaderLimits();
  // Only for the catalogues and, for a sheet, the fonts; no event loop runs.
  const std::unique_ptr<QCoreApplication> application = MakeBatchApplication(argc, argv);
  SpeakRunLanguage(argc, argv);
  const ParsedCommandLine parsed = ParseBatchCommandLine(argc, argv);
  if (std::holds_alternative<HelpRequest>(parsed)) {
    std::fputs(BatchUsage().c_str(), stdout);
    return 0;
  }
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    std::fputs(UsageErrorText(error->message).c_str(), stderr);
    return 2;
  }
  // Every buffer that grows with the image is checked where it is taken; this
  // is the last line for any other, so running out of memory is a message
  // and not an abort. Made beforehand: the handler must not allocate.
  const std::string outOfMemory = "ostrelo-batch: " + Say(BatchText::tr("no hay memoria suficiente")) + "\n";
  const auto& options = std::get<BatchOptions>(parsed);
  try {
    if (options.outDir) return RunBatchJobs(options, RunBatch);
    return RunBatch(options, FileRunIo{stdout, stderr});
  } catch (const std::bad_alloc&) {
    std::fputs(outOfMemory.c_str(), stderr);
    return 1;
  }
}
