// A run's history as the frames of its animation.
#pragma once

#include <memory>

#include "export/animation_export.h"
#include "run/run_history.h"

namespace ostrelo {

// The frames `history` holds now (a run still going may add more later; the
// animation takes those already there), each with its palette: the grey
// ramp or black-and-white. Stages start where a frame's stage differs from
// the frame before. The source keeps the history alive.
AnimationSource AnimationSourceOf(std::shared_ptr<const RunHistory> history);

}  // namespace ostrelo
