/*
 * Rebuilds a shape from its skeleton and counts how much of the object comes back. For the medial
 * axis, ExactBorderDistances measures from the border pixels, CentreRadii turns the distances into
 * disk radii, and either CoverByDisks (Euclidean) or CoverBySweeps (the other metrics) paints the
 * union of the disks. The morphological route takes a step per cell from the erosion depths and
 * leaves the painting to RebuildFromSkeletonSteps. Both end in Finish, which compares the painted
 * grid with the input. Distances and radii are row-major vectors addressed through Index, and a
 * negative radius or step means no centre.
 */
#include "algorithms/shape_rebuild.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "algorithms/border_walk.h"
#include "algorithms/medial_axis.h"
#include "algorithms/morphological_skeleton.h"

namespace ostrelo {
namespace {

// Stands for "no seed reached". A quarter of the maximum leaves room for the + 1 of a sweep, and
// min(kFar, kFar + 1) keeps unreached cells at exactly kFar.
constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max() / 4;

// Widened before multiplying: 50000 rows of 50000 columns already exceed 32 bits.
std::size_t Index(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  return static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.cols) + static_cast<std::size_t>(c);
}

// Marks the object pixels nothing covered and counts the rest.
ShapeRebuild Finish(const PixelGrid& input, GridPtr covered) {
  // `covered` must be non-null and of the input's size. It is edited in place and then becomes the
  // picture, so no second grid is needed.
  ShapeRebuild rebuild;
  for (std::int32_t r = 0; r < input.rows; ++r) {
    for (std::int32_t c = 0; c < input.cols; ++c) {
      std::uint8_t& cell = (*covered)[r][c];
      if (input[r][c] != PIXEL_OBJECT) continue;  // no rule ever covers it: see the header
      ++rebuild.objectPixels;
      if (cell == PIXEL_OBJECT) {
        ++rebuild.recovered;
      } else {
        cell = REBUILD_MISSING;
      }
    }
  }
  rebuild.picture = std::move(covered);
  return rebuild;
}

// Two sweeps of a distance whose every step costs 1: to the four side
// neighbours (city-block) or all eight (chessboard). Exact for both.
void ChamferSweeps(const PixelGrid& grid, std::vector<std::int64_t>& d, bool diagonals) {
  // Positions outside the grid read as kFar, so the outermost rows and columns need no case of
  // their own.
  auto at = [&](std::int32_t r, std::int32_t c) {
    return r < 0 || c < 0 || r >= grid.rows || c >= grid.cols ? kFar : d[Index(grid, r, c)];
  };
  // The first sweep carries distances down and to the right, reading only cells it has already
  // updated. In one row of five with a seed in column 3 it leaves columns 0 to 2 at kFar and sets
  // column 4 to 1.
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    for (std::int32_t c = 0; c < grid.cols; ++c) {
      std::int64_t best = std::min(at(r - 1, c), at(r, c - 1));
      if (diagonals) best = std::min({best, at(r - 1, c - 1), at(r - 1, c + 1)});
      d[Index(grid, r, c)] = std::min(d[Index(grid, r, c)], best + 1);
    }
  }
  // The second sweep has to run in the opposite order to bring in seeds from below and from the
  // right; the same row becomes 3, 2, 1, 0, 1.
  for (std::int32_t r = grid.rows - 1; r >= 0; --r) {
    for (std::int32_t c = grid.cols - 1; c >= 0; --c) {
      std::int64_t best = std::min(at(r + 1, c), at(r, c + 1));
      if (diagonals) best = std::min({best, at(r + 1, c + 1), at(r + 1, c - 1)});
      d[Index(grid, r, c)] = std::min(d[Index(grid, r, c)], best + 1);
    }
  }
}

// The squared Euclidean distance, exactly: the nearest seed of each column,
// then along each row the lower envelope of the parabolas those give.
void SquaredEuclidean(const PixelGrid& grid, std::vector<std::int64_t>& d) {
  const std::int32_t rows = grid.rows;
  const std::int32_t cols = grid.cols;
  // Down and then up each column, giving plain vertical distances; they are squared only in the
  // row pass. A column without a seed stays at kFar throughout.
  for (std::int32_t c = 0; c < cols; ++c) {
    for (std::int32_t r = 1; r < rows; ++r) {
      d[Index(grid, r, c)] = std::min(d[Index(grid, r, c)], d[Index(grid, r - 1, c)] + 1);
    }
    for (std::int32_t r = rows - 2; r >= 0; --r) {
      d[Index(grid, r, c)] = std::min(d[Index(grid, r, c)], d[Index(grid, r + 1, c)] + 1);
    }
  }
  std::vector<std::int64_t> g(static_cast<std::size_t>(cols));
  std::vector<std::int32_t> apex(static_cast<std::size_t>(cols));
  std::vector<double> from(static_cast<std::size_t>(cols) + 1);
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      const std::int64_t vertical = d[Index(grid, r, c)];
      // kFar is tested before squaring because its square would overflow.
      g[static_cast<std::size_t>(c)] = vertical >= kFar ? kFar : vertical * vertical;
    }
    // The parabola of column q: (x - q)^2 + g[q]; where two meet, as a real.
    auto meet = [&](std::int32_t p, std::int32_t q) {
      // Needs p < q, which holds since columns are pushed in increasing order. With g 0 at column
      // 0 and 4 at column 2 the result is (8 - 0) / 4 = 2, where both parabolas have height 4.
      return (static_cast<double>(g[static_cast<std::size_t>(q)] + std::int64_t{q} * q) -
              static_cast<double>(g[static_cast<std::size_t>(p)] + std::int64_t{p} * p)) /
             (2.0 * (q - p));
    };
    std::int32_t count = 0;
    for (std::int32_t q = 0; q < cols; ++q) {
      if (g[static_cast<std::size_t>(q)] >= kFar) continue;
      // If the new parabola overtakes the last one no later than where that one starts, the last
      // is nowhere lowest and goes. With g = 0, 9, 0, column 1 starts at 5 but column 2 meets it
      // at -3, so it is dropped and column 2 starts at 1.
      while (count > 0 && meet(apex[static_cast<std::size_t>(count - 1)], q) <= from[static_cast<std::size_t>(count - 1)]) {
        --count;
      }
      // Minus infinity lets the first parabola serve the row from its left edge, and keeps the
      // loop above from ever popping it.
      from[static_cast<std::size_t>(count)] =
          count == 0 ? -std::numeric_limits<double>::infinity() : meet(apex[static_cast<std::size_t>(count - 1)], q);
      apex[static_cast<std::size_t>(count)] = q;
      ++count;
    }
    // x and the starts in `from` both increase, so k only moves forward and the row is filled in
    // one walk.
    std::int32_t k = 0;
    for (std::int32_t x = 0; x < cols; ++x) {
      // A seed makes its column finite on every row, so an empty envelope means the grid has no
      // seed at all.
      if (count == 0) {
        d[Index(grid, r, x)] = kFar;
        continue;
      }
      while (k + 1 < count && from[static_cast<std::size_t>(k + 1)] <= x) ++k;
      const std::int32_t q = apex[static_cast<std::size_t>(k)];
      d[Index(grid, r, x)] = std::int64_t{x - q} * (x - q) + g[static_cast<std::size_t>(q)];
    }
  }
}

// Disks under a metric whose every step costs 1: a cell is covered when
// some centre's radius less its distance to the cell is 0 or more.
GridPtr CoverBySweeps(const PixelGrid& skeleton, const std::vector<std::int64_t>& radius, bool diagonals) {
  // -kFar marks a cell that is no centre; negated below, it becomes the sweeps' unreached value.
  std::vector<std::int64_t> reach(radius.size(), -kFar);
  for (std::int32_t r = 0; r < skeleton.rows; ++r) {
    for (std::int32_t c = 0; c < skeleton.cols; ++c) {
      const std::size_t i = Index(skeleton, r, c);
      if (skeleton[r][c] == PIXEL_OBJECT && radius[i] >= 0) reach[i] = radius[i];
    }
  }
  // The chamfer sweeps again, on the negated reach.
  for (std::int64_t& value : reach) value = -value;
  // The sweeps now yield the smallest distance minus radius. A centre of radius 2 starts at -2, so
  // a cell two steps away gets 0 and is covered, while one three steps away gets 1 and is not.
  ChamferSweeps(skeleton, reach, diagonals);
  // CreateGrid leaves its cells undefined, so the loop below has to write every one.
  GridPtr covered = CreateGrid(skeleton.rows, skeleton.cols);
  if (!covered) return covered;
  for (std::int32_t r = 0; r < skeleton.rows; ++r) {
    for (std::int32_t c = 0; c < skeleton.cols; ++c) {
      (*covered)[r][c] = reach[Index(skeleton, r, c)] <= 0 ? PIXEL_OBJECT : PIXEL_BACKGROUND;
    }
  }
  return covered;
}

// Needs n >= 0. The square root in double can round either way for large n, so the two loops
// correct it to the exact floor: 8 gives 2, 9 gives 3.
std::int64_t FloorSqrt(std::int64_t n) {
  auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
  while (root * root > n) --root;
  while ((root + 1) * (root + 1) <= n) ++root;
  return root;
}

// Euclidean disks row by row: each disk is a run of columns on each of its
// rows; a row keeps, for each first column, the farthest last one.
GridPtr CoverByDisks(const PixelGrid& skeleton, const std::vector<std::int64_t>& squaredRadius) {
  const std::int32_t rows = skeleton.rows;
  const std::int32_t cols = skeleton.cols;
  std::vector<std::vector<std::int32_t>> lastFrom(static_cast<std::size_t>(rows));
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      if (skeleton[r][c] != PIXEL_OBJECT) continue;
      const std::int64_t r2 = squaredRadius[Index(skeleton, r, c)];
      if (r2 < 0) continue;
      const std::int64_t reach = FloorSqrt(r2);
      // With a squared radius of 5 the reach is 2: rows at distance 0 and 1 get a half width of 2,
      // rows at distance 2 a half width of 1. Since |dy| <= reach, r2 - dy * dy is never negative.
      for (std::int64_t dy = -reach; dy <= reach; ++dy) {
        const std::int64_t row = r + dy;
        if (row < 0 || row >= rows) continue;
        const std::int64_t half = FloorSqrt(r2 - dy * dy);
        std::vector<std::int32_t>& line = lastFrom[static_cast<std::size_t>(row)];
        if (line.empty()) line.assign(static_cast<std::size_t>(cols), -1);
        // Runs are clipped to the frame, since a disk may extend past it.
        const auto first = static_cast<std::int32_t>(std::max<std::int64_t>(0, c - half));
        const auto last = static_cast<std::int32_t>(std::min<std::int64_t>(cols - 1, c + half));
        // Of the runs starting in the same column, the longest contains the others, so only its
        // end is kept.
        line[static_cast<std::size_t>(first)] = std::max(line[static_cast<std::size_t>(first)], last);
      }
    }
  }
  // Must start blank: rows no disk touched have an empty line and are not written below.
  GridPtr covered = CreateBlankGrid(rows, cols);
  if (!covered) return covered;
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::vector<std::int32_t>& line = lastFrom[static_cast<std::size_t>(r)];
    // The farthest end among the runs started so far. Runs 1..3 and 2..5 raise it to 3 and then 5,
    // so columns 1 to 5 are painted and column 0 is not.
    std::int32_t coveredTo = -1;
    for (std::int32_t c = 0; c < static_cast<std::int32_t>(line.size()); ++c) {
      coveredTo = std::max(coveredTo, line[static_cast<std::size_t>(c)]);
      if (c <= coveredTo) (*covered)[r][c] = PIXEL_OBJECT;
    }
  }
  return covered;
}

}  // namespace

std::optional<std::vector<std::int64_t>> ExactBorderDistances(const PixelGrid& input, std::uint8_t metric) {
  try {
    std::vector<std::int64_t> d(static_cast<std::size_t>(input.rows) * static_cast<std::size_t>(input.cols), kFar);
    // Only interior pixels are tested as seeds, because a border test looks at neighbours.
    for (std::int32_t r = 1; r < input.rows - 1; ++r) {
      for (std::int32_t c = 1; c < input.cols - 1; ++c) {
        if (IsBorderPixel(input, r, c)) d[Index(input, r, c)] = 0;
      }
    }
    if (metric == METRIC_EUCLIDEAN) {
      SquaredEuclidean(input, d);
    } else {
      // Any metric other than Euclidean and chessboard is measured as city-block.
      ChamferSweeps(input, d, metric == METRIC_CHESSBOARD);
    }
    for (std::int64_t& value : d) value = value >= kFar / 2 ? -1 : value;
    return d;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

namespace {

// Each centre's radius: its distance for an interior object pixel of the
// input; 0 for an outermost one, which the run keeps as it was without
// measuring it; and for anything else none.
std::optional<std::vector<std::int64_t>> CentreRadii(const PixelGrid& input, std::uint8_t metric) {
  // The distances cover background cells too, so those are cleared below. Without a border pixel,
  // interior object cells keep -1 and cover nothing.
  std::optional<std::vector<std::int64_t>> radius = ExactBorderDistances(input, metric);
  if (!radius) return radius;
  for (std::int32_t r = 0; r < input.rows; ++r) {
    for (std::int32_t c = 0; c < input.cols; ++c) {
      std::int64_t& cell = (*radius)[Index(input, r, c)];
      const bool interior = r > 0 && c > 0 && r < input.rows - 1 && c < input.cols - 1;
      if (input[r][c] != PIXEL_OBJECT) {
        cell = -1;
      } else if (!interior) {
        cell = 0;
      }
    }
  }
  return radius;
}

}  // namespace

std::optional<ShapeRebuild> RebuildFromMedialAxis(const PixelGrid& input, const PixelGrid& skeleton,
                                                  std::uint8_t metric) {
  // Skeleton positions index the radii laid out for the input, so both grids need the same size.
  if (skeleton.rows != input.rows || skeleton.cols != input.cols) return std::nullopt;
  std::optional<std::vector<std::int64_t>> radius = CentreRadii(input, metric);
  if (!radius) return std::nullopt;
  try {
    // The radii are squared only under the Euclidean metric, which is why the choice of painter
    // has to follow the metric they were measured with.
    GridPtr covered = metric == METRIC_EUCLIDEAN ? CoverByDisks(skeleton, *radius)
                                                 : CoverBySweeps(skeleton, *radius, metric == METRIC_CHESSBOARD);
    if (!covered) return std::nullopt;
    return Finish(input, std::move(covered));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<ShapeRebuild> RebuildFromMorphologicalSkeleton(const PixelGrid& input) {
  const std::optional<ErosionDepths> depths = MeasureErosionDepths(input);
  if (!depths) return std::nullopt;
  try {
    // Indexed by input position, so this relies on one depth per cell; -1 marks cells outside the
    // skeleton.
    std::vector<std::int32_t> steps(depths->depth.size(), -1);
    for (std::int32_t r = 0; r < input.rows; ++r) {
      for (std::int32_t c = 0; c < input.cols; ++c) {
        steps[Index(input, r, c)] = SkeletonStepOf(*depths, r, c).value_or(-1);
      }
    }
    GridPtr covered = RebuildFromSkeletonSteps(input.rows, input.cols, steps);
    if (!covered) return std::nullopt;
    return Finish(input, std::move(covered));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace ostrelo
