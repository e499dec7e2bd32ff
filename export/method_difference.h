// Two methods' results in one picture, in three colours: object in both
// black, only in the first orange, only in the second blue, in neither white.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "export/skeleton_overlay.h"

namespace ostrelo {

inline constexpr RgbColour kInBothColour{0, 0, 0};
inline constexpr RgbColour kOnlyFirstColour{230, 120, 0};
inline constexpr RgbColour kOnlySecondColour{0, 90, 230};
inline constexpr RgbColour kInNeitherColour{255, 255, 255};

// Red, green, blue triples, one per pixel; nothing when the sizes differ.
// A pixel counts as object where its value is the object's (0).
std::optional<std::vector<std::uint8_t>> MethodDifference(const std::vector<std::uint8_t>& first,
                                                         const std::vector<std::uint8_t>& second);

}  // namespace ostrelo
