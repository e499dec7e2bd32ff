// Writing an image with its colour table as a BMP file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/bmp_format.h"

namespace ostrelo {

// The info header for an image, with its bit count rounded up to a supported
// depth (1, 4, 8, 16, 24 or 32), plus the number of colour-table entries the
// depth carries. None for a negative size or a file beyond BMP's 32-bit sizes.
struct InfoHeaderRecord {
  BmpInfoHeader header;
  std::size_t colourTableEntries = 0;
};

std::optional<InfoHeaderRecord> MakeInfoHeader(std::int32_t width, std::int32_t height,
                                               std::uint16_t bitCount);

// Writes `pixels` (width x height, top-down, no padding) with the first
// biClrUsed entries of `palette` as an uncompressed BMP through `descriptor`,
// from where it stands. Only 8 bits per pixel is written, as the rows hold
// one byte per pixel. True only when every byte was written.
bool WriteBmp(int descriptor, const std::uint8_t* pixels, const std::uint8_t* palette, std::int32_t width,
              std::int32_t height, std::uint16_t bitCount);

// The same as a file at `path`, put in place by ReplaceFile: a file there
// keeps its permissions, a new one is readable and writable by its owner
// only. True only when the whole file is in place; otherwise `path` is as
// it was.
bool SaveBmpFile(const std::uint8_t* pixels, const std::uint8_t* palette, std::int32_t width,
                 std::int32_t height, std::uint16_t bitCount, const std::filesystem::path& path);

}  // namespace ostrelo
