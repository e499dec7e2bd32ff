// Values that a working image or a pixel grid cell can hold, and what they show.
#pragma once

#include <cstdint>

namespace ostrelo {

inline constexpr std::uint8_t PIXEL_OBJECT = 0;        // black
inline constexpr std::uint8_t PIXEL_BACKGROUND = 255;  // white
inline constexpr std::uint8_t PIXEL_MARKED = 50;       // marked for deletion, shown red
inline constexpr std::uint8_t CELL_ANY = 10;           // template cell matching anything, shown "X"

}  // namespace ostrelo
