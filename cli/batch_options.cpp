// Parsing ostrelo-batch's command line. Options may come in any order before,
// between or after the file names; "--" ends the options, so a file name
// may begin with a dash. A repeated option keeps its last value. With
// --out-dir every file name is an INPUT; without it there are exactly two.
#include "cli/batch_options.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "core/threshold.h"
#include "run/run_control.h"

namespace ostrelo {

const char kBatchUsage[] =
    "Usage: ostrelo-batch [--method M] [--threshold T] [--frames DIR] [--stats] [--explain X,Y[,K]]\n"
    "                     INPUT OUTPUT.bmp\n"
    "       ostrelo-batch [--method M] [--threshold T] [--stats] --out-dir DIR [-j N]\n"
    "                     [--skip-existing] INPUT...\n"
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
    "                 darker than -T the background. otsu: Otsu's threshold of each\n"
    "                 picture's grey levels, dark pixels the object (--stats shows it)\n"
    "  --frames DIR   also write every image the method shows as DIR/frame-000001.bmp, ...\n"
    "  --stats        print one JSON line with the run's figures (one per INPUT)\n"
    "  --out-dir DIR  run every INPUT and write DIR/NAME.bmp, NAME being the INPUT's\n"
    "                 file name without its last extension: photos/cat.png gives\n"
    "                 DIR/cat.bmp. Two INPUTs of one NAME are refused. Goes on past a\n"
    "                 file that fails and ends with a summary on standard error\n"
    "  -j N, --jobs N run N files at a time (default: the cores this process may use)\n"
    "  --skip-existing  with --out-dir, leave every INPUT whose DIR/NAME.bmp exists\n"
    "                 alone, so an interrupted job can be run again\n"
    "  --explain X,Y[,K]\n"
    "                 print one JSON object on why the pixel at column X, row Y (from 0)\n"
    "                 of frame K goes or stays; frame 0 is the thresholded image, frame K\n"
    "                 what publish K shows, the last frame without K. Fields: x, y, frame,\n"
    "                 value (0 object, 50 marked, 255 background, else grey), neighbours\n"
    "                 (the eight values from N clockwise, null outside the image), tests\n"
    "                 (the method's own, each {name, value, holds}) and verdict (Spanish;\n"
    "                 for thinning, what the next publish does to the pixel); the medial\n"
    "                 axis adds distance (unscaled), count and nearest (the equidistant\n"
    "                 nearest border pixels as [x, y]) and local_maximum\n"
    "  --help         print this text and exit\n"
    "\n"
    "A progress bar shows on standard error when it is a terminal.\n"
    "Exit status: 0 success, 1 unreadable input or unwritable output (with --out-dir:\n"
    "any file failed), 2 bad usage.\n";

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

constexpr int kMaxJobs = 1024;

// A whole number from `low` to `high`, nothing else.
std::optional<int> ParseWholeNumber(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The checks that need the whole command line.
std::optional<UsageError> CheckFileNames(BatchOptions& options, const std::vector<std::string_view>& files) {
  for (const std::string_view file : files) {
    if (file.empty()) return UsageError{"a file name is empty"};
  }
  if (options.outDir) {
    if (files.empty()) return UsageError{"--out-dir needs at least one INPUT"};
    if (options.framesDir) return UsageError{"--frames takes one INPUT and OUTPUT, not --out-dir"};
    options.inputs.assign(files.begin(), files.end());
    return std::nullopt;
  }
  if (options.jobs != 0 || options.skipExisting) return UsageError{"-j and --skip-existing go with --out-dir"};
  if (files.size() != 2) return UsageError{"expected INPUT and OUTPUT.bmp"};
  options.input = std::filesystem::path(files[0]);
  options.output = std::filesystem::path(files[1]);
  return std::nullopt;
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
    } else if (arg == "--skip-existing") {
      options.skipExisting = true;
    } else if (arg == "--method" || arg == "--threshold" || arg == "--frames" || arg == "--out-dir" ||
               arg == "-j" || arg == "--jobs" || arg == "--explain") {
      if (i + 1 >= argc) return UsageError{std::string(arg) + " needs a value"};
      const std::string_view value = argv[++i];
      if (arg == "--explain") {
        options.explain = ParseExplainRequest(value);
        if (!options.explain) return UsageError{"--explain takes X,Y or X,Y,K in whole numbers, not '" + std::string(value) + "'"};
      } else if (arg == "--frames" || arg == "--out-dir") {
        if (value.empty()) return UsageError{std::string(arg) + " needs a folder"};
        (arg == "--frames" ? options.framesDir : options.outDir) = std::filesystem::path(value);
      } else if (arg == "-j" || arg == "--jobs") {
        const std::optional<int> jobs = ParseWholeNumber(value, 1, kMaxJobs);
        if (!jobs) {
          return UsageError{std::string(arg) + " takes a whole number from 1 to " + std::to_string(kMaxJobs) +
                            ", not '" + std::string(value) + "'"};
        }
        options.jobs = *jobs;
      } else if (arg == "--threshold" && value == "otsu") {
        options.otsuThreshold = true;
      } else if (arg == "--threshold") {
        options.otsuThreshold = false;
        const std::optional<int> threshold = ParseWholeNumber(value, kThresholdMin, kThresholdMax);
        if (!threshold) {
          return UsageError{"--threshold takes a whole number from -255 to 255 or otsu, not '" +
                            std::string(value) + "'"};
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
  if (options.explain && options.method == kNoMethod) return UsageError{"--explain needs a method other than none"};
  if (options.explain && options.outDir) return UsageError{"--explain takes one INPUT and OUTPUT, not --out-dir"};
  if (const auto error = CheckFileNames(options, files)) return *error;
  return options;
}

}  // namespace ostrelo
