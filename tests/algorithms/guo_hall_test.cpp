// Guo-Hall thinning: its three conditions on drawn neighbourhoods, worked
// shapes, the run's end after two idle subiterations, and the topology a
// thinning must keep on random pictures.
#include "algorithms/guo_hall.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "thinning_test_support.h"

namespace ostrelo {
namespace {

using detail::GuoHallConnectivity;
using detail::GuoHallDirectionHolds;
using detail::GuoHallNeighbourPairs;
using detail::GuoHallSubiteration;
using test::Grid;
using test::Pic;
using test::Picture;
using test::RecordingContext;

struct Neighbourhood {
  const char* name;
  Pic block;  // 3 x 3, the centre an object pixel
  int connectivity;
  int pairs;
  bool first;
  bool second;
};
void PrintTo(const Neighbourhood& n, std::ostream* out) { *out << n.name; }

const Neighbourhood kNeighbourhoods[] = {
    // An end of a diagonal: C counts the west side before the north-west corner.
    {"DiagonalEnd", {"#..", ".#.", "..."}, 1, 1, true, true},
    // The top-left cell of a 2 x 2 square: E and S are object, SE too.
    {"SquareTopLeft", {"...", ".##", ".##"}, 1, 2, true, true},
    // Its bottom-left cell: the first subiteration's test wants E background
    // or NE, N and not SE all false.
    {"SquareBottomLeft", {".##", ".##", "..."}, 1, 2, false, true},
    // A pixel inside a line joins two sides: C is 2.
    {"InsideALine", {"...", "###", "..."}, 2, 2, false, false},
    // Four sides of object, nothing to cross.
    {"Inside", {"###", "###", "###"}, 0, 4, false, false},
    // A mark reads as object.
    {"MarkIsObject", {"m..", ".#.", "..."}, 1, 1, true, true},
};

class GuoHallConditionTest : public testing::TestWithParam<Neighbourhood> {};

TEST_P(GuoHallConditionTest, ReadsTheNeighbourhood) {
  const Neighbourhood& n = GetParam();
  const GridPtr grid = Grid(n.block);
  EXPECT_EQ(GuoHallConnectivity(*grid, 1, 1), n.connectivity);
  EXPECT_EQ(GuoHallNeighbourPairs(*grid, 1, 1), n.pairs);
  EXPECT_EQ(GuoHallDirectionHolds(GuoHallSubiteration::First, *grid, 1, 1), n.first);
  EXPECT_EQ(GuoHallDirectionHolds(GuoHallSubiteration::Second, *grid, 1, 1), n.second);
}

INSTANTIATE_TEST_SUITE_P(Blocks, GuoHallConditionTest, testing::ValuesIn(kNeighbourhoods),
                         [](const auto& info) { return std::string(info.param.name); });

struct Example {
  const char* name;
  Pic input;
  Pic skeleton;
  std::size_t subiterations;  // shown: the last deletes nothing, nor would the next
};
void PrintTo(const Example& example, std::ostream* out) { *out << example.name; }

const Example kExamples[] = {
    {"IsolatedPixelStays", {"...", ".#.", "..."}, {"...", ".#.", "..."}, 1},
    {"EmptyGridIsNeverScanned", {}, {}, 1},
    // The first subiteration takes all but the bottom-left cell.
    {"Square2KeepsItsBottomLeftCell", test::kSquare2, {"....", "....", ".#..", "...."}, 2},
    {"Square3KeepsTheMiddleOfItsMiddleRow",
     {".......", ".#####.", ".#####.", ".#####.", "......."},
     {".......", ".......", "..###..", ".......", "......."},
     3},
    {"HorizontalBarTwoThickKeepsTheLowerRowButItsEastEnd",
     test::kHorizontalBar2,
     {"..........", "..........", ".#######..", ".........."},
     2},
    // The second subiteration alone deletes here: an idle first one does not end the run.
    {"SecondSubiterationAloneStillRuns", {".....", ".##..", ".#...", "....."}, {".....", "..#..", ".#...", "....."}, 3},
};

class GuoHallExampleTest : public testing::TestWithParam<Example> {};

TEST_P(GuoHallExampleTest, ThinsToItsSkeletonInItsSubiterations) {
  const Example& example = GetParam();
  const RecordingContext run = test::RunThinning(GuoHallThread, Grid(example.input));
  ASSERT_NE(run.finalGrid, nullptr);
  EXPECT_EQ(Picture(*run.finalGrid), example.skeleton);
  EXPECT_EQ(run.events, test::EventsOfPasses(example.subiterations, /*showsTemplates=*/false));
}

INSTANTIATE_TEST_SUITE_P(Shapes, GuoHallExampleTest, testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

// 8-connected object components and 4-connected background ones.
int Components(const PixelGrid& grid, bool object) {
  std::vector<bool> seen(static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.cols));
  int count = 0;
  for (std::int32_t r0 = 0; r0 < grid.rows; ++r0) {
    for (std::int32_t c0 = 0; c0 < grid.cols; ++c0) {
      auto in = [&](std::int32_t r, std::int32_t c) { return (grid[r][c] == PIXEL_OBJECT) == object; };
      auto index = [&](std::int32_t r, std::int32_t c) { return static_cast<std::size_t>(r * grid.cols + c); };
      if (!in(r0, c0) || seen[index(r0, c0)]) continue;
      ++count;
      std::vector<std::pair<std::int32_t, std::int32_t>> stack = {{r0, c0}};
      seen[index(r0, c0)] = true;
      while (!stack.empty()) {
        const auto [r, c] = stack.back();
        stack.pop_back();
        for (std::int32_t dr = -1; dr <= 1; ++dr) {
          for (std::int32_t dc = -1; dc <= 1; ++dc) {
            if (!object && dr != 0 && dc != 0) continue;
            const std::int32_t nr = r + dr, nc = c + dc;
            if (nr < 0 || nc < 0 || nr >= grid.rows || nc >= grid.cols) continue;
            if (!in(nr, nc) || seen[index(nr, nc)]) continue;
            seen[index(nr, nc)] = true;
            stack.push_back({nr, nc});
          }
        }
      }
    }
  }
  return count;
}

// Thinning keeps every object piece and every hole.
TEST(GuoHallTest, KeepsTheTopologyOfRandomPictures) {
  std::mt19937 random(27);
  std::bernoulli_distribution object(0.6);
  for (int i = 0; i < 40; ++i) {
    GridPtr grid = CreateBlankGrid(24, 30);
    for (std::int32_t r = 1; r < grid->rows - 1; ++r) {
      for (std::int32_t c = 1; c < grid->cols - 1; ++c) (*grid)[r][c] = object(random) ? PIXEL_OBJECT : 255;
    }
    const int pieces = Components(*grid, true);
    const int holes = Components(*grid, false);
    const RecordingContext run = test::RunThinning(GuoHallThread, std::move(grid));
    ASSERT_NE(run.finalGrid, nullptr);
    EXPECT_EQ(Components(*run.finalGrid, true), pieces);
    EXPECT_EQ(Components(*run.finalGrid, false), holes);
  }
}

TEST(GuoHallTest, SecondRunOverASkeletonChangesNothing) {
  test::ExpectSecondRunChangesNothing(GuoHallThread, /*passesOfAnIdleRun=*/1);
}

TEST(GuoHallTest, MissingGridEndsTheRunAtOnce) {
  const RecordingContext run = test::RunThinning(GuoHallThread, nullptr);
  EXPECT_EQ(run.events, (std::vector<std::string>{"begin", "end"}));
}

}  // namespace
}  // namespace ostrelo
