#pragma once

#include <cstdint>

#include "algorithms/pixel_grid.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

// Worker body: two alternating subiterations, the first one first, until two
// in a row delete nothing (the second of them is not shown); hands the grid
// to WorkerEnd. Each subiteration decides 64 pixels at a time, or only the
// pixels whose neighbourhood changed (fast_thinning.h), unless the grid holds
// values other than 0, 50 and 255.
int GuoHallThread(GridPtr grid, WorkerContext& run);

// The same run with every subiteration scanning every interior pixel: the
// readable method, which the worker must match publish for publish.
int PlainGuoHallThread(GridPtr grid, WorkerContext& run);

// The method's own tests, for the pixel inspector; the run decides with
// GuoHallShouldDelete, which is made of the others. A neighbour counts as
// object when it is not background, so a mark counts as the object it was.
namespace detail {

enum class GuoHallSubiteration { First, Second };

// C(P): how many of the four side neighbours (E, N, W, S) are background
// while one of the two neighbours after it, counter-clockwise, is not.
int GuoHallConnectivity(const PixelGrid& grid, std::int32_t r, std::int32_t c);
// N(P): the smaller of N1 and N2, the object pairs counted two ways round.
int GuoHallNeighbourPairs(const PixelGrid& grid, std::int32_t r, std::int32_t c);
bool GuoHallPairsHold(int pairs);
// The subiteration's own test: in the first, (NE or N or not SE) and E is
// false; in the second, (SW or S or not NW) and W is false.
bool GuoHallDirectionHolds(GuoHallSubiteration which, const PixelGrid& grid, std::int32_t r, std::int32_t c);
// The subiteration marks (r, c): an object pixel meeting all three. Interior
// positions only.
bool GuoHallShouldDelete(GuoHallSubiteration which, const PixelGrid& grid, std::int32_t r, std::int32_t c);

}  // namespace detail

}  // namespace ostrelo
