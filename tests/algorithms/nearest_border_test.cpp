// The indexed nearest-border search against the plain walk over the whole
// list, on many random small grids and on large objects with holes, where
// chains of near ties carry the walk's answer above the true minimum; and
// whole medial-axis runs, indexed against plain, grid by published grid.
#include "algorithms/nearest_border.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "algorithms/medial_axis.h"
#include "algorithms/recording_context.h"

namespace ostrelo {
namespace {

constexpr std::uint8_t kMetrics[] = {METRIC_CITYBLOCK, METRIC_CHESSBOARD, METRIC_EUCLIDEAN};
constexpr const char* kMetricNames[] = {"city-block", "chessboard", "Euclidean"};

struct Disk {
  double row, col, radius;
};

// A rows x cols grid of background with object disks drawn, then hole disks.
GridPtr DisksWithHoles(std::int32_t rows, std::int32_t cols, const std::vector<Disk>& objects,
                       const std::vector<Disk>& holes) {
  GridPtr grid = CreateBlankGrid(rows, cols);
  const auto paint = [&](const Disk& disk, std::uint8_t value) {
    for (std::int32_t r = 0; r < rows; ++r) {
      for (std::int32_t c = 0; c < cols; ++c) {
        if (std::hypot(r - disk.row, c - disk.col) <= disk.radius) (*grid)[r][c] = value;
      }
    }
  };
  for (const Disk& disk : objects) paint(disk, PIXEL_OBJECT);
  for (const Disk& disk : holes) paint(disk, PIXEL_BACKGROUND);
  return grid;
}

// A side x side object filling the grid but for a one-pixel margin, with
// `holes` small round holes.
GridPtr SquareWithHoles(std::int32_t side, int holes, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> place(0.15 * side, 0.85 * side);
  std::uniform_real_distribution<double> size(2.0, 9.0);
  std::vector<Disk> holeDisks;
  for (int i = 0; i < holes; ++i) holeDisks.push_back({place(random), place(random), size(random)});
  GridPtr grid = DisksWithHoles(side + 2, side + 2, {}, holeDisks);
  for (std::int32_t r = 1; r <= side; ++r) {
    for (std::int32_t c = 1; c <= side; ++c) (*grid)[r][c] = PIXEL_OBJECT;
  }
  for (const Disk& disk : holeDisks) {
    for (std::int32_t r = 0; r < side + 2; ++r) {
      for (std::int32_t c = 0; c < side + 2; ++c) {
        if (std::hypot(r - disk.row, c - disk.col) <= disk.radius) (*grid)[r][c] = PIXEL_BACKGROUND;
      }
    }
  }
  return grid;
}

GridPtr RandomGrid(std::mt19937& random) {
  std::uniform_int_distribution<std::int32_t> side(3, 40);
  std::uniform_real_distribution<double> density(0.3, 0.97);
  const std::int32_t rows = side(random);
  const std::int32_t cols = side(random);
  std::bernoulli_distribution object(density(random));
  GridPtr grid = CreateGrid(rows, cols);
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) (*grid)[r][c] = object(random) ? PIXEL_OBJECT : PIXEL_BACKGROUND;
  }
  return grid;
}

struct Comparison {
  std::int64_t pixels = 0;
  std::int64_t mismatches = 0;
  // Pixels whose walk kept a distance other than the true minimum: a tie
  // decided by the list order.
  std::int64_t tiesAboveMinimum = 0;
};

// With no reach beyond the nearest border pixel, every chain of ties makes a
// window widen, and a chain at a tile's farthest pixel asks the whole border.
using detail::AxisSearch;
using detail::SearchReach;
constexpr SearchReach kNoReach{0.0, 0.0};

// Every interior object pixel of every `rowStep`-th row in scan order, as
// the distance stage asks, through a search of the usual reach and one of
// none, each against the walk. Stops reporting after a few mismatches.
Comparison CompareWithWalk(const PixelGrid& grid, std::uint8_t metric, std::int32_t rowStep = 1) {
  const BorderList border = *FindBorderPoints(grid);
  std::vector<NearestBorderSearch> searches;
  for (const SearchReach reach : {SearchReach{}, kNoReach}) {
    std::optional<NearestBorderSearch> search = detail::CreateSearch(grid.rows, grid.cols, border, metric, reach);
    EXPECT_TRUE(search);
    if (search) searches.push_back(std::move(*search));
  }
  GridPtr walkCounts = CreateBlankGrid(grid.rows, grid.cols);
  GridPtr searchCounts = CreateBlankGrid(grid.rows, grid.cols);
  Comparison result;
  for (std::int32_t r = 1; r < grid.rows - 1; r += rowStep) {
    for (std::int32_t c = 1; c < grid.cols - 1; ++c) {
      if (grid[r][c] != PIXEL_OBJECT) continue;
      ++result.pixels;
      const float walked = NearestBorder(grid, *walkCounts, r, c, border, metric);
      if (metric == METRIC_EUCLIDEAN && !border.empty()) {
        double minimum = std::numeric_limits<double>::infinity();
        for (const BorderPoint& p : border) minimum = std::min(minimum, MetricDistance(p.row, p.col, r, c, metric));
        if (walked != static_cast<float>(minimum)) ++result.tiesAboveMinimum;
      }
      for (std::size_t s = 0; s < searches.size(); ++s) {
        const float found = searches[s].Nearest(grid, *searchCounts, r, c);
        if (walked == found && (*walkCounts)[r][c] == (*searchCounts)[r][c]) continue;
        if (++result.mismatches <= 5) {
          ADD_FAILURE() << kMetricNames[metric] << (s ? ", no reach" : "") << " at (" << r << ", " << c
                        << "): walk " << walked << " count " << int{(*walkCounts)[r][c]} << ", search " << found
                        << " count " << int{(*searchCounts)[r][c]};
        }
      }
    }
  }
  return result;
}

TEST(NearestBorderSearchTest, ManyRandomSmallGrids) {
  std::mt19937 random(20261216);
  std::int64_t pixels = 0;
  for (int i = 0; i < 400; ++i) {
    const GridPtr grid = RandomGrid(random);
    for (const std::uint8_t metric : kMetrics) {
      const Comparison result = CompareWithWalk(*grid, metric);
      ASSERT_EQ(result.mismatches, 0) << "grid " << i << ", " << grid->rows << " x " << grid->cols;
      pixels += result.pixels;
    }
  }
  EXPECT_GT(pixels, 50000);
}

// The chain of the walk's own tests: the border pixel that decides lies
// 0.026 above the minimum, beyond a fixed margin of 0.025.
TEST(NearestBorderSearchTest, FollowsAChainOfNearTiesToItsFarEnd) {
  const BorderList chain = {{173, 215}, {266, 151}, {284, 148}, {359, 159}};  // scan order
  const GridPtr grid = CreateBlankGrid(600, 601);
  for (const SearchReach reach : {SearchReach{}, kNoReach, SearchReach{0.0, 0.025}}) {
    std::optional<NearestBorderSearch> search = detail::CreateSearch(600, 601, chain, METRIC_EUCLIDEAN, reach);
    ASSERT_TRUE(search);
    const NearestBorderSearch::Answer answer = search->Find(*grid, 300, 300);
    EXPECT_EQ(answer.nearest, static_cast<float>(std::sqrt(23357.0)));
    EXPECT_EQ(answer.count, 2);
  }
}

TEST(NearestBorderSearchTest, EmptyBorderGivesTheStartValueAndNoCount) {
  const GridPtr grid = CreateGrid(6, 7);
  for (std::int32_t r = 0; r < 6; ++r) std::fill(&(*grid)[r][0], &(*grid)[r][0] + 7, PIXEL_OBJECT);
  for (const std::uint8_t metric : kMetrics) {
    std::optional<NearestBorderSearch> search = NearestBorderSearch::Create(6, 7, {}, metric);
    ASSERT_TRUE(search);
    GridPtr counts = CreateBlankGrid(6, 7);
    EXPECT_EQ(search->Nearest(*grid, *counts, 2, 3), 42.0F);
    EXPECT_EQ((*counts)[2][3], 0);
    EXPECT_EQ((*counts)[2][4], PIXEL_BACKGROUND);  // only the pixel's own cell is written
  }
}

// A listed pixel is its own nearest, once per copy in the list, whatever the
// grid holds there; its neighbours are not listed and must search.
TEST(NearestBorderSearchTest, AListedPixelIsItsOwnNearestOncePerCopy) {
  const BorderList border = {{2, 2}, {3, 5}, {3, 5}, {4, 1}};
  const GridPtr grid = CreateBlankGrid(7, 8);
  for (const std::uint8_t metric : kMetrics) {
    std::optional<NearestBorderSearch> search = NearestBorderSearch::Create(7, 8, border, metric);
    ASSERT_TRUE(search);
    GridPtr walkCounts = CreateBlankGrid(7, 8);
    GridPtr searchCounts = CreateBlankGrid(7, 8);
    for (const auto& [r, c] : {std::pair{2, 2}, {3, 5}, {4, 1}, {3, 4}, {2, 3}}) {
      EXPECT_EQ(search->Nearest(*grid, *searchCounts, r, c), NearestBorder(*grid, *walkCounts, r, c, border, metric))
          << kMetricNames[metric] << " at (" << r << ", " << c << ")";
      EXPECT_EQ((*searchCounts)[r][c], (*walkCounts)[r][c]) << kMetricNames[metric] << " at (" << r << ", " << c << ")";
    }
    EXPECT_EQ(search->Find(*grid, 3, 5).count, 2);
  }
}

// Keys are computed in 32 bits up to a side of 32767 and in 64 bits beyond;
// long thin grids on both sides of that line, lying and standing, with
// blocks at both ends and in the middle and a long bar three pixels thick.
TEST(NearestBorderSearchTest, LongThinGridsOnBothSidesOfTheWideKeyLine) {
  for (const std::int32_t length : {32767, 32768}) {
    for (const bool standing : {false, true}) {
      const std::int32_t rows = standing ? length : 11;
      const std::int32_t cols = standing ? 11 : length;
      const GridPtr grid = CreateBlankGrid(rows, cols);
      const auto object = [&](std::int32_t along, std::int32_t across) {
        (standing ? (*grid)[along][across] : (*grid)[across][along]) = PIXEL_OBJECT;
      };
      for (const std::int32_t start : {1, length / 2, length - 40}) {
        for (std::int32_t along = start; along < start + 30; ++along) {
          for (std::int32_t across = 1; across < 10; ++across) object(along, across);
        }
      }
      for (std::int32_t along = 200; along < 1400; ++along) {
        for (std::int32_t across = 4; across < 7; ++across) object(along, across);
      }
      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
      for (const std::uint8_t metric : kMetrics) {
        const Comparison result = CompareWithWalk(*grid, metric);
        EXPECT_EQ(result.mismatches, 0) << kMetricNames[metric];
        EXPECT_EQ(result.pixels, 3 * 30 * 9 + 3 * 1200) << kMetricNames[metric];
      }
    }
  }
}

TEST(NearestBorderSearchTest, RefusesGridsWhoseAreaPasses32Bits) {
  EXPECT_FALSE(NearestBorderSearch::Create(65536, 32768, {}, METRIC_EUCLIDEAN));
  EXPECT_FALSE(NearestBorderSearch::Create(-1, 3, {}, METRIC_EUCLIDEAN));
}

struct LargeObject {
  const char* name;
  GridPtr (*make)();
};

// Objects several hundred pixels across, where Euclidean distances of about
// 150 put many distinct distances within 0.01 of each other.
const LargeObject kLargeObjects[] = {
    {"325 x 325 square with four holes", [] { return SquareWithHoles(325, 4, 7); }},
    {"300 x 300 square with nine holes", [] { return SquareWithHoles(300, 9, 11); }},
    {"disk of radius 170 with holes",
     [] {
       return DisksWithHoles(350, 350, {{175, 175, 170}}, {{120, 140, 6}, {200, 230, 11}, {175, 175, 3}, {240, 110, 8}});
     }},
    {"two overlapping blobs with holes",
     [] {
       return DisksWithHoles(300, 420, {{140, 130, 120}, {170, 290, 125}},
                             {{100, 100, 10}, {150, 300, 5}, {200, 160, 14}, {130, 210, 4}});
     }},
};

class LargeObjectTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LargeObjectTest, SameDistanceAndCountAsTheWalkUnderEveryMetric) {
  const LargeObject& object = kLargeObjects[GetParam()];
  const GridPtr grid = object.make();
  for (const std::uint8_t metric : kMetrics) {
    SCOPED_TRACE(kMetricNames[metric]);
    // A row in three keeps the walk affordable under the sanitizers; the
    // rows between change nothing for the search, whose tiles are gathered
    // whole.
    const Comparison result = CompareWithWalk(*grid, metric, /*rowStep=*/3);
    EXPECT_EQ(result.mismatches, 0);
    EXPECT_GT(result.pixels, 20000);
    // The hard case is really met: the walk's order kept a distance above the minimum.
    if (metric == METRIC_EUCLIDEAN) {
      EXPECT_GT(result.tiesAboveMinimum, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Objects, LargeObjectTest, ::testing::Range<std::size_t>(0, std::size(kLargeObjects)),
                         [](const auto& info) {
                           std::string name = kLargeObjects[info.param].name;
                           for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// --- the shown map ------------------------------------------------------------

// Distances set in scan order, some cells left blank as background is, the
// values growing so that the factor changes many times; the largest ends at
// 51 or 85 (whose factors make it white) or saturated at 254.
TEST(IncrementalStretchTest, SameBytesAsCopyAndStretchAfterEveryCell) {
  std::mt19937 random(5);
  constexpr int kLargest[] = {51, 85, 254};
  for (int round = 0; round < 30; ++round) {
    GridPtr distances = CreateBlankGrid(12, 14);
    GridPtr shown = CreateBlankGrid(12, 14);
    GridPtr expected = CreateBlankGrid(12, 14);
    IncrementalStretch stretch;
    std::bernoulli_distribution measured(0.8);
    int step = 0;
    for (std::int32_t r = 1; r < 11; ++r) {
      for (std::int32_t c = 1; c < 13; ++c) {
        if (!measured(random)) continue;
        std::uniform_int_distribution<int> value(0, std::min(kLargest[round % 3], 1 + 3 * step++));
        (*distances)[r][c] = static_cast<std::uint8_t>(value(random));
        stretch.Measured(*distances, *shown, r, c);
        CopyGrid(distances.get(), expected.get());
        StretchGrey(*expected);
        for (std::int32_t row = 0; row < 12; ++row) {
          ASSERT_TRUE(std::equal((*shown)[row], (*shown)[row] + 14, (*expected)[row]))
              << "round " << round << ", cell " << r << ", " << c;
        }
      }
    }
  }
}

// --- whole runs ------------------------------------------------------------------

// Records the events and a fingerprint of every published grid, so that runs
// publishing thousands of grids can be compared whole.
class FingerprintContext : public test::RecordingContext {
 public:
  std::vector<std::size_t> fingerprints;

  void PublishGrid(const PixelGrid& grid, const FrameChange&) override {
    events.push_back("publish");
    std::string bytes;
    for (std::int32_t r = 0; r < grid.rows; ++r) bytes.append(reinterpret_cast<const char*>(grid[r]), grid.cols);
    fingerprints.push_back(std::hash<std::string>{}(bytes));
  }
};

FingerprintContext RunAxis(const PixelGrid& picture, std::uint8_t metric, AxisSearch how) {
  auto job = std::make_unique<MedialAxisJob>();
  job->grid = CreateGrid(picture.rows, picture.cols);
  CopyGrid(&picture, job->grid.get());
  job->metric = metric;
  FingerprintContext run;
  detail::MedialAxisThread(std::move(job), run, how);
  return run;
}

void ExpectSameRun(const PixelGrid& picture, std::uint8_t metric) {
  const FingerprintContext plain = RunAxis(picture, metric, AxisSearch::PlainWalk);
  const FingerprintContext indexed = RunAxis(picture, metric, AxisSearch::Indexed);
  EXPECT_EQ(indexed.events, plain.events);
  EXPECT_EQ(indexed.fingerprints, plain.fingerprints);
  ASSERT_TRUE(indexed.finalGrid && plain.finalGrid);
  EXPECT_EQ(test::Picture(*indexed.finalGrid), test::Picture(*plain.finalGrid));
}

TEST(IndexedRunTest, SamePublishedGridsAsThePlainRunOnRandomGrids) {
  std::mt19937 random(31);
  for (int i = 0; i < 60; ++i) {
    const GridPtr grid = RandomGrid(random);
    for (const std::uint8_t metric : kMetrics) {
      SCOPED_TRACE(::testing::Message() << "grid " << i << ", " << kMetricNames[metric]);
      ExpectSameRun(*grid, metric);
    }
  }
}

// Distances up to about 60: Euclidean ties cross whole numbers, the factor
// passes 85 and the scaled distances pass what a byte holds.
TEST(IndexedRunTest, SamePublishedGridsAsThePlainRunOnAThickObjectWithHoles) {
  const GridPtr grid = DisksWithHoles(130, 140, {{64, 70, 62}}, {{40, 50, 4}, {80, 95, 6}, {64, 70, 2}});
  for (const std::uint8_t metric : kMetrics) {
    SCOPED_TRACE(kMetricNames[metric]);
    ExpectSameRun(*grid, metric);
  }
}

}  // namespace
}  // namespace ostrelo
