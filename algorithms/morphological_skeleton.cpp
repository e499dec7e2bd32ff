// The morphological skeleton, computed from one map of erosion depths rather
// than by eroding the whole picture once per step.
//
// Why the depth map gives the sets of the definition: with B the 3x3 square
// and the picture's surroundings background, a cell is in E^k(X) exactly when
// the square of side 2k+1 around it lies in the picture and in X, that is
// when its chessboard distance to the nearest cell outside X (the
// surroundings included) is more than k. Call that distance minus one the
// cell's depth. opening(E^k) = E^(k+1) dilated by B, so a cell of E^k is in
// its opening exactly when a cell of its 3x3 block has depth k+1 or more; a
// cell of depth above k always is (itself). So Sk holds the cells of depth k
// with no deeper cell beside them. Both the run and the inspector use this;
// the plain erosions stay below as the oracle of the tests.
#include "algorithms/morphological_skeleton.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace ostrelo {
namespace {

constexpr std::int32_t kNone = -1;

bool InPicture(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  return r >= 0 && c >= 0 && r < grid.rows && c < grid.cols;
}

}  // namespace

std::optional<ErosionDepths> MeasureErosionDepths(const PixelGrid& grid) {
  ErosionDepths map;
  map.rows = grid.rows;
  map.cols = grid.cols;
  try {
    map.depth.resize(static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.cols));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  const auto cols = static_cast<std::size_t>(grid.cols);
  auto at = [&](std::int32_t r, std::int32_t c) -> std::int32_t& {
    return map.depth[static_cast<std::size_t>(r) * cols + static_cast<std::size_t>(c)];
  };
  // The chessboard distance to the nearest cell outside X, the surroundings
  // at distance 0; the forward sweep looks up and left, the backward down and right.
  auto seen = [&](std::int32_t r, std::int32_t c) { return InPicture(grid, r, c) ? at(r, c) : 0; };
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    for (std::int32_t c = 0; c < grid.cols; ++c) {
      if (grid[r][c] != PIXEL_OBJECT) {
        at(r, c) = 0;
        continue;
      }
      at(r, c) = 1 + std::min({seen(r - 1, c - 1), seen(r - 1, c), seen(r - 1, c + 1), seen(r, c - 1)});
    }
  }
  for (std::int32_t r = grid.rows - 1; r >= 0; --r) {
    for (std::int32_t c = grid.cols - 1; c >= 0; --c) {
      if (at(r, c) == 0) continue;
      at(r, c) = std::min(at(r, c),
                          1 + std::min({seen(r + 1, c + 1), seen(r + 1, c), seen(r + 1, c - 1), seen(r, c + 1)}));
    }
  }
  for (std::int32_t& d : map.depth) d -= 1;
  return map;
}

std::optional<std::int32_t> SkeletonStepOf(const ErosionDepths& depths, std::int32_t r, std::int32_t c) {
  const std::int32_t k = depths.At(r, c);
  if (k < 0) return std::nullopt;
  for (std::int32_t dr = -1; dr <= 1; ++dr) {
    for (std::int32_t dc = -1; dc <= 1; ++dc) {
      const std::int32_t nr = r + dr;
      const std::int32_t nc = c + dc;
      if (nr < 0 || nc < 0 || nr >= depths.rows || nc >= depths.cols) continue;
      if (depths.At(nr, nc) > k) return std::nullopt;
    }
  }
  return k;
}

std::int32_t ErosionDepthAt(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  if (!InPicture(grid, r, c) || grid[r][c] != PIXEL_OBJECT) return kNone;
  // The square of half-side k holds: is the ring at k + 1 inside and in X too?
  for (std::int32_t k = 0;; ++k) {
    const std::int32_t reach = k + 1;
    if (r - reach < 0 || c - reach < 0 || r + reach >= grid.rows || c + reach >= grid.cols) return k;
    for (std::int32_t i = -reach; i <= reach; ++i) {
      if (grid[r - reach][c + i] != PIXEL_OBJECT || grid[r + reach][c + i] != PIXEL_OBJECT ||
          grid[r + i][c - reach] != PIXEL_OBJECT || grid[r + i][c + reach] != PIXEL_OBJECT) {
        return k;
      }
    }
  }
}

namespace {

// Every cell's skeleton step, or kNone; and the deepest step.
struct SkeletonSteps {
  std::vector<std::int32_t> step;
  std::int32_t deepest = kNone;
};

std::optional<SkeletonSteps> FindSkeletonSteps(const ErosionDepths& depths) {
  SkeletonSteps steps;
  try {
    steps.step.assign(depths.depth.size(), kNone);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  std::size_t i = 0;
  for (std::int32_t r = 0; r < depths.rows; ++r) {
    for (std::int32_t c = 0; c < depths.cols; ++c, ++i) {
      steps.deepest = std::max(steps.deepest, depths.depth[i]);
      if (const std::optional<std::int32_t> k = SkeletonStepOf(depths, r, c)) steps.step[i] = *k;
    }
  }
  return steps;
}

// What step k shows at every cell.
void DrawStep(PixelGrid& shown, const ErosionDepths& depths, const SkeletonSteps& steps, std::int32_t k) {
  std::size_t i = 0;
  for (std::int32_t r = 0; r < shown.rows; ++r) {
    std::uint8_t* row = shown[r];
    for (std::int32_t c = 0; c < shown.cols; ++c, ++i) {
      const std::int32_t step = steps.step[i];
      if (depths.depth[i] >= k) {
        row[c] = step == k ? MORPH_ADDED : MORPH_ERODING;
      } else {
        row[c] = step != kNone ? MORPH_SKELETON_SO_FAR : PIXEL_BACKGROUND;
      }
    }
  }
}

// The cells of each depth, so that a step redraws only the cells leaving E^k
// and those it adds: the whole run then costs what the picture does, once.
struct CellsByDepth {
  std::vector<std::uint32_t> cells;     // row-major indices, by depth
  std::vector<std::size_t> firstOfDepth;  // depth d spans [firstOfDepth[d], firstOfDepth[d + 1])
};

std::optional<CellsByDepth> SortByDepth(const ErosionDepths& depths, std::int32_t deepest) {
  CellsByDepth sorted;
  try {
    sorted.firstOfDepth.assign(static_cast<std::size_t>(deepest) + 2, 0);
    for (const std::int32_t d : depths.depth) {
      if (d >= 0) ++sorted.firstOfDepth[static_cast<std::size_t>(d) + 1];
    }
    for (std::size_t d = 1; d < sorted.firstOfDepth.size(); ++d) sorted.firstOfDepth[d] += sorted.firstOfDepth[d - 1];
    sorted.cells.resize(sorted.firstOfDepth.back());
    std::vector<std::size_t> next(sorted.firstOfDepth.begin(), sorted.firstOfDepth.end() - 1);
    for (std::size_t i = 0; i < depths.depth.size(); ++i) {
      const std::int32_t d = depths.depth[i];
      if (d >= 0) sorted.cells[next[static_cast<std::size_t>(d)]++] = static_cast<std::uint32_t>(i);
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return sorted;
}

// From what step k - 1 showed to what step k shows: the cells of depth k - 1
// leave E^k, and those of depth k that are in Sk turn light grey.
void RedrawStep(PixelGrid& shown, const CellsByDepth& sorted, const SkeletonSteps& steps, std::int32_t k) {
  const auto cols = static_cast<std::size_t>(shown.cols);
  auto cell = [&](std::uint32_t i) -> std::uint8_t& { return shown[static_cast<std::int32_t>(i / cols)][i % cols]; };
  const auto depth = static_cast<std::size_t>(k);
  for (std::size_t j = sorted.firstOfDepth[depth - 1]; j < sorted.firstOfDepth[depth]; ++j) {
    const std::uint32_t i = sorted.cells[j];
    cell(i) = steps.step[i] != kNone ? MORPH_SKELETON_SO_FAR : PIXEL_BACKGROUND;
  }
  for (std::size_t j = sorted.firstOfDepth[depth]; j < sorted.firstOfDepth[depth + 1]; ++j) {
    const std::uint32_t i = sorted.cells[j];
    if (steps.step[i] == k) cell(i) = MORPH_ADDED;
  }
}

void DrawSkeleton(PixelGrid& shown, const SkeletonSteps& steps) {
  std::size_t i = 0;
  for (std::int32_t r = 0; r < shown.rows; ++r) {
    for (std::int32_t c = 0; c < shown.cols; ++c, ++i) {
      shown[r][c] = steps.step[i] != kNone ? PIXEL_OBJECT : PIXEL_BACKGROUND;
    }
  }
}

}  // namespace

int MorphologicalSkeletonThread(GridPtr grid, WorkerContext& run) {
  run.WorkerBegin();
  if (!grid) return run.WorkerEnd(std::move(grid));
  std::optional<ErosionDepths> depths = MeasureErosionDepths(*grid);
  std::optional<SkeletonSteps> steps;
  if (depths) steps = FindSkeletonSteps(*depths);
  std::optional<CellsByDepth> sorted;
  if (steps) sorted = SortByDepth(*depths, steps->deepest);
  // Without room for the maps the picture is handed back as it came.
  if (!sorted) return run.WorkerEnd(std::move(grid));
  for (std::int32_t k = 0; k <= steps->deepest; ++k) {
    run.WaitForStep();
    if (run.StopRequested()) break;
    run.UseGreyPalette();
    if (k == 0) {
      DrawStep(*grid, *depths, *steps, k);
    } else {
      RedrawStep(*grid, *sorted, *steps, k);
    }
    run.PublishGrid(*grid, FrameChange::WholeGrid(FrameStage::Thinning));
  }
  // A stopped run still ends on the skeleton found: every step only shows it.
  run.WaitForStep();
  run.UseBinaryPalette();
  DrawSkeleton(*grid, *steps);
  run.PublishGrid(*grid, FrameChange::WholeGrid(FrameStage::Skeleton));
  return run.WorkerEnd(std::move(grid));
}

namespace {

// One erosion or dilation by B, the surroundings background; cells in the set hold 1.
using Plane = std::vector<std::uint8_t>;

Plane ByTheSquare(const Plane& in, std::int32_t rows, std::int32_t cols, bool erode) {
  Plane out(in.size(), 0);
  auto value = [&](std::int32_t r, std::int32_t c) -> std::uint8_t {
    if (r < 0 || c < 0 || r >= rows || c >= cols) return 0;
    return in[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
  };
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      bool all = true;
      bool any = false;
      for (std::int32_t dr = -1; dr <= 1; ++dr) {
        for (std::int32_t dc = -1; dc <= 1; ++dc) {
          all = all && value(r + dr, c + dc) != 0;
          any = any || value(r + dr, c + dc) != 0;
        }
      }
      out[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)] =
          (erode ? all : any) ? 1 : 0;
    }
  }
  return out;
}

GridPtr GridOfPlane(const Plane& plane, std::int32_t rows, std::int32_t cols) {
  GridPtr grid = CreateGrid(rows, cols);
  if (!grid) return grid;
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      (*grid)[r][c] =
          plane[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)] != 0
              ? PIXEL_OBJECT
              : PIXEL_BACKGROUND;
    }
  }
  return grid;
}

}  // namespace

GridPtr PlainMorphologicalSkeleton(const PixelGrid& grid) {
  const std::int32_t rows = grid.rows;
  const std::int32_t cols = grid.cols;
  Plane eroded(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      eroded[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)] =
          grid[r][c] == PIXEL_OBJECT ? 1 : 0;
    }
  }
  Plane skeleton(eroded.size(), 0);
  while (std::find(eroded.begin(), eroded.end(), 1) != eroded.end()) {
    const Plane next = ByTheSquare(eroded, rows, cols, true);
    const Plane opening = ByTheSquare(next, rows, cols, false);
    for (std::size_t i = 0; i < eroded.size(); ++i) skeleton[i] |= eroded[i] & (opening[i] ^ 1);
    eroded = next;
  }
  return GridOfPlane(skeleton, rows, cols);
}

GridPtr RebuildFromSkeletonSteps(std::int32_t rows, std::int32_t cols, const std::vector<std::int32_t>& steps) {
  // Each cell's largest k - (chessboard distance to a skeleton cell of step k),
  // in two sweeps: a cell is covered when that reach is 0 or more.
  constexpr std::int32_t kUnreached = std::numeric_limits<std::int32_t>::min() / 2;
  std::vector<std::int32_t> reach(steps.size(), kUnreached);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i] >= 0) reach[i] = steps[i];
  }
  const auto at = [&](std::int32_t r, std::int32_t c) -> std::int32_t {
    if (r < 0 || c < 0 || r >= rows || c >= cols) return kUnreached;
    return reach[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
  };
  auto set = [&](std::int32_t r, std::int32_t c, std::int32_t value) {
    std::int32_t& cell = reach[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
    cell = std::max(cell, value);
  };
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      set(r, c, std::max({at(r - 1, c - 1), at(r - 1, c), at(r - 1, c + 1), at(r, c - 1)}) - 1);
    }
  }
  for (std::int32_t r = rows - 1; r >= 0; --r) {
    for (std::int32_t c = cols - 1; c >= 0; --c) {
      set(r, c, std::max({at(r + 1, c + 1), at(r + 1, c), at(r + 1, c - 1), at(r, c + 1)}) - 1);
    }
  }
  GridPtr rebuilt = CreateGrid(rows, cols);
  if (!rebuilt) return rebuilt;
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) (*rebuilt)[r][c] = at(r, c) >= 0 ? PIXEL_OBJECT : PIXEL_BACKGROUND;
  }
  return rebuilt;
}

}  // namespace ostrelo
