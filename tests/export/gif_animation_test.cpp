// The animated GIF writer: every decoded frame shows exactly the image it
// was given, each stores only what changed, the timing and the loop.
#include "export/gif_animation.h"

#include <gtest/gtest.h>

#include "core/pixel_values.h"
#include "core/threshold.h"
#include "gif_reading.h"

namespace ostrelo::test {
namespace {

// Holds one palette index per pixel, row by row from the top. The palette travels with each frame
// because the same indices can be shown through the black and white palette in one frame and the
// grey ramp in the next.
struct Frame {
  std::vector<std::uint8_t> pixels;
  Palette palette;
};

Palette BinaryPalette() {
  Palette palette{};
  SetBinaryPalette(&palette);
  return palette;
}

Palette GreyPalette() {
  Palette palette{};
  SetGreyPalette(&palette);
  return palette;
}

// '#' 0, '.' 255, 'm' 50, a digit d the grey level 25 d.
Frame Picture(const std::vector<std::string>& rows, const Palette& palette) {
  Frame frame{{}, palette};
  for (const std::string& row : rows) {
    for (const char ch : row) {
      // Characters other than the three named ones fall through to the digit formula: '1' gives
      // 25, '4' gives 100 and '9' gives 225, so each digit fits in a byte.
      frame.pixels.push_back(ch == '#'   ? PIXEL_OBJECT
                             : ch == 'm' ? PIXEL_MARKED
                             : ch == '.' ? PIXEL_BACKGROUND
                                         : static_cast<std::uint8_t>(25 * (ch - '0')));
    }
  }
  return frame;
}

// Runs the writer through its full order of calls: Begin with the number of frames to come, one
// AddFrame for each, then Finish. It returns a value, so it can't use the fatal ASSERT macros. A
// failure yields empty bytes instead, which DecodeGif turns into nothing, and the caller's
// ASSERT_TRUE stops there.
std::vector<std::uint8_t> Encode(const std::vector<Frame>& frames, int width, int height, int fps) {
  std::string error;
  auto animation = GifAnimation::Begin(width, height, fps, static_cast<std::int64_t>(frames.size()), &error);
  EXPECT_TRUE(animation) << error;
  if (!animation) return {};
  for (const Frame& frame : frames) EXPECT_TRUE(animation->AddFrame(frame.pixels.data(), frame.palette));
  auto bytes = animation->Finish();
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// A thinning pass (marks, sweep), a frame like the one before, a switch to
// the grey ramp that changes colours but no index, a grey map and the way back.
const std::vector<Frame>& RunLikeFrames() {
  // Built once, on the first call, so references into it stay valid for the rest of the program.
  // Other tests pick frames by position and list their expected rectangles in this order, so a
  // frame inserted here shifts both.
  static const std::vector<Frame> frames = {
      Picture({"......", ".####.", ".####.", ".####.", "......"}, BinaryPalette()),
      Picture({"......", ".mmmm.", ".####.", ".#mm#.", "......"}, BinaryPalette()),
      Picture({"......", "......", ".####.", ".#..#.", "......"}, BinaryPalette()),
      Picture({"......", "......", ".####.", ".#..#.", "......"}, BinaryPalette()),
      Picture({"......", "......", ".####.", ".#..#.", "......"}, GreyPalette()),
      Picture({"......", "..1...", ".4##3.", ".#..#.", "......"}, GreyPalette()),
      Picture({"......", "......", "..##..", ".#..#.", "......"}, BinaryPalette()),
  };
  return frames;
}

TEST(GifAnimation, EveryDecodedFrameShowsItsImageExactly) {
  const std::vector<Frame>& frames = RunLikeFrames();
  const auto decoded = DecodeGif(Encode(frames, 6, 5, 10));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 6);
  EXPECT_EQ(decoded->height, 5);
  ASSERT_EQ(decoded->frames.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Compares colours and not indices, so a wrong colour table shows up as well as a wrong pixel.
    // The 30 is the area, 6 x 5.
    EXPECT_EQ(decoded->frames[i].colours, ColoursOf(frames[i].pixels.data(), frames[i].palette, 30)) << "frame " << i + 1;
  }
}

TEST(GifAnimation, StoresTheFirstFrameWholeThenOnlyTheChangedRectangle) {
  const auto decoded = DecodeGif(Encode(RunLikeFrames(), 6, 5, 10));
  ASSERT_TRUE(decoded);
  struct Stored {
    int left, top, width, height;
    bool localColourMap;
  };
  // Each rectangle is the bounding box of the pixels whose colour differs from the frame before.
  // For the marks, row 1 changes in columns 1 to 4 and row 3 in columns 2 and 3, so the box starts
  // at (1, 1) and is 4 wide and 3 high, taking in the unchanged row 2.
  const Stored expected[] = {
      {0, 0, 6, 5, false},  // whole
      {1, 1, 4, 3, false},  // the marks
      {1, 1, 4, 3, false},  // the sweep
      {0, 0, 1, 1, false},  // nothing changed: one pixel
      {0, 0, 1, 1, true},   // the grey ramp shows 0 and 255 as before: no colour changed
      {1, 1, 4, 2, true},   // three grey levels
      {1, 1, 4, 2, false},  // back to black and white
  };
  // Fatal, because the loop below indexes both lists with the same i.
  ASSERT_EQ(decoded->frames.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const DecodedFrame& frame = decoded->frames[i];
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(frame.left, expected[i].left);
    EXPECT_EQ(frame.top, expected[i].top);
    EXPECT_EQ(frame.width, expected[i].width);
    EXPECT_EQ(frame.height, expected[i].height);
    EXPECT_EQ(frame.localColourMap, expected[i].localColourMap);
  }
}

TEST(GifAnimation, LoopsAndHoldsTheLastFrame) {
  const auto decoded = DecodeGif(Encode(RunLikeFrames(), 6, 5, /*fps=*/4));
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->loopsForever);
  // At 4 frames per second each frame lasts 100 / 4 = 25 centiseconds. The condition i + 1 < size
  // leaves out the last frame, whose longer hold is checked separately.
  for (std::size_t i = 0; i + 1 < decoded->frames.size(); ++i) EXPECT_EQ(decoded->frames[i].delayCentiseconds, 25);
  EXPECT_EQ(decoded->frames.back().delayCentiseconds, kLastFrameHoldCentiseconds);
}

TEST(GifAnimation, OneFrameIsAStillPicture) {
  // The second frame is used because it contains all three binary values: object, marked and
  // background.
  const std::vector<Frame> one{RunLikeFrames()[1]};
  const auto decoded = DecodeGif(Encode(one, 6, 5, 10));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->frames.size(), 1u);
  EXPECT_EQ(decoded->frames[0].colours, ColoursOf(one[0].pixels.data(), one[0].palette, 30));
}

// One set of arguments that Begin must refuse. The name becomes part of the test's name, so it may
// hold only characters googletest accepts there.
struct BadStart {
  const char* name;
  std::int32_t width, height;
  int fps;
  std::int64_t frameCount;
};

class GifAnimationRefuses : public testing::TestWithParam<BadStart> {};

TEST_P(GifAnimationRefuses, WithAReason) {
  const BadStart& c = GetParam();
  std::string error;
  EXPECT_EQ(GifAnimation::Begin(c.width, c.height, c.fps, c.frameCount, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

// Each row spoils a single argument and keeps the others acceptable, so a refusal can be traced to
// that argument. A side of 65536 is one more than the 16-bit size fields of a GIF can hold.
INSTANTIATE_TEST_SUITE_P(Begin, GifAnimationRefuses,
                         testing::Values(BadStart{"EmptyImage", 0, 5, 10, 3}, BadStart{"TooWide", 65536, 5, 10, 3},
                                         BadStart{"TooTall", 5, 65536, 10, 3}, BadStart{"NoFps", 5, 5, 0, 3},
                                         BadStart{"FpsTooHigh", 5, 5, 51, 3}, BadStart{"NoFrames", 5, 5, 10, 0}),
                         [](const testing::TestParamInfo<BadStart>& info) { return std::string(info.param.name); });

TEST(GifAnimation, FinishesOnlyWithEveryAnnouncedFrame) {
  const Frame& frame = RunLikeFrames()[0];
  // Two frames are announced but one is added, so Finish must give nothing. The null error pointer
  // also shows that a caller may do without the message.
  auto animation = GifAnimation::Begin(6, 5, 10, 2, nullptr);
  ASSERT_TRUE(animation);
  ASSERT_TRUE(animation->AddFrame(frame.pixels.data(), frame.palette));
  EXPECT_FALSE(animation->Finish());

  auto full = GifAnimation::Begin(6, 5, 10, 1, nullptr);
  ASSERT_TRUE(full);
  ASSERT_TRUE(full->AddFrame(frame.pixels.data(), frame.palette));
  // A frame beyond the announced count is refused, and that refusal must not spoil the animation:
  // Finish still succeeds with the one frame it accepted.
  EXPECT_FALSE(full->AddFrame(frame.pixels.data(), frame.palette));
  EXPECT_TRUE(full->Finish());
}

}  // namespace
}  // namespace ostrelo::test
