// Luminance, PassesThreshold and Binarize at every threshold of the slider,
// Otsu's threshold, and the two display palettes.
#include <limits>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "core/pixel_values.h"
#include "core/threshold.h"

namespace ostrelo {
namespace {

using Colour = std::array<std::uint8_t, 3>;  // blue, green, red

// A store of `width` x `height` pixels, pixel i showing palette index `indices[i]`.
ImageStore MakeStore(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> indices) {
  // Callers pass width * height indices, row after row; the count is not checked here. Palette
  // entries keep their initial state until SetColour writes them.
  ImageStore store;
  store.header = BmpInfoHeader{.biSize = 40, .biWidth = width, .biHeight = height, .biBitCount = 8};
  store.pixels = std::move(indices);
  return store;
}

// An entry takes four bytes, blue, green, red and reserved, so entry 7 fills bytes 28 to 31.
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

// Relies on SetBinaryPalette writing every entry, which the palette test below checks on a
// prefilled palette.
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

// The weights add up to 4, so white gives 1020 / 4 = 255 and the result stays within a byte.
TEST(LuminanceTest, IsBluePlusTwiceGreenPlusRedOverFourRoundedDown) {
  for (const LuminanceCase& row : kLuminanceCases) {
    const std::uint8_t entry[4] = {row.colour[0], row.colour[1], row.colour[2], row.reserved};
    EXPECT_EQ(Luminance(entry), row.luminance)
        << int{row.colour[0]} << ' ' << int{row.colour[1]} << ' ' << int{row.colour[2]};
  }
}

// The sign picks the sense. At 20, luminance 20 and up is background; at -20, everything below 20
// is. Zero takes the first branch, so every luminance is background.
bool ExpectedBackground(int luminance, int threshold) {
  return threshold >= 0 ? luminance >= threshold : luminance < -threshold;
}

TEST(ThresholdTest, EveryThresholdOfTheSliderAgreesPixelByPixel) {
  const ImageStore store = LuminanceRamp();
  for (int threshold = kThresholdMin; threshold <= kThresholdMax; ++threshold) {
    SCOPED_TRACE(threshold);
    // Both start empty, so the assertion after the call proves that Binarize filled them.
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
      // Turns the flat index back into row and column: luminance 37 sits at row 2, column 5, as 2
      // * 16 + 5 = 37. Binarize and PassesThreshold must both match the expected side.
      EXPECT_EQ(PassesThreshold(store, static_cast<float>(threshold), luminance / 16, luminance % 16),
                background)
          << "luminance " << luminance;
    }
  }
}

TEST(ThresholdTest, OppositeThresholdsGiveComplementaryImages) {
  const ImageStore store = LuminanceRamp();
  // Starts at 1 because 0 has no opposite: both images would be the same.
  for (int threshold = 1; threshold <= kThresholdMax; ++threshold) {
    std::optional<std::vector<std::uint8_t>> positive, negative;
    std::optional<Palette> display;
    ASSERT_TRUE(Binarize(store, static_cast<float>(threshold), positive, display));
    ASSERT_TRUE(Binarize(store, static_cast<float>(-threshold), negative, display));
    for (std::size_t i = 0; i < positive->size(); ++i) {
      // The object and background values are bitwise complements, so an XOR of 0xFF means that one
      // image has object exactly where the other has background.
      ASSERT_EQ((*positive)[i] ^ (*negative)[i], 0xFF) << "threshold " << threshold << ", pixel " << i;
    }
  }
}

struct ExampleCase {
  float threshold;
  Colour colour;
  bool background;
};

// The colour {254, 255, 255} sums to 254 + 510 + 255 = 1019, and 1019 / 4 rounds down to 254. It
// therefore falls just short of threshold 255 and counts as background at -255.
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

// Indices 7 and 200 lie far apart but share luminance 20, so a rule that compared the index
// instead of the colour would split them at a threshold such as 100.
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
  // Arguments are row, then column: this is the last pixel of the image.
  ASSERT_TRUE(PassesThreshold(store, 0, 1, 2));
  // Column 3 of row 0 would land on flat index 3, which is row 1, column 0, and column -1 of row 1
  // on index 2. Each coordinate must be checked by itself. The extreme values would overflow 32
  // bits if multiplied by the width first.
  const std::pair<std::int32_t, std::int32_t> outside[] = {
      {-1, 0}, {0, -1}, {2, 0}, {0, 3}, {1, -1}, {kMin, 0}, {0, kMax}, {kMax, kMax}};
  for (auto [row, col] : outside) EXPECT_FALSE(PassesThreshold(store, 0, row, col)) << row << ", " << col;
  EXPECT_FALSE(PassesThreshold(ImageStore{}, 0, 0, 0));
}

// On failure the earlier working image must survive and the display palette must stay absent, so a
// caller can go on with what it had.
TEST(BinarizeTest, WithoutAnImageChangesNothing) {
  std::optional<std::vector<std::uint8_t>> working = std::vector<std::uint8_t>{1, 2, 3};
  std::optional<Palette> display;
  EXPECT_FALSE(Binarize(ImageStore{}, 1.0f, working, display));
  EXPECT_EQ(working, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(display);
}

// Levels not named in the map count zero pixels.
LevelHistogram Histogram(const std::map<int, std::int64_t>& counts) {
  LevelHistogram histogram{};
  for (const auto& [level, count] : counts) histogram[static_cast<std::size_t>(level)] = count;
  return histogram;
}

// darkClassTop is the highest level of the dark class, and nullopt when there are no pixels to
// split.
struct OtsuCase {
  const char* name;
  std::map<int, std::int64_t> counts;  // level: pixels
  std::optional<int> darkClassTop;
};

// Score = w1 * w2 * (m1 - m2)^2 for the split after each level.
const OtsuCase kOtsuCases[] = {
    {"no pixels", {}, std::nullopt},
    {"one level", {{100, 5}}, 100},
    {"one level, white", {{255, 4}}, 255},
    {"black and white", {{0, 3}, {255, 1}}, 0},
    // after 10: 1 * 2 * 15^2 = 450; after 20: 2 * 1 * 15^2 = 450; the tie goes low
    {"tie between two splits", {{10, 1}, {20, 1}, {30, 1}}, 10},
    // after 0: 2 * 2 * 150^2 = 90000; after 100: 3 * 1 * (100/3 - 200)^2 = 83333.3
    {"a lone dark level wins", {{0, 2}, {100, 1}, {200, 1}}, 0},
    // the empty levels 61..199 score as 60 does, and the lowest of them wins
    {"two humps", {{50, 10}, {60, 10}, {200, 10}, {210, 10}}, 60},
    {"levels at both ends", {{0, 1}, {1, 1}, {254, 1}, {255, 1}}, 1},
};

// For the two humps, the split after 60 scores 20 * 20 * (55 - 205)^2 = 9000000, while those after
// 50 and after 200 reach about 3413333 each.
TEST(OtsuTest, SplitsHandCountedHistograms) {
  for (const OtsuCase& row : kOtsuCases) {
    EXPECT_EQ(OtsuLevel(Histogram(row.counts)), row.darkClassTop) << row.name;
  }
}

// The plain rule as an oracle: each split's variance from the pixel levels
// themselves, in long double, no running sums.
std::vector<long double> SplitScores(const std::vector<int>& levels) {
  // Real scores are never negative, so -1 marks a level after which no split exists. If all stay
  // at -1, the picture has a single level.
  std::vector<long double> scores(256, -1);
  const int darkest = *std::min_element(levels.begin(), levels.end());
  const int brightest = *std::max_element(levels.begin(), levels.end());
  // Stopping before the brightest level leaves at least one pixel in each class, so neither mean
  // divides by zero.
  for (int top = darkest; top < brightest; ++top) {
    long double darkCount = 0, darkSum = 0, brightCount = 0, brightSum = 0;
    for (const int level : levels) {
      (level <= top ? darkCount : brightCount) += 1;
      (level <= top ? darkSum : brightSum) += level;
    }
    const long double gap = darkSum / darkCount - brightSum / brightCount;
    scores[static_cast<std::size_t>(top)] = darkCount * brightCount * gap * gap;
  }
  return scores;
}

TEST(OtsuTest, AgreesWithThePlainRuleOnRandomPictures) {
  // The fixed seed repeats the engine's sequence on each run, so the picture number in a failure
  // message leads back to the same case.
  std::mt19937 random(18);
  for (int picture = 0; picture < 200; ++picture) {
    // Two or three humps of random place and spread, or plain noise.
    const int humps = std::uniform_int_distribution(1, 3)(random);
    std::vector<std::normal_distribution<double>> shapes;
    // Each hump is a normal curve with its centre from 0 to 255 and its spread from 1 to 60.
    for (int h = 0; h < humps; ++h) {
      shapes.emplace_back(std::uniform_real_distribution(0.0, 255.0)(random),
                          std::uniform_real_distribution(1.0, 60.0)(random));
    }
    std::vector<int> levels(static_cast<std::size_t>(std::uniform_int_distribution(2, 400)(random)));
    LevelHistogram histogram{};
    for (int& level : levels) {
      const auto hump = static_cast<std::size_t>(std::uniform_int_distribution(0, humps - 1)(random));
      // The tails of a curve can leave the range, so a value of -12 becomes 0 and 300 becomes 255.
      // Without the clamp the histogram index could run out of bounds.
      level = std::clamp(static_cast<int>(std::lround(shapes[hump](random))), 0, 255);
      ++histogram[static_cast<std::size_t>(level)];
    }
    const std::optional<int> top = OtsuLevel(histogram);
    ASSERT_TRUE(top);
    const std::vector<long double> scores = SplitScores(levels);
    const long double best = *std::max_element(scores.begin(), scores.end());
    SCOPED_TRACE(picture);
    // With one level there is no split to score, and OtsuLevel must return that level itself.
    if (best < 0) {  // one level only
      EXPECT_EQ(*top, levels[0]);
      continue;
    }
    // Empty levels above a filled one leave the classes unchanged and tie with it. As the lowest
    // tie wins, the answer must be a level that has pixels.
    EXPECT_GT(histogram[static_cast<std::size_t>(*top)], 0) << "the split is after a level present";
    // The oracle adds up in a different order and type, so equal splits may differ in the last
    // digits; the tolerance is relative to the best score.
    EXPECT_NEAR(scores[static_cast<std::size_t>(*top)], best, best * 1e-12);
    for (int lower = 0; lower < *top; ++lower) {
      // Every lower split must fall short by more than the tolerance, which shows that a tie was
      // settled downwards.
      EXPECT_LT(scores[static_cast<std::size_t>(lower)], best * (1 - 1e-12)) << "a lower split scores as well";
    }
  }
}

TEST(OtsuTest, CountsEachPaletteEntrysLuminanceOncePerPixel) {
  // Indices 1 and 2 are different colours of the same luminance 20; index 3
  // is bright but no pixel uses it.
  ImageStore store = MakeStore(4, 2, {0, 0, 0, 1, 2, 2, 4, 4});
  SetColour(store, 0, {0, 0, 0});
  SetColour(store, 1, {10, 20, 30});
  SetColour(store, 2, {20, 20, 20});
  SetColour(store, 3, {255, 255, 255});
  SetColour(store, 4, {200, 200, 200});
  const LevelHistogram histogram = LuminanceHistogram(store);
  EXPECT_EQ(histogram, Histogram({{0, 3}, {20, 3}, {200, 2}}));
  EXPECT_EQ(LuminanceHistogram(ImageStore{}), LevelHistogram{});
}

TEST(OtsuTest, TheThresholdPutsExactlyTheDarkClassOnOneSideInEitherSense) {
  // Levels 0, 40, 80, ... 240 on a 16 x 16 ramp: each pixel's index is its level.
  ImageStore store = LuminanceRamp();
  // Integer division drops the remainder: 79 becomes 40 and 255 becomes 240. The ramp's palette is
  // untouched, so luminance still equals the index.
  for (std::uint8_t& index : store.pixels) index = static_cast<std::uint8_t>(index / 40 * 40);
  const std::optional<int> top = OtsuLevel(LuminanceHistogram(store));
  ASSERT_TRUE(top);
  // The current threshold matters for its sign alone, and 0 counts as positive.
  for (const float current : {1.0f, 0.0f, 200.0f, -1.0f, -255.0f}) {
    const std::optional<int> threshold = OtsuThreshold(store, current);
    ASSERT_TRUE(threshold);
    // The first background level is one above the dark class. With a top of 100, threshold 101
    // makes 0 to 100 object, and -101 makes those same levels background.
    EXPECT_EQ(*threshold, current < 0 ? -(*top + 1) : *top + 1) << current;
    std::optional<std::vector<std::uint8_t>> working;
    std::optional<Palette> display;
    ASSERT_TRUE(Binarize(store, static_cast<float>(*threshold), working, display));
    for (std::size_t i = 0; i < store.pixels.size(); ++i) {
      const bool dark = store.pixels[i] <= *top;
      const bool object = (*working)[i] == PIXEL_OBJECT;
      EXPECT_EQ(object, current < 0 ? !dark : dark) << "level " << int{store.pixels[i]} << ", current " << current;
    }
  }
  EXPECT_FALSE(OtsuThreshold(ImageStore{}, 1.0f));
  // A store without pixels has an empty histogram, hence no level and no threshold.
  EXPECT_FALSE(OtsuThreshold(MakeStore(0, 0, {}), 1.0f));
}

TEST(OtsuTest, AboveTheTopLevelStaysOnTheSlider) {
  EXPECT_EQ(ThresholdAboveLevel(0, 1.0f), 1);
  EXPECT_EQ(ThresholdAboveLevel(254, 1.0f), 255);
  // One above 255 would be 256, off the slider, so the result is held at 255.
  EXPECT_EQ(ThresholdAboveLevel(255, 1.0f), 255);   // all white: white stays background
  EXPECT_EQ(ThresholdAboveLevel(255, -3.0f), -255);
  // The sign must be read from the float: cast to int first, -0.5 would become 0 and pick the
  // positive sense.
  EXPECT_EQ(ThresholdAboveLevel(99, -0.5f), -100);
}

TEST(PaletteTest, BinaryIsBlackRedAndWhite) {
  Palette palette;
  // The filler differs from every expected byte, so an entry or a reserved byte left unwritten
  // would show.
  palette.fill(0x33);
  ASSERT_TRUE(SetBinaryPalette(&palette));
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    // Bytes run blue, green, red, reserved, so 255 in third place is red. Every entry apart from
    // the object and marked ones must be white.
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
    // The reserved byte must be 0 and not a fourth copy of the level.
    const std::array<std::uint8_t, 4> expected{level, level, level, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), palette.begin() + 4 * i)) << "entry " << i;
  }
}

// A null pointer must be answered with false, not written through.
TEST(PaletteTest, AbsentPaletteIsRefused) {
  EXPECT_FALSE(SetBinaryPalette(nullptr));
  EXPECT_FALSE(SetGreyPalette(nullptr));
}

}  // namespace
}  // namespace ostrelo
