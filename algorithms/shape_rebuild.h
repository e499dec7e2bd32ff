// The shape rebuilt from a skeleton that carries enough to rebuild it.
//
// Morphological skeleton: every skeleton cell of step k dilated k times by
// the 3x3 square; exactly the object.
//
// Medial axis: every skeleton pixel p is the centre of the disk
// {q : d(p, q) <= D(p)} under the run's metric, D(p) the exact distance from p
// to its nearest border pixel (an object pixel with a background neighbour).
// The run shows D truncated and compares Euclidean distances with a small
// tolerance, so the rebuild measures D again, exactly (squared, for the
// Euclidean metric). No disk reaches the background: let b be the background
// pixel nearest to p and n the pixel one step from b toward p (diagonally when
// b and p share neither row nor column). n is nearer to p than b under each
// of the three metrics, so it is no background pixel, and it lies inside the
// picture's frame since p does; it is an object pixel next to b, a border
// pixel. So D(p) <= d(p, n) < d(p, b). Object pixels of the outermost rows
// and columns, which the run keeps as they are without measuring them, are
// disks of radius 0.
//
// Object pixels no disk covers are kept apart (REBUILD_MISSING, red under the
// black-and-white palette). Thinning keeps no distances, so its skeleton
// rebuilds nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "algorithms/pixel_grid.h"

namespace ostrelo {

inline constexpr std::uint8_t REBUILD_MISSING = PIXEL_MARKED;

struct ShapeRebuild {
  GridPtr picture;                // 0 rebuilt, REBUILD_MISSING object not rebuilt, 255 background
  std::int64_t objectPixels = 0;  // in the run's input
  std::int64_t recovered = 0;     // of those, rebuilt

  // The share of the object rebuilt, 1 for an empty object.
  double Share() const {
    return objectPixels == 0 ? 1.0 : static_cast<double>(recovered) / static_cast<double>(objectPixels);
  }
};

// From the run's input, whose skeleton it finds again with each cell's step.
// None when memory runs out.
std::optional<ShapeRebuild> RebuildFromMorphologicalSkeleton(const PixelGrid& input);

// From the run's input and the skeleton a medial-axis run ended on (0 on
// 255), with the run's metric. None when memory runs out.
std::optional<ShapeRebuild> RebuildFromMedialAxis(const PixelGrid& input, const PixelGrid& skeleton,
                                                  std::uint8_t metric);

// The exact distance from every cell to the nearest border pixel of `input`
// (squared under the Euclidean metric); -1 where there is no border pixel at
// all. Row-major. None when memory runs out.
std::optional<std::vector<std::int64_t>> ExactBorderDistances(const PixelGrid& input, std::uint8_t metric);

}  // namespace ostrelo
