// The largest single request to operator new since the last reset, so a test
// can show that a loader never asks for memory a short file cannot fill.
#pragma once

#include <cstddef>

namespace ostrelo::test {

void ResetLargestAllocation();
std::size_t LargestAllocation();

}  // namespace ostrelo::test
