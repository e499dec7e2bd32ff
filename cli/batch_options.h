// The command line of ostrelo-batch: what it asks for, and its usage text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/analysis_output.h"
#include "cli/explain.h"

#include "export/frame_sampling.h"
#include "export/gif_animation.h"

namespace ostrelo {

inline constexpr int kNoMethod = -1;  // "--method none": threshold only

struct BatchOptions {
  int method = 0;  // a method id, or kNoMethod
  std::string methodName = "stentiford";
  int threshold = 1;
  bool otsuThreshold = false;  // "--threshold otsu": each picture's own
  std::optional<std::filesystem::path> framesDir;
  bool stats = false;
  std::optional<ExplainRequest> explain;
  std::optional<std::filesystem::path> animation;  // --animation FILE.gif
  int fps = kDefaultFps;
  std::int64_t maxFrames = kDefaultMaxFrames;
  std::optional<std::filesystem::path> overlay;  // --overlay FILE.png
  std::optional<std::filesystem::path> compare;  // --compare SHEET.png
  std::optional<AnalysisRequest> analysis;       // --analysis FILE, or a format with --out-dir
  double prune = 0;                              // --prune L: spurs shorter than L px go; 0 none
  std::optional<std::filesystem::path> reconstruction;  // --reconstruction FILE.bmp or .png
  std::filesystem::path input;
  std::filesystem::path output;
  // Many files: every INPUT, written into outDir under its own name.
  std::optional<std::filesystem::path> outDir;
  std::vector<std::filesystem::path> inputs;
  int jobs = 0;  // files at a time; 0: one per core
  bool skipExisting = false;
};

struct HelpRequest {};
struct UsageError {
  std::string message;
};

using ParsedCommandLine = std::variant<BatchOptions, HelpRequest, UsageError>;

ParsedCommandLine ParseBatchCommandLine(int argc, const char* const* argv);

extern const char kBatchUsage[];
// The help, in the run's language, with every method's name.
std::string BatchUsage();

// What a usage error prints: the program's name and `message` on one line,
// then where the rest is told (--help), in the run's language.
std::string UsageErrorText(const std::string& message);

// The name --method takes for a method id (or kNoMethod).
std::string_view BatchMethodName(int method);

}  // namespace ostrelo
