// ostrelo-batch's animation: the run's frames as an animated GIF.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_options.h"

namespace ostrelo {

struct AnimationOutcome {
  std::optional<std::string> failure;
  std::vector<std::int64_t> framesWritten;  // the publish number of each frame in the file
};

// Runs `options.method` on INPUT at `options.threshold` and writes the kept
// frames to `options.animation` (see SampleFrames for which). The frames are
// exactly the images --frames writes. The file appears only once complete.
AnimationOutcome WriteAnimation(const BatchOptions& options);

// `"animation_frames":[...]` for the --stats line.
std::string AnimationFramesField(const std::vector<std::int64_t>& frames);

}  // namespace ostrelo
