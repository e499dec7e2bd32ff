/*
 * Lightens the palette once into a table, then picks for each pixel between that table and the
 * overlay colour.
 */
#include "export/skeleton_overlay.h"

#include <array>

#include "core/pixel_values.h"
#include "core/threshold.h"

namespace ostrelo {

std::optional<std::vector<std::uint8_t>> SkeletonOverlay(const ImageStore& source,
                                                        const std::vector<std::uint8_t>& current) {
  const std::size_t area = static_cast<std::size_t>(source.Width()) * static_cast<std::size_t>(source.Height());
  // The loop below uses one index for both buffers without further checks, so both must hold
  // exactly area bytes.
  if (!source.HasImage() || source.pixels.size() != area || current.size() != area) return std::nullopt;
  std::array<std::uint8_t, kPaletteEntries> pale{};
  // Palette entries lie four bytes apart. Level 255 becomes 128 + 127 = 255, so the result still
  // fits a byte.
  for (std::size_t i = 0; i < kPaletteEntries; ++i) pale[i] = PaleGrey(Luminance(&source.palette[4 * i]));
  std::vector<std::uint8_t> rgb(3 * area);
  for (std::size_t i = 0; i < area; ++i) {
    std::uint8_t* out = &rgb[3 * i];
    if (current[i] == PIXEL_OBJECT) {
      out[0] = kOverlayColour.red;
      out[1] = kOverlayColour.green;
      out[2] = kOverlayColour.blue;
    } else {
      out[0] = out[1] = out[2] = pale[source.pixels[i]];
    }
  }
  return rgb;
}

}  // namespace ostrelo
