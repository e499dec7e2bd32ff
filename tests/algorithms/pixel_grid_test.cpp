// Pixel grid: allocation, copies, the neighbour ring, the neighbourhood tests
// and the sweep of marks.
#include "algorithms/pixel_grid.h"

#include <gtest/gtest.h>

#include <bit>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "algorithms/ring_code.h"
#include "thinning_test_support.h"

namespace ostrelo {
namespace {

using test::Grid;
using test::Picture;

// One 3x3 neighbourhood, tested at its centre. 'g' is a grey level, neither
// object nor background.
struct RingCase {
  const char* name;
  const char* rows[3];
  int crossingNumber;
  bool endPoint;
  int nonBackground;
};
// gtest finds this overload through the namespace of RingCase, so it must stay beside the type.
// Failures then show the case's name instead of raw bytes.
void PrintTo(const RingCase& ring, std::ostream* out) { *out << ring.name; }

// A crossing is a step along the ring from a cell that is not object to one that is, with marked
// cells read as object. In GreyBetweenObjects the steps W to NW and N to NE both count, the second
// starting from grey, which gives 2. An end point is not just a count of 1: GreyNeighbour has one
// neighbour that is not background and is still no end point.
constexpr RingCase kRingCases[] = {
    // A background centre has no crossings whatever surrounds it.
    {"BackgroundCentre", {".#.", "#.#", ".#."}, 0, false, 4},
    {"AllObject", {"###", "###", "###"}, 0, false, 8},
    {"AllMarked", {"mmm", "m#m", "mmm"}, 0, false, 8},
    {"Isolated", {"...", ".#.", "..."}, 0, false, 0},
    {"OnlyNorth", {".#.", ".#.", "..."}, 1, true, 1},
    {"OnlyNorthMarked", {".m.", ".#.", "..."}, 1, true, 1},
    // Neighbour 8 is the last before the ring closes at N.
    {"OnlyNorthWest", {"#..", ".#.", "..."}, 1, true, 1},
    {"FourSidesNoCorners", {".#.", "###", ".#."}, 4, false, 4},
    {"FourSidesMarked", {".m.", "m#m", ".m."}, 4, false, 4},
    // The ring N..NW..N is one run when only N is background.
    {"AllButNorth", {"#.#", "###", "###"}, 1, false, 7},
    {"TwoCorners", {"#.#", ".#.", "..."}, 2, false, 2},
    {"MarkedCentre", {".#.", ".m.", "..."}, 1, true, 1},
    // A grey level is neither object for the ring nor background for the count.
    {"GreyNeighbour", {"g..", ".#.", "..."}, 0, false, 1},
    {"GreyBetweenObjects", {"#g#", ".#.", "..."}, 2, false, 3},
};

class RingTest : public testing::TestWithParam<RingCase> {};

TEST_P(RingTest, NeighbourhoodTestsAtTheCentre) {
  const RingCase& ring = GetParam();
  // The iterator pair turns the three C strings into a picture. GreyGrid is used because some
  // cases contain 'g'.
  const GridPtr grid = test::GreyGrid(test::Pic(ring.rows, ring.rows + 3));
  EXPECT_EQ(CrossingNumber(*grid, 1, 1), ring.crossingNumber);
  EXPECT_EQ(IsEndPoint(*grid, 1, 1), ring.endPoint);
  EXPECT_EQ(CountNonBackground(*grid, 1, 1), ring.nonBackground);
}

INSTANTIATE_TEST_SUITE_P(Rings, RingTest, testing::ValuesIn(kRingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NeighbourAtTest, WalksClockwiseFromNorthAndCloses) {
  // Each cell holds its own position, r * 3 + c.
  GridPtr grid = CreateGrid(3, 3);
  // Distinct values make each answer name the cell it came from: k = 3 is east, cell (1, 2), which
  // holds 1 * 3 + 2 = 5.
  for (std::int32_t r = 0; r < 3; ++r) {
    for (std::int32_t c = 0; c < 3; ++c) (*grid)[r][c] = static_cast<std::uint8_t>(r * 3 + c);
  }
  //                           k: 0    1  2  3  4  5  6  7  8  9  10
  constexpr std::uint8_t kExpected[] = {255, 1, 2, 5, 8, 7, 6, 3, 0, 1, 255};
  // Goes one step beyond the ring at both ends. k = 9 repeats north, which closes the ring for
  // code that compares k with k + 1, while 0 and 10 give background (255). The centre's value 4
  // never appears.
  for (int k = 0; k <= 10; ++k) {
    EXPECT_EQ(NeighbourAt(*grid, 1, 1, k), kExpected[k]) << "k=" << k;
  }
}

TEST(MarkAndSweepTest, SweepClearsEveryMarkIncludingOutermostCells) {
  GridPtr grid = test::GreyGrid({"m..#", ".m#g", "#.mm"});
  // Turns the object pixel at (1, 2) into a mark. With the four marks in the picture, three of
  // them on the outer rows, that makes the five the sweep must report.
  MarkPixel(*grid, 1, 2);
  EXPECT_EQ(SweepMarked(*grid), 5);
  std::vector<std::string> expected = {"...#", "....", "#..."};
  expected[1][3] = '?';  // the grey level stays
  EXPECT_EQ(Picture(*grid), expected);
}

TEST(MarkAndSweepTest, SweepWithoutMarksCountsNothingAndChangesNothing) {
  const std::vector<std::string> picture = {"#..#", ".##.", "...."};
  GridPtr grid = Grid(picture);
  // A zero return must mean that nothing changed, so the picture is compared as well.
  EXPECT_EQ(SweepMarked(*grid), 0);
  EXPECT_EQ(Picture(*grid), picture);
}

TEST(CreateGridTest, BlankGridIsBackgroundEverywhere) {
  GridPtr grid = CreateBlankGrid(3, 4);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->rows, 3);
  EXPECT_EQ(grid->cols, 4);
  EXPECT_EQ(Picture(*grid), (std::vector<std::string>{"....", "....", "...."}));
}

// A negative size is an error and gives null, but zero is a valid size: the result is a real grid
// that the other functions must accept.
TEST(CreateGridTest, NegativeSizesGiveNoGridEmptySizesGiveAnEmptyOne) {
  EXPECT_EQ(CreateGrid(-1, 4), nullptr);
  EXPECT_EQ(CreateBlankGrid(4, -1), nullptr);
  GridPtr empty = CreateBlankGrid(0, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SweepMarked(*empty), 0);
}

TEST(BufferTest, RoundTripReproducesTheBufferByteForByte) {
  constexpr std::int32_t kRows = 5, kCols = 7;
  std::vector<std::uint8_t> source(kRows * kCols);
  std::iota(source.begin(), source.end(), std::uint8_t{200});  // wraps past 255
  GridPtr grid = CreateGrid(kRows, kCols);
  ASSERT_TRUE(GridFromBuffer(grid.get(), source.data()));
  // Row 1 begins right after the kCols bytes of row 0, so (1, 0) is source[7]. Unequal row and
  // column counts expose a swap of the two.
  EXPECT_EQ((*grid)[1][0], source[kCols]);  // row-major, no padding
  // Prefilled with 1, a value the source does not contain, so a byte that GridToBuffer failed to
  // write would show in the comparison.
  std::vector<std::uint8_t> copy(source.size(), 1);
  ASSERT_TRUE(GridToBuffer(grid.get(), copy.data()));
  EXPECT_EQ(copy, source);
}

TEST(BufferTest, MissingGridOrBufferIsRefusedUntouched) {
  const std::vector<std::string> picture = {"#.", ".#"};
  GridPtr grid = Grid(picture);
  std::vector<std::uint8_t> buffer(4, 7);
  EXPECT_FALSE(GridFromBuffer(nullptr, buffer.data()));
  EXPECT_FALSE(GridFromBuffer(grid.get(), nullptr));
  EXPECT_FALSE(GridToBuffer(nullptr, buffer.data()));
  EXPECT_FALSE(GridToBuffer(grid.get(), nullptr));
  // A refusal must come before any write, so both the grid and the buffer have to keep their
  // contents.
  EXPECT_EQ(Picture(*grid), picture);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(4, 7));
}

TEST(CopyGridTest, CopiesEveryCell) {
  const std::vector<std::string> picture = {"#.m", ".#.", "m.#"};
  GridPtr source = Grid(picture);
  GridPtr destination = CreateBlankGrid(3, 3);
  ASSERT_TRUE(CopyGrid(source.get(), destination.get()));
  EXPECT_EQ(Picture(*destination), picture);
}

TEST(CopyGridTest, MissingOrSmallerDestinationIsRefusedUntouched) {
  GridPtr source = Grid({"###", "###", "###"});
  // Each destination is short in one dimension only, so checking rows alone, or columns alone,
  // would let one of them through.
  GridPtr narrow = CreateBlankGrid(3, 2);
  GridPtr low = CreateBlankGrid(2, 3);
  EXPECT_FALSE(CopyGrid(nullptr, narrow.get()));
  EXPECT_FALSE(CopyGrid(source.get(), nullptr));
  EXPECT_FALSE(CopyGrid(source.get(), narrow.get()));
  EXPECT_FALSE(CopyGrid(source.get(), low.get()));
  // Still blank, so the copy was refused as a whole and not cut to the part that fits.
  EXPECT_EQ(Picture(*narrow), (std::vector<std::string>{"..", "..", ".."}));
  EXPECT_EQ(Picture(*low), (std::vector<std::string>{"...", "..."}));
}

// The ring code must number the neighbours as NeighbourAt does, and read any
// value but 255 as "not background".
TEST(RingCodeTest, BitOfEachNeighbourThatIsNotBackground) {
  for (int cell = 0; cell < 9; ++cell) {
    // Cell 4 is the centre, which has no bit in the ring code.
    if (cell == 4) continue;
    for (std::uint8_t value : {PIXEL_OBJECT, PIXEL_MARKED, test::kGrey}) {
      GridPtr grid = CreateBlankGrid(3, 3);
      (*grid)[cell / 3][cell % 3] = value;
      RingCode expected = 0;
      for (int k = 1; k <= 8; ++k) {
        // Neighbour k owns bit k - 1. An object at cell 5, the east, is k = 3, so the expected
        // code is 1 << 2 = 4.
        if (NeighbourAt(*grid, 1, 1, k) != PIXEL_BACKGROUND) expected = static_cast<RingCode>(expected | 1U << (k - 1));
      }
      // Checks the expectation itself: a cell that NeighbourAt missed or visited twice for k = 1
      // to 8 would not give exactly one bit.
      EXPECT_EQ(std::popcount(expected), 1) << "cell " << cell;
      EXPECT_EQ(RingCodeAt((*grid)[0], (*grid)[1], (*grid)[2], 1), expected) << "cell " << cell;
    }
  }
}

TEST(RingCodeTest, TableAsksAboutTheRingOfEachCode) {
  // The predicate ignores the ring and asks only about the centre, which must be object for all
  // 256 codes.
  const RingTable centres = TabulateRing([](const PixelGrid& grid, std::int32_t r, std::int32_t c) {
    return grid[r][c] == PIXEL_OBJECT;
  });
  const RingTable counts = TabulateRing([](const PixelGrid& grid, std::int32_t r, std::int32_t c) {
    return CountNonBackground(grid, r, c) == 3;
  });
  for (unsigned code = 0; code < 256; ++code) {
    EXPECT_TRUE(centres[code]);
    // Ties the table to the bits: code 7 sets three neighbours, so its entry is true; code 5 sets
    // two, so it is false.
    EXPECT_EQ(counts[code], std::popcount(code) == 3) << "code " << code;
  }
  for (int k = 1; k <= 8; ++k) {
    // One table per neighbour shows that each bit lands on its own cell, which the count above
    // cannot tell. For k = 3, codes 4 and 5 give true and code 3 gives false.
    const RingTable table = TabulateRing([k](const PixelGrid& grid, std::int32_t r, std::int32_t c) {
      return NeighbourAt(grid, r, c, k) == PIXEL_OBJECT;
    });
    for (unsigned code = 0; code < 256; ++code) {
      EXPECT_EQ(table[code], ((code >> (k - 1)) & 1U) != 0) << "neighbour " << k << ", code " << code;
    }
  }
}

}  // namespace
}  // namespace ostrelo
