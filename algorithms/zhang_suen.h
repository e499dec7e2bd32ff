#pragma once

#include "algorithms/pixel_grid.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

// Worker body: two alternating passes, north-west first, until a pass deletes
// nothing; hands the grid to WorkerEnd. Each pass looks only at the pixels
// whose neighbourhood changed, unless the grid holds values other than 0, 50
// and 255.
int ZhangSuenThread(GridPtr grid, WorkerContext& run);

// The same run with every pass scanning every interior pixel: the readable
// method, which the worker must match publish for publish.
int PlainZhangSuenThread(GridPtr grid, WorkerContext& run);

}  // namespace ostrelo
