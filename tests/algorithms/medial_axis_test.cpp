// Medial axis: the distances, the nearest-border walk with its ties, the grey
// stretch, the local-maximum test, and whole runs: the run protocol, stops,
// edge cases and thick objects whose distances pass what a byte can hold.
#include "algorithms/medial_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "algorithms/recording_context.h"
#include "grid_picture.h"

namespace ostrelo {
namespace {

using test::Grid;
using test::Picture;
using test::RecordingContext;
using Cells = std::vector<std::vector<int>>;
using Drawing = std::vector<std::string>;

constexpr const char* kMetricNames[] = {"CityBlock", "Chessboard", "Euclidean"};

// A failing row of a table says its case, not its bytes.
template <typename Case>
  requires requires(const Case& test) { test.name; }
void PrintTo(const Case& test, std::ostream* out) {
  *out << test.name;
}

int RunAxis(WorkerContext& run, GridPtr grid, std::uint8_t metric) {
  auto job = std::make_unique<MedialAxisJob>();
  job->grid = std::move(grid);
  job->metric = metric;
  return MedialAxisThread(std::move(job), run);
}

GridPtr GridOfCells(const Cells& cells) {
  const auto rows = static_cast<std::int32_t>(cells.size());
  const auto cols = rows ? static_cast<std::int32_t>(cells[0].size()) : 0;
  GridPtr grid = CreateGrid(rows, cols);
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) (*grid)[r][c] = static_cast<std::uint8_t>(cells[r][c]);
  }
  return grid;
}

Cells CellsOf(const PixelGrid& grid) {
  Cells cells(static_cast<std::size_t>(grid.rows));
  for (std::int32_t r = 0; r < grid.rows; ++r) cells[r].assign(grid[r], grid[r] + grid.cols);
  return cells;
}

// begin, the first pause, the border, then one pause, grey palette and
// publish per measured pixel, then the pause before the skeleton and the end.
// A run stopped before its border was shown skips the border and distances.
std::vector<std::string> ExpectedEvents(int measuredPixels, bool borderShown = true) {
  std::vector<std::string> events = {"begin", "wait"};
  if (borderShown) events.insert(events.end(), {"publish", "running"});
  for (int i = 0; i < measuredPixels; ++i) events.insert(events.end(), {"wait", "grey", "publish"});
  events.insert(events.end(), {"running", "wait", "binary", "publish", "end"});
  return events;
}

// Keeps only the last distance map besides the final grid: a thick object
// publishes thousands of grids.
class LastMapContext : public RecordingContext {
 public:
  GridPtr lastDistanceMap;

  void PublishGrid(const PixelGrid& grid, const FrameChange&) override {
    if (!events.empty() && events.back() == "grey") {
      if (!lastDistanceMap) lastDistanceMap = CreateGrid(grid.rows, grid.cols);
      CopyGrid(&grid, lastDistanceMap.get());
    }
    events.push_back("publish");
  }
};

// An object filling rows 1..height and columns 1..width, with one row or
// column of background around it.
Drawing Rectangle(int height, int width) {
  Drawing picture(height + 2, std::string(width + 2, '.'));
  for (int r = 1; r <= height; ++r) picture[r].replace(1, width, std::string(width, '#'));
  return picture;
}

// Its skeleton under the city-block and Euclidean metrics, height odd and
// below 100 (Euclidean ties stay exact below distance 50): the middle row,
// where both long sides are nearest, and the diagonals from the corners,
// where two sides are. Every other pixel has one nearest border pixel and a
// deeper neighbour.
Drawing RectangleSkeleton(int height, int width) {
  Drawing picture(height + 2, std::string(width + 2, '.'));
  const int half = (height - 1) / 2;
  for (int c = 1 + half; c <= width - half; ++c) picture[1 + half][c] = '#';
  for (int k = 1; k < half; ++k) {
    picture[1 + k][1 + k] = picture[1 + k][width - k] = '#';
    picture[height - k][1 + k] = picture[height - k][width - k] = '#';
  }
  return picture;
}

// Distance of each cell (-1 for background) from the last distance map,
// which shows every distance times one factor: with distance 1 present, that
// factor is the greatest common divisor of the grey values.
Cells DistancesOf(const PixelGrid& map) {
  Cells distances = CellsOf(map);
  int factor = 0;
  for (const auto& row : distances) {
    for (const int cell : row) factor = cell == PIXEL_BACKGROUND ? factor : std::gcd(factor, cell);
  }
  for (auto& row : distances) {
    for (int& cell : row) cell = cell == PIXEL_BACKGROUND ? -1 : cell / std::max(factor, 1);
  }
  return distances;
}

// --- distances --------------------------------------------------------------

struct DistanceCase {
  std::int32_t r1, c1, r2, c2;
  double cityBlock, chessboard, euclidean;
};

constexpr DistanceCase kDistanceCases[] = {
    {0, 0, 0, 0, 0, 0, 0},
    {2, 3, 5, 7, 7, 4, 5},      // a 3-4-5 triangle
    {5, 7, 2, 3, 7, 4, 5},      // the same, the other way round
    {10, 10, 9, 11, 2, 1, 1.4142135623730951},
    {0, 0, 0, -40, 40, 40, 40},
};

TEST(DistanceTest, EachMetricAndItsId) {
  for (const DistanceCase& d : kDistanceCases) {
    SCOPED_TRACE(::testing::Message() << d.r1 << "," << d.c1 << " to " << d.r2 << "," << d.c2);
    EXPECT_EQ(CityBlockDistance(d.r1, d.c1, d.r2, d.c2), d.cityBlock);
    EXPECT_EQ(ChessboardDistance(d.r1, d.c1, d.r2, d.c2), d.chessboard);
    EXPECT_DOUBLE_EQ(EuclideanDistance(d.r1, d.c1, d.r2, d.c2), d.euclidean);
    EXPECT_EQ(MetricDistance(d.r1, d.c1, d.r2, d.c2, METRIC_CITYBLOCK), d.cityBlock);
    EXPECT_EQ(MetricDistance(d.r1, d.c1, d.r2, d.c2, METRIC_CHESSBOARD), d.chessboard);
    EXPECT_DOUBLE_EQ(MetricDistance(d.r1, d.c1, d.r2, d.c2, METRIC_EUCLIDEAN), d.euclidean);
    EXPECT_DOUBLE_EQ(MetricDistance(d.r1, d.c1, d.r2, d.c2, /*metric=*/7), d.euclidean);
  }
}

// --- border pixels ----------------------------------------------------------

struct BorderPixelCase {
  const char* name;
  Drawing picture;  // 3x3, the centre tested
  bool border;
};

const BorderPixelCase kBorderPixelCases[] = {
    {"object with a background corner", {"###", "###", "##."}, true},
    {"object inside object", {"###", "###", "###"}, false},
    {"object among marks", {"mmm", "m#m", "mmm"}, false},
    {"marked pixel beside background", {"...", ".m.", "..."}, false},
    {"background", {"...", "...", "..."}, false},
};

TEST(IsBorderPixelTest, ObjectWithABackgroundNeighbour) {
  for (const BorderPixelCase& test : kBorderPixelCases) {
    EXPECT_EQ(IsBorderPixel(*Grid(test.picture), 1, 1), test.border) << test.name;
  }
}

TEST(FindBorderPointsTest, ScanOrderOfTheInteriorAndPaintedBack) {
  const GridPtr grid = Grid({
      "#....",
      ".###.",
      ".###.",
      ".###.",
      "....#",
  });
  const std::optional<BorderList> border = FindBorderPoints(*grid);
  ASSERT_TRUE(border);
  std::vector<std::pair<int, int>> points;
  for (const BorderPoint& p : *border) points.emplace_back(p.row, p.col);
  EXPECT_EQ(points, (std::vector<std::pair<int, int>>{
                        {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}));

  GridPtr painted = CreateBlankGrid(5, 5);
  PaintBorderPoints(*painted, *border);
  EXPECT_EQ(Picture(*painted), (Drawing{".....", ".###.", ".#.#.", ".###.", "....."}));
}

// The whole-row scan against the pixel test, on random grids of every shape
// from 1 x 1 up, holding object, background and values near both (marks,
// grey levels a stopped run leaves), so that only an exact 0 beside an exact
// 255 counts.
TEST(FindBorderPointsTest, SameListAsThePixelTestInScanOrder) {
  std::mt19937 random(31);
  constexpr std::uint8_t kValues[] = {PIXEL_OBJECT, PIXEL_BACKGROUND, 1, 128, 254};
  std::uniform_int_distribution<std::size_t> value(0, std::size(kValues) - 1);
  std::uniform_int_distribution<std::int32_t> side(1, 45);
  std::int64_t listed = 0;
  for (int round = 0; round < 300; ++round) {
    const std::int32_t rows = side(random);
    const std::int32_t cols = side(random);
    const GridPtr grid = CreateGrid(rows, cols);
    // Mostly object and background, as a picture is, with some of the rest.
    std::bernoulli_distribution plain(round % 2 == 0 ? 0.95 : 0.6);
    std::bernoulli_distribution object(0.5);
    for (std::int32_t r = 0; r < rows; ++r) {
      for (std::int32_t c = 0; c < cols; ++c) {
        (*grid)[r][c] = plain(random) ? (object(random) ? PIXEL_OBJECT : PIXEL_BACKGROUND) : kValues[value(random)];
      }
    }
    std::vector<std::pair<int, int>> expected;
    for (std::int32_t r = 1; r < rows - 1; ++r) {
      for (std::int32_t c = 1; c < cols - 1; ++c) {
        if (IsBorderPixel(*grid, r, c)) expected.emplace_back(r, c);
      }
    }
    const std::optional<BorderList> border = FindBorderPoints(*grid);
    ASSERT_TRUE(border);
    std::vector<std::pair<int, int>> found;
    for (const BorderPoint& p : *border) found.emplace_back(p.row, p.col);
    ASSERT_EQ(found, expected) << "round " << round << ", " << rows << " x " << cols;
    listed += static_cast<std::int64_t>(found.size());
  }
  EXPECT_GT(listed, 10000);
}

// --- nearest border pixel ---------------------------------------------------

std::vector<BorderPoint> Ring(std::int32_t r, std::int32_t c, std::int32_t radius, std::uint8_t metric) {
  std::vector<BorderPoint> ring;
  for (std::int32_t dr = -radius; dr <= radius; ++dr) {
    for (std::int32_t dc = -radius; dc <= radius; ++dc) {
      if (MetricDistance(0, 0, dr, dc, metric) == radius) ring.push_back({r + dr, c + dc});
    }
  }
  return ring;
}

BorderList WithoutFirst(BorderList points) {
  points.erase(points.begin());
  return points;
}

struct NearestCase {
  const char* name;
  std::uint8_t metric;
  BorderList border;  // walked from the back
  float distance;
  int count;
};

// The pixel is (300, 300) of a 600 x 601 grid.
const NearestCase kNearestCases[] = {
    {"empty list: rows x cols, no count", METRIC_CITYBLOCK, {}, 360600.0F, 0},
    {"city-block, one nearest", METRIC_CITYBLOCK, {{300, 297}, {302, 300}, {300, 310}}, 2.0F, 1},
    {"city-block, two nearest", METRIC_CITYBLOCK, {{300, 298}, {299, 301}, {310, 300}}, 2.0F, 2},
    {"chessboard, 8 nearest count 1", METRIC_CHESSBOARD, Ring(300, 300, 1, METRIC_CHESSBOARD), 1.0F, 1},
    {"chessboard, 15 nearest count 1", METRIC_CHESSBOARD, WithoutFirst(Ring(300, 300, 2, METRIC_CHESSBOARD)),
     2.0F, 1},
    {"chessboard, 16 nearest count 2", METRIC_CHESSBOARD, Ring(300, 300, 2, METRIC_CHESSBOARD), 2.0F, 2},
    // sqrt(2501) = 50.0099990 is within 0.01 of 50: whichever comes first is kept.
    {"Euclidean tie, farther first: not lowered", METRIC_EUCLIDEAN, {{300, 350}, {301, 350}},
     static_cast<float>(50.009999000199947), 2},
    {"Euclidean tie, nearer first", METRIC_EUCLIDEAN, {{301, 350}, {300, 350}}, 50.0F, 2},
    // sqrt(2402) = 49.0102030 is 0.0102 from 49: no tie.
    {"Euclidean just outside the tolerance", METRIC_EUCLIDEAN, {{300, 349}, {301, 349}}, 49.0F, 1},
    // A chain of near ties: sqrt 23354, 23357, 23360, 23362 are 152.8202,
    // .8300, .8398, .8463, each within 0.01 of the next. The farthest, 0.026
    // above the minimum, comes first; .8398 ties with it, .8300 replaces it,
    // .8202 ties with that. Without the farthest, .8202 would win alone.
    {"Euclidean chain, decided by its far end", METRIC_EUCLIDEAN,
     {{173, 215}, {266, 151}, {284, 148}, {359, 159}}, static_cast<float>(std::sqrt(23357.0)), 2},
    // Counts past 255 saturate: 256 would have stored 0 and lost the skeleton pixel.
    {"city-block, 256 nearest saturate", METRIC_CITYBLOCK, Ring(300, 300, 64, METRIC_CITYBLOCK), 64.0F, 255},
    {"chessboard, 2048 nearest saturate", METRIC_CHESSBOARD, Ring(300, 300, 256, METRIC_CHESSBOARD), 256.0F,
     255},
};

class NearestBorderTest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestBorderTest, DistanceAndCount) {
  const NearestCase& test = GetParam();
  const GridPtr grid = CreateBlankGrid(600, 601);
  GridPtr counts = CreateBlankGrid(600, 601);
  EXPECT_EQ(NearestBorder(*grid, *counts, 300, 300, test.border, test.metric), test.distance);
  EXPECT_EQ((*counts)[300][300], test.count);
  EXPECT_EQ((*counts)[300][301], PIXEL_BACKGROUND);  // only the pixel's own cell is written
}

INSTANTIATE_TEST_SUITE_P(Cases, NearestBorderTest, ::testing::ValuesIn(kNearestCases));

// --- grey stretch -----------------------------------------------------------

struct StretchCase {
  const char* name;
  Cells before, after;
};

const StretchCase kStretchCases[] = {
    {"largest 3: factor 85",
     {{255, 255, 255, 255, 255}, {255, 0, 1, 2, 255}, {255, 3, 255, 0, 255}, {255, 255, 255, 255, 255}},
     {{255, 255, 255, 255, 255}, {255, 0, 85, 170, 255}, {255, 255, 255, 0, 255}, {255, 255, 255, 255, 255}}},
    {"largest 4: factor 63",
     {{255, 255, 255, 255, 255}, {255, 1, 2, 3, 255}, {255, 4, 0, 255, 255}, {255, 255, 255, 255, 255}},
     {{255, 255, 255, 255, 255}, {255, 63, 126, 189, 255}, {255, 252, 0, 255, 255}, {255, 255, 255, 255, 255}}},
    {"outermost cells neither counted nor changed",
     {{200, 7, 255}, {9, 2, 255}, {255, 255, 1}},
     {{200, 7, 255}, {9, 254, 255}, {255, 255, 1}}},
    {"only 0 and 255: nothing to stretch",
     {{255, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 255}},
     {{255, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 255}}},
    {"largest 254: factor 1",
     {{255, 255, 255, 255}, {255, 254, 100, 255}, {255, 255, 255, 255}},
     {{255, 255, 255, 255}, {255, 254, 100, 255}, {255, 255, 255, 255}}},
};

TEST(StretchGreyTest, InteriorTimes255DivLargest) {
  for (const StretchCase& test : kStretchCases) {
    GridPtr grid = GridOfCells(test.before);
    StretchGrey(*grid);
    EXPECT_EQ(CellsOf(*grid), test.after) << test.name;
  }
}

// --- local maximum ----------------------------------------------------------

constexpr std::int64_t kBg = kAboveEveryDistance;

struct LocalMaximumCase {
  const char* name;
  std::int64_t cells[3][3];
  bool maximum;
};

constexpr LocalMaximumCase kLocalMaximumCases[] = {
    {"plateau", {{30, 30, 30}, {30, 30, 30}, {30, 30, 30}}, true},
    {"above every neighbour", {{0, 10, 20}, {10, 30, 20}, {0, 0, 0}}, true},
    {"a deeper neighbour", {{30, 30, 40}, {30, 30, 30}, {30, 30, 30}}, false},
    {"distance 25 beside 26, kept whole", {{250, 250, 260}, {250, 250, 250}, {240, 240, 240}}, false},
    {"distance 26 beside 25", {{250, 250, 250}, {250, 260, 250}, {250, 250, 250}}, true},
    {"background is above every distance", {{kBg, 0, 0}, {0, 3000, 0}, {0, 0, 0}}, false},
};

TEST(IsLocalMaximumTest, NoGreaterCellInTheBlock) {
  for (const LocalMaximumCase& test : kLocalMaximumCases) {
    ScaledDistanceRows map{3, {}};
    for (const auto& row : test.cells) map.cells.insert(map.cells.end(), std::begin(row), std::end(row));
    EXPECT_EQ(IsLocalMaximum(map, 1, 1), test.maximum) << test.name;
  }
}

// Row r lives in slot r mod 3, so row 3 replaces row 0 and rows 1, 2 stay.
TEST(ScaledDistanceRowsTest, KeepGridValuesWithBackgroundOnTop) {
  const GridPtr grid = Grid({"#.", "m#", "..", ".m"});
  ScaledDistanceRows map{2, std::vector<std::int64_t>(6)};
  for (std::int32_t r = 0; r < 4; ++r) LoadScaledRow(map, *grid, r);
  EXPECT_EQ(map.cells, (std::vector<std::int64_t>{kBg, 50, 50, 0, kBg, kBg}));
  EXPECT_EQ(map.At(3, 1), 50);
  EXPECT_EQ(map.At(1, 0), 50);
}

// --- whole runs ---------------------------------------------------------------

const Drawing kRectangle9x13 = Rectangle(7, 11);

// City-block and Euclidean agree: the middle row plus a two-pixel arm toward
// each corner.
const Drawing kRowWithFourArms = {
    ".............",
    ".............",
    "..#.......#..",
    "...#.....#...",
    "....#####....",
    "...#.....#...",
    "..#.......#..",
    ".............",
    ".............",
};

struct SkeletonCase {
  std::uint8_t metric;
  Drawing skeleton;
};

const SkeletonCase kRectangle9x13Skeletons[] = {
    {METRIC_CITYBLOCK, kRowWithFourArms},
    {METRIC_EUCLIDEAN, kRowWithFourArms},
    {METRIC_CHESSBOARD,
     {".............",
      ".............",
      ".............",
      ".............",
      "....#####....",
      ".............",
      ".............",
      ".............",
      "............."}},
};

void PrintTo(const SkeletonCase& test, std::ostream* out) { *out << kMetricNames[test.metric]; }

class Rectangle9x13Test : public ::testing::TestWithParam<SkeletonCase> {};

TEST_P(Rectangle9x13Test, Skeleton) {
  RecordingContext run;
  RunAxis(run, Grid(kRectangle9x13), GetParam().metric);
  ASSERT_TRUE(run.finalGrid);
  EXPECT_EQ(Picture(*run.finalGrid), GetParam().skeleton);
  EXPECT_EQ(run.published.back(), GetParam().skeleton);
}

INSTANTIATE_TEST_SUITE_P(Metrics, Rectangle9x13Test, ::testing::ValuesIn(kRectangle9x13Skeletons));

struct RectangleCase {
  int height, width;
  std::uint8_t metric;
};

// Distances up to 3, 4 and 40: the thick one passes 25, where a byte holding
// ten times the distance would wrap.
constexpr RectangleCase kRectangleCases[] = {
    {7, 11, METRIC_CITYBLOCK}, {9, 13, METRIC_EUCLIDEAN}, {81, 101, METRIC_CITYBLOCK},
    {81, 101, METRIC_EUCLIDEAN},
};

void PrintTo(const RectangleCase& test, std::ostream* out) {
  *out << test.height << " x " << test.width << ", " << kMetricNames[test.metric];
}

class RectangleTest : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleTest, SkeletonAndStretchedDistanceMap) {
  const auto [height, width, metric] = GetParam();
  LastMapContext run;
  RunAxis(run, Grid(Rectangle(height, width)), metric);
  ASSERT_TRUE(run.finalGrid);
  EXPECT_EQ(Picture(*run.finalGrid), RectangleSkeleton(height, width));

  // Each object pixel shows its distance to the nearest side times 255 div the largest.
  const int factor = 255 / ((height - 1) / 2);
  Cells expected(height + 2, std::vector<int>(width + 2, PIXEL_BACKGROUND));
  for (int r = 1; r <= height; ++r) {
    for (int c = 1; c <= width; ++c) expected[r][c] = factor * std::min({r - 1, c - 1, height - r, width - c});
  }
  ASSERT_TRUE(run.lastDistanceMap);
  EXPECT_EQ(CellsOf(*run.lastDistanceMap), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RectangleTest, ::testing::ValuesIn(kRectangleCases));

// A disk of radius 70 reaches distances 25 and 51, where wrapped bytes once
// made every pixel beat its deeper neighbours: a whole ring of skeleton.
class ThickDiskTest : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(ThickDiskTest, NoRingOfSkeletonAtDistance25Or51) {
  constexpr int kRadius = 70;
  constexpr int kCentre = kRadius + 2;
  Drawing disk(2 * kCentre + 1, std::string(2 * kCentre + 1, '.'));
  for (int r = 0; r <= 2 * kCentre; ++r) {
    for (int c = 0; c <= 2 * kCentre; ++c) {
      if ((r - kCentre) * (r - kCentre) + (c - kCentre) * (c - kCentre) <= kRadius * kRadius) disk[r][c] = '#';
    }
  }
  LastMapContext run;
  RunAxis(run, Grid(disk), GetParam());
  ASSERT_TRUE(run.finalGrid && run.lastDistanceMap);
  const Cells distances = DistancesOf(*run.lastDistanceMap);
  for (const int ring : {25, 51}) {
    int pixels = 0;
    int skeleton = 0;
    for (int r = 0; r < run.finalGrid->rows; ++r) {
      for (int c = 0; c < run.finalGrid->cols; ++c) {
        if (distances[r][c] != ring) continue;
        ++pixels;
        skeleton += (*run.finalGrid)[r][c] == PIXEL_OBJECT ? 1 : 0;
      }
    }
    if (ring == 25) {
      ASSERT_GT(pixels, 0);  // chessboard distances stop below 51
    }
    EXPECT_LE(2 * skeleton, pixels) << "distance " << ring;
  }
}

INSTANTIATE_TEST_SUITE_P(Metrics, ThickDiskTest,
                         ::testing::Values(METRIC_CITYBLOCK, METRIC_CHESSBOARD, METRIC_EUCLIDEAN),
                         [](const auto& info) { return std::string(kMetricNames[info.param]); });

struct ProtocolCase {
  const char* name;
  Drawing picture;
  int measuredPixels;  // interior pixels holding exactly 0
};

const ProtocolCase kProtocolCases[] = {
    {"rectangle", kRectangle9x13, 77},
    {"object on the outermost rows only", {"#####", "#...#", "#####"}, 0},
    {"a mark inside an object", {".....", ".###.", ".#m#.", ".###.", "....."}, 8},
    {"two rows", {"#####", "#####"}, 0},
    {"two columns", {"##", "##", "##", "##"}, 0},
    {"one pixel", {"#"}, 0},
    {"nothing", {}, 0},
};

class ProtocolTest : public ::testing::TestWithParam<ProtocolCase> {};

// Pauses and publishes: 1 + measured pixels + 1 of each.
TEST_P(ProtocolTest, EventsInOrder) {
  RecordingContext run;
  RunAxis(run, Grid(GetParam().picture), METRIC_EUCLIDEAN);
  EXPECT_EQ(run.events, ExpectedEvents(GetParam().measuredPixels));
}

INSTANTIATE_TEST_SUITE_P(Pictures, ProtocolTest, ::testing::ValuesIn(kProtocolCases));

struct FinalCase {
  const char* name;
  Drawing picture, border, final;
};

const FinalCase kFinalCases[] = {
    {"grid of two rows: no scan",
     {"#####", "##.##"}, {".....", "....."}, {"#####", "##.##"}},
    {"grid of two columns: no scan",
     {"##", "#.", "##"}, {"..", "..", ".."}, {"##", "#.", "##"}},
    {"outermost object never border nor changed",
     {"#####", "#...#", "#####"}, {".....", ".....", "....."}, {"#####", "#...#", "#####"}},
    {"all object: no border, every pixel a maximum",
     {"#####", "#####", "#####", "#####"}, {".....", ".....", ".....", "....."},
     {"#####", "#####", "#####", "#####"}},
    {"lone mark becomes skeleton",
     {"...", ".m.", "..."}, {"...", "...", "..."}, {"...", ".#.", "..."}},
    {"mark inside an object becomes skeleton",
     {".......", ".#####.", ".##m##.", ".#####.", "......."},
     {".......", ".#####.", ".#...#.", ".#####.", "......."},
     {".......", ".......", "..###..", ".......", "......."}},
};

class FinalPictureTest : public ::testing::TestWithParam<FinalCase> {};

TEST_P(FinalPictureTest, BorderAndFinalImage) {
  RecordingContext run;
  RunAxis(run, Grid(GetParam().picture), METRIC_CITYBLOCK);
  ASSERT_TRUE(run.finalGrid);
  ASSERT_FALSE(run.published.empty());
  EXPECT_EQ(run.published.front(), GetParam().border);
  EXPECT_EQ(Picture(*run.finalGrid), GetParam().final);
}

INSTANTIATE_TEST_SUITE_P(Pictures, FinalPictureTest, ::testing::ValuesIn(kFinalCases));

// With no border pixel every distance is rows x cols: 25 shows as 250 (factor
// 10); 9 as 252 (factor 28); 256 saturates to 254 (a wrapped byte would show
// 0, black, and 255 would read as background).
struct AllObjectCase {
  int rows, cols, grey;
};

constexpr AllObjectCase kAllObjectCases[] = {{3, 3, 252}, {5, 5, 250}, {16, 16, 254}};

TEST(AllObjectTest, DistanceRowsTimesColsSaturatedAndImageStaysBlack) {
  for (const auto [rows, cols, grey] : kAllObjectCases) {
    SCOPED_TRACE(::testing::Message() << rows << "x" << cols);
    const Drawing picture(rows, std::string(cols, '#'));
    RecordingContext run;
    RunAxis(run, Grid(picture), METRIC_CHESSBOARD);
    ASSERT_TRUE(run.finalGrid);
    EXPECT_EQ(Picture(*run.finalGrid), picture);
    Cells lastMap(rows, std::vector<int>(cols, PIXEL_BACKGROUND));
    for (int r = 1; r < rows - 1; ++r) {
      for (int c = 1; c < cols - 1; ++c) lastMap[r][c] = grey;
    }
    ASSERT_GE(run.publishedGrids.size(), 2U);
    EXPECT_EQ(CellsOf(*run.publishedGrids[run.publishedGrids.size() - 2]), lastMap);
  }
}

// Stop tests on this picture: before the border stage (#1), rows 1..3 of
// its two scans (#2-7); in the distance stage before row 1 (#8), pixels
// (1,1)..(1,4) (#9-12), row 2 (#13), (2,1)..(2,4) (#14-17), row 3 (#18),
// (3,1)..(3,4) (#19-22); the skeleton stage repeats them from #23.
const Drawing kStopPicture = {
    "......",
    ".####.",
    ".####.",
    ".####.",
    "......",
};

struct StopCase {
  const char* name;
  std::optional<int> stopFromTest;
  int measuredPixels;
  Drawing final;
  bool borderShown = true;
};

const StopCase kStopCases[] = {
    {"never", std::nullopt, 12, {"......", "......", "..##..", "......", "......"}},
    // Nothing measured: the result grid is still blank, border shown or not.
    {"before the border stage", 1, 0, {"......", "......", "......", "......", "......"}, false},
    {"in the border stage's second scan", 6, 0, {"......", "......", "......", "......", "......"}, false},
    {"before the distance stage", 8, 0, {"......", "......", "......", "......", "......"}},
    // The last distance map: five border pixels at distance 0.
    {"mid-distance, before (2,2)", 15, 5, {"......", ".####.", ".#....", "......", "......"}},
    // The whole map; distance 1 stretches to 255, white.
    {"before the skeleton stage", 23, 12, {"......", ".####.", ".#..#.", ".####.", "......"}},
    // Row 1 decided (border pixels: not skeleton), the rest still the map.
    {"in the skeleton stage, before (2,1)", 29, 12, {"......", "......", ".#..#.", ".####.", "......"}},
};

class StopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopTest, RunEndsThroughTheSamePausesWithTheResultGrid) {
  RecordingContext run;
  run.stopFromTest = GetParam().stopFromTest;
  RunAxis(run, Grid(kStopPicture), METRIC_CITYBLOCK);
  EXPECT_EQ(run.events, ExpectedEvents(GetParam().measuredPixels, GetParam().borderShown));
  ASSERT_TRUE(run.finalGrid);
  EXPECT_EQ(Picture(*run.finalGrid), GetParam().final);
}

INSTANTIATE_TEST_SUITE_P(Points, StopTest, ::testing::ValuesIn(kStopCases));

TEST(MedialAxisFailureTest, NoJobOrNoRoomForTheWorkGridsEndsAtOnce) {
  RecordingContext noJob;
  MedialAxisThread(nullptr, noJob);
  EXPECT_EQ(noJob.events, (std::vector<std::string>{"begin", "end"}));

  // Work grids of a negative size cannot be created, as when memory runs out.
  auto unallocatable = std::make_unique<PixelGrid>();
  unallocatable->rows = -1;
  const PixelGrid* handedOver = unallocatable.get();
  RecordingContext noRoom;
  RunAxis(noRoom, std::move(unallocatable), METRIC_CITYBLOCK);
  EXPECT_EQ(noRoom.events, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(noRoom.finalGrid.get(), handedOver);
}

// Rows without a column to their name (a picture 0 pixels wide): nothing to
// measure, and nothing read through an empty row of distances.
TEST(MedialAxisFailureTest, PictureWithoutColumnsEndsWithNothingMeasured) {
  for (const std::uint8_t metric : {METRIC_CITYBLOCK, METRIC_CHESSBOARD, METRIC_EUCLIDEAN}) {
    RecordingContext run;
    RunAxis(run, CreateGrid(5, 0), metric);
    ASSERT_NE(run.finalGrid, nullptr) << kMetricNames[metric];
    EXPECT_EQ(run.finalGrid->cols, 0);
    EXPECT_EQ(run.events.back(), "end");
  }
}

}  // namespace
}  // namespace ostrelo
