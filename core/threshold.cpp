// Thresholding by luminance, Otsu's automatic threshold, and the display
// palettes.
//
// A non-negative threshold t makes a pixel background when its luminance is at
// least t; a negative one inverts the sense, so bright regions become the
// object: background exactly when the luminance is below -t.
//
// Otsu's threshold, the rule:
//  1. The grey levels are the luminances of the palette entries, each counted
//     once per pixel that uses the entry (LuminanceHistogram).
//  2. Every split "L <= k" against "L > k", for k from the darkest level
//     present up to the level below the brightest, is scored by the
//     between-class variance w1 * w2 * (m1 - m2)^2: w the pixel counts and m
//     the mean levels of the two classes.
//  3. The highest score wins; among equal scores the lowest k. A level no
//     pixel has scores as the one below it, so k is always a level present.
//     A picture of one level has no split: k is that level.
//  4. The slider value is k + 1, so "background when L >= t" leaves exactly
//     the levels up to k as the object; a negative current threshold keeps
//     its sense with -(k + 1), which makes the same levels background
//     ("background when L < -t"). k = 255, a picture all white, gets 255.
// The scores are evaluated in doubles in the order scikit-image's
// threshold_otsu takes (counts and level sums as exact integers, the means by
// one division each, then w1 * w2 times the squared difference), so both pick
// the same k, ties included.
#include "core/threshold.h"

#include <algorithm>
#include <new>

#include "core/pixel_values.h"

namespace ostrelo {
bool IsBackgroundLevel(int luminance, float threshold) {
  const auto level = static_cast<float>(luminance);
  return threshold >= 0 ? level >= threshold : level < -threshold;
}

int Luminance(const std::uint8_t* entry) { return (entry[0] + 2 * entry[1] + entry[2]) / 4; }

// Row and column are checked one by one: a flat-index test alone would let
// (0, width) stand for (1, 0), a pixel the caller never asked about.
bool PassesThreshold(const ImageStore& store, float threshold, std::int32_t row, std::int32_t col) {
  if (!store.HasImage()) return false;
  if (row < 0 || row >= store.Height() || col < 0 || col >= store.Width()) return false;
  const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(store.Width()) +
                            static_cast<std::size_t>(col);
  if (index >= store.pixels.size()) return false;  // a store whose pixels do not fill its header
  const std::uint8_t colour = store.pixels[index];
  return IsBackgroundLevel(Luminance(&store.palette[4u * colour]), threshold);
}

bool Binarize(const ImageStore& store, float threshold,
              std::optional<std::vector<std::uint8_t>>& working, std::optional<Palette>& display) {
  if (!store.HasImage()) return false;
  try {
    std::optional<Palette> palette(std::in_place);
    std::vector<std::uint8_t> pixels(store.pixels.size());
    // Every pixel with the same colour index gets the same answer, so decide
    // once per palette entry instead of once per pixel.
    std::array<std::uint8_t, kPaletteEntries> valueOfIndex{};
    for (std::size_t i = 0; i < kPaletteEntries; ++i) {
      const bool background = IsBackgroundLevel(Luminance(&store.palette[4 * i]), threshold);
      valueOfIndex[i] = background ? PIXEL_BACKGROUND : PIXEL_OBJECT;
    }
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = valueOfIndex[store.pixels[i]];
    SetBinaryPalette(&*palette);
    working = std::move(pixels);
    display = palette;
    return true;
  } catch (const std::bad_alloc&) {
    working.reset();
    display.reset();
    return false;
  }
}

LevelHistogram LuminanceHistogram(const ImageStore& store) {
  LevelHistogram histogram{};
  if (!store.HasImage()) return histogram;
  // Pixels are counted per palette index first: 256 luminances instead of
  // one per pixel.
  std::array<std::int64_t, kPaletteEntries> pixelsOfIndex{};
  for (const std::uint8_t index : store.pixels) ++pixelsOfIndex[index];
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    histogram[static_cast<std::size_t>(Luminance(&store.palette[4 * i]))] += pixelsOfIndex[i];
  }
  return histogram;
}

std::optional<int> OtsuLevel(const LevelHistogram& histogram) {
  int darkest = 0;
  while (darkest < 256 && histogram[static_cast<std::size_t>(darkest)] == 0) ++darkest;
  if (darkest == 256) return std::nullopt;
  int brightest = 255;
  while (histogram[static_cast<std::size_t>(brightest)] == 0) --brightest;

  std::int64_t pixels = 0, levelSum = 0;
  for (int level = darkest; level <= brightest; ++level) {
    pixels += histogram[static_cast<std::size_t>(level)];
    levelSum += histogram[static_cast<std::size_t>(level)] * level;
  }
  int best = darkest;
  double bestScore = -1;
  std::int64_t darkPixels = 0, darkSum = 0;
  for (int level = darkest; level < brightest; ++level) {
    darkPixels += histogram[static_cast<std::size_t>(level)];
    darkSum += histogram[static_cast<std::size_t>(level)] * level;
    const std::int64_t brightPixels = pixels - darkPixels;
    const double darkMean = static_cast<double>(darkSum) / static_cast<double>(darkPixels);
    const double brightMean = static_cast<double>(levelSum - darkSum) / static_cast<double>(brightPixels);
    const double gap = darkMean - brightMean;
    const double score = static_cast<double>(darkPixels * brightPixels) * (gap * gap);
    if (score > bestScore) {  // strictly: the lowest level keeps a tie
      bestScore = score;
      best = level;
    }
  }
  return best;
}

int ThresholdAboveLevel(int darkClassTop, float current) {
  const int above = std::min(darkClassTop + 1, kThresholdMax);
  return current < 0 ? -above : above;
}

std::optional<int> OtsuThreshold(const ImageStore& store, float current) {
  const std::optional<int> level = OtsuLevel(LuminanceHistogram(store));
  if (!level) return std::nullopt;
  return ThresholdAboveLevel(*level, current);
}

bool SetBinaryPalette(Palette* palette) {
  if (!palette) return false;
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    const std::uint8_t level = i == PIXEL_OBJECT ? 0 : 255;
    std::uint8_t* entry = palette->data() + 4 * i;
    entry[0] = entry[1] = entry[2] = level;
    entry[3] = 0;
  }
  std::uint8_t* marked = palette->data() + 4 * PIXEL_MARKED;
  marked[0] = 0;    // blue
  marked[1] = 0;    // green
  marked[2] = 255;  // red
  return true;
}

bool SetGreyPalette(Palette* palette) {
  if (!palette) return false;
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    std::uint8_t* entry = palette->data() + 4 * i;
    entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(i);
    entry[3] = 0;
  }
  return true;
}

}  // namespace ostrelo
