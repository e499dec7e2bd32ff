// Why a pixel of a skeleton stays or goes when its spurs are pruned to a
// length L, for `ostrelo-batch --explain` on the frames of a pruning: the
// branch the pixel lies on, its length, and whether that branch is a spur
// the pruning takes away, with the length it has when its turn comes.
#pragma once

#include <cstdint>

#include "algorithms/pixel_explanation.h"

namespace ostrelo {

// Every pixel of `frame` that is not background (object or marked) is
// skeleton. The verdict names the branch's length and L as %1 and %2.
PixelExplanation ExplainPruning(const PixelGrid& frame, std::int32_t r, std::int32_t c, double limit);

}  // namespace ostrelo
