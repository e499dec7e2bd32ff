// Many files at once: the names of the outputs, the jobs that run the files,
// and the report (messages, JSON lines, progress bar, summary).
//
// Each job takes the next file, loads, runs, writes and frees it before it
// takes another, so memory holds at most one run per job. A file's run is the
// very run a call of the program for that file alone makes: it writes into
// streams of its own, which the report passes on whole, one file at a time,
// so lines of different files never mix.
#include "cli/batch_jobs.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/batch_language.h"
#include "cli/quiet_decoding.h"
#include "core/atomic_file.h"
#include "core/bmp_format.h"
#include "core/thread_start.h"

namespace ostrelo {

namespace fs = std::filesystem;

namespace {

const char kProgramPrefix[] = "ostrelo-batch: ";

enum class FileStatus { Written, Skipped, Failed };

struct FileOutcome {
  FileStatus status = FileStatus::Failed;
  std::string statsLine;  // what the run printed on standard output
  std::string message;    // what it printed on standard error
};

// A stream in memory for one run to write into; without memory for it, the
// run writes to `fallback` directly.
class CapturedStream {
 public:
  explicit CapturedStream(std::FILE* fallback) : file_(open_memstream(&buffer_, &size_)), fallback_(fallback) {}
  ~CapturedStream() {
    if (file_) std::fclose(file_);
    std::free(buffer_);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  std::FILE* File() const { return file_ ? file_ : fallback_; }
  std::string Text() {
    if (!file_ || std::fflush(file_) != 0) return {};
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
  std::FILE* fallback_;
};

int CoresAvailable() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  // The cores this process may use: under a job scheduler fewer than the machine has.
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// A run's error text as one line, without the program's name before it.
std::string OneLine(std::string text) {
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    if (part.starts_with(kProgramPrefix)) part.erase(0, sizeof kProgramPrefix - 1);
    if (!part.empty()) line += (line.empty() ? "" : "; ") + part;
    start = end + 1;
  }
  return line;
}

std::uint32_t LittleEndian32(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Whether `path` is a BMP as long as its header says, with room for its
// rows. The outputs are synced once at the end of a run, so a crash before
// that can leave one empty, cut short or full of zeros: such a file is not
// skipped but written again.
bool IsWholeBmp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char header[kFileHeaderBytes + kInfoHeaderBytes];
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || header[0] != 'B' || header[1] != 'M' || LittleEndian32(header + 2) != size) return false;
  const std::int64_t width = static_cast<std::int32_t>(LittleEndian32(header + 18));
  const std::int64_t height = static_cast<std::int32_t>(LittleEndian32(header + 22));
  const std::int64_t depth = header[28] | header[29] << 8;
  const std::int64_t rows = BmpRowStride(std::abs(width), depth) * std::abs(height);
  return LittleEndian32(header + 10) + rows <= static_cast<std::int64_t>(size);
}

FileOutcome RunFile(const BatchOptions& oneFile, const FileRunIo& io, const FileRunner& runOne) {
  if (oneFile.skipExisting && IsWholeBmp(oneFile.output)) return {FileStatus::Skipped, {}, {}};
  CapturedStream out(io.out);
  CapturedStream err(io.err);
  int status = 1;
  try {
    status = runOne(oneFile, FileRunIo{out.File(), err.File()});
  } catch (const std::bad_alloc&) {
    std::fprintf(err.File(), "%s\n", Say(BatchText::tr("no hay memoria suficiente")).c_str());
  }
  return {status == 0 ? FileStatus::Written : FileStatus::Failed, out.Text(), OneLine(err.Text())};
}

// The bar on a terminal: "[#######.............]  35/100", redrawn in place.
class ProgressBar {
 public:
  ProgressBar(std::size_t total, bool shown) : total_(total), shown_(shown) {}

  void Clear() {
    if (shown_ && drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }
  void Draw(std::size_t done) {
    if (!shown_) return;
    constexpr std::size_t kWidth = 30;
    const std::size_t filled = total_ ? done * kWidth / total_ : kWidth;
    std::fprintf(stderr, "\r[%s%s] %zu/%zu", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, '.').c_str(), done, total_);
    std::fflush(stderr);
    drawn_ = true;
  }

 private:
  const std::size_t total_;
  const bool shown_;
  bool drawn_ = false;
};

void PrintLine(const JsonWriter& json) { std::printf("%s\n", json.Text().c_str()); }

// Everything the program says about the files, one file at a time.
class Report {
 public:
  Report(std::size_t total, bool stats) : total_(total), stats_(stats), bar_(total, ::isatty(STDERR_FILENO) == 1) {
    bar_.Draw(0);
  }

  void Add(const BatchOptions& oneFile, const FileOutcome& outcome) {
    std::lock_guard lock(mutex_);
    const TerminalTurn turn;  // other files' pictures may be being decoded
    bar_.Clear();
    switch (outcome.status) {
      case FileStatus::Written:
        ++written_;
        if (stats_) std::fputs(outcome.statsLine.c_str(), stdout);
        break;
      case FileStatus::Skipped:
        ++skipped_;
        if (stats_) PrintLine(FileFields(oneFile).Key("status").String("skipped").EndObject());
        break;
      case FileStatus::Failed:
        ++failed_;
        std::fprintf(stderr, "%s%s: %s\n", kProgramPrefix, oneFile.input.c_str(), outcome.message.c_str());
        if (stats_) {
          PrintLine(FileFields(oneFile).Key("status").String("failed").Key("error").String(outcome.message).EndObject());
        }
        break;
    }
    std::fflush(stdout);
    bar_.Draw(written_ + skipped_ + failed_);
  }

  int Finish() {
    std::lock_guard lock(mutex_);
    const TerminalTurn turn;
    bar_.Clear();
    std::fprintf(stderr, "%s%s\n", kProgramPrefix,
                 Say(BatchText::tr("%1 ficheros: %2 escritos, %3 omitidos, %4 fallidos"), std::to_string(total_),
                     std::to_string(written_), std::to_string(skipped_), std::to_string(failed_))
                     .c_str());
    return failed_ == 0 ? 0 : 1;
  }

 private:
  std::mutex mutex_;
  const std::size_t total_;
  const bool stats_;
  ProgressBar bar_;
  std::size_t written_ = 0, skipped_ = 0, failed_ = 0;
};

// Calls `work` with every index below `count`, on `jobs` threads at most;
// this thread is one of them. False when a helper failed (memory): the
// files it held may have gone unreported.
bool RunJobs(std::size_t count, int jobs, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> helperFailed{false};
  const auto job = [&] {
    for (std::size_t index = next++; index < count; index = next++) work(index);
  };
  std::vector<std::thread> helpers;
  for (std::size_t helper = 1; helper < std::min<std::size_t>(count, static_cast<std::size_t>(jobs)); ++helper) {
    std::optional<std::thread> thread = StartThread(job, [&helperFailed](ThreadFailure) { helperFailed = true; });
    if (!thread) break;  // fewer jobs, the same work
    helpers.push_back(std::move(*thread));
  }
  job();
  for (std::thread& helper : helpers) helper.join();
  return !helperFailed.load();
}

// The first pair of inputs that would write one output, if any.
std::optional<std::string> SharedOutput(const std::vector<fs::path>& inputs, const fs::path& outDir) {
  std::map<fs::path, const fs::path*> writers;
  for (const fs::path& input : inputs) {
    const auto [found, added] = writers.emplace(OutputNameFor(input, outDir).lexically_normal(), &input);
    if (!added) {
      return Say(BatchText::tr("las ENTRADAS «%1» y «%2» escribirían las dos «%3»"), found->second->string(),
                 input.string(), found->first.string());
    }
  }
  return std::nullopt;
}

}  // namespace

fs::path OutputNameFor(const fs::path& input, const fs::path& outDir) {
  return outDir / (input.stem().string() + ".bmp");
}

JsonWriter FileFields(const BatchOptions& oneFile) {
  JsonWriter json;
  json.BeginObject().Key("input").String(oneFile.input.string()).Key("output").String(oneFile.output.string());
  return json;
}

int RunBatchJobs(const BatchOptions& options, const FileRunner& runOne) {
  if (const auto shared = SharedOutput(options.inputs, *options.outDir)) {
    std::fputs(UsageErrorText(*shared).c_str(), stderr);
    return 2;
  }
  std::error_code error;
  fs::create_directories(*options.outDir, error);
  if (error) {
    std::fprintf(stderr, "%s%s\n", kProgramPrefix,
                 Say(BatchText::tr("no se puede crear la carpeta de salida «%1»"), options.outDir->string()).c_str());
    return 1;
  }
  // Each file's options, without the list of every input, copied once per file.
  BatchOptions oneFileBase = options;
  oneFileBase.inputs.clear();
  const int jobs = options.jobs > 0 ? options.jobs : CoresAvailable();

  Report report(options.inputs.size(), options.stats);
  // Durability is paid once for the whole run: waiting for the disk at every
  // file took three quarters of the time of many small ones.
  SetFileSyncDeferred(true);
  const std::string outOfMemory = kProgramPrefix + Say(BatchText::tr("no hay memoria suficiente")) + "\n";
  const bool allReported = RunJobs(options.inputs.size(), jobs, [&](std::size_t index) {
    BatchOptions oneFile = oneFileBase;
    oneFile.input = options.inputs[index];
    oneFile.output = OutputNameFor(oneFile.input, *options.outDir);
    report.Add(oneFile, RunFile(oneFile, FileRunIo{stdout, stderr}, runOne));
  });
  SetFileSyncDeferred(false);
  const bool synced = SyncFileSystemOf(*options.outDir);
  const int status = report.Finish();
  if (!synced) {
    std::fprintf(stderr, "%s%s\n", kProgramPrefix,
                 Say(BatchText::tr("no se pueden asegurar en disco los ficheros de «%1»"), options.outDir->string())
                     .c_str());
    return 1;
  }
  if (allReported) return status;
  std::fputs(outOfMemory.c_str(), stderr);
  return 1;
}

}  // namespace ostrelo
