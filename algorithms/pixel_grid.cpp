// Pixel grid: allocation, copies, and the neighbourhood tests every method
// shares. See pixel_grid.h for the neighbour numbering.
#include "algorithms/pixel_grid.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ostrelo {
namespace {

// Row and column offsets of neighbours 1..9; index 0 is unused.
constexpr int kRowOffset[10] = {0, -1, -1, 0, 1, 1, 1, 0, -1, -1};
// Read together with kRowOffset: k = 1 is (-1, 0), north, and k = 3 is (0, 1), east. Entry 9
// repeats entry 1 to close the ring.
constexpr int kColOffset[10] = {0, 0, 1, 1, 1, 0, -1, -1, -1, 0};

bool IsObjectOrMarked(std::uint8_t value) { return value == PIXEL_OBJECT || value == PIXEL_MARKED; }

}  // namespace

// Returns null for a negative size, a cell count that does not fit, or failed allocation, so
// callers have one failure to check.
GridPtr CreateGrid(std::int32_t rows, std::int32_t cols) {
  if (rows < 0 || cols < 0) return nullptr;
  try {
    auto grid = std::make_unique<PixelGrid>();
    grid->rows = rows;
    grid->cols = cols;
    const auto cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    // Dividing back detects a wrapped product. With a 32-bit size_t, 65536 x 65536 wraps to 0, and
    // 0 / 65536 is not 65536. The test on cols avoids dividing by zero.
    if (cols > 0 && cells / static_cast<std::size_t>(cols) != static_cast<std::size_t>(rows)) return nullptr;
    grid->cells = LargeBytes(cells);
    return grid;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

GridPtr CreateBlankGrid(std::int32_t rows, std::int32_t cols) {
  GridPtr grid = CreateGrid(rows, cols);
  if (!grid) return nullptr;
  std::fill_n(grid->cells.data(), grid->cells.size(), PIXEL_BACKGROUND);
  return grid;
}

// A larger destination is accepted: the source lands in its top left corner and the remaining
// cells keep their values. Copying by rows allows the widths to differ.
bool CopyGrid(const PixelGrid* source, PixelGrid* destination) {
  if (!source || !destination) return false;
  // A smaller destination would be written past its rows; refuse it whole.
  if (destination->rows < source->rows || destination->cols < source->cols) return false;
  // Rows without columns hold no memory to copy from or to.
  if (source->cols == 0) return true;
  for (std::int32_t r = 0; r < source->rows; ++r) {
    std::memcpy((*destination)[r], (*source)[r], static_cast<std::size_t>(source->cols));
  }
  return true;
}

// The buffer must hold rows x cols bytes, row after row without padding; its length cannot be
// checked here.
bool GridFromBuffer(PixelGrid* grid, const std::uint8_t* buffer) {
  if (!grid || !buffer) return false;
  const auto cols = static_cast<std::size_t>(grid->cols);
  if (cols == 0) return true;
  for (std::int32_t r = 0; r < grid->rows; ++r) {
    std::memcpy((*grid)[r], buffer + static_cast<std::size_t>(r) * cols, cols);
  }
  return true;
}

bool GridToBuffer(const PixelGrid* grid, std::uint8_t* buffer) {
  if (!grid || !buffer) return false;
  const auto cols = static_cast<std::size_t>(grid->cols);
  if (cols == 0) return true;
  for (std::int32_t r = 0; r < grid->rows; ++r) {
    std::memcpy(buffer + static_cast<std::size_t>(r) * cols, (*grid)[r], cols);
  }
  return true;
}

GridPtr GridFromBytes(std::span<const std::uint8_t> bytes, std::int32_t rows, std::int32_t cols) {
  // Negative sizes are refused before the casts, which would turn them into huge unsigned numbers.
  if (rows < 0 || cols < 0 || bytes.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols)) {
    return nullptr;
  }
  GridPtr grid = CreateGrid(rows, cols);
  // An empty image has no bytes to copy.
  if (grid && !bytes.empty()) GridFromBuffer(grid.get(), bytes.data());
  return grid;
}

// A k outside 1 to 9 reads as background, but the position is not checked: (r, c) must be an
// interior pixel.
std::uint8_t NeighbourAt(const PixelGrid& grid, std::int32_t r, std::int32_t c, int k) {
  if (k < 1 || k > 9) return PIXEL_BACKGROUND;
  return grid[r + kRowOffset[k]][c + kColOffset[k]];
}

bool IsEndPoint(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  int objects = 0;
  // Stops at 8, since neighbour 9 is north again and would be counted twice. An isolated pixel has
  // a sum of 0 and is no end point.
  for (int k = 1; k <= 8; ++k) objects += IsObjectOrMarked(NeighbourAt(grid, r, c, k)) ? 1 : 0;
  return objects == 1;
}

int CountNonBackground(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  int count = 0;
  for (int k = 1; k <= 8; ++k) count += NeighbourAt(grid, r, c, k) != PIXEL_BACKGROUND ? 1 : 0;
  return count;
}

// Counts the steps from non-object to object around the closed ring. With just north and east set,
// the walk enters an object at k = 3 and at k = 9, giving 2; a ring full of objects gives 0.
int CrossingNumber(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  if (grid[r][c] == PIXEL_BACKGROUND) return 0;
  // A mark still counts as object until the sweep.
  auto asObject = [](std::uint8_t v) { return v == PIXEL_MARKED ? PIXEL_OBJECT : v; };
  std::uint8_t previous = asObject(NeighbourAt(grid, r, c, 1));
  int crossings = 0;
  for (int k = 2; k <= 9; ++k) {
    const std::uint8_t current = asObject(NeighbourAt(grid, r, c, k));
    if (current == PIXEL_OBJECT && previous != PIXEL_OBJECT) ++crossings;
    previous = current;
  }
  return crossings;
}

void MarkPixel(PixelGrid& grid, std::int32_t r, std::int32_t c) { grid[r][c] = PIXEL_MARKED; }

// Turns marks into background and returns how many there were, so 0 means the grid was left
// unchanged.
std::int64_t SweepMarked(PixelGrid& grid) {
  std::int64_t swept = 0;
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    std::uint8_t* row = grid[r];
    for (std::int32_t c = 0; c < grid.cols; ++c) {
      if (row[c] == PIXEL_MARKED) {
        row[c] = PIXEL_BACKGROUND;
        ++swept;
      }
    }
  }
  return swept;
}

}  // namespace ostrelo
