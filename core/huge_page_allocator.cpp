#include "core/huge_page_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace ostrelo {

namespace {

std::size_t RoundedToHugePages(std::size_t bytes) {
  const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  if (rounded < bytes) throw std::bad_alloc();
  return rounded;
}

// The address sanitizer watches for overruns only in what malloc hands out.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLargeFromMalloc = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLargeFromMalloc = true;
#else
constexpr bool kLargeFromMalloc = false;
#endif
#else
constexpr bool kLargeFromMalloc = false;
#endif

// A mapping of its own, on a huge-page boundary: unmapped when freed, its
// pages go back to the system at once. From malloc a freed buffer would stay
// resident in the worker's arena, so a list that grows by doubling would
// hold every size it passed through.
void* MapHugePages(std::size_t rounded) {
  const std::size_t mapped = rounded + kHugePageBytes;
  if (mapped < rounded) throw std::bad_alloc();
  void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  if (aligned > start) ::munmap(memory, aligned - start);
  if (const std::size_t after = start + mapped - (aligned + rounded); after > 0) {
    ::munmap(reinterpret_cast<void*>(aligned + rounded), after);
  }
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kHugePagesFrom) return ::operator new(bytes);
  const std::size_t rounded = RoundedToHugePages(bytes);
  void* memory = nullptr;
  if constexpr (kLargeFromMalloc) {
    memory = std::aligned_alloc(kHugePageBytes, rounded);
    if (memory == nullptr) throw std::bad_alloc();
  } else {
    memory = MapHugePages(rounded);
  }
  // Only advice: without huge pages the buffer works the same, in small pages.
  ::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void FreeLarge(void* memory, std::size_t bytes) noexcept {
  if (memory == nullptr) return;
  if (bytes < kHugePagesFrom) {
    ::operator delete(memory);
  } else if constexpr (kLargeFromMalloc) {
    std::free(memory);
  } else {
    ::munmap(memory, RoundedToHugePages(bytes));
  }
}

ZeroedBytes::ZeroedBytes(std::size_t size) : size_(size) {
  if (size == 0) return;
  if (size < kHugePagesFrom) {
    bytes_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (bytes_ == nullptr) throw std::bad_alloc();
    return;
  }
  // A mapping of its own: the kernel hands out its pages zeroed, one at a
  // time as they are first touched, where calloc might zero them all now.
  size_ = RoundedToHugePages(size);
  void* memory = MapHugePages(size_);
  ::madvise(memory, size_, MADV_HUGEPAGE);
  bytes_ = static_cast<std::uint8_t*>(memory);
}

ZeroedBytes::ZeroedBytes(ZeroedBytes&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ZeroedBytes& ZeroedBytes::operator=(ZeroedBytes&& other) noexcept {
  if (this != &other) {
    ZeroedBytes old(std::move(*this));
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

ZeroedBytes::~ZeroedBytes() {
  if (bytes_ == nullptr) return;
  if (size_ < kHugePagesFrom) {
    std::free(bytes_);
  } else {
    ::munmap(bytes_, size_);
  }
}

LargeBytes::LargeBytes(std::size_t size) {
  if (size == 0) return;
  bytes_ = static_cast<std::uint8_t*>(AllocateLarge(size));
  size_ = size;
}

LargeBytes::LargeBytes(LargeBytes&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargeBytes& LargeBytes::operator=(LargeBytes&& other) noexcept {
  if (this != &other) {
    LargeBytes old(std::move(*this));
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

LargeBytes::~LargeBytes() { FreeLarge(bytes_, size_); }

}  // namespace ostrelo
