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
#include <cstdio>
#include <functional>
#include <new>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <system_error>

#include "cli/animation.h"
#include "cli/batch_files.h"
#include "cli/batch_jobs.h"
#include "cli/batch_language.h"
#include "cli/batch_options.h"
#include "cli/explain.h"
#include "cli/pictures.h"
#include "cli/reconstruction.h"
#include "core/image_document.h"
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

// ,"marked_per_frame":[...] for a thinning run, else nothing.
std::string MarkedPerFrame(const RunControl& run, int method) {
  const MethodInfo* info = FindMethod(method);
  if (!info || info->kind != MethodKind::Thinning) return {};
  std::string list = ",\"marked_per_frame\":[";
  const std::vector<std::int64_t> marked = run.MarkedPerPublish();
  for (std::size_t k = 0; k < marked.size(); ++k) {
    if (k > 0) list += ',';
    list += std::to_string(marked[k]);
  }
  return list + ']';
}

// `extraFields`: more "key":value pairs, each led by a comma. With an output
// folder the line also names its files, as the lines of
// skipped and failed files do.
void PrintStats(const FileRunIo& io, const BatchOptions& options, const ImageDocument& document,
                std::int64_t publishes, std::int64_t objectBefore, std::int64_t objectAfter, double seconds,
                const std::string& extraFields) {
  const std::string files = options.outDir ? "\"input\":" + JsonString(options.input.string()) + ",\"output\":" +
                                                 JsonString(options.output.string()) + ",\"status\":\"written\","
                                           : "";
  std::fprintf(io.out,
      "{%s\"method\":\"%s\",\"width\":%d,\"height\":%d,\"threshold\":%d,\"publishes\":%lld,"
      "\"object_before\":%lld,\"object_after\":%lld,\"seconds\":%.6f%s}\n",
      files.c_str(), options.methodName.c_str(), document.Width(), document.Height(),
      static_cast<int>(document.Threshold()),
      static_cast<long long>(publishes), static_cast<long long>(objectBefore),
      static_cast<long long>(objectAfter), seconds, extraFields.c_str());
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

  ImageStore picture;
  const PictureLoad load = LoadPictureFile(options.input, picture);
  if (!load.loaded) {
    std::fprintf(io.err, "%s\n", load.message.c_str());
    return 1;
  }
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
    if (const auto failure = WriteCompareSheet(document, *options.compare, options.stats)) {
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
    explanation = explainer->Explain(options.method, run.PublishCount());
    if (explanation->error) return UsageFailure(io, *explanation->error);
  }
  if (const auto failure = WriteImageReplacing(document, options.output)) return Fail(io, *failure);
  if (explanation) std::fprintf(io.out, "%s\n", explanation->json->c_str());
  if (options.overlay) {
    if (const auto failure = WriteOverlay(document, *options.overlay)) return Fail(io, *failure);
  }
  std::string extraFields;
  if (options.animation) {
    const AnimationOutcome animation = WriteAnimation(run, options);
    if (animation.failure) return Fail(io, *animation.failure);
    extraFields += "," + AnimationFramesField(animation.framesWritten);
  }
  if (options.reconstruction) {
    const ReconstructionOutcome rebuilt =
        WriteReconstruction(*FindMethod(options.method), *runInput, document, *options.reconstruction);
    if (rebuilt.failure) return Fail(io, *rebuilt.failure);
    char share[32];
    std::snprintf(share, sizeof share, ",\"recovered\":%.6f", rebuilt.recovered);
    extraFields += share;
  }
  if (options.stats) {
    PrintStats(io, options, document, run.PublishCount(), objectBefore, CountObjectPixels(document), seconds,
               extraFields + MarkedPerFrame(run, options.method));
  }
  return 0;
}

}  // namespace
}  // namespace ostrelo

int main(int argc, char** argv) {
  using namespace ostrelo;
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
    std::fprintf(stderr, "ostrelo-batch: %s\n\n%s", error->message.c_str(),
                 BatchUsage().c_str());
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
