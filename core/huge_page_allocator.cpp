#include "core/huge_page_allocator.h"

#include <sys/mman.h>

#include <cstdlib>

namespace ostrelo {

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kHugePageBytes) return ::operator new(bytes);
  const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  if (rounded < bytes) throw std::bad_alloc();
  void* memory = std::aligned_alloc(kHugePageBytes, rounded);
  if (memory == nullptr) throw std::bad_alloc();
  // Only advice: without huge pages the buffer works the same, in small pages.
  ::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void FreeLarge(void* memory, std::size_t bytes) noexcept {
  if (memory == nullptr) return;
  if (bytes < kHugePageBytes) {
    ::operator delete(memory);
  } else {
    std::free(memory);
  }
}

}  // namespace ostrelo
