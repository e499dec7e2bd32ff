#pragma once

#include <cstddef>
#include <optional>

#include "algorithms/pixel_grid.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

// The four templates, one per side: top, left, bottom, right.
extern const Template kStentifordTemplates[4];

// The template of the pass that made frame `frameIndex` of a run: each pass
// publishes once, in template order, and frame 0 is the run's input, which
// no pass made. The progress window and the inspector both show it.
std::optional<Template> StentifordTemplateOfFrame(std::size_t frameIndex);

// True when the centre is not 0, or when every template cell other than 10
// equals the grid cell under it.
bool MatchTemplate(const Template& cells, const PixelGrid& grid, std::int32_t r, std::int32_t c);

// Worker body: thins `grid` in place, four passes an iteration, until an
// iteration marks nothing; hands the grid to WorkerEnd. Each pass decides 64
// pixels at a time, or only the pixels whose neighbourhood changed
// (fast_thinning.h), unless the grid holds values other than 0, 50 and 255.
int StentifordThread(GridPtr grid, WorkerContext& run);

// The same run with every pass scanning every interior pixel in its order:
// the readable method, which the worker must match publish for publish.
int PlainStentifordThread(GridPtr grid, WorkerContext& run);

namespace detail {

// A pass with template `cells` marks (r, c): the template matches, the
// crossing number is 1 and the pixel is not an end point. Interior positions only.
bool StentifordShouldMark(const Template& cells, const PixelGrid& grid, std::int32_t r, std::int32_t c);

}  // namespace detail

}  // namespace ostrelo
