// The 8-bit BMP layout shared by the reader and the writer.
//
// A file is a 14-byte file header, an info header of biSize bytes (40 or more),
// a colour table of 4-byte entries (blue, green, red, reserved) and pixel rows
// stored bottom-up, each padded to a multiple of 4 bytes. All fields are
// little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrelo {

inline constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM" read little-endian
inline constexpr std::size_t kFileHeaderBytes = 14;
inline constexpr std::size_t kInfoHeaderBytes = 40;
inline constexpr std::size_t kPaletteEntries = 256;
inline constexpr std::size_t kPaletteBytes = 4 * kPaletteEntries;

// The 40-byte BITMAPINFOHEADER, field for field as stored in the file.
struct BmpInfoHeader {
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

// 256 colour-table entries of blue, green, red, reserved.
using Palette = std::array<std::uint8_t, kPaletteBytes>;

// Bytes of one stored row of `width` pixels at `depth` bits each, padded to a
// multiple of 4. In 64 bits because depth x width overflows 32 bits for very
// wide images.
inline constexpr std::int64_t BmpRowStride(std::int64_t width, std::int64_t depth) {
  return (depth * width + 31) / 32 * 4;
}

}  // namespace ostrelo
