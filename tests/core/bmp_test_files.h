// Small BMP files built byte by byte, a scratch directory, and file helpers
// for the core tests. The files are laid out here independently of the
// program's own writer, so a reader test never checks the writer against itself.
#pragma once

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bmp_format.h"

namespace ostrelo::test {

using Bytes = std::vector<std::uint8_t>;
using Colour = std::array<std::uint8_t, 4>;  // blue, green, red, reserved

// Byte offsets of the header fields the tests patch.
inline constexpr std::size_t kAtFileSize = 2;
inline constexpr std::size_t kAtOffBits = 10;
inline constexpr std::size_t kAtInfoSize = 14;
inline constexpr std::size_t kAtWidth = 18;
inline constexpr std::size_t kAtHeight = 22;
inline constexpr std::size_t kAtPlanes = 26;
inline constexpr std::size_t kAtBitCount = 28;
inline constexpr std::size_t kAtCompression = 30;
inline constexpr std::size_t kAtSizeImage = 34;
inline constexpr std::size_t kAtXPels = 38;
inline constexpr std::size_t kAtYPels = 42;
inline constexpr std::size_t kAtClrUsed = 46;
inline constexpr std::size_t kAtClrImportant = 50;

inline void Put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, value);
  Put16(bytes, at + 2, value >> 16);
}

inline std::uint32_t Get32(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// An 8-bit file as the tests describe it; `rows` are top-down palette indices.
struct BmpFile {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Bytes> rows;
  std::vector<Colour> colours;  // the colour table written behind the info header
  std::uint32_t clrUsed = 0;
  std::uint32_t infoSize = 40;
  std::uint32_t gapBeforePixels = 0;  // bytes between the colour table and the pixels
  std::uint8_t paddingByte = 0xEE;    // any value: readers must skip it
};

// Colour i is (i, 255 - i, 3i mod 256): distinct entries with distinct luminances.
inline std::vector<Colour> DistinctColours(std::size_t count) {
  std::vector<Colour> colours;
  for (std::size_t i = 0; i < count; ++i) {
    colours.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                       static_cast<std::uint8_t>(3 * i), 0});
  }
  return colours;
}

// Rows of width x height indices that differ from pixel to pixel.
inline std::vector<Bytes> IndexRows(std::int32_t width, std::int32_t height, int modulo = 256) {
  std::vector<Bytes> rows(static_cast<std::size_t>(height));
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      rows[static_cast<std::size_t>(r)].push_back(static_cast<std::uint8_t>((r * 37 + c * 11 + 1) % modulo));
    }
  }
  return rows;
}

inline Bytes Flatten(const std::vector<Bytes>& rows) {
  Bytes flat;
  for (const Bytes& row : rows) flat.insert(flat.end(), row.begin(), row.end());
  return flat;
}

inline BmpFile SimpleFile(std::int32_t width, std::int32_t height) {
  return {.width = width, .height = height, .rows = IndexRows(width, height),
          .colours = DistinctColours(256)};
}

inline Bytes Encode(const BmpFile& file) {
  const std::size_t offBits = 14 + file.infoSize + 4 * file.colours.size() + file.gapBeforePixels;
  Bytes bytes(offBits, 0xCD);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 6, 0);
  Put32(bytes, kAtOffBits, static_cast<std::uint32_t>(offBits));
  std::fill(bytes.begin() + 14, bytes.begin() + 14 + file.infoSize, 0xAB);
  Put32(bytes, kAtInfoSize, file.infoSize);
  Put32(bytes, kAtWidth, static_cast<std::uint32_t>(file.width));
  Put32(bytes, kAtHeight, static_cast<std::uint32_t>(file.height));
  Put16(bytes, kAtPlanes, 1);
  Put16(bytes, kAtBitCount, 8);
  Put32(bytes, kAtCompression, 0);
  Put32(bytes, kAtSizeImage, 0);
  Put32(bytes, kAtXPels, 2835);
  Put32(bytes, kAtYPels, 2835);
  Put32(bytes, kAtClrUsed, file.clrUsed);
  Put32(bytes, kAtClrImportant, 0);
  auto table = bytes.begin() + 14 + file.infoSize;
  for (const Colour& colour : file.colours) table = std::copy(colour.begin(), colour.end(), table);
  for (auto row = file.rows.rbegin(); row != file.rows.rend(); ++row) {
    bytes.insert(bytes.end(), row->begin(), row->end());
    while ((bytes.size() - offBits) % 4 != 0) bytes.push_back(file.paddingByte);
  }
  Put32(bytes, kAtFileSize, static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

// The first `entries` colours, then black, as 1024 colour-table bytes.
inline Palette PaletteOf(const std::vector<Colour>& colours, std::size_t entries) {
  Palette palette{};
  for (std::size_t i = 0; i < entries && i < colours.size(); ++i) {
    std::copy(colours[i].begin(), colours[i].end(), palette.begin() + 4 * i);
  }
  return palette;
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh directory under the temporary directory, removed with its contents.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrelo-core-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace ostrelo::test
