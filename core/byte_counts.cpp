#include "core/byte_counts.h"

#include <algorithm>

namespace ostrelo {

TwoCounts CountTwoValues(std::span<const std::uint8_t> bytes, std::uint8_t first, std::uint8_t second) {
  // Lanes of byte-wide counters, each emptied before it can pass 255: a loop
  // of fixed length the compiler turns into vector compares even at -O2,
  // about five times the speed of std::count there.
  constexpr std::size_t kLanes = 32;
  constexpr std::size_t kRoundsBeforeFull = 255;
  TwoCounts counts;
  const std::uint8_t* data = bytes.data();
  std::size_t i = 0;
  while (i + kLanes <= bytes.size()) {
    std::uint8_t firsts[kLanes] = {};
    std::uint8_t seconds[kLanes] = {};
    const std::size_t rounds = std::min(kRoundsBeforeFull, (bytes.size() - i) / kLanes);
    for (std::size_t round = 0; round < rounds; ++round, i += kLanes) {
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        firsts[lane] = static_cast<std::uint8_t>(firsts[lane] + (data[i + lane] == first ? 1 : 0));
        seconds[lane] = static_cast<std::uint8_t>(seconds[lane] + (data[i + lane] == second ? 1 : 0));
      }
    }
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      counts.first += firsts[lane];
      counts.second += seconds[lane];
    }
  }
  for (; i < bytes.size(); ++i) {
    counts.first += data[i] == first ? 1 : 0;
    counts.second += data[i] == second ? 1 : 0;
  }
  return counts;
}

}  // namespace ostrelo
