// ostrelo-batch with many INPUTs: the outputs' names and bytes, one JSON line
// per file, a bad file among good ones, --skip-existing, the progress bar
// (only on a terminal), usage errors; and --threshold otsu.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "cli_process.h"
#include "core/bmp_writer.h"
#include "core/image_store.h"
#include "core/threshold.h"
#include "run/run_rig.h"

namespace ostrelo::test {
namespace {

namespace fs = std::filesystem;

// A grey 8-bit BMP whose pixel i has level levels[i].
fs::path WriteGreyBmp(const fs::path& path, int width, int height, const std::vector<std::uint8_t>& levels) {
  // No length goes along with the pointer, so `levels` must hold width * height entries, one row
  // after another.
  Palette palette{};
  SetGreyPalette(&palette);
  SaveBmpFile(levels.data(), palette.data(), width, height, 8, path);
  return path;
}

// Starts from a white picture and paints six dark squares over it, shades 0 to 120; where squares
// overlap, the later one wins. The generator comes in by reference, so each picture depends on all
// the draws made before it.
std::vector<std::uint8_t> RandomBlobs(std::mt19937& random, int width, int height) {
  std::vector<std::uint8_t> levels(static_cast<std::size_t>(width * height), 255);
  std::uniform_int_distribution<int> col(0, width - 1), row(0, height - 1), size(1, 4), level(0, 120);
  for (int blob = 0; blob < 6; ++blob) {
    const int c = col(random), r = row(random), s = size(random);
    const auto shade = static_cast<std::uint8_t>(level(random));
    // A square reaches from s before the centre to s - 1 after it, cut at the borders. With r = 1
    // and s = 3 the rows run from max(0, -2) = 0 up to 3, so no index leaves the picture.
    for (int y = std::max(0, r - s); y < std::min(height, r + s); ++y) {
      for (int x = std::max(0, c - s); x < std::min(width, c + s); ++x) levels[static_cast<std::size_t>(y * width + x)] = shade;
    }
  }
  return levels;
}

// getline drops the newline and adds no empty entry after a final one, so the size is the number
// of lines printed. Empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The line of `lines` that names `input`, or an empty string.
std::string LineOf(const std::vector<std::string>& lines, const fs::path& input) {
  // The closing quote belongs to the key: without it the input "c" would also match a longer name
  // that starts the same way. The path goes in as it is, with no JSON escaping, so this suits
  // names that need none.
  const std::string key = "\"input\":\"" + input.string() + "\"";
  for (const std::string& line : lines) {
    if (line.find(key) != std::string::npos) return line;
  }
  // Callers need no separate check for a missing line, because an empty string fails the texts
  // they look for.
  return {};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class BatchJobs : public testing::Test {
 protected:
  void SetUp() override {
    // googletest builds a new fixture object for each test, so the counter has to be static to
    // tell folders of one process apart; the process id separates test programs running at the
    // same time.
    static int serial = 0;
    root_ = fs::temp_directory_path() /
            ("ostrelo-batch-jobs-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    photos_ = root_ / "photos";
    out_ = root_ / "out";
    alone_ = root_ / "alone";
    streams_ = root_ / "streams";
    // out_ is not made here: most tests leave it to the program to create the folder, and a test
    // that needs files there beforehand creates it itself.
    for (const fs::path& folder : {photos_, alone_, streams_}) fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Pictures of random grey blobs under the given names.
  std::vector<fs::path> WritePhotos(const std::vector<std::string>& names) {
    // The seed is fixed, so a failure comes back with the same pictures on the next run. Width and
    // height are drawn in separate statements to keep the order of the draws fixed.
    std::mt19937 random(18);
    std::vector<fs::path> paths;
    for (const std::string& name : names) {
      const int width = std::uniform_int_distribution(6, 30)(random);
      const int height = std::uniform_int_distribution(6, 30)(random);
      paths.push_back(WriteGreyBmp(photos_ / name, width, height, RandomBlobs(random, width, height)));
    }
    return paths;
  }

  // Takes `args` by value because the inputs are appended to it; they follow all the options.
  Outcome Run(std::vector<std::string> args, const std::vector<fs::path>& inputs) {
    for (const fs::path& input : inputs) args.push_back(input.string());
    return RunBatch(args, streams_);
  }

  fs::path root_, photos_, out_, alone_, streams_;
};

struct OptionsCase {
  const char* name;
  std::vector<std::string> options;
};

// The first row passes no options and so covers the defaults. The last one has a value that starts
// with a dash, which must be read as the threshold and not as another option.
const OptionsCase kOptionsCases[] = {
    {"stentiford", {}},
    {"axis-euclidean, otsu", {"--method", "axis-euclidean", "--threshold", "otsu"}},
    {"zhang-suen, threshold -100", {"--method", "zhang-suen", "--threshold", "-100"}},
};

// Runs all five files in one call with three jobs, then each file in a call of its own, and
// compares the output bytes and the printed figures of the two.
TEST_F(BatchJobs, EachFileGetsTheBytesOfACallOfItsOwn) {
  // "b.x.bmp" loses only its last extension, "c" has none.
  const std::vector<fs::path> inputs = WritePhotos({"a.bmp", "b.x.bmp", "c", "d.bmp", "e.bmp"});
  // Same order as `inputs`, since the loop below pairs the two by index.
  const std::vector<std::string> outputNames = {"a.bmp", "b.x.bmp", "c.bmp", "d.bmp", "e.bmp"};
  for (const OptionsCase& row : kOptionsCases) {
    SCOPED_TRACE(row.name);
    // Outputs left by the previous row could otherwise stand in for files this row failed to
    // write.
    fs::remove_all(out_);
    std::vector<std::string> args = row.options;
    args.insert(args.end(), {"--stats", "-j", "3", "--out-dir", out_.string()});
    const Outcome many = Run(args, inputs);
    ASSERT_EQ(many.exitCode, 0) << many.err;
    EXPECT_EQ(many.err, "ostrelo-batch: 5 ficheros: 5 escritos, 0 omitidos, 0 fallidos\n");  // no bar: not a terminal

    const std::vector<std::string> lines = Lines(many.out);
    EXPECT_EQ(lines.size(), inputs.size());
    // Lines are looked up by input name and not by position, so the order in which the three jobs
    // finish does not matter.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const fs::path output = out_ / outputNames[i];
      std::vector<std::string> single = row.options;
      single.insert(single.end(), {"--stats", inputs[i].string(), (alone_ / outputNames[i]).string()});
      const Outcome alone = RunBatch(single, streams_);
      ASSERT_EQ(alone.exitCode, 0) << alone.err;
      EXPECT_EQ(ReadAll(output), ReadAll(alone_ / outputNames[i])) << outputNames[i];

      // The same figures as the call of its own, after the file's names.
      const std::string line = LineOf(lines, inputs[i]);
      const std::string names = "{\"input\":\"" + inputs[i].string() + "\",\"output\":\"" + output.string() +
                                "\",\"status\":\"written\",";
      ASSERT_TRUE(line.starts_with(names)) << line;
      // The time taken differs from run to run, so the comparison stops just before it.
      const auto figures = [](const std::string& json) { return json.substr(0, json.find("\"seconds\"")); };
      // The batch line has already lost its opening brace along with `names`; substr(1) takes the
      // brace off the single call's line so that both start at the first figure.
      EXPECT_EQ(figures(line.substr(names.size())), figures(alone.out.substr(1)));
    }
  }
}

TEST_F(BatchJobs, GoesOnPastBadFilesAndFailsAtTheEnd) {
  std::vector<fs::path> inputs = WritePhotos({"good-1.bmp", "good-2.bmp"});
  const fs::path junk = photos_ / "junk.bmp";
  WriteText(junk, "not a picture");
  const fs::path missing = photos_ / "missing.bmp";
  // The order becomes good-1, junk, missing, good-2, so a good file still waits behind the two bad
  // ones.
  inputs.insert(inputs.begin() + 1, {junk, missing});

  const Outcome outcome = Run({"--stats", "-j", "2", "--out-dir", out_.string()}, inputs);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_TRUE(fs::exists(out_ / "good-1.bmp"));
  EXPECT_TRUE(fs::exists(out_ / "good-2.bmp"));
  EXPECT_FALSE(fs::exists(out_ / "junk.bmp"));
  EXPECT_FALSE(fs::exists(out_ / "missing.bmp"));
  // Counting entries also catches a leftover under a name the checks above do not know.
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 2) << "no partial file left";

  // With two jobs the failures may be told in either order, so each is searched for; only the
  // summary has a fixed place, at the end.
  EXPECT_TRUE(Contains(outcome.err, "ostrelo-batch: " + junk.string() + ": No es una imagen en un formato que Ostrelo sepa leer."));
  EXPECT_TRUE(Contains(outcome.err, "ostrelo-batch: " + missing.string() + ": El fichero no existe."));
  EXPECT_TRUE(outcome.err.ends_with("ostrelo-batch: 4 ficheros: 2 escritos, 0 omitidos, 2 fallidos\n"));
  const std::vector<std::string> lines = Lines(outcome.out);
  EXPECT_EQ(lines.size(), 4u);
  // The closing brace is part of the expected text: a failed file's line ends after its error,
  // with no figures even under --stats.
  EXPECT_TRUE(Contains(LineOf(lines, missing), "\"status\":\"failed\",\"error\":\"El fichero no existe.\"}"));
  EXPECT_TRUE(Contains(LineOf(lines, inputs[0]), "\"status\":\"written\""));
}

// PNGs cut short among good files on four threads: each failure told once in
// the program's words, none of the PNG library's own lines, none lost.
TEST_F(BatchJobs, PictureLibrariesPrintNothingWhileOtherFilesAreReported) {
  std::vector<fs::path> inputs = WritePhotos({"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
  const fs::path whole = root_ / "whole.png";
  ASSERT_EQ(RunBatch({inputs[0].string(), whole.string()}, streams_).exitCode, 0);
  const std::string png = ReadAll(whole);
  for (int k = 0; k < 6; ++k) {
    const fs::path cut = photos_ / ("cut-" + std::to_string(k) + ".png");
    // The first half keeps the PNG signature, so the file is still recognised as a PNG and fails
    // only while its data is being read.
    WriteText(cut, png.substr(0, png.size() / 2));
    inputs.push_back(cut);
  }
  const Outcome outcome = Run({"-j", "4", "--out-dir", out_.string()}, inputs);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_FALSE(Contains(outcome.err, "libpng")) << outcome.err;
  for (int k = 0; k < 6; ++k) {
    // The literal is split after \xB1 because a hex escape takes every hex digit that follows, and
    // the "ada" of the word would be read as part of it.
    EXPECT_TRUE(Contains(outcome.err, "ostrelo-batch: " + (photos_ / ("cut-" + std::to_string(k) + ".png")).string() +
                                          ": La imagen est\xC3\xA1 da\xC3\xB1" "ada o incompleta."))
        << outcome.err;
  }
  EXPECT_TRUE(outcome.err.ends_with("ostrelo-batch: 10 ficheros: 4 escritos, 0 omitidos, 6 fallidos\n")) << outcome.err;
}

// A crash before the run's one sync can leave outputs empty, cut short or
// zeroed: those are made again, a whole one is left alone.
TEST_F(BatchJobs, SkipExistingLeavesFinishedOutputsAlone) {
  const std::vector<fs::path> inputs = WritePhotos({"done.bmp", "empty.bmp", "cut.bmp", "zeros.bmp", "todo.bmp"});
  fs::create_directories(out_);
  // A 3 x 2 picture cannot be the result for done.bmp, whose input is at least 6 x 6, so making
  // the output again would change its bytes.
  const std::string finished = ReadAll(WriteGreyBmp(out_ / "done.bmp", 3, 2, {0, 9, 0, 9, 0, 9}));
  const auto finishedAt = fs::last_write_time(out_ / "done.bmp");
  WriteText(out_ / "empty.bmp", "");
  // One byte short leaves the headers whole, so only the length gives this file away.
  WriteText(out_ / "cut.bmp", finished.substr(0, finished.size() - 1));
  // As long as a finished file, so its length alone would pass; the content has to be looked at.
  WriteText(out_ / "zeros.bmp", std::string(finished.size(), '\0'));

  const Outcome outcome = Run({"--stats", "--skip-existing", "--out-dir", out_.string()}, inputs);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(ReadAll(out_ / "done.bmp"), finished);
  EXPECT_EQ(fs::last_write_time(out_ / "done.bmp"), finishedAt);
  ImageStore written;
  for (const char* name : {"empty.bmp", "cut.bmp", "zeros.bmp", "todo.bmp"}) {
    EXPECT_TRUE(LoadBmpFile(out_ / name, written)) << name;
  }
  const std::vector<std::string> lines = Lines(outcome.out);
  // Compared whole: a skipped file has no figures, although --stats was given.
  EXPECT_EQ(LineOf(lines, inputs[0]), "{\"input\":\"" + inputs[0].string() + "\",\"output\":\"" +
                                          (out_ / "done.bmp").string() + "\",\"status\":\"skipped\"}");
  EXPECT_EQ(outcome.err, "ostrelo-batch: 5 ficheros: 4 escritos, 1 omitidos, 0 fallidos\n");

  // Without the option every output is made anew.
  ASSERT_EQ(Run({"--out-dir", out_.string()}, inputs).exitCode, 0);
  EXPECT_TRUE(LoadBmpFile(out_ / "done.bmp", written));
}

TEST_F(BatchJobs, BadUsageExitsTwoAndRunsNothing) {
  const std::vector<fs::path> inputs = WritePhotos({"a.bmp"});
  const std::string in = inputs[0].string();
  const std::string dir = out_.string();
  fs::create_directories(photos_ / "other");
  // Another folder and another extension, yet with the extension replaced it gets the same output
  // name as the first input.
  const std::string sameName = WriteGreyBmp(photos_ / "other" / "a.png", 2, 2, {0, 0, 0, 0}).string();
  // Each row has one mistake in an otherwise usable call, so an exit code of 2 can be put down to
  // that mistake.
  const std::vector<std::vector<std::string>> kBadUsage = {
      {"--out-dir", dir},                                   // no INPUT
      {"--out-dir", "", in},
      {"--out-dir", dir, "-j", "0", in},
      {"--out-dir", dir, "-j", "two", in},
      {"--out-dir", dir, "--jobs", "1025", in},
      {"--out-dir", dir, in, "-j"},
      {"-j", "2", in, (out_ / "x.bmp").string()},           // -j without --out-dir
      {"--skip-existing", in, (out_ / "x.bmp").string()},
      {"--out-dir", dir, "--frames", (root_ / "frames").string(), in},
      {"--out-dir", dir, in, sameName},                     // both write DIR/a.bmp
      {"--out-dir", dir, "--threshold", "otsus", in},
  };
  for (const auto& args : kBadUsage) {
    SCOPED_TRACE(testing::PrintToString(args));
    // Calls RunBatch directly, since Run would put the inputs last and some rows need them
    // elsewhere or absent.
    const Outcome outcome = RunBatch(args, streams_);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(Contains(outcome.err, "ostrelo-batch --help"));
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_FALSE(fs::exists(out_ / "a.bmp"));
  }
}

// Runs ostrelo-batch with its standard error on a terminal of its own;
// everything the terminal received.
std::string RunOnTerminal(const std::vector<std::string>& args) {
  int terminal = -1, side = -1;
  // The text fails the caller's checks, and their messages print it, so the reason shows up in the
  // test's output.
  if (::openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) return "no terminal";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard error goes to the terminal; standard output is sent to /dev/null so that it
  // cannot mix with the bar.
  posix_spawn_file_actions_adddup2(&actions, side, 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> command{OSTRELO_BATCH_PATH};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `command`, which must stay unchanged until the spawn.
  // The null added after them marks the end of the list.
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn returns an error number instead of setting errno, and `child` means something only
  // when it returns 0.
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(side);
  // This process has closed its own copy of `side` by now; with it open, the read below would wait
  // forever after the child had ended.
  std::string received;
  if (spawned == 0) {
    char buffer[4096];
    // Read until the child's side closes (EIO), so the terminal never fills.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
    waitpid(child, nullptr, 0);
  }
  ::close(terminal);
  return received;
}

TEST_F(BatchJobs, ShowsAProgressBarOnlyOnATerminal) {
  const std::vector<fs::path> inputs = WritePhotos({"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
  // With one job the files finish one after another, so the bar can show each count from 0 to 4.
  std::vector<std::string> args{"--method", "none", "-j", "1", "--out-dir", out_.string()};
  for (const fs::path& input : inputs) args.push_back(input.string());
  // The terminal turns each newline into \r\n, which is why the summary ends that way here and
  // with a plain \n in the tests that capture to files.
  const std::string shown = RunOnTerminal(args);
  for (const char* bar : {"] 0/4", "] 1/4", "] 2/4", "] 3/4", "] 4/4"}) {
    EXPECT_TRUE(Contains(shown, bar)) << bar << " in " << shown;
  }
  EXPECT_TRUE(Contains(shown, "[##############################] 4/4"));
  // The bar is erased before the summary, which stays on its own line.
  EXPECT_TRUE(shown.ends_with("\r\033[Kostrelo-batch: 4 ficheros: 4 escritos, 0 omitidos, 0 fallidos\r\n")) << shown;
}

TEST_F(BatchJobs, OtsuThresholdPutsTheDarkLevelsInTheObjectAndTellsWhichItUsed) {
  // Levels 40 and 200: the only split is after 40, so the threshold is 41.
  const std::vector<std::uint8_t> levels = {40, 200, 200, 40, 200, 200, 40, 40, 200};
  // BMP rows are padded to four bytes, so a width of 3 also checks that the padding stays out of
  // the pixels compared below.
  const fs::path input = WriteGreyBmp(photos_ / "two.bmp", 3, 3, levels);
  const fs::path output = alone_ / "two.bmp";
  const Outcome outcome = RunBatch({"--method", "none", "--threshold", "otsu", "--stats", input.string(),
                                    output.string()}, streams_);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  // The comma keeps a longer number such as 410 from matching. Levels below a positive threshold
  // are object: 40 is below 41, 200 is not.
  EXPECT_TRUE(Contains(outcome.out, "\"threshold\":41,"));
  ImageStore written;
  ASSERT_TRUE(LoadBmpFile(output, written));
  for (std::size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(written.pixels[i], levels[i] == 40 ? PIXEL_OBJECT : PIXEL_BACKGROUND) << i;
  }
}

}  // namespace
}  // namespace ostrelo::test
