// The thinning workers against the plain scans they must match: on small
// grids, on random noise, on drawn shapes, with marks already in the
// grid and with stops, the two runs publish the same grids after the same
// events, list the same marks in the same order with each publish, show the
// same templates and end on the same image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "algorithms/bit_thinning.h"
#include "algorithms/guo_hall.h"
#include "algorithms/stentiford.h"
#include "algorithms/thinning_frontier.h"
#include "algorithms/zhang_suen.h"
#include "thinning_test_support.h"

namespace ostrelo {
namespace {

using test::Picture;
using test::RecordingContext;
using test::RunThinning;
using test::ThinningBody;

struct Method {
  const char* name;
  ThinningBody fast;
  ThinningBody plain;
  bool marksInScanOrder;  // else the same marks in any order
};

const Method kMethods[] = {
    {"Stentiford", StentifordThread, PlainStentifordThread, true},
    {"ZhangSuen", ZhangSuenThread, PlainZhangSuenThread, true},
    {"GuoHall", GuoHallThread, PlainGuoHallThread, true},
};

GridPtr CopyOf(const PixelGrid& grid) {
  GridPtr copy = CreateGrid(grid.rows, grid.cols);
  CopyGrid(&grid, copy.get());
  return copy;
}

// Raw bytes, so that grey levels too are compared exactly.
bool SameCells(const PixelGrid& a, const PixelGrid& b) {
  if (a.rows != b.rows || a.cols != b.cols) return false;
  for (std::int32_t r = 0; r < a.rows; ++r) {
    for (std::int32_t c = 0; c < a.cols; ++c) {
      if (a[r][c] != b[r][c]) return false;
    }
  }
  return true;
}

bool SameCellList(std::vector<GridCell> a, std::vector<GridCell> b, bool inOrder) {
  const auto before = [](const GridCell& x, const GridCell& y) {
    return x.row != y.row ? x.row < y.row : x.col < y.col;
  };
  if (!inOrder) {
    std::sort(a.begin(), a.end(), before);
    std::sort(b.begin(), b.end(), before);
  }
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const GridCell& x, const GridCell& y) { return x.row == y.row && x.col == y.col; });
}

testing::AssertionResult SameRun(const RecordingContext& fast, const RecordingContext& plain, bool marksInScanOrder) {
  if (fast.events != plain.events) return testing::AssertionFailure() << "the events differ";
  if (fast.templates != plain.templates) return testing::AssertionFailure() << "the templates differ";
  for (std::size_t i = 0; i < plain.changes.size(); ++i) {
    const FrameChange& a = fast.changes[i];
    const FrameChange& b = plain.changes[i];
    if (a.kind != b.kind || a.stage != b.stage || a.swept != b.swept) {
      return testing::AssertionFailure() << "the change of publish " << i + 1 << " differs";
    }
    // The marks of the plain scan, each once, in its order where promised.
    if (!SameCellList(fast.changedCells[i], plain.changedCells[i], marksInScanOrder)) {
      return testing::AssertionFailure() << "the marks of publish " << i + 1 << " differ";
    }
  }
  for (std::size_t i = 0; i < plain.publishedGrids.size(); ++i) {
    if (!SameCells(*fast.publishedGrids[i], *plain.publishedGrids[i])) {
      return testing::AssertionFailure() << "publish " << i + 1 << " of " << plain.publishedGrids.size()
                                         << " differs:\n"
                                         << testing::PrintToString(fast.published[i]) << "\nplain:\n"
                                         << testing::PrintToString(plain.published[i]);
    }
  }
  if (!fast.finalGrid || !plain.finalGrid || !SameCells(*fast.finalGrid, *plain.finalGrid)) {
    return testing::AssertionFailure() << "the final grids differ";
  }
  return testing::AssertionSuccess();
}

RecordingContext RunStoppedAfter(ThinningBody body, GridPtr grid, std::optional<std::size_t> publishes) {
  RecordingContext run;
  run.stopAfterPublishes = publishes;
  body(std::move(grid), run);
  return run;
}

// Runs both methods both ways on `grid`, left alone and stopped after each
// of `stops` publishes. The two ways ask whether to stop at different points
// of a pass (the scan every row, the frontier every few thousand pixels), so
// the stop comes where both have published the same.
void ExpectSameRuns(const PixelGrid& grid, const std::string& label, std::vector<std::size_t> stops = {}) {
  std::vector<std::optional<std::size_t>> stopsAfter = {std::nullopt};
  for (std::size_t stop : stops) stopsAfter.emplace_back(stop);
  for (const Method& method : kMethods) {
    for (const std::optional<std::size_t>& stopAfter : stopsAfter) {
      const RecordingContext fast = RunStoppedAfter(method.fast, CopyOf(grid), stopAfter);
      const RecordingContext plain = RunStoppedAfter(method.plain, CopyOf(grid), stopAfter);
      ASSERT_TRUE(SameRun(fast, plain, method.marksInScanOrder)) << method.name << " on " << label << " (" << grid.rows << "x"
                                        << grid.cols << ", stop after publish " << stopAfter.value_or(0)
                                        << ")\n" << testing::PrintToString(Picture(grid));
    }
  }
}

GridPtr BlankGrid(std::int32_t rows, std::int32_t cols) { return CreateBlankGrid(rows, cols); }

// Object where `inside` holds; clipped to the grid, so shapes may run over
// the outermost cells.
void Draw(PixelGrid& grid, const std::function<bool(std::int32_t, std::int32_t)>& inside,
          std::uint8_t value = PIXEL_OBJECT) {
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    for (std::int32_t c = 0; c < grid.cols; ++c) {
      if (inside(r, c)) grid[r][c] = value;
    }
  }
}

void Sprinkle(PixelGrid& grid, double density, std::uint8_t value, std::mt19937& random) {
  std::bernoulli_distribution chance(density);
  Draw(grid, [&](std::int32_t, std::int32_t) { return chance(random); }, value);
}

GridPtr Noise(std::int32_t rows, std::int32_t cols, double density, std::mt19937& random) {
  GridPtr grid = BlankGrid(rows, cols);
  Sprinkle(*grid, density, PIXEL_OBJECT, random);
  return grid;
}

void DrawDisk(PixelGrid& grid, std::int32_t row, std::int32_t col, std::int32_t radius,
              std::uint8_t value = PIXEL_OBJECT) {
  Draw(grid, [=](std::int32_t r, std::int32_t c) {
    return (r - row) * (r - row) + (c - col) * (c - col) <= radius * radius;
  }, value);
}

// A band `thickness` wide along the line from (r0, c0) to (r1, c1).
void DrawBar(PixelGrid& grid, std::int32_t r0, std::int32_t c0, std::int32_t r1, std::int32_t c1,
             double thickness) {
  const double dr = r1 - r0, dc = c1 - c0, length2 = dr * dr + dc * dc;
  Draw(grid, [=](std::int32_t r, std::int32_t c) {
    const double t = length2 == 0 ? 0 : std::clamp(((r - r0) * dr + (c - c0) * dc) / length2, 0.0, 1.0);
    const double er = r - (r0 + t * dr), ec = c - (c0 + t * dc);
    return er * er + ec * ec <= thickness * thickness / 4;
  });
}

// An 8-connected random walk one pixel wide.
void DrawWalk(PixelGrid& grid, std::int32_t steps, std::mt19937& random) {
  std::uniform_int_distribution<std::int32_t> row(0, grid.rows - 1), col(0, grid.cols - 1), step(-1, 1);
  std::int32_t r = row(random), c = col(random);
  for (std::int32_t i = 0; i < steps; ++i) {
    grid[r][c] = PIXEL_OBJECT;
    r = std::clamp(r + step(random), 0, grid.rows - 1);
    c = std::clamp(c + step(random), 0, grid.cols - 1);
  }
}

GridPtr PatternGrid(std::int32_t rows, std::int32_t cols, std::uint32_t pattern) {
  GridPtr grid = BlankGrid(rows, cols);
  Draw(*grid, [&](std::int32_t r, std::int32_t c) { return ((pattern >> (r * cols + c)) & 1U) != 0; });
  return grid;
}

// Every grid of up to twelve cells, and a sample of the 4 x 4 ones: all of
// those would take half a minute under the sanitizers.
TEST(ThinningDifferentialTest, EveryGridUpToTwelveCellsAndManyFourByFour) {
  for (std::int32_t rows = 1; rows <= 4; ++rows) {
    for (std::int32_t cols = 1; cols <= 4 && rows * cols <= 12; ++cols) {
      for (std::uint32_t pattern = 0; pattern < (1U << (rows * cols)); ++pattern) {
        ExpectSameRuns(*PatternGrid(rows, cols, pattern), "pattern " + std::to_string(pattern));
        if (HasFatalFailure()) return;
      }
    }
  }
  std::mt19937 random(5);
  std::uniform_int_distribution<std::uint32_t> pattern(0, 0xFFFF);
  for (int sample = 0; sample < 8000; ++sample) {
    const std::uint32_t drawn = pattern(random);
    ExpectSameRuns(*PatternGrid(4, 4, drawn), "pattern " + std::to_string(drawn));
    if (HasFatalFailure()) return;
  }
}

TEST(ThinningDifferentialTest, SmallGridsWithMarks) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int32_t> side(1, 7);
  std::uniform_int_distribution<int> value(0, 2);
  constexpr std::uint8_t kValues[] = {PIXEL_OBJECT, PIXEL_MARKED, PIXEL_BACKGROUND};
  for (int sample = 0; sample < 3000; ++sample) {
    GridPtr grid = BlankGrid(side(random), side(random));
    for (std::int32_t r = 0; r < grid->rows; ++r) {
      for (std::int32_t c = 0; c < grid->cols; ++c) (*grid)[r][c] = kValues[value(random)];
    }
    ExpectSameRuns(*grid, "sample " + std::to_string(sample), {2});
    if (HasFatalFailure()) return;
  }
}

TEST(ThinningDifferentialTest, NoiseAtSeveralDensities) {
  std::mt19937 random(11);
  std::uniform_int_distribution<std::int32_t> side(3, 64);
  for (double density : {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.9, 0.97}) {
    for (int sample = 0; sample < 12; ++sample) {
      const GridPtr grid = Noise(side(random), side(random), density, random);
      ExpectSameRuns(*grid, "noise " + std::to_string(density), {2, 3});
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ThinningDifferentialTest, NoiseWithMarks) {
  std::mt19937 random(13);
  for (double density : {0.3, 0.6, 0.9}) {
    for (double marks : {0.01, 0.1, 0.3}) {
      GridPtr grid = Noise(40, 52 + static_cast<std::int32_t>(100 * marks), density, random);
      Sprinkle(*grid, marks, PIXEL_MARKED, random);
      ExpectSameRuns(*grid, "noise with marks", {2});
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ThinningDifferentialTest, DrawnShapes) {
  std::mt19937 random(17);
  struct Shape {
    const char* name;
    std::int32_t rows, cols;
    std::function<void(PixelGrid&)> draw;
  };
  const Shape shapes[] = {
      {"all object", 9, 13, [](PixelGrid& g) { Draw(g, [](std::int32_t, std::int32_t) { return true; }); }},
      {"disk", 41, 41, [](PixelGrid& g) { DrawDisk(g, 20, 20, 17); }},
      {"disk over the border", 30, 45, [](PixelGrid& g) { DrawDisk(g, 4, 40, 14); }},
      {"ring", 50, 50, [](PixelGrid& g) {
         DrawDisk(g, 25, 25, 22);
         DrawDisk(g, 25, 25, 9, PIXEL_BACKGROUND);
       }},
      {"rectangle with holes", 60, 80, [](PixelGrid& g) {
         Draw(g, [](std::int32_t r, std::int32_t c) { return r >= 5 && r < 55 && c >= 4 && c < 75; });
         DrawDisk(g, 20, 20, 6, PIXEL_BACKGROUND);
         DrawDisk(g, 35, 50, 9, PIXEL_BACKGROUND);
         Draw(g, [](std::int32_t r, std::int32_t c) { return r >= 40 && r < 44 && c >= 10 && c < 30; },
              PIXEL_BACKGROUND);
       }},
      {"bars", 70, 90, [](PixelGrid& g) {
         for (int thickness = 1; thickness <= 6; ++thickness) {
           DrawBar(g, 3 + 11 * thickness, 2, 3 + 11 * thickness, 40, thickness);  // horizontal
           DrawBar(g, 2, 40 + 7 * thickness, 60, 40 + 7 * thickness, thickness);  // vertical
           DrawBar(g, 10, 2 + 5 * thickness, 68, 30 + 9 * thickness, thickness);  // slanted
         }
       }},
      {"bars off the grid", 40, 40, [](PixelGrid& g) {
         DrawBar(g, -5, 10, 50, 30, 5);
         DrawBar(g, 20, -5, 20, 50, 3);
       }},
      // Large enough that the passes come to change few pixels a word.
      {"wide disk and bars", 150, 300, [](PixelGrid& g) {
         DrawDisk(g, 75, 150, 68);
         DrawBar(g, 10, 5, 140, 290, 9);
         DrawBar(g, 140, 5, 140, 295, 6);
       }},
      {"lines one pixel wide", 64, 64, [&random](PixelGrid& g) {
         for (int walk = 0; walk < 6; ++walk) DrawWalk(g, 120, random);
       }},
      {"blob with noisy edge", 90, 110, [&random](PixelGrid& g) {
         DrawDisk(g, 45, 50, 30);
         DrawBar(g, 10, 10, 80, 100, 12);
         std::bernoulli_distribution chance(0.3);
         Draw(g, [&](std::int32_t r, std::int32_t c) {
           const std::int32_t dr = r - 45, dc = c - 50;
           const std::int32_t d2 = dr * dr + dc * dc;
           return d2 > 28 * 28 && d2 < 36 * 36 && chance(random);
         });
       }},
  };
  for (const Shape& shape : shapes) {
    GridPtr grid = BlankGrid(shape.rows, shape.cols);
    shape.draw(*grid);
    ExpectSameRuns(*grid, shape.name, {0, 1, 2, 3, 5});
    if (HasFatalFailure()) return;
  }
}

// Bit planes keep 64 pixels a word: shapes and noise across the edges of
// words, and a picture one word wide or less.
TEST(ThinningDifferentialTest, NoiseAndShapesAcrossWords) {
  std::mt19937 random(23);
  for (std::int32_t cols : {3, 62, 63, 64, 65, 66, 127, 128, 129, 130, 193}) {
    for (double density : {0.3, 0.6, 0.85}) {
      const GridPtr grid = Noise(9 + cols % 7, cols, density, random);
      ExpectSameRuns(*grid, "noise " + std::to_string(density), {1, 3});
      if (HasFatalFailure()) return;
    }
    GridPtr bars = BlankGrid(24, cols);
    DrawBar(*bars, 4, 0, 4, cols, 4);
    DrawBar(*bars, 0, cols / 2, 23, cols / 2 + 3, 5);
    DrawDisk(*bars, 15, 63, 7);
    ExpectSameRuns(*bars, "bars", {2});
    if (HasFatalFailure()) return;
  }
}

// Grey levels left by a medial-axis run make the order within a pass matter;
// the worker must still give the plain scan's runs.
TEST(ThinningDifferentialTest, GridsWithGreyLevels) {
  std::mt19937 random(19);
  for (std::int32_t cols : {30, 130}) {
    for (double grey : {0.02, 0.2}) {
      GridPtr grid = Noise(30, cols, 0.6, random);
      Sprinkle(*grid, grey, test::kGrey, random);
      ExpectSameRuns(*grid, "noise with grey", {2});
      if (HasFatalFailure()) return;
    }
  }
}

// Which grids the workers may not thin through the frontier: they must
// fall back on the plain scans, whose results the tests above compare.
TEST(ThinningFrontierTest, TakesOnlyGridsOfObjectMarksAndBackground) {
  const RingTable anyRing = TabulateRing([](const PixelGrid&, std::int32_t, std::int32_t) { return true; });
  const RingTable tables[] = {anyRing};
  GridPtr grid = test::Grid({"....", ".#m.", "...."});
  EXPECT_NE(ThinningFrontier::For(*grid, tables), nullptr);
  for (std::uint8_t value : {std::uint8_t{1}, test::kGrey, std::uint8_t{254}}) {
    (*grid)[0][3] = value;
    EXPECT_EQ(ThinningFrontier::For(*grid, tables), nullptr) << int{value};
  }
  GridPtr wide = CreateBlankGrid(3, 65537);
  EXPECT_EQ(ThinningFrontier::For(*wide, tables), nullptr);
  GridPtr widest = CreateBlankGrid(3, 65536);
  EXPECT_NE(ThinningFrontier::For(*widest, tables), nullptr);
}

// The planes take a word of 64 cells whole, and the cells past the last
// whole word one by one: a stray value anywhere sends the grid to the scans.
TEST(BitThinningTest, TakesOnlyGridsOfObjectMarksAndBackground) {
  const RingTable anyRing = TabulateRing([](const PixelGrid&, std::int32_t, std::int32_t) { return true; });
  const BitThinning::PassRule passes[] = {{anyRing, std::nullopt}};
  const auto never = [] { return false; };
  std::mt19937 random(29);
  GridPtr grid = Noise(5, 130, 0.5, random);
  (*grid)[2][70] = PIXEL_MARKED;
  EXPECT_NE(BitThinning::For(*grid, passes, never), nullptr);
  for (std::int32_t col : {0, 15, 16, 63, 64, 127, 128, 129}) {
    for (std::uint8_t value : {std::uint8_t{1}, test::kGrey, std::uint8_t{254}}) {
      const std::uint8_t kept = (*grid)[3][col];
      (*grid)[3][col] = value;
      EXPECT_EQ(BitThinning::For(*grid, passes, never), nullptr) << "column " << col << ", value " << int{value};
      (*grid)[3][col] = kept;
    }
  }
}

}  // namespace
}  // namespace ostrelo
