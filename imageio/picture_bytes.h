// Pictures the program makes in colour (the skeleton over the picture, the
// comparison sheet), as Qt images and as the bytes of a PNG or BMP file.
#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

namespace ostrelo {

// A deep copy of width x height red, green, blue triples; null when the
// sizes do not match or memory runs out.
QImage RgbImage(const std::vector<std::uint8_t>& rgb, std::int32_t width, std::int32_t height);

// The image as a file's bytes in `format` ("PNG" or "BMP"); nothing when Qt
// cannot write it.
std::optional<std::vector<std::uint8_t>> PictureFileBytes(const QImage& image, const char* format);

}  // namespace ostrelo
