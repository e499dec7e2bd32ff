#pragma once

#include <array>
#include <cstdint>

#include "algorithms/pixel_grid.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

// Worker body: two alternating passes, north-west first, until a pass deletes
// nothing; hands the grid to WorkerEnd. Each pass decides 64 pixels at a
// time, or only the pixels whose neighbourhood changed (fast_thinning.h),
// unless the grid holds values other than 0, 50 and 255.
int ZhangSuenThread(GridPtr grid, WorkerContext& run);

// The same run with every pass scanning every interior pixel: the readable
// method, which the worker must match publish for publish.
int PlainZhangSuenThread(GridPtr grid, WorkerContext& run);

// The method's own tests, for the pixel inspector; the run decides with
// ZhangSuenShouldDelete, which is made of the others.
namespace detail {

enum class ZhangSuenPass { NorthWest, SouthEast };

// Condition 1 on the number of neighbours that are not background.
bool ZhangSuenCountHolds(int nonBackground);
// Conditions 3 and 4 of `pass`. Interior positions only.
std::array<bool, 2> ZhangSuenDirectionConditions(ZhangSuenPass pass, const PixelGrid& grid, std::int32_t r,
                                                 std::int32_t c);
// The pass marks (r, c): an object pixel meeting conditions 1 to 4.
bool ZhangSuenShouldDelete(ZhangSuenPass pass, const PixelGrid& grid, std::int32_t r, std::int32_t c);

}  // namespace detail

}  // namespace ostrelo
