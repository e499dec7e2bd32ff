// The morphological skeleton by erosions and openings with the 3x3 square B:
//
//     S = union over k of Sk,   Sk = E^k(X) - opening(E^k(X)),
//
// E the erosion by B, cells outside the picture being background, and the
// object X the cells that are exactly 0. The shape comes back from it:
// X = union over k of Sk dilated k times by B.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "algorithms/pixel_grid.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

// What a step of the run shows, under the grey palette: E^k still to erode in
// black, the cells k adds in light grey, the skeleton found before k in dark
// grey. The last frame shows the skeleton in black on white.
inline constexpr std::uint8_t MORPH_ERODING = 0;
inline constexpr std::uint8_t MORPH_SKELETON_SO_FAR = 96;
inline constexpr std::uint8_t MORPH_ADDED = 176;

// How many times a cell can be eroded and stay: it is in E^k exactly for k up
// to its depth, the square of side 2k+1 around it lying inside the picture and
// in X. -1 for a cell outside X. Row-major.
struct ErosionDepths {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::vector<std::int32_t> depth;

  std::int32_t At(std::int32_t r, std::int32_t c) const {
    return depth[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
  }
};

// Two sweeps of the chessboard distance to the nearest cell outside X, the
// picture's surroundings included; none when memory runs out.
std::optional<ErosionDepths> MeasureErosionDepths(const PixelGrid& grid);

// The k that puts (r, c) in the skeleton, or none: a cell is in Sk exactly
// when its depth is k and no cell of its 3x3 block is deeper, since
// opening(E^k) is E^(k+1) dilated by B.
std::optional<std::int32_t> SkeletonStepOf(const ErosionDepths& depths, std::int32_t r, std::int32_t c);

// The depth of one cell read straight from the grid by growing squares, for
// the inspector, which has no depth map; -1 outside X.
std::int32_t ErosionDepthAt(const PixelGrid& grid, std::int32_t r, std::int32_t c);

// Worker body: one step per erosion k, each showing the skeleton so far, E^k
// and what k adds; then the skeleton alone, which it hands to WorkerEnd
// (0 on 255). An empty object gives that last frame alone.
int MorphologicalSkeletonThread(GridPtr grid, WorkerContext& run);

// The skeleton and the rebuilt shape by the definition, erosion after
// erosion: the oracle of the tests. Grids of 0 (in) and 255 (out).
GridPtr PlainMorphologicalSkeleton(const PixelGrid& grid);
// union over k of Sk dilated k times by B, given each skeleton cell's k
// (-1 outside the skeleton, row-major).
GridPtr RebuildFromSkeletonSteps(std::int32_t rows, std::int32_t cols, const std::vector<std::int32_t>& steps);

}  // namespace ostrelo
