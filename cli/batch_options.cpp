// Parsing ostrelo-batch's command line. Options may come in any order before,
// between or after the file names; "--" ends the options, so a file name
// may begin with a dash. A repeated option keeps its last value. With
// --out-dir every file name is an INPUT; without it there are exactly two.
#include "cli/batch_options.h"

#include <cctype>
#include <charconv>
#include <cstdint>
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
    "  --animation FILE.gif\n"
    "                 also write the run as an animated GIF that loops: each frame is the\n"
    "                 image --frames writes for that step, the last one shown for 2 s;\n"
    "                 --stats then lists the step of each frame in animation_frames\n"
    "  --fps N        frames a second of the animation, 1 to 50 (default 10)\n"
    "  --max-frames N at most N frames, at least 2 (default 300). A longer run keeps the\n"
    "                 first and last frames and both sides of every change of stage (the\n"
    "                 medial axis: border, distances, skeleton), and fills the rest of\n"
    "                 the N with the middle frame of each of equal slices of the others\n"
    "  --overlay FILE.png\n"
    "                 also write the final image's object pixels in red over the picture,\n"
    "                 shown pale: each grey level g (its luminance) as 128 + g/2\n"
    "  --compare SHEET.png\n"
    "                 also run all five methods on the thresholded image, side by side on\n"
    "                 threads of their own, and write their results as one sheet with each\n"
    "                 method's time, steps and object pixels left; with --stats, one JSON\n"
    "                 line per method first (method, seconds, steps, object_after)\n"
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

}  // namespace

std::string_view BatchMethodName(int method) {
  for (const MethodName& entry : kMethodNames) {
    if (entry.method == method) return entry.name;
  }
  return {};
}

namespace {

// A whole number from `min` to `max`, nothing else.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t min, std::int64_t max) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < min || value > max) return std::nullopt;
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

bool IsPngName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".png" && file.filename() != ".png";
}

std::optional<UsageError> ParseAnimationOption(std::string_view arg, std::string_view value, BatchOptions& options) {
  if (arg == "--animation") {
    if (value.empty()) return UsageError{"--animation needs a file name"};
    options.animation = std::filesystem::path(value);
  } else if (arg == "--fps") {
    const auto fps = ParseWholeNumber(value, kMinFps, kMaxFps);
    if (!fps) return UsageError{"--fps takes a whole number from 1 to 50, not '" + std::string(value) + "'"};
    options.fps = static_cast<int>(*fps);
  } else {
    const auto frames = ParseWholeNumber(value, 2, INT64_MAX);
    if (!frames) return UsageError{"--max-frames takes a whole number of at least 2, not '" + std::string(value) + "'"};
    options.maxFrames = *frames;
  }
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
    } else if (arg == "--overlay" || arg == "--compare") {
      if (i + 1 >= argc) return UsageError{std::string(arg) + " needs a value"};
      const std::filesystem::path file(argv[++i]);
      if (!IsPngName(file)) return UsageError{std::string(arg) + " writes a PNG: its name must end in .png"};
      (arg == "--overlay" ? options.overlay : options.compare) = file;
    } else if (arg == "--animation" || arg == "--fps" || arg == "--max-frames") {
      if (i + 1 >= argc) return UsageError{std::string(arg) + " needs a value"};
      if (auto error = ParseAnimationOption(arg, argv[++i], options)) return *error;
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
        const std::optional<std::int64_t> jobs = ParseWholeNumber(value, 1, kMaxJobs);
        if (!jobs) {
          return UsageError{std::string(arg) + " takes a whole number from 1 to " + std::to_string(kMaxJobs) +
                            ", not '" + std::string(value) + "'"};
        }
        options.jobs = static_cast<int>(*jobs);
      } else if (arg == "--threshold" && value == "otsu") {
        options.otsuThreshold = true;
      } else if (arg == "--threshold") {
        options.otsuThreshold = false;
        const std::optional<std::int64_t> threshold = ParseWholeNumber(value, kThresholdMin, kThresholdMax);
        if (!threshold) {
          return UsageError{"--threshold takes a whole number from -255 to 255 or otsu, not '" +
                            std::string(value) + "'"};
        }
        options.threshold = static_cast<int>(*threshold);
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
  if ((options.explain || options.animation || options.overlay || options.compare) && options.outDir) {
    return UsageError{"--explain, --animation, --overlay and --compare take one INPUT and OUTPUT, not --out-dir"};
  }
  if (const auto error = CheckFileNames(options, files)) return *error;
  if (options.animation && options.method == kNoMethod) return UsageError{"--animation needs a method other than none"};
  return options;
}

}  // namespace ostrelo
