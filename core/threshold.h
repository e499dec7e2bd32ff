// Thresholding the source image into the black-and-white working image, and
// the two display palettes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/bmp_format.h"
#include "core/image_store.h"

namespace ostrelo {

inline constexpr int kThresholdMin = -255;
inline constexpr int kThresholdMax = 255;

// (blue + 2 green + red) / 4, rounded down; `entry` points at a colour-table entry.
int Luminance(const std::uint8_t* entry);

// True when a colour of luminance `luminance` becomes background under `threshold`.
bool IsBackgroundLevel(int luminance, float threshold);

// True when the source pixel at (row, col) becomes background under `threshold`.
bool PassesThreshold(const ImageStore& store, float threshold, std::int32_t row, std::int32_t col);

// Rebuilds `working` (0 or 255 per pixel) and `display` (black-and-white) from
// the store. Without an image, returns false and changes nothing.
bool Binarize(const ImageStore& store, float threshold,
              std::optional<std::vector<std::uint8_t>>& working, std::optional<Palette>& display);

// How many source pixels show each luminance level, 0 to 255.
using LevelHistogram = std::array<std::int64_t, 256>;
LevelHistogram LuminanceHistogram(const ImageStore& store);

// Otsu's split of the levels: the brightest level of the dark class, or
// nothing for a picture without pixels. The rule is in threshold.cpp.
std::optional<int> OtsuLevel(const LevelHistogram& histogram);

// The slider value that puts exactly the levels up to `darkClassTop` on one
// side, in the sense `current` thresholds in: darkClassTop + 1, negated when
// `current` is negative; at most 255 either way.
int ThresholdAboveLevel(int darkClassTop, float current);

// Otsu's threshold of the loaded picture in the sense of `current`; nothing
// without an image or without pixels.
std::optional<int> OtsuThreshold(const ImageStore& store, float current);

// 0 black, 50 red, every other entry white. False for an absent palette.
bool SetBinaryPalette(Palette* palette);
// Entry i is grey level i. False for an absent palette.
bool SetGreyPalette(Palette* palette);

}  // namespace ostrelo
