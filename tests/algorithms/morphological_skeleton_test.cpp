// The morphological skeleton: the run against erosions and openings done by
// the definition, the shape rebuilt exactly from it, what each step shows,
// and the inspector's depth read straight from the grid.
#include "algorithms/morphological_skeleton.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "thinning_test_support.h"

namespace ostrelo {
namespace {

using test::Grid;
using test::Picture;
using test::RecordingContext;

GridPtr RandomBlobs(std::int32_t rows, std::int32_t cols, std::mt19937& random) {
  // Noise alone is all depth 0; a few squares and disks make deep parts too.
  GridPtr grid = CreateBlankGrid(rows, cols);
  std::bernoulli_distribution speck(0.1);
  std::uniform_int_distribution<std::int32_t> row(0, rows - 1), col(0, cols - 1), size(0, 9);
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      if (speck(random)) (*grid)[r][c] = PIXEL_OBJECT;
    }
  }
  for (int shape = 0; shape < 6; ++shape) {
    const std::int32_t r0 = row(random), c0 = col(random), radius = size(random);
    const bool disk = shape % 2 == 0;
    for (std::int32_t r = std::max(0, r0 - radius); r <= std::min(rows - 1, r0 + radius); ++r) {
      for (std::int32_t c = std::max(0, c0 - radius); c <= std::min(cols - 1, c0 + radius); ++c) {
        if (!disk || (r - r0) * (r - r0) + (c - c0) * (c - c0) <= radius * radius) (*grid)[r][c] = PIXEL_OBJECT;
      }
    }
  }
  return grid;
}

std::vector<GridPtr> Pictures() {
  std::vector<GridPtr> pictures;
  std::mt19937 random(27);
  for (auto [rows, cols] : {std::pair{1, 1}, {1, 9}, {7, 1}, {12, 17}, {31, 24}, {40, 40}}) {
    for (int i = 0; i < 8; ++i) pictures.push_back(RandomBlobs(rows, cols, random));
  }
  pictures.push_back(Grid(test::kAllObject));
  pictures.push_back(Grid(test::kRingPicture));
  pictures.push_back(Grid({"...", "...", "..."}));
  return pictures;
}

std::vector<std::int32_t> StepsOf(const PixelGrid& grid) {
  const std::optional<ErosionDepths> depths = MeasureErosionDepths(grid);
  std::vector<std::int32_t> steps;
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    for (std::int32_t c = 0; c < grid.cols; ++c) steps.push_back(SkeletonStepOf(*depths, r, c).value_or(-1));
  }
  return steps;
}

TEST(MorphologicalSkeletonTest, RunEndsOnTheSkeletonOfTheErosionsAndOpenings) {
  for (GridPtr& picture : Pictures()) {
    const std::vector<std::string> drawn = Picture(*picture);
    const GridPtr expected = PlainMorphologicalSkeleton(*picture);
    RecordingContext run;
    MorphologicalSkeletonThread(std::move(picture), run);
    ASSERT_NE(run.finalGrid, nullptr);
    EXPECT_EQ(Picture(*run.finalGrid), Picture(*expected)) << testing::PrintToString(drawn);
  }
}

// Each skeleton cell dilated k times by the square, k its step: exactly the object.
TEST(MorphologicalSkeletonTest, ShapeIsRebuiltExactlyFromEachCellsStep) {
  for (const GridPtr& picture : Pictures()) {
    const GridPtr rebuilt = RebuildFromSkeletonSteps(picture->rows, picture->cols, StepsOf(*picture));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(Picture(*rebuilt), Picture(*picture));
  }
}

// Step k shows E^k in black with the cells k adds in light grey, and what the
// steps before found in dark grey; then the skeleton alone in black and white.
TEST(MorphologicalSkeletonTest, EachStepShowsTheSkeletonSoFarWhatIsLeftAndWhatItAdds) {
  const std::vector<std::string> picture = {
      "........", ".######.", ".######.", ".######.", ".######.", ".#......", "........",
  };
  RecordingContext run;
  MorphologicalSkeletonThread(Grid(picture), run);
  const std::vector<std::string> events = {"begin", "wait", "grey", "publish", "wait", "grey", "publish",
                                           "wait", "binary", "publish", "end"};
  EXPECT_EQ(run.events, events);
  ASSERT_EQ(run.publishedGrids.size(), 3u);
  auto show = [](const PixelGrid& grid) {
    std::vector<std::string> rows;
    for (std::int32_t r = 0; r < grid.rows; ++r) {
      std::string line;
      for (std::int32_t c = 0; c < grid.cols; ++c) {
        const std::uint8_t v = grid[r][c];
        line += v == MORPH_ERODING ? '#' : v == MORPH_ADDED ? '+' : v == MORPH_SKELETON_SO_FAR ? 's' : '.';
      }
      rows.push_back(line);
    }
    return rows;
  };
  // The block's rim lies in the opening of X (the block's inside dilated), so
  // k = 0 adds the tail alone; E^1, two rows that no opening keeps, is all added.
  EXPECT_EQ(show(*run.publishedGrids[0]), (std::vector<std::string>{
                                              "........", ".######.", ".######.", ".######.", ".######.",
                                              ".+......", "........"}));
  EXPECT_EQ(show(*run.publishedGrids[1]), (std::vector<std::string>{
                                              "........", "........", "..++++..", "..++++..", "........",
                                              ".s......", "........"}));
  EXPECT_EQ(Picture(*run.publishedGrids[2]), (std::vector<std::string>{
                                                 "........", "........", "..####..", "..####..", "........",
                                                 ".#......", "........"}));
}

TEST(MorphologicalSkeletonTest, DepthReadFromTheGridMatchesTheMap) {
  for (const GridPtr& picture : Pictures()) {
    const std::optional<ErosionDepths> depths = MeasureErosionDepths(*picture);
    ASSERT_TRUE(depths.has_value());
    for (std::int32_t r = 0; r < picture->rows; ++r) {
      for (std::int32_t c = 0; c < picture->cols; ++c) {
        ASSERT_EQ(ErosionDepthAt(*picture, r, c), depths->At(r, c)) << r << "," << c;
      }
    }
  }
}

TEST(MorphologicalSkeletonTest, StopEndsOnTheSkeletonAtOnce) {
  RecordingContext run;
  run.stopFromTest = 1;
  GridPtr picture = Grid(test::kRingPicture);
  const GridPtr expected = PlainMorphologicalSkeleton(*picture);
  MorphologicalSkeletonThread(std::move(picture), run);
  ASSERT_EQ(run.published.size(), 1u);
  EXPECT_EQ(run.published[0], Picture(*expected));
}

TEST(MorphologicalSkeletonTest, MissingGridEndsTheRunAtOnce) {
  RecordingContext run;
  MorphologicalSkeletonThread(nullptr, run);
  EXPECT_EQ(run.events, (std::vector<std::string>{"begin", "end"}));
}

}  // namespace
}  // namespace ostrelo
