// Thresholding by luminance, and the display palettes.
//
// A non-negative threshold t makes a pixel background when its luminance is at
// least t; a negative one inverts the sense, so bright regions become the
// object: background exactly when the luminance is below -t.
#include "core/threshold.h"

#include <new>

#include "core/pixel_values.h"

namespace ostrelo {

int Luminance(const std::uint8_t* entry) { return (entry[0] + 2 * entry[1] + entry[2]) / 4; }

bool PassesThreshold(const ImageStore& store, float threshold, std::int32_t row, std::int32_t col) {
  if (!store.HasImage() || store.pixels.empty()) return false;
  const std::int64_t width = store.Width();
  const std::int64_t index = row * width + col;
  if (index < 0 || index >= width * store.Height()) return false;
  const std::uint8_t colour = store.pixels[static_cast<std::size_t>(index)];
  const float luminance = static_cast<float>(Luminance(&store.palette[4u * colour]));
  return threshold >= 0 ? luminance >= threshold : luminance < -threshold;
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
      const float luminance = static_cast<float>(Luminance(&store.palette[4 * i]));
      const bool background = threshold >= 0 ? luminance >= threshold : luminance < -threshold;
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
