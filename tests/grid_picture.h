// Grids drawn as pictures, for tests: '#' object (0), '.' background (255),
// 'm' marked (50).
#pragma once

#include <string>
#include <vector>

#include "algorithms/pixel_grid.h"

namespace ostrelo::test {

inline GridPtr Grid(const std::vector<std::string>& picture) {
  const auto rows = static_cast<std::int32_t>(picture.size());
  const auto cols = rows ? static_cast<std::int32_t>(picture[0].size()) : 0;
  GridPtr grid = CreateGrid(rows, cols);
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      const char ch = picture[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      (*grid)[r][c] = ch == '#' ? PIXEL_OBJECT : ch == 'm' ? PIXEL_MARKED : PIXEL_BACKGROUND;
    }
  }
  return grid;
}

// The inverse of Grid; values other than 0, 50 and 255 show as '?'.
inline std::vector<std::string> Picture(const PixelGrid& grid) {
  std::vector<std::string> picture;
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    std::string line;
    for (std::int32_t c = 0; c < grid.cols; ++c) {
      const std::uint8_t v = grid[r][c];
      line += v == PIXEL_OBJECT ? '#' : v == PIXEL_MARKED ? 'm' : v == PIXEL_BACKGROUND ? '.' : '?';
    }
    picture.push_back(line);
  }
  return picture;
}

// A thick ring: several steps of every method, and a hole, so the medial
// axis meets an inner border too.
inline const std::vector<std::string> kRingPicture = {
    "..............",
    "..##########..",
    ".############.",
    ".####....####.",
    ".####....####.",
    ".############.",
    ".############.",
    "..............",
};

}  // namespace ostrelo::test
