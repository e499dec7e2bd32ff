#pragma once

#include "algorithms/pixel_grid.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

// The four templates, one per side: top, left, bottom, right.
extern const Template kStentifordTemplates[4];

// True when the centre is not 0, or when every template cell other than 10
// equals the grid cell under it.
bool MatchTemplate(const Template& cells, const PixelGrid& grid, std::int32_t r, std::int32_t c);

// Worker body: thins `grid` in place, four passes an iteration, until an
// iteration marks nothing; hands the grid to WorkerEnd.
int StentifordThread(GridPtr grid, WorkerContext& run);

}  // namespace ostrelo
