// The picture writer: the bytes of a BMP or a PNG, put in place by the one
// atomic replace.
//
// A PNG is encoded into memory first, then written through the replace's
// descriptor like any other content.
#include "imageio/picture_writer.h"

#include <QImage>
#include <cctype>
#include <cstring>

#include "core/atomic_file.h"
#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "imageio/picture_bytes.h"

namespace ostrelo {
namespace {

namespace fs = std::filesystem;

// An empty image still needs a pixel pointer for the BMP writer.
const std::uint8_t kNoPixel = 0;

QImage IndexedImage(const std::uint8_t* pixels, const Palette& palette, std::int32_t width,
                    std::int32_t height) {
  QImage image(width, height, QImage::Format_Indexed8);
  if (image.isNull()) return {};
  QList<QRgb> table;
  for (std::size_t entry = 0; entry < kPaletteEntries; ++entry) {
    const std::uint8_t* bgr = &palette[4 * entry];
    table.append(qRgb(bgr[2], bgr[1], bgr[0]));
  }
  image.setColorTable(table);
  for (int row = 0; row < height; ++row) {
    std::memcpy(image.scanLine(row), pixels + std::size_t(row) * std::size_t(width), std::size_t(width));
  }
  return image;
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".bmp") return PictureFormat::Bmp;
  if (extension == ".png") return PictureFormat::Png;
  return std::nullopt;
}

bool WritePictureFile(const std::uint8_t* pixels, const Palette& palette, std::int32_t width,
                      std::int32_t height, PictureFormat format, const fs::path& target) {
  if (width < 0 || height < 0 || (pixels == nullptr && std::int64_t{width} * height > 0)) return false;
  if (format == PictureFormat::Bmp) {
    const std::uint8_t* rows = pixels ? pixels : &kNoPixel;
    return ReplaceFile(target, [&](int descriptor) {
      return WriteBmp(descriptor, rows, palette.data(), width, height, 8);
    });
  }
  // Encoded before any file is made, so a picture that cannot be encoded
  // leaves nothing behind.
  if (width == 0 || height == 0) return false;
  const auto png = PictureFileBytes(IndexedImage(pixels, palette, width, height), "PNG");
  return png && WriteFileBytes(*png, target);
}

bool WriteFileBytes(std::span<const std::uint8_t> bytes, const fs::path& target) {
  return ReplaceFile(target, [bytes](int descriptor) { return WriteAllBytes(descriptor, bytes.data(), bytes.size()); });
}

bool SaveShownImage(const ImageDocument& document, const fs::path& target, PictureFormat format) {
  bool saved = false;
  document.ReadImage([&](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette& palette) {
    saved = WritePictureFile(pixels, palette, header.biWidth, header.biHeight, format, target);
  });
  return saved;
}

}  // namespace ostrelo
