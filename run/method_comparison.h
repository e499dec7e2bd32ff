// Every method runs to their end on one thresholded image, side by side,
// each on a thread of its own, none pausing and nothing shown: what the
// comparison sheet and the window's comparison show.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace ostrelo {

struct MethodResult {
  int method = 0;              // a method id
  double seconds = 0;          // wall time of the run, from its start to its end
  std::int64_t steps = 0;      // the publishes a run of it shows
  std::int64_t objectLeft = 0; // object pixels in the result
  std::vector<std::uint8_t> pixels;  // the final image, width x height
};

// Runs every method, in the order of their ids, on `image` (width x height
// bytes as the working image holds them). Nothing when memory or a thread
// could not be had, or when `cancel` was set: then every run stops at its
// next test and the call returns as soon as all have.
std::optional<std::vector<MethodResult>> CompareMethods(const std::vector<std::uint8_t>& image, std::int32_t width,
                                                      std::int32_t height, const std::atomic<bool>* cancel = nullptr);

}  // namespace ostrelo
