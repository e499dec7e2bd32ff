// Which frames of a run an animation keeps.
//
// Rule: a run of n frames (numbered 1 to n) with n <= maxFrames keeps them
// all. A longer run keeps the required frames: the first, the last, and both
// sides of every stage boundary (the last frame of a stage and the first of
// the next). The other m = maxFrames - required frames come from the rest R
// (the frames not required, in order): R is cut into m equal slices and the
// frame at the middle of each is kept, R[floor((2j + 1) |R| / 2m)] for
// j = 0 .. m-1. So a long run keeps exactly maxFrames frames. When the
// required ones alone are more, it keeps the first and the last, then the
// first frame of each stage, then the frame before each, in run order, as
// many as maxFrames allows.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ostrelo {

inline constexpr std::int64_t kDefaultMaxFrames = 300;

// The kept frame numbers in increasing order. `stageStarts` are the numbers
// of the first frames of every stage after the first; numbers outside 2..n
// are ignored. Empty for a run without frames.
std::vector<std::int64_t> SampleFrames(std::int64_t frameCount, std::span<const std::int64_t> stageStarts,
                                       std::int64_t maxFrames);

}  // namespace ostrelo
