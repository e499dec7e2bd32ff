// The pixel grid that the skeleton methods work on, and its neighbourhood
// primitives.
//
// Neighbours of (r, c) are numbered clockwise from the one above:
//
//     8 1 2        NW N NE
//     7 . 3        W  .  E      9 is N again, so a walk over 1..9 closes the ring.
//     6 5 4        SW S SE
//
// The neighbourhood primitives read the ring without bounds checks: callers
// pass interior positions only (rows 1..rows-2, columns 1..cols-2). A marked
// pixel (50) counts as object for CrossingNumber and IsEndPoint and as
// non-background for CountNonBackground, so marking never changes the outcome
// for pixels tested later in the same pass.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/huge_page_allocator.h"
#include "core/pixel_values.h"

namespace ostrelo {

struct PixelGrid {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  // Row after row, `cols` bytes each, in one block: a fresh grid costs a
  // few page faults rather than one per 4 KiB.
  LargeBytes cells;

  std::uint8_t* operator[](std::int32_t r) { return cells.data() + RowStart(r); }
  const std::uint8_t* operator[](std::int32_t r) const { return cells.data() + RowStart(r); }

 private:
  std::size_t RowStart(std::int32_t r) const { return static_cast<std::size_t>(r) * static_cast<std::size_t>(cols); }
};

using GridPtr = std::unique_ptr<PixelGrid>;

// A grid whose cells are undefined; null when the sizes are negative or memory runs out.
GridPtr CreateGrid(std::int32_t rows, std::int32_t cols);
// CreateGrid with every cell, outermost ones included, set to 255.
GridPtr CreateBlankGrid(std::int32_t rows, std::int32_t cols);

// Every copy is between a grid and something of its own size; false when an
// argument is missing (or, for CopyGrid, the destination is smaller).
bool CopyGrid(const PixelGrid* source, PixelGrid* destination);
bool GridFromBuffer(PixelGrid* grid, const std::uint8_t* buffer);
bool GridToBuffer(const PixelGrid* grid, std::uint8_t* buffer);
// A new grid holding `bytes`, rows x cols top-down; null when the sizes
// disagree or memory runs out.
GridPtr GridFromBytes(std::span<const std::uint8_t> bytes, std::int32_t rows, std::int32_t cols);

// Value of neighbour k (1..9); 255 for any other k.
std::uint8_t NeighbourAt(const PixelGrid& grid, std::int32_t r, std::int32_t c, int k);
// Exactly one of the eight neighbours holds 0 or 50.
bool IsEndPoint(const PixelGrid& grid, std::int32_t r, std::int32_t c);
// Neighbours whose value is not 255.
int CountNonBackground(const PixelGrid& grid, std::int32_t r, std::int32_t c);
// Non-object to object steps around the ring N..NW..N, 50 read as 0; 0 for a
// background centre.
int CrossingNumber(const PixelGrid& grid, std::int32_t r, std::int32_t c);
void MarkPixel(PixelGrid& grid, std::int32_t r, std::int32_t c);
// Turns every 50 in the grid into 255 and returns how many there were.
std::int64_t SweepMarked(PixelGrid& grid);

}  // namespace ostrelo
