// Thresholding by luminance, and the display palettes.
//
// A non-negative threshold t makes a pixel background when its luminance is at
// least t; a negative one inverts the sense, so bright regions become the
// object: background exactly when the luminance is below -t.
#include "core/threshold.h"

#include <new>

#include "core/pixel_values.h"

namespace ostrelo {
namespace {

bool IsBackground(int luminance, float threshold) {
  const auto level = static_cast<float>(luminance);
  return threshold >= 0 ? level >= threshold : level < -threshold;
}

}  // namespace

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
  return IsBackground(Luminance(&store.palette[4u * colour]), threshold);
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
      const bool background = IsBackground(Luminance(&store.palette[4 * i]), threshold);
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
