// The animation of frames asked for by number: the sampled frames in order,
// exactly; cancelling and a missing frame give no file.
#include "export/animation_export.h"

#include <gtest/gtest.h>

#include "core/threshold.h"
#include "export/frame_sampling.h"
#include "gif_reading.h"

namespace ostrelo::test {
namespace {

// Frame k (1-based) of a 5 x 4 run: a bar k pixels long in row k % 4, grey
// from frame 6 on, so the stages start at 6 and at 20.
AnimationSource CountingRun(std::int64_t frames) {
  AnimationSource source;
  source.width = 5;
  source.height = 4;
  source.frameCount = frames;
  source.stageStarts = {6, 20};
  source.render = [frames](std::int64_t frame, std::vector<std::uint8_t>& pixels, Palette& palette) {
    if (frame < 1 || frame > frames) return false;
    pixels.assign(20, 255);
    for (std::int64_t c = 0; c < std::min<std::int64_t>(frame, 5); ++c) pixels[static_cast<std::size_t>(frame % 4 * 5 + c)] = static_cast<std::uint8_t>(frame * 7 % 200);
    if (frame >= 6 && frame < 20) {
      SetGreyPalette(&palette);
    } else {
      SetBinaryPalette(&palette);
    }
    return true;
  };
  return source;
}

TEST(EncodeAnimation, HoldsTheSampledFramesExactly) {
  const AnimationSource source = CountingRun(40);
  std::vector<std::int64_t> progress;
  const AnimationEncoding encoding = EncodeAnimation(source, 10, 9, [&](std::int64_t done, std::int64_t total) {
    progress.push_back(done);
    EXPECT_EQ(total, 9);
    return true;
  });
  ASSERT_TRUE(encoding.animation) << encoding.error;
  EXPECT_EQ(encoding.animation->frames, SampleFrames(40, source.stageStarts, 9));
  EXPECT_EQ(progress, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const auto decoded = DecodeGif(encoding.animation->bytes);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->frames.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    std::vector<std::uint8_t> pixels;
    Palette palette{};
    ASSERT_TRUE(source.render(encoding.animation->frames[i], pixels, palette));
    EXPECT_EQ(decoded->frames[i].colours, ColoursOf(pixels.data(), palette, 20)) << i;
  }
}

TEST(EncodeAnimation, CancelledOrMissingFramesGiveNoFile) {
  AnimationSource source = CountingRun(40);
  const AnimationEncoding cancelled =
      EncodeAnimation(source, 10, 300, [](std::int64_t done, std::int64_t) { return done < 3; });
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_FALSE(cancelled.animation);

  source.frameCount = 41;  // one more than the run renders
  const AnimationEncoding missing = EncodeAnimation(source, 10, 300);
  EXPECT_FALSE(missing.cancelled);
  EXPECT_FALSE(missing.animation);
  EXPECT_FALSE(missing.error.empty());
}

}  // namespace
}  // namespace ostrelo::test
