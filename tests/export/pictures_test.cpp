// The overlay and the difference of two results, pixel by pixel.
#include <gtest/gtest.h>

#include "core/pixel_values.h"
#include "export/method_difference.h"
#include "export/skeleton_overlay.h"

namespace ostrelo {
namespace {

// Gives the bytes in red, green, blue order, the order in which Pixel reads them back.
std::vector<std::uint8_t> Colour(RgbColour c) { return {c.red, c.green, c.blue}; }

// The picture is packed with three bytes per pixel and no row padding, so pixel 2 is bytes 6, 7
// and 8.
std::vector<std::uint8_t> Pixel(const std::vector<std::uint8_t>& rgb, std::size_t i) {
  return {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
}

TEST(SkeletonOverlay, ObjectIsRedTheRestIsThePalePicture) {
  ImageStore source;
  source.header = BmpInfoHeader{};
  source.header->biWidth = 4;
  source.header->biHeight = 1;
  // These are palette indices. Position 3 has the white entry but is object in the current image,
  // so it must still come out in the overlay colour.
  source.pixels = {0, 1, 2, 1};
  const std::uint8_t entries[3][4] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {200, 100, 40, 0}};  // blue, green, red
  // Palette entries take four bytes each, so entry 2 starts at byte 8.
  for (int i = 0; i < 3; ++i) std::copy(entries[i], entries[i] + 4, source.palette.begin() + 4 * i);
  // current: object, marked, background, object
  const auto rgb = SkeletonOverlay(source, {PIXEL_OBJECT, PIXEL_MARKED, PIXEL_BACKGROUND, PIXEL_OBJECT});
  ASSERT_TRUE(rgb);
  EXPECT_EQ(Pixel(*rgb, 0), Colour(kOverlayColour));
  // A marked pixel is treated like background. Integer division makes 255 / 2 equal 127, so white
  // reaches exactly 255 without overflowing the byte.
  EXPECT_EQ(Pixel(*rgb, 1), (std::vector<std::uint8_t>{255, 255, 255}));  // white: 128 + 255 / 2
  EXPECT_EQ(Pixel(*rgb, 2), (std::vector<std::uint8_t>{183, 183, 183}));  // (200 + 2 * 100 + 40) / 4 = 110 -> 128 + 55
  EXPECT_EQ(Pixel(*rgb, 3), Colour(kOverlayColour));
  // Refused: one current pixel for a source of four, and a store that holds no image.
  EXPECT_FALSE(SkeletonOverlay(source, {PIXEL_OBJECT}));
  EXPECT_FALSE(SkeletonOverlay(ImageStore{}, {}));
}

// The four pairs cover object in both, in the first alone, in the second alone and in neither. The
// last pairs background with marked, so a marked pixel does not count as object. Inputs of
// different lengths give nothing.
TEST(MethodDifference, ThreeColoursAndWhite) {
  const auto rgb = MethodDifference({PIXEL_OBJECT, PIXEL_OBJECT, PIXEL_BACKGROUND, PIXEL_BACKGROUND},
                                    {PIXEL_OBJECT, PIXEL_BACKGROUND, PIXEL_OBJECT, PIXEL_MARKED});
  ASSERT_TRUE(rgb);
  EXPECT_EQ(Pixel(*rgb, 0), Colour(kInBothColour));
  EXPECT_EQ(Pixel(*rgb, 1), Colour(kOnlyFirstColour));
  EXPECT_EQ(Pixel(*rgb, 2), Colour(kOnlySecondColour));
  EXPECT_EQ(Pixel(*rgb, 3), Colour(kInNeitherColour));
  EXPECT_FALSE(MethodDifference({PIXEL_OBJECT}, {}));
}

}  // namespace
}  // namespace ostrelo
