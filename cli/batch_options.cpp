// Parsing ostrelo-batch's command line. Options may come in any order before,
// between or after the two file names; "--" ends the options, so a file name
// may begin with a dash. A repeated option keeps its last value.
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

}  // namespace

std::string_view BatchMethodName(int method) {
  for (const MethodName& entry : kMethodNames) {
    if (entry.method == method) return entry.name;
  }
  return {};
}

namespace {

std::optional<int> ParseThreshold(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  if (value < kThresholdMin || value > kThresholdMax) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t min, std::int64_t max) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < min || value > max) return std::nullopt;
  return value;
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
  if (options.animation && options.method == kNoMethod) return UsageError{"--animation needs a method other than none"};
  return options;
}

}  // namespace ostrelo
