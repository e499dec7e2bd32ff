// Which frames a long run's animation keeps.
#include "export/frame_sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace ostrelo {
namespace {

struct SamplingCase {
  const char* name;
  std::int64_t frameCount;
  std::vector<std::int64_t> stageStarts;
  std::int64_t maxFrames;
  std::vector<std::int64_t> kept;
};

class SamplingTable : public testing::TestWithParam<SamplingCase> {};

TEST_P(SamplingTable, KeepsTheFramesTheRuleNames) {
  const SamplingCase& c = GetParam();
  EXPECT_EQ(SampleFrames(c.frameCount, c.stageStarts, c.maxFrames), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, SamplingTable,
    testing::Values(
        SamplingCase{"NoFrames", 0, {}, 300, {}},
        SamplingCase{"ShortRunKeepsAll", 4, {}, 300, {1, 2, 3, 4}},
        SamplingCase{"ExactlyMaxKeepsAll", 5, {3}, 5, {1, 2, 3, 4, 5}},
        // required 1, 10; rest 2..9 (8 frames) in 2 slices: R[8/4 = 2] = 4, R[3*8/4 = 6] = 8
        SamplingCase{"MiddleOfEachSlice", 10, {}, 4, {1, 4, 8, 10}},
        // border 1, distances 2..99, skeleton 100: required 1, 2, 99, 100;
        // rest 3..98 (96 frames) in 2 slices: R[24] = 27, R[72] = 75
        SamplingCase{"MedialAxisStages", 100, {2, 100}, 6, {1, 2, 27, 75, 99, 100}},
        // rest skips the required 5 and 6: 2,3,4,7,8,9 (6 frames), 3 slices: R[1], R[3], R[5]
        SamplingCase{"RestStepsOverRequired", 10, {6}, 7, {1, 3, 5, 6, 7, 9, 10}},
        SamplingCase{"RequiredBeyondMaxKeepsOnlyThose", 100, {50}, 4, {1, 49, 50, 100}},
        // Never more than N: each stage's first frame before the frame ahead of it.
        SamplingCase{"TooManyRequiredKeepStageStartsFirst", 100, {50}, 3, {1, 50, 100}},
        SamplingCase{"MedialAxisInFour", 100, {2, 60}, 4, {1, 2, 60, 100}},
        SamplingCase{"MedialAxisInFive", 100, {60, 2}, 5, {1, 2, 59, 60, 100}},
        SamplingCase{"StartsOutsideTheRunIgnored", 100, {0, 1, 101, -5}, 2, {1, 100}}),
    [](const testing::TestParamInfo<SamplingCase>& info) { return std::string(info.param.name); });

// Over many sizes: exactly maxFrames frames, distinct and in order, the
// required ones among them, and no gap more than twice the even spacing.
TEST(SamplingProperties, KeepsExactlyMaxFramesSpreadEvenly) {
  for (const std::int64_t frameCount : {301, 997, 5000, 123457}) {
    for (const std::int64_t maxFrames : {10, 50, 300}) {
      const std::vector<std::int64_t> starts{2, frameCount / 3, frameCount - 1};
      const std::vector<std::int64_t> kept = SampleFrames(frameCount, starts, maxFrames);
      ASSERT_EQ(static_cast<std::int64_t>(kept.size()), maxFrames) << frameCount << " " << maxFrames;
      EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
      EXPECT_EQ(std::set<std::int64_t>(kept.begin(), kept.end()).size(), kept.size());
      for (const std::int64_t required : {std::int64_t{1}, std::int64_t{2}, frameCount / 3 - 1, frameCount / 3,
                                          frameCount - 2, frameCount - 1, frameCount}) {
        EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), required)) << required;
      }
      const std::int64_t spacing = frameCount / (maxFrames - 6);
      for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_LE(kept[i] - kept[i - 1], 2 * spacing + 1);
    }
  }
}

}  // namespace
}  // namespace ostrelo
