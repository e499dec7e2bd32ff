/*
 * Converts between raw colour bytes, Qt images and encoded picture files, all in memory.
 */
#include "imageio/picture_bytes.h"

#include <QBuffer>
#include <QByteArray>
#include <cstring>

namespace ostrelo {

QImage RgbImage(const std::vector<std::uint8_t>& rgb, std::int32_t width, std::int32_t height) {
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
  // A negative width makes rowBytes wrap to a huge value, so the signs are tested before it is
  // used.
  if (width <= 0 || height <= 0 || rgb.size() != rowBytes * static_cast<std::size_t>(height)) return {};
  QImage image(width, height, QImage::Format_RGB888);
  if (image.isNull()) return {};
  for (std::int32_t row = 0; row < height; ++row) {
    // Copied row by row because QImage pads rows to 4 bytes: 5 pixels take 15 bytes of a 16-byte
    // row.
    std::memcpy(image.scanLine(row), rgb.data() + rowBytes * static_cast<std::size_t>(row), rowBytes);
  }
  return image;
}

std::optional<std::vector<std::uint8_t>> PictureFileBytes(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) return std::nullopt;
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace ostrelo
