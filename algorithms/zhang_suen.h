#pragma once

#include "algorithms/pixel_grid.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

// Worker body: two alternating passes, north-west first, until a pass deletes
// nothing; hands the grid to WorkerEnd.
int ZhangSuenThread(GridPtr grid, WorkerContext& run);

}  // namespace ostrelo
