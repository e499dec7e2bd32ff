// A pixel's ring of eight neighbours as one byte, and tables over it.
//
// The thinning tests on a grid of 0, 50 and 255 read each neighbour only as
// "background or not". Such a test has one answer per ring, so it is asked
// once for each of the 256 rings and looked up afterwards: the table comes
// from the readable test itself and is never written out by hand.
#pragma once

#include <array>
#include <cstdint>

#include "algorithms/pixel_grid.h"

namespace ostrelo {

// Bit k-1 is set when neighbour k (1 = N, clockwise to 8 = NW) is not 255.
using RingCode = std::uint8_t;
using RingTable = std::array<bool, 256>;

// `up`, `mid` and `down` are rows r-1, r and r+1; c is an interior column.
inline RingCode RingCodeAt(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down,
                           std::int32_t c) {
  auto bit = [](std::uint8_t value, int k) {
    return static_cast<unsigned>(value != PIXEL_BACKGROUND) << (k - 1);
  };
  return static_cast<RingCode>(bit(up[c], 1) | bit(up[c + 1], 2) | bit(mid[c + 1], 3) |
                               bit(down[c + 1], 4) | bit(down[c], 5) | bit(down[c - 1], 6) |
                               bit(mid[c - 1], 7) | bit(up[c - 1], 8));
}

// Row and column offsets of neighbours 1..8, in the order of the code's bits.
inline constexpr int kRingRowOffset[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
inline constexpr int kRingColOffset[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// Entry `code` is test(grid, 1, 1) on a 3x3 grid whose centre is object and
// whose neighbour k is object where the code has bit k-1, background elsewhere.
template <class Test>
RingTable TabulateRing(Test test) {
  PixelGrid grid;
  grid.rows = 3;
  grid.cols = 3;
  grid.cells = LargeBytes(9);
  RingTable table{};
  for (unsigned code = 0; code < table.size(); ++code) {
    grid[1][1] = PIXEL_OBJECT;
    for (int k = 0; k < 8; ++k) {
      const bool object = ((code >> k) & 1U) != 0;
      grid[1 + kRingRowOffset[k]][1 + kRingColOffset[k]] = object ? PIXEL_OBJECT : PIXEL_BACKGROUND;
    }
    table[code] = test(static_cast<const PixelGrid&>(grid), 1, 1);
  }
  return table;
}

}  // namespace ostrelo
