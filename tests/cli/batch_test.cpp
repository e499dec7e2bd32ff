// ostrelo-batch as a user runs it: exit codes and messages, the files it
// writes and the ones it must never touch, frames and figures of a run, and
// every file of the BMP suite.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cli_process.h"
#include "core/image_store.h"
#include "imageio/picture_reader.h"
#include "imageio/picture_writer.h"
#include "run/run_rig.h"

namespace ostrelo::test {
namespace {

namespace fs = std::filesystem;

const char kLoadFailed[] = "no es un fichero BMP de 8 bpp, o est\xC3\xA1 comprimido";

// What a file that cannot be opened prints: its name and the reader's reason.
std::string CannotOpenLine(const std::filesystem::path& file, const std::string& reason) {
  return "ostrelo-batch: no se puede abrir \xC2\xAB" + file.string() + "\xC2\xBB: " + reason + "\n";
}

std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The number after "key": in a one-line JSON object.
std::optional<double> JsonNumber(const std::string& line, const std::string& key) {
  const std::string label = "\"" + key + "\":";
  const std::size_t at = line.find(label);
  if (at == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(line.c_str() + at + label.size(), &end);
  if (end == line.c_str() + at + label.size()) return std::nullopt;
  return value;
}

std::int64_t Count(const std::vector<std::uint8_t>& bytes, std::uint8_t value) {
  return std::count(bytes.begin(), bytes.end(), value);
}

std::int64_t Count(const std::vector<std::string>& picture, char ch) {
  std::int64_t n = 0;
  for (const std::string& row : picture) n += std::count(row.begin(), row.end(), ch);
  return n;
}

// A thick cross: every method needs several steps on it.
const std::vector<std::string> kCross = {
    "..........",
    "...####...",
    "...####...",
    ".########.",
    ".########.",
    "...####...",
    "...####...",
    "..........",
};

class Batch : public testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    root_ = fs::temp_directory_path() /
            ("ostrelo-batch-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    work_ = root_ / "work";
    streams_ = root_ / "streams";
    fs::create_directories(work_);
    fs::create_directories(streams_);
    input_ = work_ / "in.bmp";
    fs::rename(WritePictureBmp(kCross, work_), input_);
    output_ = work_ / "out.bmp";
  }
  void TearDown() override { fs::remove_all(root_); }

  Outcome Run(const std::vector<std::string>& args) { return RunBatch(args, streams_); }

  fs::path root_, work_, streams_, input_, output_;
};

// Placeholders for the fixture's files in the tables below.
const std::string IN = "@in";
const std::string OUT = "@out";

std::vector<std::string> WithFiles(std::vector<std::string> args, const fs::path& in, const fs::path& out) {
  for (std::string& arg : args) {
    if (arg == IN) arg = in.string();
    if (arg == OUT) arg = out.string();
  }
  return args;
}

TEST_F(Batch, BadUsageExitsTwoWithOneLineAndWhereTheHelpIs) {
  const std::vector<std::vector<std::string>> kBadUsage = {
      {},
      {IN},
      {IN, OUT, "extra.bmp"},
      {"--method", "thinnest", IN, OUT},
      {IN, OUT, "--method"},
      {"--threshold", "256", IN, OUT},
      {"--threshold", "-256", IN, OUT},
      {"--threshold", "1.5", IN, OUT},
      {"--threshold", "", IN, OUT},
      {"--threshold", "12abc", IN, OUT},
      {"--frames", "", IN, OUT},
      {"--verbose", IN, OUT},
  };
  for (const auto& args : kBadUsage) {
    const Outcome outcome = Run(WithFiles(args, input_, output_));
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err.rfind("ostrelo-batch: ", 0), 0u);
    const std::string hint = "Pruebe \xC2\xAB" "ostrelo-batch --help\xC2\xBB para ver todas las opciones.\n";
    ASSERT_GE(outcome.err.size(), hint.size());
    EXPECT_EQ(outcome.err.substr(outcome.err.size() - hint.size()), hint);
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_FALSE(fs::exists(output_));
  }
}

TEST_F(Batch, HelpPrintsTheUsageOnStandardOutput) {
  const Outcome outcome = Run({"--help"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out.rfind("Uso: ostrelo-batch", 0), 0u);
  EXPECT_TRUE(outcome.err.empty());
}

// Each kind of file no reader takes gets its own line; none hangs, not even
// a FIFO that nobody writes to.
TEST_F(Batch, UnreadableInputExitsOneAndLeavesTheOutputAlone) {
  const fs::path text = work_ / "notes.txt";
  WriteText(text, "not a picture");
  const fs::path empty = work_ / "empty.png";
  WriteText(empty, "");
  const fs::path fifo = work_ / "fifo.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A PNG cut short: its library would print its own "libpng error" line.
  const fs::path whole = root_ / "whole.png";
  ASSERT_EQ(Run({input_.string(), whole.string()}).exitCode, 0);
  const std::string png = ReadAll(whole);
  const fs::path cut = root_ / "cut.png";
  WriteText(cut, png.substr(0, png.size() / 2));
  const std::pair<fs::path, std::string> kInputs[] = {
      {cut, "la imagen est\xC3\xA1 da\xC3\xB1" "ada o incompleta"},
      {work_ / "missing.bmp", "el fichero no existe"},
      {text, "no es una imagen en un formato que Ostrelo sepa leer"},
      {empty, "el fichero est\xC3\xA1 vac\xC3\xADo"},
      {fs::path(OSTRELO_BMPSUITE_DIR) / "b" / "badrle.bmp", kLoadFailed},
      {work_, "no es un fichero normal (es una carpeta, una tuber\xC3\xAD" "a o un dispositivo)"},
      {fifo, "no es un fichero normal (es una carpeta, una tuber\xC3\xAD" "a o un dispositivo)"},
  };
  WriteText(output_, "earlier result");
  for (const auto& [input, reason] : kInputs) {
    SCOPED_TRACE(input);
    const Outcome outcome = Run({input.string(), output_.string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, CannotOpenLine(input, reason));
    EXPECT_EQ(ReadAll(output_), "earlier result");
  }
  EXPECT_EQ(Listing(work_), (std::set<std::string>{"empty.png", "fifo.png", "in.bmp", "notes.txt", "out.bmp"}));
}

TEST_F(Batch, NeverOverwritesTheInput) {
  fs::create_directories(work_ / "sub");
  fs::create_hard_link(input_, work_ / "hard.bmp");
  fs::create_symlink(input_, work_ / "soft.bmp");
  const std::string original = ReadAll(input_);
  const fs::path kSameFile[] = {input_, work_ / "sub" / ".." / "in.bmp", work_ / "hard.bmp", work_ / "soft.bmp"};
  for (const fs::path& output : kSameFile) {
    SCOPED_TRACE(output);
    const Outcome outcome = Run({"--method", "zhang-suen", input_.string(), output.string()});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("nunca se sobrescribe"), std::string::npos);
    EXPECT_EQ(ReadAll(input_), original);
  }
}

TEST_F(Batch, UnwritableOutputExitsOneAndLeavesNoTemporaryFile) {
  fs::create_directories(work_ / "folder");
  const std::pair<fs::path, std::string> kOutputs[] = {
      {work_ / "missing" / "out.bmp", "la carpeta no existe"},
      {work_ / "folder", "es una carpeta"},
  };
  for (const auto& [output, reason] : kOutputs) {
    SCOPED_TRACE(output);
    const Outcome outcome = Run({input_.string(), output.string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "ostrelo-batch: no se puede escribir \xC2\xAB" + output.string() + "\xC2\xBB: " + reason + "\n");
  }
  EXPECT_TRUE(fs::is_directory(work_ / "folder"));
  EXPECT_EQ(Listing(work_), (std::set<std::string>{"folder", "in.bmp"}));
}

// A pipe or a device named as the output is written through, never replaced
// by a file; a pipe that nobody reads is refused at once, not waited on.
TEST_F(Batch, APipeOrDeviceOutputIsWrittenThroughNeverReplaced) {
  const fs::path pipe = work_ / "pipe.bmp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const Outcome unread = Run({"--method", "none", input_.string(), pipe.string()});
  EXPECT_EQ(unread.exitCode, 1);
  EXPECT_NE(unread.err.find("ning\xC3\xBAn programa lee de la tuber\xC3\xAD" "a"), std::string::npos) << unread.err;
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));

  // With a reader at the other end the picture goes through; it is small
  // enough to wait in the pipe until read.
  const int readEnd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(readEnd, 0);
  const Outcome read = Run({"--method", "none", input_.string(), pipe.string()});
  char received[2] = {};
  EXPECT_EQ(::read(readEnd, received, sizeof received), 2);
  ::close(readEnd);
  EXPECT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(std::string(received, 2), "BM");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));

  // A device with the numbers of /dev/null (making one needs root).
  const fs::path device = work_ / "null.bmp";
  if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) GTEST_SKIP() << "making a device needs root";
  const Outcome discarded = Run({"--method", "none", input_.string(), device.string()});
  EXPECT_EQ(discarded.exitCode, 0) << discarded.err;
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device)));
  EXPECT_EQ(Listing(work_), (std::set<std::string>{"in.bmp", "null.bmp", "pipe.bmp"}));
}

TEST_F(Batch, ReplacesAnExistingOutputWhole) {
  WriteText(output_, "earlier result");
  const Outcome outcome = Run({input_.string(), output_.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  ImageStore written;
  EXPECT_TRUE(LoadBmpFile(output_, written));
  EXPECT_EQ(Listing(work_), (std::set<std::string>{"in.bmp", "out.bmp"}));
}

// A .png name gets a real PNG, byte for byte what the window's save writes
// of the same image; the extension's case does not matter.
TEST_F(Batch, WritesAPngByTheWindowsWriter) {
  ASSERT_EQ(Run({"--method", "zhang-suen", input_.string(), output_.string()}).exitCode, 0);
  ImageStore result;
  ASSERT_TRUE(LoadBmpFile(output_, result));
  const fs::path expected = root_ / "expected.png";
  ASSERT_TRUE(WritePictureFile(result.pixels.data(), result.palette, result.Width(), result.Height(),
                               PictureFormat::Png, expected));
  for (const char* name : {"out.png", "OUT.PNG"}) {
    SCOPED_TRACE(name);
    const Outcome outcome = Run({"--method", "zhang-suen", input_.string(), (work_ / name).string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::string written = ReadAll(work_ / name);
    EXPECT_EQ(written.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
    EXPECT_TRUE(written == ReadAll(expected));
  }
}

TEST_F(Batch, RefusesAnOutputNameItCannotWriteBeforeTheRun) {
  for (const char* name : {"out.jpg", "out.txt", "out.GIF", "out.bmp.tmp"}) {
    SCOPED_TRACE(name);
    const Outcome outcome = Run({"--stats", input_.string(), (work_ / name).string()});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("SALIDA debe acabar en .bmp o .png"), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty());  // no run, so no figures
  }
  EXPECT_EQ(Listing(work_), (std::set<std::string>{"in.bmp"}));
}

TEST_F(Batch, ThresholdDecidesWhatIsObject) {
  const std::pair<const char*, std::int64_t> kCases[] = {
      {"1", Count(kCross, '#')},    // only black is object
      {"-1", Count(kCross, '.')},   // only black is background
      {"0", 0},                     // everything passes
      {"-255", Count(kCross, '.')}, // only white is object
      {"255", Count(kCross, '#')},  // only white passes
  };
  for (const auto& [threshold, objects] : kCases) {
    SCOPED_TRACE(threshold);
    const Outcome outcome = Run({"--method", "none", "--stats", "--threshold", threshold, input_.string(),
                                 output_.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(JsonNumber(outcome.out, "object_before"), objects);
    EXPECT_EQ(JsonNumber(outcome.out, "object_after"), objects);
    ImageStore written;
    ASSERT_TRUE(LoadBmpFile(output_, written));
    EXPECT_EQ(Count(written.pixels, PIXEL_OBJECT), objects);
  }
}

struct MethodCase {
  const char* name;
  int method;  // -1: none
};

constexpr MethodCase kMethods[] = {
    {"none", -1},
    {"stentiford", METHOD_STENTIFORD},
    {"axis-cityblock", METHOD_AXIS_CITYBLOCK},
    {"axis-chessboard", METHOD_AXIS_CHESSBOARD},
    {"axis-euclidean", METHOD_AXIS_EUCLIDEAN},
    {"zhang-suen", METHOD_ZHANG_SUEN},
    {"guo-hall", METHOD_GUO_HALL},
    {"morphological", METHOD_MORPHOLOGICAL},
};

class BatchMethod : public Batch, public testing::WithParamInterface<MethodCase> {};

TEST_P(BatchMethod, WritesTheRunsResultItsFramesAndItsFigures) {
  const MethodCase& method = GetParam();
  const fs::path frames = root_ / "frames";
  const Outcome outcome =
      Run({"--stats", "--frames", frames.string(), "--method", method.name, input_.string(), output_.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_TRUE(outcome.err.empty());

  // One JSON line with the run's figures.
  const std::string& stats = outcome.out;
  ASSERT_FALSE(stats.empty());
  EXPECT_EQ(stats.find('\n'), stats.size() - 1);
  EXPECT_NE(stats.find("\"method\":\"" + std::string(method.name) + "\""), std::string::npos);
  EXPECT_EQ(JsonNumber(stats, "width"), kCross[0].size());
  EXPECT_EQ(JsonNumber(stats, "height"), kCross.size());
  EXPECT_EQ(JsonNumber(stats, "object_before"), Count(kCross, '#'));
  ASSERT_TRUE(JsonNumber(stats, "seconds").has_value());
  EXPECT_GE(*JsonNumber(stats, "seconds"), 0.0);
  const std::optional<double> publishes = JsonNumber(stats, "publishes");
  ASSERT_TRUE(publishes.has_value());

  ImageStore written;
  ASSERT_TRUE(LoadBmpFile(output_, written));
  EXPECT_EQ(JsonNumber(stats, "object_after"), Count(written.pixels, PIXEL_OBJECT));
  EXPECT_EQ(std::vector<std::uint8_t>(written.palette.begin() + 4 * PIXEL_MARKED,
                                      written.palette.begin() + 4 * PIXEL_MARKED + 3),
            (std::vector<std::uint8_t>{0, 0, 255}));

  // Every published image is a frame, and the last one is the result.
  const std::set<std::string> frameNames = Listing(frames);
  EXPECT_EQ(static_cast<double>(frameNames.size()), *publishes);
  if (method.method < 0) {
    EXPECT_EQ(written.pixels, Bytes(*Grid(kCross)));
    return;
  }
  const Reference reference = RunReference(method.method, kCross);
  EXPECT_EQ(*publishes, static_cast<double>(reference.publishes.size()));
  EXPECT_EQ(written.pixels, reference.publishes.back());
  char lastName[32];
  std::snprintf(lastName, sizeof lastName, "frame-%06zu.bmp", reference.publishes.size());
  ASSERT_EQ(frameNames.count(lastName), 1u);
  ImageStore firstFrame, lastFrame;
  ASSERT_TRUE(LoadBmpFile(frames / "frame-000001.bmp", firstFrame));
  ASSERT_TRUE(LoadBmpFile(frames / lastName, lastFrame));
  EXPECT_EQ(firstFrame.pixels, reference.publishes.front());
  EXPECT_EQ(lastFrame.pixels, written.pixels);

  // The thinning methods list how many pixels each publish marked.
  const std::size_t list = stats.find("\"marked_per_frame\":[");
  if (FindMethod(method.method)->kind != MethodKind::Thinning) {
    EXPECT_EQ(list, std::string::npos);
    return;
  }
  ASSERT_NE(list, std::string::npos);
  RecordingContext context;
  RunMethodBody(method.method, Grid(kCross), context);
  std::string expected;
  for (const auto& marks : context.changedCells) expected += (expected.empty() ? "" : ",") + std::to_string(marks.size());
  const std::size_t open = stats.find('[', list);
  EXPECT_EQ(stats.substr(open + 1, stats.find(']', open) - open - 1), expected);
}

INSTANTIATE_TEST_SUITE_P(Methods, BatchMethod, testing::ValuesIn(kMethods), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

// The shape rebuilt: exactly the object from the morphological skeleton, a
// part of it from a medial axis (never more), refused for thinning.
TEST_F(Batch, ReconstructionRebuildsTheObjectFromSkeletonsThatKeepDistances) {
  const fs::path rebuilt = work_ / "rebuilt.bmp";
  const std::int64_t object = Count(kCross, '#');
  for (const char* method : {"morphological", "axis-cityblock", "axis-chessboard", "axis-euclidean"}) {
    SCOPED_TRACE(method);
    const Outcome outcome =
        Run({"--stats", "--method", method, "--reconstruction", rebuilt.string(), input_.string(), output_.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::optional<double> recovered = JsonNumber(outcome.out, "recovered");
    ASSERT_TRUE(recovered.has_value()) << outcome.out;
    ImageStore picture;
    ASSERT_TRUE(LoadBmpFile(rebuilt, picture));
    const std::vector<std::uint8_t> input = Bytes(*Grid(kCross));
    std::int64_t black = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
      if (input[i] != PIXEL_OBJECT) {
        EXPECT_EQ(picture.pixels[i], PIXEL_BACKGROUND) << i;
      } else {
        EXPECT_TRUE(picture.pixels[i] == PIXEL_OBJECT || picture.pixels[i] == PIXEL_MARKED) << i;
      }
      black += picture.pixels[i] == PIXEL_OBJECT ? 1 : 0;
    }
    EXPECT_DOUBLE_EQ(*recovered, static_cast<double>(black) / static_cast<double>(object));
    if (std::string(method) == "morphological") {
      EXPECT_EQ(black, object);
    }
  }
  for (const char* method : {"stentiford", "zhang-suen", "guo-hall", "none"}) {
    const Outcome outcome = Run({"--method", method, "--reconstruction", rebuilt.string(), input_.string(),
                                 output_.string()});
    EXPECT_EQ(outcome.exitCode, 2) << method;
  }
  EXPECT_EQ(Run({"--method", "morphological", "--reconstruction", (work_ / "rebuilt.gif").string(), input_.string(),
                 output_.string()}).exitCode, 2);
}

// A side output that cannot be written fails the run, and says which file
// and why, as the main output's failure does.
TEST_F(Batch, UnwritableSideOutputFailsTheRunNamingTheFileAndTheReason) {
  const fs::path missing = work_ / "missing";
  for (const auto& [option, name] : {std::pair{"--overlay", "o.png"}, std::pair{"--animation", "a.gif"},
                                     std::pair{"--compare", "s.png"}, std::pair{"--reconstruction", "r.png"}}) {
    SCOPED_TRACE(option);
    const fs::path side = missing / name;
    const Outcome outcome =
        Run({"--method", "morphological", option, side.string(), input_.string(), output_.string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "ostrelo-batch: no se puede escribir \xC2\xAB" + side.string() + "\xC2\xBB: la carpeta no existe\n");
  }
}

// Each suite file either loads, through the BMP reader or Qt's (then the
// result is a BMP of its size), or is refused with the program's text for
// files that start like a BMP; nothing crashes.
TEST_F(Batch, ThresholdsEveryBmpsuiteFileOrRefusesIt) {
  int files = 0;
  for (const char* folder : {"b", "g", "q"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(OSTRELO_BMPSUITE_DIR) / folder)) {
      if (entry.path().extension() != ".bmp") continue;
      ++files;
      SCOPED_TRACE(entry.path());
      fs::remove(output_);
      const Outcome outcome = Run({"--method", "none", entry.path().string(), output_.string()});
      ASSERT_TRUE(outcome.exited);
      ImageStore source;
      if (LoadPictureFile(entry.path(), source).loaded) {
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        ImageStore written;
        ASSERT_TRUE(LoadBmpFile(output_, written));
        EXPECT_EQ(written.Width(), source.Width());
        EXPECT_EQ(written.Height(), source.Height());
      } else {
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, CannotOpenLine(entry.path(), kLoadFailed));
        EXPECT_FALSE(fs::exists(output_));
      }
    }
  }
  EXPECT_GT(files, 0) << "no suite files under " << OSTRELO_BMPSUITE_DIR;
}

// Memory that runs out at any point of a large run, from the load to the
// written file, ends in one of the program's messages, never in an abort.
TEST_F(Batch, RunningOutOfMemoryAnywhereEndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than any cap here allows";
#else
  // 2048 x 2048: every copy of the image is 4 MB, so the caps below fall
  // before, between and after each of them.
  std::vector<std::string> picture(2048, std::string(2048, '.'));
  for (std::size_t r = 0; r < picture.size(); ++r) {
    for (std::size_t c = 0; c < picture[r].size(); ++c) {
      if (r % 64 < 6 || c % 64 < 6) picture[r][c] = '#';
    }
  }
  fs::rename(WritePictureBmp(picture, work_), input_);
  const std::set<std::string> clearEndings = {
      CannotOpenLine(input_, kLoadFailed), CannotOpenLine(input_, "no hay memoria suficiente para abrir la imagen"),
      "ostrelo-batch: no se puede empezar: faltan memoria o hilos\n", "ostrelo-batch: no hay memoria suficiente\n"};
  // The program and its libraries need an address space of their own before
  // it reads anything; the caps start where it can at least print its help.
  std::int64_t startable = 16 * 1024;
  while (startable < 1024 * 1024 && RunBatchWithin(startable, {"--help"}, streams_).exitCode != 0) {
    startable += 2 * 1024;
  }
  bool someRunFinished = false;
  bool someRunRanOut = false;
  for (std::int64_t kilobytes = startable; kilobytes <= startable + 80 * 1024; kilobytes += 2 * 1024) {
    SCOPED_TRACE("address space capped at " + std::to_string(kilobytes) + " KB");
    const Outcome outcome = RunBatchWithin(kilobytes, WithFiles({"--method", "zhang-suen", IN, OUT}, input_, output_), streams_);
    ASSERT_TRUE(outcome.exited) << outcome.err;
    if (outcome.exitCode == 0) {
      someRunFinished = true;
    } else {
      someRunRanOut = true;
      EXPECT_EQ(outcome.exitCode, 1);
      const bool clear = clearEndings.count(outcome.err) > 0 ||
                         outcome.err.rfind("ostrelo-batch: no se puede escribir", 0) == 0;
      EXPECT_TRUE(clear) << outcome.err;
    }
  }
  EXPECT_TRUE(someRunFinished) << "no cap was loose enough for the run: the test shows nothing";
  EXPECT_TRUE(someRunRanOut) << "no cap was tight enough to fail the run: the test shows nothing";
#endif
}

}  // namespace
}  // namespace ostrelo::test
