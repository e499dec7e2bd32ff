// Memory for large buffers in 2 MiB pages where the kernel offers them.
//
// On the virtual machines this program is measured on, the first touch of
// every 4 KiB page costs about 14 µs: a buffer of many megabytes written once
// costs more in page faults than in the writing. A transparent huge page is
// one fault for 512 such pages. Small buffers come from the usual allocator.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace ostrelo {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// At least `bytes` bytes, in huge pages when `bytes` is one huge page or
// more; throws std::bad_alloc. Give back with FreeLarge and the same size.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory, std::size_t bytes) noexcept;

template <typename T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateLarge(n * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t n) noexcept { FreeLarge(memory, n * sizeof(T)); }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using LargeVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace ostrelo
