// Luminance, PassesThreshold and Binarize at every threshold of the slider,
// and the two display palettes.
#include <limits>

#include <gtest/gtest.h>

#include "core/pixel_values.h"
#include "core/threshold.h"

namespace ostrelo {
namespace {

using Colour = std::array<std::uint8_t, 3>;  // blue, green, red

// A store of `width` x `height` pixels, pixel i showing palette index `indices[i]`.
ImageStore MakeStore(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> indices) {
  ImageStore store;
  store.header = BmpInfoHeader{.biSize = 40, .biWidth = width, .biHeight = height, .biBitCount = 8};
  store.pixels = std::move(indices);
  return store;
}

void SetColour(ImageStore& store, std::size_t index, Colour colour, std::uint8_t reserved = 0) {
  std::copy(colour.begin(), colour.end(), store.palette.begin() + 4 * index);
  store.palette[4 * index + 3] = reserved;
}

// 16 x 16 pixels, pixel i of index i, entry i grey level i, so luminance i.
// The reserved byte varies to show that it never counts.
ImageStore LuminanceRamp() {
  std::vector<std::uint8_t> indices(256);
  for (std::size_t i = 0; i < 256; ++i) indices[i] = static_cast<std::uint8_t>(i);
  ImageStore store = MakeStore(16, 16, indices);
  for (std::size_t i = 0; i < 256; ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    SetColour(store, i, {level, level, level}, static_cast<std::uint8_t>(255 - i));
  }
  return store;
}

Palette BinaryPalette() {
  Palette palette;
  SetBinaryPalette(&palette);
  return palette;
}

struct LuminanceCase {
  Colour colour;
  std::uint8_t reserved;
  int luminance;
};

constexpr LuminanceCase kLuminanceCases[] = {
    {{0, 0, 0}, 0, 0},
    {{255, 255, 255}, 0, 255},
    {{10, 20, 30}, 0, 20},   // (10 + 40 + 30) / 4
    {{1, 3, 0}, 0, 1},       // 7 / 4 rounds down
    {{0, 0, 255}, 0, 63},    // 255 / 4
    {{0, 255, 0}, 0, 127},   // 510 / 4
    {{9, 9, 9}, 255, 9},     // reserved ignored
};

TEST(LuminanceTest, IsBluePlusTwiceGreenPlusRedOverFourRoundedDown) {
  for (const LuminanceCase& row : kLuminanceCases) {
    const std::uint8_t entry[4] = {row.colour[0], row.colour[1], row.colour[2], row.reserved};
    EXPECT_EQ(Luminance(entry), row.luminance)
        << int{row.colour[0]} << ' ' << int{row.colour[1]} << ' ' << int{row.colour[2]};
  }
}

bool ExpectedBackground(int luminance, int threshold) {
  return threshold >= 0 ? luminance >= threshold : luminance < -threshold;
}

TEST(ThresholdTest, EveryThresholdOfTheSliderAgreesPixelByPixel) {
  const ImageStore store = LuminanceRamp();
  for (int threshold = kThresholdMin; threshold <= kThresholdMax; ++threshold) {
    SCOPED_TRACE(threshold);
    std::optional<std::vector<std::uint8_t>> working;
    std::optional<Palette> display;
    ASSERT_TRUE(Binarize(store, static_cast<float>(threshold), working, display));
    ASSERT_TRUE(working && display);
    ASSERT_EQ(working->size(), 256u);
    EXPECT_EQ(*display, BinaryPalette());
    for (int luminance = 0; luminance < 256; ++luminance) {
      const bool background = ExpectedBackground(luminance, threshold);
      EXPECT_EQ((*working)[static_cast<std::size_t>(luminance)],
                background ? PIXEL_BACKGROUND : PIXEL_OBJECT)
          << "luminance " << luminance;
      EXPECT_EQ(PassesThreshold(store, static_cast<float>(threshold), luminance / 16, luminance % 16),
                background)
          << "luminance " << luminance;
    }
  }
}

TEST(ThresholdTest, OppositeThresholdsGiveComplementaryImages) {
  const ImageStore store = LuminanceRamp();
  for (int threshold = 1; threshold <= kThresholdMax; ++threshold) {
    std::optional<std::vector<std::uint8_t>> positive, negative;
    std::optional<Palette> display;
    ASSERT_TRUE(Binarize(store, static_cast<float>(threshold), positive, display));
    ASSERT_TRUE(Binarize(store, static_cast<float>(-threshold), negative, display));
    for (std::size_t i = 0; i < positive->size(); ++i) {
      ASSERT_EQ((*positive)[i] ^ (*negative)[i], 0xFF) << "threshold " << threshold << ", pixel " << i;
    }
  }
}

struct ExampleCase {
  float threshold;
  Colour colour;
  bool background;
};

constexpr ExampleCase kExamples[] = {
    {1, {0, 0, 0}, false},         {1, {1, 1, 1}, true},        // the start value
    {0, {0, 0, 0}, true},                                       // all background
    {255, {255, 255, 255}, true},  {255, {254, 255, 255}, false},  // luminance 254
    {-1, {0, 0, 0}, true},         {-1, {1, 1, 1}, false},
    {-255, {255, 255, 255}, false}, {-255, {254, 255, 255}, true},
    {20, {10, 20, 30}, true},      {21, {10, 20, 30}, false},   // luminance 20
    {-20, {10, 20, 30}, false},    {-21, {10, 20, 30}, true},
    {1, {1, 3, 0}, true},          {2, {1, 3, 0}, false},       // luminance 7 / 4 = 1
};

TEST(ThresholdTest, WorkedExamples) {
  for (const ExampleCase& row : kExamples) {
    SCOPED_TRACE(testing::Message() << "threshold " << row.threshold << ", colour " << int{row.colour[0]}
                                    << ' ' << int{row.colour[1]} << ' ' << int{row.colour[2]});
    ImageStore store = MakeStore(1, 1, {0});
    SetColour(store, 0, row.colour);
    EXPECT_EQ(PassesThreshold(store, row.threshold, 0, 0), row.background);
    std::optional<std::vector<std::uint8_t>> working;
    std::optional<Palette> display;
    ASSERT_TRUE(Binarize(store, row.threshold, working, display));
    EXPECT_EQ(working->front(), row.background ? PIXEL_BACKGROUND : PIXEL_OBJECT);
  }
}

TEST(ThresholdTest, IndicesOfTheSameColourAlwaysAgree) {
  ImageStore store = MakeStore(2, 1, {7, 200});
  SetColour(store, 7, {10, 20, 30});
  SetColour(store, 200, {10, 20, 30});
  for (int threshold = kThresholdMin; threshold <= kThresholdMax; ++threshold) {
    std::optional<std::vector<std::uint8_t>> working;
    std::optional<Palette> display;
    ASSERT_TRUE(Binarize(store, static_cast<float>(threshold), working, display));
    EXPECT_EQ((*working)[0], (*working)[1]) << threshold;
  }
}

TEST(PassesThresholdTest, FalseOutsideTheImageEvenWhereTheFlatIndexFits) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // 3 x 2, all white: inside, every pixel passes threshold 0
  const ImageStore store = MakeStore(3, 2, std::vector<std::uint8_t>(6, 1));
  ASSERT_TRUE(PassesThreshold(store, 0, 1, 2));
  const std::pair<std::int32_t, std::int32_t> outside[] = {
      {-1, 0}, {0, -1}, {2, 0}, {0, 3}, {1, -1}, {kMin, 0}, {0, kMax}, {kMax, kMax}};
  for (auto [row, col] : outside) EXPECT_FALSE(PassesThreshold(store, 0, row, col)) << row << ", " << col;
  EXPECT_FALSE(PassesThreshold(ImageStore{}, 0, 0, 0));
}

TEST(BinarizeTest, WithoutAnImageChangesNothing) {
  std::optional<std::vector<std::uint8_t>> working = std::vector<std::uint8_t>{1, 2, 3};
  std::optional<Palette> display;
  EXPECT_FALSE(Binarize(ImageStore{}, 1.0f, working, display));
  EXPECT_EQ(working, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(display);
}

TEST(PaletteTest, BinaryIsBlackRedAndWhite) {
  Palette palette;
  palette.fill(0x33);
  ASSERT_TRUE(SetBinaryPalette(&palette));
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    const std::array<std::uint8_t, 4> expected = i == PIXEL_OBJECT   ? std::array<std::uint8_t, 4>{0, 0, 0, 0}
                                                 : i == PIXEL_MARKED ? std::array<std::uint8_t, 4>{0, 0, 255, 0}
                                                                     : std::array<std::uint8_t, 4>{255, 255, 255, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), palette.begin() + 4 * i)) << "entry " << i;
  }
}

TEST(PaletteTest, GreyEntryIIsLevelI) {
  Palette palette;
  palette.fill(0x33);
  ASSERT_TRUE(SetGreyPalette(&palette));
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    const std::array<std::uint8_t, 4> expected{level, level, level, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), palette.begin() + 4 * i)) << "entry " << i;
  }
}

TEST(PaletteTest, AbsentPaletteIsRefused) {
  EXPECT_FALSE(SetBinaryPalette(nullptr));
  EXPECT_FALSE(SetGreyPalette(nullptr));
}

}  // namespace
}  // namespace ostrelo
