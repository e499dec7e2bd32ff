// Memory for large buffers in 2 MiB pages where the kernel offers them.
//
// On the virtual machines this program is measured on, the first touch of
// every 4 KiB page costs about 14 µs: a buffer of many megabytes written once
// costs more in page faults than in the writing. A transparent huge page is
// one fault for 512 such pages, and zeroing it costs about what 20 faults do,
// so a buffer of a quarter of one is already cheaper rounded up to a whole
// huge page. Smaller buffers come from the usual allocator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace ostrelo {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
// From this size on a buffer takes whole huge pages. WebAssembly's memory
// has no pages to fault in, so there rounding up would only waste it.
#if defined(__EMSCRIPTEN__)
inline constexpr std::size_t kHugePagesFrom = static_cast<std::size_t>(-1);
#else
inline constexpr std::size_t kHugePagesFrom = kHugePageBytes / 8;
#endif

// At least `bytes` bytes, in huge pages from kHugePagesFrom on; throws
// std::bad_alloc. Give back with FreeLarge and the same size.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory, std::size_t bytes) noexcept;

// Bytes that start zeroed and cost nothing until touched: the system's fresh
// pages, in huge pages where offered. Empty (null) for a size of 0; throws
// std::bad_alloc.
class ZeroedBytes {
 public:
  ZeroedBytes() = default;
  explicit ZeroedBytes(std::size_t size);
  ZeroedBytes(ZeroedBytes&& other) noexcept;
  ZeroedBytes& operator=(ZeroedBytes&& other) noexcept;
  ~ZeroedBytes();

  std::uint8_t* data() { return bytes_; }
  const std::uint8_t* data() const { return bytes_; }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

// Bytes left unfilled, from AllocateLarge; move-only. Empty (null) for a size
// of 0; throws std::bad_alloc.
class LargeBytes {
 public:
  LargeBytes() = default;
  explicit LargeBytes(std::size_t size);
  LargeBytes(LargeBytes&& other) noexcept;
  LargeBytes& operator=(LargeBytes&& other) noexcept;
  ~LargeBytes();

  std::uint8_t* data() { return bytes_; }
  const std::uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

// `size` values of a trivial type, left unfilled, from AllocateLarge.
template <typename T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  LargeArray() = default;
  explicit LargeArray(std::size_t size) : bytes_(BytesFor(size)) {}

  T* data() { return reinterpret_cast<T*>(bytes_.data()); }
  const T* data() const { return reinterpret_cast<const T*>(bytes_.data()); }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }

 private:
  static std::size_t BytesFor(std::size_t size) {
    if (size > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return size * sizeof(T);
  }
  LargeBytes bytes_;
};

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

// Gives the room of `values` back when over a huge page of it would hold
// more than twice `needed` values: a list as long as a texture's first pass
// is not kept to the end of a run whose passes change far less. Empties
// `values` when it does.
template <typename T>
void LetGoOfRoomBeyond(LargeVector<T>& values, std::size_t needed) {
  if (values.capacity() * sizeof(T) > kHugePageBytes && values.capacity() / 2 > needed) values = LargeVector<T>();
}

}  // namespace ostrelo
