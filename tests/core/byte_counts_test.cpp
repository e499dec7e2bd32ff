// The fast byte counts and the skip over a common byte, against the plain
// loops, on lengths around their lane and word sizes and on long runs that
// fill a byte-wide counter.
#include "core/byte_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace ostrelo {
namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed, std::uint8_t common) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  // Mostly `common`, as a picture is mostly background, with some runs of other values.
  for (std::uint8_t& byte : bytes) byte = random() % 4 == 0 ? static_cast<std::uint8_t>(random() % 3 * 50) : common;
  return bytes;
}

TEST(ByteCounts, EqualThePlainLoopsAtEveryLength) {
  const std::size_t lengths[] = {0, 1, 7, 8, 9, 31, 32, 33, 255 * 32 - 1, 255 * 32, 255 * 32 + 1, 3 * 255 * 32 + 17};
  for (const std::size_t length : lengths) {
    for (const std::uint8_t common : {std::uint8_t{255}, std::uint8_t{0}}) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", common " << int{common});
      const std::vector<std::uint8_t> bytes = RandomBytes(length, static_cast<unsigned>(length) + common, common);
      const TwoCounts counts = CountTwoValues(bytes, 0, 255);
      EXPECT_EQ(counts.first, std::count(bytes.begin(), bytes.end(), 0));
      EXPECT_EQ(counts.second, std::count(bytes.begin(), bytes.end(), 255));

      std::vector<std::size_t> found;
      ForEachByteOtherThan(bytes, common, [&found](std::size_t i) { found.push_back(i); });
      std::vector<std::size_t> expected;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != common) expected.push_back(i);
      }
      EXPECT_EQ(found, expected);
    }
  }
}

TEST(ByteCounts, ALongRunOfOneValueOverflowsNoCounter) {
  const std::vector<std::uint8_t> zeros(1 << 20, 0);
  const TwoCounts counts = CountTwoValues(zeros, 0, 0);
  EXPECT_EQ(counts.first, 1 << 20);
  EXPECT_EQ(counts.second, 1 << 20);
}

}  // namespace
}  // namespace ostrelo
