// ostrelo-batch's animation: the run's frames as an animated GIF.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_options.h"
#include "run/run_control.h"

namespace ostrelo {

struct AnimationOutcome {
  std::optional<std::string> failure;
  std::vector<std::int64_t> framesWritten;  // the publish number of each frame in the file
};

// Writes the kept frames of `run`'s ended run (see SampleFrames for which)
// to `options.animation`; the run must have kept every frame. The frames are
// exactly the images --frames writes. The file appears only once complete.
AnimationOutcome WriteAnimation(const RunControl& run, const BatchOptions& options);

}  // namespace ostrelo
