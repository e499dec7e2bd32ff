// Replaces the global operator new of the core test program with one that
// remembers the largest request and refuses those above the cap; everything
// else still goes to malloc.
#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<std::size_t> largestRequest{0};
std::atomic<std::size_t> cap{std::numeric_limits<std::size_t>::max()};

}  // namespace

void* operator new(std::size_t size) {
  std::size_t seen = largestRequest.load(std::memory_order_relaxed);
  while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
  }
  if (size > cap.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace ostrelo::test {

void ResetLargestAllocation() { largestRequest.store(0); }
std::size_t LargestAllocation() { return largestRequest.load(); }

AllocationCap::AllocationCap(std::size_t bytes) { cap.store(bytes); }
AllocationCap::~AllocationCap() { cap.store(std::numeric_limits<std::size_t>::max()); }

}  // namespace ostrelo::test
