// The command line of ostrelo-batch: what it asks for, and its usage text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/explain.h"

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

}  // namespace ostrelo
