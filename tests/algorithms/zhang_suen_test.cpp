// Zhang-Suen thinning: worked shapes, the north-west first pass, the run's
// events, stops, and a second run over a finished skeleton.
#include "algorithms/zhang_suen.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "thinning_test_support.h"

namespace ostrelo {
namespace {

using test::Grid;
using test::Pic;
using test::Picture;
using test::RecordingContext;

RecordingContext RunZhangSuen(GridPtr grid, std::optional<int> stopFromTest = std::nullopt) {
  return test::RunThinning(ZhangSuenThread, std::move(grid), stopFromTest);
}

std::vector<std::string> EventsOfPasses(std::size_t passes) {
  return test::EventsOfPasses(passes, /*showsTemplates=*/false);
}

struct Example {
  const char* name;
  Pic input;
  Pic skeleton;
  std::size_t passes;  // the last one deletes nothing
};
void PrintTo(const Example& example, std::ostream* out) { *out << example.name; }

const Example kExamples[] = {
    {"IsolatedPixelStays", {"...", ".#.", "..."}, {"...", ".#.", "..."}, 1},
    // Ends have one neighbour, inner pixels two crossings.
    {"LineStays", {"......", ".####.", "......"}, {"......", ".####.", "......"}, 1},
    {"AllObjectStays", test::kAllObject, test::kAllObject, 1},
    // One crossing and a background N, but seven neighbours.
    {"SevenNeighboursStay", {"#.#", "###", "###"}, {"#.#", "###", "###"}, 1},
    {"OnlyBorderObjectIsNeverTested", {"####", "#..#", "####"}, {"####", "#..#", "####"}, 1},
    {"TwoRowsAreNeverScanned", {"####", "####"}, {"####", "####"}, 1},
    {"EmptyGridIsNeverScanned", {}, {}, 1},
    // Each of the four passes the first test on the grid as it stood.
    {"Square2GoesInTheFirstPass", test::kSquare2, {"....", "....", "....", "...."}, 2},
    {"Square3KeepsCentre",
     test::kSquare3,
     {".....", ".....", "..#..", ".....", "....."},
     3},
    {"HorizontalBarTwoThickKeepsLowerRowWithoutEnds",
     test::kHorizontalBar2,
     {"..........", "..........", "..######..", ".........."},
     2},
    {"VerticalBarTwoWideKeepsRightColumnWithoutEnds",
     test::kVerticalBar2,
     {"....", "....", "..#.", "..#.", "..#.", "..#.", "....", "...."},
     2},
    // Pass 1 takes the top row, the west end and the south-east corner; pass 2
    // the bottom row and both ends of what is left of the middle row.
    {"HorizontalBarThreeThickKeepsMiddleRowOffCentre",
     test::kHorizontalBar3,
     {"..........", "..........", "...#####..", "..........", ".........."},
     3},
    // The first sweep counts marks the grid came with, so pass 2 runs too.
    {"ExistingMarkGivesPassTwo", {".....", "..m..", "....."}, {".....", ".....", "....."}, 2},
    // The mark is object for its neighbours: were it background, the upper two
    // pixels would be end points and the lower one would have two crossings.
    {"ExistingMarkCountsAsObject",
     {".....", ".#m#.", "..#..", "....."},
     {".....", ".....", ".....", "....."},
     2},
};

class ZhangSuenExampleTest : public testing::TestWithParam<Example> {};

TEST_P(ZhangSuenExampleTest, ThinsToItsSkeletonInItsPasses) {
  const Example& example = GetParam();
  const RecordingContext run = RunZhangSuen(Grid(example.input));
  ASSERT_NE(run.finalGrid, nullptr);
  EXPECT_EQ(Picture(*run.finalGrid), example.skeleton);
  EXPECT_EQ(run.events, EventsOfPasses(example.passes));
  // The last pass marked nothing, so its image is the skeleton.
  EXPECT_EQ(run.published.back(), example.skeleton);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ZhangSuenExampleTest, testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

// What the first pass marks shows its direction conditions: N or W
// background, or E and S both.
TEST(ZhangSuenPassTest, FirstPassTakesTheNorthWestSideAndTheSouthEastCorner) {
  const RecordingContext run = RunZhangSuen(Grid(test::kHorizontalBar2));
  ASSERT_FALSE(run.published.empty());
  EXPECT_EQ(run.published[0], (Pic{"..........", ".mmmmmmmm.", ".m######m.", ".........."}));
}

TEST(ZhangSuenPassTest, SecondPassTakesTheSouthEastSideAndTheNorthWestCorner) {
  // Pass 2 wants E or S background, or N and W both: it takes the bottom row,
  // the east end and the corner pass 1 left at the north-west.
  const RecordingContext run = RunZhangSuen(Grid({".......", ".#####.", ".#####.", ".#####.", "......."}));
  ASSERT_GE(run.published.size(), 2u);
  EXPECT_EQ(run.published[0], (Pic{".......", ".mmmmm.", ".m####.", ".m###m.", "......."}));
  EXPECT_EQ(run.published[1], (Pic{".......", ".......", "..m##m.", "..mmm..", "......."}));
}

TEST(ZhangSuenStopTest, StopAtTheFirstTestEndsBeforeAnyPass) {
  const Pic& square = test::kSquare3;
  const RecordingContext run = RunZhangSuen(Grid(square), /*stopFromTest=*/1);
  EXPECT_EQ(run.events, (std::vector<std::string>{"begin", "end"}));
  ASSERT_NE(run.finalGrid, nullptr);
  EXPECT_EQ(Picture(*run.finalGrid), square);
}

// A stop noticed after a publish ends the run before the next pass marks
// anything, so the last marks stay shown; the sweep after them still ran.
TEST(ZhangSuenStopTest, StopAfterAPublishEndsOnItWithoutAnotherPass) {
  const RecordingContext full = RunZhangSuen(Grid(test::kSquare3));
  RecordingContext run;
  run.stopAfterPublishes = 1;
  ZhangSuenThread(Grid(test::kSquare3), run);
  EXPECT_EQ(run.events, (std::vector<std::string>{"begin", "wait", "publish", "wait", "end"}));
  ASSERT_FALSE(full.published.empty());
  EXPECT_EQ(run.published, std::vector<Pic>{full.published[0]});
  ASSERT_NE(run.finalGrid, nullptr);
  EXPECT_EQ(Picture(*run.finalGrid), (Pic{".....", ".....", "..##.", "..#..", "....."}));
}

// The plain scan asks before every row: a stop in the middle of its first
// pass drops the pass unseen.
TEST(ZhangSuenStopTest, StopInsideAPassDropsItUnpublished) {
  RecordingContext run;
  run.stopFromTest = 3;  // the loop's test, row 1, then row 2
  PlainZhangSuenThread(Grid(test::kSquare5), run);
  EXPECT_EQ(run.events, (std::vector<std::string>{"begin", "wait", "end"}));
  EXPECT_TRUE(run.published.empty());
}

TEST(ZhangSuenTest, GreyPixelIsNeitherDeletedNorBackgroundNorObject) {
  // The grey corner would pass every test but its value; it still counts as
  // a neighbour, yet breaks the lower right pixel's ring into two crossings.
  const RecordingContext run = RunZhangSuen(test::GreyGrid({"....", ".g#.", ".##.", "...."}));
  EXPECT_EQ(run.events, EventsOfPasses(2));
  ASSERT_NE(run.finalGrid, nullptr);
  EXPECT_EQ(Picture(*run.finalGrid), (Pic{"....", ".?..", "..#.", "...."}));
}

TEST(ZhangSuenTest, MissingGridEndsTheRunAtOnce) {
  const RecordingContext run = RunZhangSuen(nullptr);
  EXPECT_EQ(run.events, (std::vector<std::string>{"begin", "end"}));
}

TEST(ZhangSuenTest, SecondRunOverASkeletonChangesNothing) {
  test::ExpectSecondRunChangesNothing(ZhangSuenThread, /*passesOfAnIdleRun=*/1);
}

}  // namespace
}  // namespace ostrelo
