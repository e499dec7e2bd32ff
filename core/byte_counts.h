// Counting and finding byte values over whole pictures, fast in the builds
// this program ships (-O2), where a plain counting loop is not vectorised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace ostrelo {

struct TwoCounts {
  std::int64_t first = 0;
  std::int64_t second = 0;
};

// How many bytes of `bytes` equal `first`, and how many equal `second`.
TwoCounts CountTwoValues(std::span<const std::uint8_t> bytes, std::uint8_t first, std::uint8_t second);

// Calls found(i) for every i whose byte is not `common`, in order; quick over
// long runs of `common`, eight bytes at a time.
template <typename Found>
void ForEachByteOtherThan(std::span<const std::uint8_t> bytes, std::uint8_t common, Found found) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  const std::uint64_t commonWord = std::uint64_t{common} * 0x0101010101010101ULL;
  std::size_t i = 0;
  for (; i + kWord <= bytes.size(); i += kWord) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, kWord);
    if (word == commonWord) continue;
    for (std::size_t j = i; j < i + kWord; ++j) {
      if (bytes[j] != common) found(j);
    }
  }
  for (; i < bytes.size(); ++i) {
    if (bytes[i] != common) found(i);
  }
}

}  // namespace ostrelo
