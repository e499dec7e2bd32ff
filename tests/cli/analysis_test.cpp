// ostrelo-batch --analysis: the table, the summary and the graph of a
// skeleton made elsewhere (--method none), and what is refused before a run.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cli_process.h"
#include "pruning_pictures.h"
#include "core/bmp_writer.h"
#include "core/image_store.h"

namespace ostrelo::test {
namespace {

namespace fs = std::filesystem;

// A plus: one junction of one pixel, four arms two steps long.
const std::vector<std::string> kPlus = {
    ".......",
    "...#...",
    "...#...",
    ".#####.",
    "...#...",
    "...#...",
    ".......",
};

// Splits at each '\n'. The newline that ends a file adds no empty last element, so the size of the
// result is the number of rows, header included.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Cuts one CSV row at its commas, with no handling of quotes. Empty fields are kept, so a column's
// index stays fixed even where a value is missing.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  // std::getline reports no field after a final comma: "a,b," gives two from the loop, and this
  // adds the empty third.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// Gives each test its own folder with the plus as plus.bmp and a place for the captured streams,
// so no test sees files another one left.
class BatchAnalysis : public testing::Test {
 protected:
  void SetUp() override {
    // The counter tells apart the tests of one process, the process id those of test processes
    // running side by side.
    static int serial = 0;
    root_ = fs::temp_directory_path() /
            ("ostrelo-analysis-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(root_ / "streams");
    input_ = root_ / "plus.bmp";
    Palette palette{};
    palette.fill(255);
    // Four bytes make one palette entry, so clearing the first four turns index 0 black and leaves
    // index 1 white, the two values the pixels below use.
    std::fill(palette.begin(), palette.begin() + 4, 0);  // entry 0 black, the rest white
    std::vector<std::uint8_t> pixels;
    for (const std::string& row : kPlus) {
      for (const char ch : row) pixels.push_back(ch == '#' ? 0 : 1);
    }
    // A failed assertion in SetUp keeps the test body from running, so no test goes on without its
    // input picture.
    ASSERT_TRUE(SaveBmpFile(pixels.data(), palette.data(), 7, 7, 8, input_));
  }
  void TearDown() override { fs::remove_all(root_); }

  // Puts the caller's options between the fixed ones and the two file names: --method none
  // --stats, then args, then plus.bmp and out.bmp. Tests that need another method or an output
  // folder call RunBatch themselves.
  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--method", "none", "--stats"});
    args.insert(args.end(), {input_.string(), (root_ / "out.bmp").string()});
    return RunBatch(args, root_ / "streams");
  }

  fs::path root_, input_;
};

TEST_F(BatchAnalysis, CsvHasOneRowPerBranchInTableOrder) {
  const fs::path csv = root_ / "plus.csv";
  const Outcome outcome = Run({"--analysis", csv.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::vector<std::string> lines = Lines(ReadAll(csv));
  // The header and one row for each of the four arms.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "branch,skeleton,type,length,euclidean,x1,y1,x2,y2,pixels,width_mean,width_min,width_max");
  // (x1, y1, x2, y2) of the arms: up, left, right, down.
  const std::vector<std::vector<std::string>> ends = {
      {"3", "1", "3", "3"}, {"1", "3", "3", "3"}, {"3", "3", "5", "3"}, {"3", "3", "3", "5"}};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::vector<std::string> row = Fields(lines[k + 1]);
    ASSERT_EQ(row.size(), 13u) << lines[k + 1];
    EXPECT_EQ(row[0], std::to_string(k));
    // Skeleton 0, type 1, then two steps and a straight distance of 2. The parentheses matter:
    // with braces, std::vector would deduce a vector of two iterators instead of copying the
    // range.
    EXPECT_EQ(std::vector(row.begin() + 1, row.begin() + 5), (std::vector<std::string>{"0", "1", "2", "2"}));
    EXPECT_EQ(std::vector(row.begin() + 5, row.begin() + 9), ends[k]);
    // Both ends count, so the junction pixel is in all four rows: 4 · 3 = 12 pixels listed for a
    // skeleton of 9.
    EXPECT_EQ(row[9], "3");
    // Arm pixels touch the background (width 1); the junction's nearest
    // background pixel is diagonal: 2·√2 − 1.
    EXPECT_NEAR(std::stod(row[10]), (1 + 1 + (2 * std::sqrt(2.0) - 1)) / 3, 1e-12);
    // The minimum is exactly 1 and can be compared as text; the mean and the maximum contain √2
    // and need a tolerance.
    EXPECT_EQ(row[11], "1");
    EXPECT_NEAR(std::stod(row[12]), 2 * std::sqrt(2.0) - 1, 1e-12);
  }
  // Four arms of two pixels and the centre make 9 pixels; four lengths of 2 make 8. Searching for
  // the whole object as one string also fixes the order of its keys.
  EXPECT_NE(outcome.out.find("\"analysis\":{\"skeleton_pixels\":9,\"components\":1,\"loops\":0,\"ends\":4,"
                             "\"junctions\":1,\"junction_pixels\":1,\"isolated\":0,\"branches\":4,\"cycles\":0,"
                             "\"total_length\":8}"),
            std::string::npos)
      << outcome.out;
}

TEST_F(BatchAnalysis, JsonHoldsTheSummaryAndTheBranches) {
  // The capital extension checks that the format is chosen without regard to case.
  const fs::path json = root_ / "plus.JSON";
  ASSERT_EQ(Run({"--analysis", json.string()}).exitCode, 0);
  const std::string text = ReadAll(json);
  // Searching backwards from position 0 can match only at the start, so this means "begins with".
  EXPECT_EQ(text.rfind("{\"summary\":{\"skeleton_pixels\":9,", 0), 0u) << text;
  EXPECT_NE(text.find("\"branches\":[\n{\"branch\":0,\"skeleton\":0,\"type\":1,\"length\":2,\"euclidean\":2,"
                      "\"x1\":3,\"y1\":1,\"x2\":3,\"y2\":3,\"pixels\":3,"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("{\"branch\":3,"), std::string::npos);
}

// Here --analysis takes a bare format instead of a path, and the file name comes from the input:
// plus.bmp gives plus.graphml. The test leaves creating the results folder to the run.
TEST_F(BatchAnalysis, AnOutputFolderGetsOneFileBesideEachOutput) {
  const fs::path folder = root_ / "results";
  const Outcome outcome =
      RunBatch({"--method", "none", "--analysis", "graphml", "--out-dir", folder.string(), input_.string()},
               root_ / "streams");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_TRUE(fs::exists(folder / "plus.bmp"));
  EXPECT_NE(ReadAll(folder / "plus.graphml").find("<graphml"), std::string::npos);
}

// The cases are an unknown extension, a parent folder that does not exist, a parent that is a
// file, a name std::filesystem sees as having no extension, and a bare format without --out-dir.
TEST_F(BatchAnalysis, WhatCannotBeWrittenIsRefusedBeforeTheRun) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--analysis", (root_ / "plus.txt").string()},
           {"--analysis", (root_ / "missing" / "plus.csv").string()},
           {"--analysis", (input_ / "plus.csv").string()},
           {"--analysis", ".csv"},
           {"--analysis", "csv"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("ostrelo-batch: "), std::string::npos);
    // The exit code alone would not show when the refusal came; the absent output picture shows
    // that the run wrote no result first.
    EXPECT_FALSE(fs::exists(root_ / "out.bmp"));
  }
  const Outcome withFolder =
      RunBatch({"--analysis", "xml", "--out-dir", (root_ / "r").string(), input_.string()}, root_ / "streams");
  EXPECT_EQ(withFolder.exitCode, 2);
}

TEST_F(BatchAnalysis, PruningIsStepsOfTheRunAndTheAnalysisSeesItsResult) {
  Palette palette{};
  palette.fill(255);
  std::fill(palette.begin(), palette.begin() + 4, 0);
  std::vector<std::uint8_t> pixels;
  for (const std::string& row : kRingWithSpurs) {
    for (const char ch : row) pixels.push_back(ch == '#' ? 0 : 1);
  }
  const fs::path ring = root_ / "ring.bmp";
  // Width 11 and height 8 have to match kRingWithSpurs, since the call receives a bare pointer to
  // the pixels and no count.
  ASSERT_TRUE(SaveBmpFile(pixels.data(), palette.data(), 11, 8, 8, ring));
  const fs::path csv = root_ / "ring.csv";
  const fs::path frames = root_ / "frames";
  const Outcome outcome = RunBatch({"--method", "zhang-suen", "--prune", "5", "--stats", "--frames", frames.string(),
                                    "--analysis", csv.string(), ring.string(), (root_ / "out.bmp").string()},
                                   root_ / "streams");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  // Reads an integer from the --stats output. The offset skips the key, its two quotes and the
  // colon: 9 + 3 = 12 characters for "publishes". strtol stops at the first character after the
  // digits, and a missing key gives -1, which no count can equal.
  const auto number = [&outcome](const std::string& key) {
    const std::size_t at = outcome.out.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::strtol(outcome.out.c_str() + at + key.size() + 3, nullptr, 10);
  };
  EXPECT_GE(number("pruned_branches"), 1) << outcome.out;
  const std::vector<std::string> lines = Lines(ReadAll(csv));
  ASSERT_EQ(lines.size(), 2u);  // the ring alone: one cycle
  // Field 2 is the type: 3 for the closed ring, where the open arms of the plus have 1.
  EXPECT_EQ(Fields(lines[1])[2], "3");
  // Every step of the pruning is a frame, as the method's are.
  EXPECT_EQ(std::distance(fs::directory_iterator(frames), fs::directory_iterator()), number("publishes"));
}

TEST_F(BatchAnalysis, PruningLengthsThatAreNotAboveZeroAreRefused) {
  // The list goes beyond zero and negatives: "3,5" starts as a valid number, nan makes a plain "<=
  // 0" test false, and inf is above zero but not finite.
  for (const char* length : {"0", "-1", "abc", "3,5", "", "nan", "inf"}) {
    SCOPED_TRACE(length);
    const Outcome outcome = RunBatch({"--method", "zhang-suen", "--prune", length, input_.string(),
                                      (root_ / "out.bmp").string()},
                                     root_ / "streams");
    EXPECT_EQ(outcome.exitCode, 2);
  }
  EXPECT_EQ(Run({"--prune", "3"}).exitCode, 2);  // --method none: no run to prune
}

}  // namespace
}  // namespace ostrelo::test
