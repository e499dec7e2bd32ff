/*
 * Compares two pixel buffers position by position and colours each pair through a four-entry
 * table.
 */
#include "export/method_difference.h"

#include "core/pixel_values.h"

namespace ostrelo {

std::optional<std::vector<std::uint8_t>> MethodDifference(const std::vector<std::uint8_t>& first,
                                                         const std::vector<std::uint8_t>& second) {
  if (first.size() != second.size()) return std::nullopt;
  constexpr RgbColour kByCase[4] = {kInNeitherColour, kOnlyFirstColour, kOnlySecondColour, kInBothColour};
  std::vector<std::uint8_t> rgb(3 * first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Bit 0 stands for the first image and bit 1 for the second, matching the order of kByCase:
    // object in the second alone gives 2, so kOnlySecondColour.
    const int which = (first[i] == PIXEL_OBJECT ? 1 : 0) | (second[i] == PIXEL_OBJECT ? 2 : 0);
    const RgbColour colour = kByCase[which];
    rgb[3 * i] = colour.red;
    rgb[3 * i + 1] = colour.green;
    rgb[3 * i + 2] = colour.blue;
  }
  return rgb;
}

}  // namespace ostrelo
