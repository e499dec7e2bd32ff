// The skeleton over the picture: the current image's object pixels drawn in
// one strong colour over the source picture, shown pale.
//
// Rule, per pixel: where the current image holds the object value (black,
// 0) the colour is kOverlayColour; everywhere else it is the source pixel's
// grey level g (its palette colour's luminance, as thresholding reads it)
// lightened to 128 + g / 2 in all three channels, so that the pure red stands
// out on the darkest picture. Marked pixels are not object pixels: they show
// the picture.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/image_store.h"

namespace ostrelo {

struct RgbColour {
  std::uint8_t red, green, blue;
};

inline constexpr RgbColour kOverlayColour{255, 0, 0};

// The overlay as width x height red, green, blue triples, top-down. Nothing
// when `current` does not hold one byte per source pixel.
std::optional<std::vector<std::uint8_t>> SkeletonOverlay(const ImageStore& source,
                                                        const std::vector<std::uint8_t>& current);

// The pale grey a source pixel of grey level `grey` shows as.
inline constexpr std::uint8_t PaleGrey(int grey) { return static_cast<std::uint8_t>(128 + grey / 2); }

}  // namespace ostrelo
