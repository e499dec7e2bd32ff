// The loaded image: header, source pixels and source palette, replaced together.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core/bmp_format.h"

namespace ostrelo {

// The most pixels a picture may have, whatever its format and whichever
// reader takes it: 8192 x 8192, a large camera picture. Every reader refuses
// a larger one before it allocates, and Qt's decoders are given room for
// exactly this much at start-up.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{8192} * 8192;

// Where the loaded image came from: an 8-bit BMP file read as it is, or a
// picture of another kind turned into grey levels.
enum class PictureSource { Bmp8File, ConvertedPicture };

struct ImageStore {
  std::optional<BmpInfoHeader> header;  // present exactly when an image is loaded
  std::vector<std::uint8_t> pixels;     // width x height palette indices, top-down, no padding
  Palette palette{};                    // the file's colour table as read
  PictureSource source = PictureSource::Bmp8File;

  bool HasImage() const { return header.has_value(); }
  std::int32_t Width() const { return header ? header->biWidth : 0; }
  std::int32_t Height() const { return header ? header->biHeight : 0; }
};

// Reads an uncompressed 8-bit BMP into `store`. On any failure, including
// memory that cannot be had, returns false and leaves `store` exactly as it was.
bool LoadBmpFile(const std::filesystem::path& path, ImageStore& store);

// The same from the file's bytes in memory; bytes past the image are ignored.
bool ParseBmp(std::span<const std::uint8_t> bytes, ImageStore& store);

}  // namespace ostrelo
