// Parsing ostrelo-batch's command line. Options may come in any order before,
// between or after the two file names; "--" ends the options, so a file name
// may begin with a dash. A repeated option keeps its last value.
#include "cli/batch_options.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "core/threshold.h"
#include "run/run_control.h"

namespace ostrelo {

const char kBatchUsage[] =
    "Usage: ostrelo-batch [--method M] [--threshold T] [--frames DIR] [--stats] INPUT OUTPUT.bmp\n"
    "\n"
    "Thresholds INPUT to black and white, runs a skeleton method on it to its end and\n"
    "writes the final image to OUTPUT as an 8-bit BMP. INPUT is any picture: an 8-bit\n"
    "BMP keeps its own colours; PNG, JPEG, GIF, TIFF, WebP, other BMP files and the\n"
    "rest of what Qt reads become grey, (B + 2G + R) / 4, transparent parts on white.\n"
    "\n"
    "  --method M     none | stentiford (default) | axis-cityblock | axis-chessboard |\n"
    "                 axis-euclidean | zhang-suen; none only thresholds\n"
    "  --threshold T  whole number from -255 to 255 (default 1): pixels whose colour is\n"
    "                 at least T bright become background; a negative T makes pixels\n"
    "                 darker than -T the background\n"
    "  --frames DIR   also write every image the method shows as DIR/frame-000001.bmp, ...\n"
    "  --stats        print one JSON line with the run's figures: method, width, height,\n"
    "                 threshold, publishes, object_before, object_after, seconds, and for\n"
    "                 the thinning methods marked_per_frame (pixels each publish marked)\n"
    "  --help         print this text and exit\n"
    "\n"
    "Exit status: 0 success, 1 unreadable input or unwritable output, 2 bad usage.\n";

namespace {

struct MethodName {
  std::string_view name;
  int method;
};

constexpr MethodName kMethodNames[] = {
    {"none", kNoMethod},
    {"stentiford", METHOD_STENTIFORD},
    {"axis-cityblock", METHOD_AXIS_CITYBLOCK},
    {"axis-chessboard", METHOD_AXIS_CHESSBOARD},
    {"axis-euclidean", METHOD_AXIS_EUCLIDEAN},
    {"zhang-suen", METHOD_ZHANG_SUEN},
};

std::optional<int> ParseThreshold(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  if (value < kThresholdMin || value > kThresholdMax) return std::nullopt;
  return value;
}

}  // namespace

ParsedCommandLine ParseBatchCommandLine(int argc, const char* const* argv) {
  BatchOptions options;
  std::vector<std::string_view> files;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      return HelpRequest{};
    } else if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--method" || arg == "--threshold" || arg == "--frames") {
      if (i + 1 >= argc) return UsageError{std::string(arg) + " needs a value"};
      const std::string_view value = argv[++i];
      if (arg == "--frames") {
        if (value.empty()) return UsageError{"--frames needs a folder"};
        options.framesDir = std::filesystem::path(value);
      } else if (arg == "--threshold") {
        const std::optional<int> threshold = ParseThreshold(value);
        if (!threshold) {
          return UsageError{"--threshold takes a whole number from -255 to 255, not '" + std::string(value) + "'"};
        }
        options.threshold = *threshold;
      } else {
        const MethodName* found = nullptr;
        for (const MethodName& entry : kMethodNames) {
          if (entry.name == value) found = &entry;
        }
        if (!found) return UsageError{"unknown method '" + std::string(value) + "'"};
        options.method = found->method;
        options.methodName = std::string(found->name);
      }
    } else {
      return UsageError{"unknown option '" + std::string(arg) + "'"};
    }
  }
  if (files.size() != 2) return UsageError{"expected INPUT and OUTPUT.bmp"};
  if (files[0].empty() || files[1].empty()) return UsageError{"a file name is empty"};
  options.input = std::filesystem::path(files[0]);
  options.output = std::filesystem::path(files[1]);
  return options;
}

}  // namespace ostrelo
