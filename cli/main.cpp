// ostrelo-batch: loads a picture (an 8-bit BMP as it is, any other kind as
// grey levels), thresholds it and runs a skeleton method
// to its end through the same run control as the desktop program, with a
// port that has no window, then writes the final image (cli/file_run.h);
// with an output folder, many files at once (cli/batch_jobs.h).
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <variant>

#include "cli/batch_jobs.h"
#include "cli/batch_language.h"
#include "cli/batch_options.h"
#include "cli/file_run.h"
#include "cli/pictures.h"
#include "imageio/picture_reader.h"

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
