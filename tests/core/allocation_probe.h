// The largest single request to operator new since the last reset, so a test
// can show that a loader never asks for memory a short file cannot fill; and
// a cap above which requests fail as they would when memory runs out.
#pragma once

#include <cstddef>

namespace ostrelo::test {

void ResetLargestAllocation();
std::size_t LargestAllocation();

// Requests larger than `bytes` throw std::bad_alloc while the returned guard lives.
class AllocationCap {
 public:
  explicit AllocationCap(std::size_t bytes);
  ~AllocationCap();
  AllocationCap(const AllocationCap&) = delete;
  AllocationCap& operator=(const AllocationCap&) = delete;
};

}  // namespace ostrelo::test
