#include "core/huge_page_allocator.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

namespace ostrelo {

namespace {

std::size_t RoundedToHugePages(std::size_t bytes) {
  const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  if (rounded < bytes) throw std::bad_alloc();
  return rounded;
}

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kHugePagesFrom) return ::operator new(bytes);
  const std::size_t rounded = RoundedToHugePages(bytes);
  void* memory = std::aligned_alloc(kHugePageBytes, rounded);
  if (memory == nullptr) throw std::bad_alloc();
  // Only advice: without huge pages the buffer works the same, in small pages.
  ::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void FreeLarge(void* memory, std::size_t bytes) noexcept {
  if (memory == nullptr) return;
  if (bytes < kHugePagesFrom) {
    ::operator delete(memory);
  } else {
    std::free(memory);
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
  // Whole huge pages, which the kernel places on huge-page boundaries.
  size_ = RoundedToHugePages(size);
  void* memory = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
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
