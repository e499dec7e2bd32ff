// One pixel of one frame explained by the method's own tests, as the JSON
// object `ostrelo-batch --explain` writes, for the page's inspector.
#pragma once

#include <cstdint>
#include <string>

#include "algorithms/pixel_grid.h"

namespace ostrelo {

// `frame` is frame `frameIndex` of a run of `method` on `input`; (row, col)
// lies inside both. Empty when memory runs out.
std::string ExplainAsJson(int method, const PixelGrid& frame, std::int64_t frameIndex, const PixelGrid& input,
                          std::int32_t row, std::int32_t col);

}  // namespace ostrelo
