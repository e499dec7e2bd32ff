// Zeroed bytes come zeroed at every size, small ones from the heap and large
// ones mapped on their own, and move without a double free.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "core/huge_page_allocator.h"

namespace ostrelo {
namespace {

TEST(ZeroedBytes, StartZeroedAndKeepWhatIsWrittenThroughAMove) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{4095}, kHugePageBytes - 1, kHugePageBytes, 3 * kHugePageBytes + 7}) {
    SCOPED_TRACE(size);
    ZeroedBytes bytes(size);
    ASSERT_NE(bytes.data(), nullptr);
    EXPECT_TRUE(std::all_of(bytes.data(), bytes.data() + size, [](std::uint8_t b) { return b == 0; }));
    bytes[size - 1] = 7;
    ZeroedBytes moved(std::move(bytes));
    EXPECT_EQ(bytes.data(), nullptr);
    EXPECT_EQ(moved[size - 1], 7);
    ZeroedBytes assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned[size - 1], 7);
  }
  EXPECT_EQ(ZeroedBytes(0).data(), nullptr);
}

}  // namespace
}  // namespace ostrelo
