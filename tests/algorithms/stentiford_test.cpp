// Stentiford thinning: worked shapes, the run's events and templates, stops,
// the literal scan orders, and a second run over a finished skeleton.
#include "algorithms/stentiford.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "thinning_test_support.h"

namespace ostrelo {
namespace {

using test::EventsOfPasses;
using test::Grid;
using test::Pic;
using test::Picture;
using test::RecordingContext;

RecordingContext RunStentiford(GridPtr grid, std::optional<int> stopFromTest = std::nullopt) {
  return test::RunThinning(StentifordThread, std::move(grid), stopFromTest);
}

bool HasMarks(const Pic& picture) {
  for (const auto& line : picture) {
    if (line.find('m') != std::string::npos) return true;
  }
  return false;
}

struct Example {
  const char* name;
  Pic input;
  Pic skeleton;
  std::size_t iterations;
};
void PrintTo(const Example& example, std::ostream* out) { *out << example.name; }

const Example kExamples[] = {
    {"IsolatedPixelStays", {"...", ".#.", "..."}, {"...", ".#.", "..."}, 1},
    {"HorizontalLineStays", {".....", ".###.", "....."}, {".....", ".###.", "....."}, 1},
    {"VerticalLineStays", {"...", ".#.", ".#.", ".#.", "..."}, {"...", ".#.", ".#.", ".#.", "..."}, 1},
    {"DiagonalLineStays",
     {".....", ".#...", "..#..", "...#.", "....."},
     {".....", ".#...", "..#..", "...#.", "....."},
     1},
    {"LShapedLineStays",
     {".....", ".#...", ".#...", ".###.", "....."},
     {".....", ".#...", ".#...", ".###.", "....."},
     1},
    {"AllObjectStays", test::kAllObject, test::kAllObject, 1},
    {"Square2KeepsLowerRight", test::kSquare2, {"....", "....", "..#.", "...."}, 2},
    {"Square3KeepsCentre",
     test::kSquare3,
     {".....", ".....", "..#..", ".....", "....."},
     2},
    {"Square5KeepsCentre",
     test::kSquare5,
     {".......", ".......", ".......", "...#...", ".......", ".......", "......."},
     3},
    {"HorizontalBarTwoThickKeepsLowerRowWithoutEnds",
     test::kHorizontalBar2,
     {"..........", "..........", "..######..", ".........."},
     2},
    {"VerticalBarTwoWideKeepsRightColumnWithoutEnds",
     test::kVerticalBar2,
     {"....", "....", "..#.", "..#.", "..#.", "..#.", "....", "...."},
     2},
    {"HorizontalBarThreeThickKeepsMiddleRowWithoutEnds",
     test::kHorizontalBar3,
     {"..........", "..........", "..######..", "..........", ".........."},
     2},
    // Row 1 would go if the border were scanned; the border only acts as neighbours.
    {"OutermostCellsStay", {"####", "####", "...."}, {"####", "#..#", "...."}, 2},
    {"TwoRowsAreNeverScanned", {"####", "####"}, {"####", "####"}, 1},
    {"OneColumnIsNeverScanned", {"#", "#", "#"}, {"#", "#", "#"}, 1},
    {"EmptyGridIsNeverScanned", {}, {}, 1},
    // The first sweep also counts marks the grid came with, so a second
    // iteration runs although the first marked nothing.
    {"ExistingMarksGiveASecondIteration", {"m....", "..#..", "....."}, {".....", "..#..", "....."}, 2},
};

class StentifordExampleTest : public testing::TestWithParam<Example> {};

TEST_P(StentifordExampleTest, ThinsToItsSkeletonInItsIterations) {
  const Example& example = GetParam();
  const RecordingContext run = RunStentiford(Grid(example.input));
  ASSERT_NE(run.finalGrid, nullptr);
  EXPECT_EQ(Picture(*run.finalGrid), example.skeleton);
  EXPECT_EQ(run.events, EventsOfPasses(4 * example.iterations, /*showsTemplates=*/true));
  // The last iteration marked nothing, so its last image is the skeleton.
  EXPECT_EQ(run.published.back(), example.skeleton);
  for (std::size_t i = 0; i < run.templates.size(); ++i) {
    EXPECT_EQ(run.templates[i], kStentifordTemplates[i % 4]) << "pass " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, StentifordExampleTest, testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StentifordTemplateTest, TopLeftBottomRightInPassOrder) {
  constexpr std::uint8_t X = CELL_ANY, O = PIXEL_OBJECT, B = PIXEL_BACKGROUND;
  EXPECT_EQ(kStentifordTemplates[0], (Template{X, B, X, X, O, X, X, O, X}));
  EXPECT_EQ(kStentifordTemplates[1], (Template{X, X, X, B, O, O, X, X, X}));
  EXPECT_EQ(kStentifordTemplates[2], (Template{X, O, X, X, O, X, X, B, X}));
  EXPECT_EQ(kStentifordTemplates[3], (Template{X, X, X, O, O, B, X, X, X}));
}

struct MatchCase {
  const char* name;
  Pic picture;  // the template is applied at the centre
  int templateIndex;
  bool matches;
};
void PrintTo(const MatchCase& match, std::ostream* out) { *out << match.name; }

const MatchCase kMatchCases[] = {
    {"TopSideMatches", {"...", ".#.", ".#."}, 0, true},
    {"AnyCellsIgnoreTheirPixels", {"#.#", "###", "m#m"}, 0, true},
    {"ObjectAboveFailsTop", {".#.", ".#.", ".#."}, 0, false},
    // A marked pixel is neither the object nor the background a cell asks for.
    {"MarkedBelowFailsTop", {"...", ".#.", ".m."}, 0, false},
    {"MarkedAboveFailsTop", {".m.", ".#.", ".#."}, 0, false},
    {"MarkedEastFailsLeft", {"...", ".#m", "..."}, 1, false},
    // Any centre but the object is left to the end-point and crossing tests.
    {"MarkedCentreAlwaysMatches", {".#.", "#m#", ".#."}, 2, true},
    {"BackgroundCentreAlwaysMatches", {"###", "#.#", "###"}, 3, true},
};

class MatchTemplateTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchTemplateTest, ComparesExactlyAtAnObjectCentre) {
  const MatchCase& match = GetParam();
  const GridPtr grid = Grid(match.picture);
  EXPECT_EQ(MatchTemplate(kStentifordTemplates[match.templateIndex], *grid, 1, 1), match.matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchTemplateTest, testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StentifordStopTest, StopAtTheFirstTestEndsBeforeAnyPass) {
  const Pic& square = test::kSquare3;
  const RecordingContext run = RunStentiford(Grid(square), /*stopFromTest=*/1);
  EXPECT_EQ(run.events, (std::vector<std::string>{"begin", "end"}));
  ASSERT_NE(run.finalGrid, nullptr);
  EXPECT_EQ(Picture(*run.finalGrid), square);
}

// A stop noticed after a publish ends the run before the next pass marks
// anything; no sweep comes within an iteration, so the image left is the
// last one shown, marks and all.
TEST(StentifordStopTest, StopAfterAPublishEndsOnItWithoutAnotherPass) {
  RecordingContext run;
  run.stopAfterPublishes = 2;
  StentifordThread(Grid(test::kSquare5), run);
  EXPECT_EQ(run.events, (std::vector<std::string>{"begin", "wait", "template", "publish", "wait", "template",
                                                  "publish", "wait", "end"}));
  EXPECT_TRUE(HasMarks(run.published.back()));
  ASSERT_NE(run.finalGrid, nullptr);
  EXPECT_EQ(Picture(*run.finalGrid), run.published.back());
}

// The plain scan asks before every line of a pass: a stop in the middle of
// its first pass drops the pass unseen.
TEST(StentifordStopTest, StopInsideAPassDropsItUnpublished) {
  RecordingContext run;
  run.stopFromTest = 3;  // the loop's test, the first line, then the second
  PlainStentifordThread(Grid(test::kSquare5), run);
  EXPECT_EQ(run.events, (std::vector<std::string>{"begin", "wait", "end"}));
  EXPECT_TRUE(run.published.empty());
}

TEST(StentifordTest, MissingGridEndsTheRunAtOnce) {
  const RecordingContext run = RunStentiford(nullptr);
  EXPECT_EQ(run.events, (std::vector<std::string>{"begin", "end"}));
}

// Marking a grey pixel makes it object for its neighbours' tests, so these
// pictures come out differently under any other scan order of the pass.
struct ScanCase {
  const char* name;
  std::size_t pass;  // 1..4; the image published after it is compared
  Pic input;
  Pic afterPass;
};
void PrintTo(const ScanCase& scan, std::ostream* out) { *out << scan.name; }

const ScanCase kScanCases[] = {
    {"Pass1RowsFromTopLeftToRight", 1, {".....", "..##.", ".gg#.", "....."},
     {".....", "..##.", ".?m#.", "....."}},
    {"Pass2ColumnsFromLeftBottomToTop", 2, {".....", "..g..", ".#gg.", ".#.g.", "....."},
     {".....", "..m..", ".#mm.", ".#.?.", "....."}},
    {"Pass3RowsFromBottomRightToLeft", 3, {".....", "..gg.", ".gg..", "..#g.", "..#..", "....."},
     {".....", "..m?.", ".mm..", "..#m.", "..m..", "....."}},
    // Column 1 goes like a fuse, each mark enabling the pixel below it.
    {"Pass4ColumnsFromRightTopToBottom", 4,
     {"......", "...g..", ".ggg#.", ".gg.#.", ".g....", "....g.", "......"},
     {"......", "...m..", ".mmm#.", ".mm.m.", ".m....", "....?.", "......"}},
};

class StentifordScanOrderTest : public testing::TestWithParam<ScanCase> {};

TEST_P(StentifordScanOrderTest, PassScansInItsOwnOrder) {
  const ScanCase& scan = GetParam();
  const RecordingContext run = RunStentiford(test::GreyGrid(scan.input));
  ASSERT_GE(run.published.size(), scan.pass);
  EXPECT_EQ(run.published[scan.pass - 1], scan.afterPass);
}

INSTANTIATE_TEST_SUITE_P(Passes, StentifordScanOrderTest, testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StentifordTest, SecondRunOverASkeletonChangesNothing) {
  test::ExpectSecondRunChangesNothing(StentifordThread, /*passesOfAnIdleRun=*/4);
}

}  // namespace
}  // namespace ostrelo
