// ostrelo-batch: loads a picture (an 8-bit BMP as it is, any other kind as
// grey levels), thresholds it and runs a skeleton method
// to its end through the same run control as the desktop program, with a
// port that has no window, then writes the final image.
//
// The run is driven as a user would with Step then Fast forward: the first
// Step starts the worker, which pauses at once; Fast forward is given again
// whenever the worker pauses, because the medial axis ends fast forward at
// each of its stage boundaries.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <utility>
#include <system_error>

#include "cli/batch_files.h"
#include "cli/batch_options.h"
#include "cli/explain.h"
#include "core/image_document.h"
#include "imageio/picture_reader.h"
#include "run/headless_ui_port.h"
#include "run/run_control.h"

namespace ostrelo {
namespace {

namespace fs = std::filesystem;

int Fail(const std::string& message) {
  std::fprintf(stderr, "ostrelo-batch: %s\n", message.c_str());
  return 1;
}

// A request that the input turns out not to allow, such as a pixel outside it.
int UsageFailure(const std::string& message) {
  std::fprintf(stderr, "ostrelo-batch: %s\n", message.c_str());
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

// The permission a newly created file gets from the user's umask. Read
// before any thread exists, since reading the umask means setting it.
fs::perms NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<fs::perms>(0666 & ~mask);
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

void PrintStats(const BatchOptions& options, const ImageDocument& document, std::int64_t publishes,
                std::int64_t objectBefore, std::int64_t objectAfter, double seconds) {
  std::printf(
      "{\"method\":\"%s\",\"width\":%d,\"height\":%d,\"threshold\":%d,\"publishes\":%lld,"
      "\"object_before\":%lld,\"object_after\":%lld,\"seconds\":%.6f}\n",
      options.methodName.c_str(), document.Width(), document.Height(), options.threshold,
      static_cast<long long>(publishes), static_cast<long long>(objectBefore),
      static_cast<long long>(objectAfter), seconds);
}

int RunBatch(const BatchOptions& options) {
  if (SameFile(options.input, options.output)) {
    std::fprintf(stderr, "ostrelo-batch: OUTPUT names the input file '%s'; it is never overwritten\n",
                 options.input.c_str());
    return 2;
  }
  const fs::perms fileMode = NewFileMode();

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

  ImageStore picture;
  const PictureLoad load = LoadPictureFile(options.input, picture);
  if (!load.loaded) {
    std::fprintf(stderr, "%s\n", load.message.c_str());
    return 1;
  }
  document.ReplaceImage(std::move(picture));
  run.SetUiState(STATE_LOADED);
  const std::int64_t objectBefore = CountObjectPixels(document);
  if (explainer) {
    if (const auto outside = explainer->TakeInput()) return UsageFailure(*outside);
  }

  if (options.framesDir) {
    std::error_code error;
    fs::create_directories(*options.framesDir, error);
    if (error) return Fail("cannot create the frames folder '" + options.framesDir->string() + "'");
  }

  double seconds = 0;
  if (options.method != kNoMethod) {
    const auto runTime = RunToEnd(run, options.method, explainer ? &*explainer : nullptr);
    if (!runTime) return Fail("cannot start the run: out of memory or threads");
    const auto fileTime = frames ? frames->TimeSpent() : std::chrono::steady_clock::duration{};
    seconds = std::chrono::duration<double>(*runTime - fileTime).count();
  }
  if (frames) {
    if (const auto failure = frames->Failure()) return Fail(*failure);
  }
  std::optional<PixelExplainer::Result> explanation;
  if (explainer) {
    explanation = explainer->Explain(options.method, run.PublishCount());
    if (explanation->error) return UsageFailure(*explanation->error);
  }
  if (const auto failure = WriteImageReplacing(document, options.output, fileMode)) return Fail(*failure);
  if (explanation) std::printf("%s\n", explanation->json->c_str());
  if (options.stats) {
    PrintStats(options, document, run.PublishCount(), objectBefore, CountObjectPixels(document), seconds);
  }
  return 0;
}

}  // namespace
}  // namespace ostrelo

int main(int argc, char** argv) {
  using namespace ostrelo;
  const ParsedCommandLine parsed = ParseBatchCommandLine(argc, argv);
  if (std::holds_alternative<HelpRequest>(parsed)) {
    std::fputs(kBatchUsage, stdout);
    return 0;
  }
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    std::fprintf(stderr, "ostrelo-batch: %s\n\n%s", error->message.c_str(), kBatchUsage);
    return 2;
  }
  // Every buffer that grows with the image is checked where it is taken; this
  // is the last line for any other, so running out of memory is a message
  // and not an abort.
  try {
    return RunBatch(std::get<BatchOptions>(parsed));
  } catch (const std::bad_alloc&) {
    std::fputs("ostrelo-batch: out of memory\n", stderr);
    return 1;
  }
}
