// The shape rebuilt: exactly the object from the morphological skeleton;
// from the medial axis, disks that never leave the object, measured by exact
// distances that agree with a walk over every border pixel.
#include "algorithms/shape_rebuild.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "algorithms/border_walk.h"
#include "algorithms/medial_axis.h"
#include "recording_context.h"

namespace ostrelo {
namespace {

using test::Picture;
using test::RecordingContext;

// Speckles and discs, some deep enough that Euclidean distances of nearby
// pixels lie closer together than the run's tie tolerance.
GridPtr RandomShapes(std::mt19937& random, std::int32_t rows, std::int32_t cols, std::int32_t largest) {
  GridPtr grid = CreateBlankGrid(rows, cols);
  std::uniform_int_distribution<std::int32_t> row(0, rows - 1), col(0, cols - 1), size(1, largest);
  std::bernoulli_distribution speck(0.05), hole(0.03);
  for (int disc = 0; disc < 5; ++disc) {
    const std::int32_t r0 = row(random), c0 = col(random), radius = size(random);
    for (std::int32_t r = 0; r < rows; ++r) {
      for (std::int32_t c = 0; c < cols; ++c) {
        // The squared distance is compared in whole numbers, so radius 1 gives a plus of five
        // pixels. Discs reaching past the picture are cut off, since the loops visit just its own
        // cells.
        if ((r - r0) * (r - r0) + (c - c0) * (c - c0) <= radius * radius) (*grid)[r][c] = PIXEL_OBJECT;
      }
    }
  }
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      // The speck comes before the hole, so a pixel drawn for both ends as background. Holes also
      // pierce the discs, which gives borders deep inside large shapes.
      if (speck(random)) (*grid)[r][c] = PIXEL_OBJECT;
      if (hole(random)) (*grid)[r][c] = PIXEL_BACKGROUND;
    }
  }
  return grid;
}

// MedialAxisJob takes its grid over, so the run gets this copy and the input stays as drawn for
// the comparison afterwards.
GridPtr CopyOf(const PixelGrid& grid) {
  GridPtr copy = CreateGrid(grid.rows, grid.cols);
  CopyGrid(&grid, copy.get());
  return copy;
}

TEST(ShapeRebuildTest, MorphologicalSkeletonGivesBackExactlyTheObject) {
  std::mt19937 random(27);
  for (int trial = 0; trial < 40; ++trial) {
    // The sides run from 5 x 60 to 44 x 21, so both wide and tall pictures are covered and a swap
    // of rows and columns would show.
    const GridPtr input = RandomShapes(random, 5 + trial, 60 - trial, 12);
    const std::optional<ShapeRebuild> rebuild = RebuildFromMorphologicalSkeleton(*input);
    ASSERT_TRUE(rebuild.has_value());
    EXPECT_EQ(Picture(*rebuild->picture), Picture(*input));
    EXPECT_EQ(rebuild->recovered, rebuild->objectPixels);
  }
}

// The parameter is the metric. Both tests below add it to their seed, so each metric gets its own
// pictures and a failure still repeats.
class MedialAxisRebuildTest : public testing::TestWithParam<std::uint8_t> {};

TEST_P(MedialAxisRebuildTest, DistancesAreTheNearestOfEveryBorderPixel) {
  const std::uint8_t metric = GetParam();
  std::mt19937 random(1227u + metric);
  for (int trial = 0; trial < 20; ++trial) {
    const GridPtr input = RandomShapes(random, 30, 41, 15);
    const BorderList border = *FindBorderPoints(*input);
    const std::optional<std::vector<std::int64_t>> distances = ExactBorderDistances(*input, metric);
    ASSERT_TRUE(distances.has_value());
    for (std::int32_t r = 0; r < input->rows; ++r) {
      for (std::int32_t c = 0; c < input->cols; ++c) {
        // -1 means no border point seen yet. It stays when the border list is empty, so the
        // distances are then expected to be -1 too.
        std::int64_t nearest = -1;
        for (const BorderPoint& point : border) {
          // Euclidean distances stay squared, which keeps them whole and lets the test ask for
          // equality. An offset of 3 rows and 4 columns gives 25 Euclidean, 4 chessboard and 7
          // city-block.
          const std::int64_t dr = point.row - r, dc = point.col - c;
          const std::int64_t d = metric == METRIC_EUCLIDEAN    ? dr * dr + dc * dc
                                 : metric == METRIC_CHESSBOARD ? std::max(std::abs(dr), std::abs(dc))
                                                               : std::abs(dr) + std::abs(dc);
          if (nearest < 0 || d < nearest) nearest = d;
        }
        // Distances are stored row after row, so cell (r, c) lies at r * cols + c. They are
        // checked for background pixels as well as for object pixels.
        ASSERT_EQ((*distances)[static_cast<std::size_t>(r * input->cols + c)], nearest) << r << "," << c;
      }
    }
  }
}

TEST_P(MedialAxisRebuildTest, DisksStayInsideTheObjectAndTheRestIsCounted) {
  const std::uint8_t metric = GetParam();
  std::mt19937 random(2712u + metric);
  for (int trial = 0; trial < 12; ++trial) {
    // The last pictures hold discs wide enough for the tolerance to matter.
    const std::int32_t side = trial < 9 ? 40 : 180;
    const GridPtr input = RandomShapes(random, side, side + 7, trial < 9 ? 12 : 80);
    auto job = std::make_unique<MedialAxisJob>();
    job->grid = CopyOf(*input);
    job->metric = metric;
    RecordingContext run;
    run.keepPublishes = false;
    MedialAxisThread(std::move(job), run);
    ASSERT_NE(run.finalGrid, nullptr);
    // The rebuild needs the same metric as the run, as a disk's shape and radius both depend on
    // it.
    const std::optional<ShapeRebuild> rebuild = RebuildFromMedialAxis(*input, *run.finalGrid, metric);
    ASSERT_TRUE(rebuild.has_value());
    std::int64_t object = 0, recovered = 0;
    for (std::int32_t r = 0; r < input->rows; ++r) {
      for (std::int32_t c = 0; c < input->cols; ++c) {
        const std::uint8_t shown = (*rebuild->picture)[r][c];
        const bool inObject = (*input)[r][c] == PIXEL_OBJECT;
        // Inside the object the value is compared with itself and passes; outside it must be
        // background. One assertion thus catches a disk that leaves the object.
        ASSERT_EQ(shown, inObject ? shown : PIXEL_BACKGROUND) << "a disk covers (" << r << ", " << c << ")";
        if (!inObject) continue;
        ++object;
        recovered += shown == PIXEL_OBJECT ? 1 : 0;
        EXPECT_TRUE(shown == PIXEL_OBJECT || shown == REBUILD_MISSING);
        // Every skeleton pixel is the centre of its own disk.
        if ((*run.finalGrid)[r][c] == PIXEL_OBJECT) {
          EXPECT_EQ(shown, PIXEL_OBJECT);
        }
      }
    }
    // Both counts are taken again from the pictures, so the reported figures must agree with what
    // is drawn, missing pixels included.
    EXPECT_EQ(rebuild->objectPixels, object);
    EXPECT_EQ(rebuild->recovered, recovered);
  }
}

INSTANTIATE_TEST_SUITE_P(ThreeMetrics, MedialAxisRebuildTest,
                         testing::Values(METRIC_CITYBLOCK, METRIC_CHESSBOARD, METRIC_EUCLIDEAN));

// The grids differ by one column, 4 x 4 against 4 x 5. The answer must be an empty optional, not a
// partial rebuild.
TEST(ShapeRebuildTest, SkeletonOfAnotherSizeRebuildsNothing) {
  const GridPtr input = CreateBlankGrid(4, 4);
  const GridPtr skeleton = CreateBlankGrid(4, 5);
  EXPECT_FALSE(RebuildFromMedialAxis(*input, *skeleton, METRIC_EUCLIDEAN).has_value());
}

}  // namespace
}  // namespace ostrelo
