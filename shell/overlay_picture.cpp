/*
 * Renders a document into colour pictures and encodes one of them for saving. Each renderer starts
 * from a null QImage and fills it inside the ReadWithSource callback, where source and working
 * pixels arrive together. A step that fails leaves the image null, which is how callers learn of
 * it.
 */
#include "shell/overlay_picture.h"

#include "core/image_document.h"
#include "core/pixel_values.h"
#include "core/threshold.h"
#include "export/skeleton_overlay.h"
#include "imageio/picture_bytes.h"

namespace ostrelo {

QImage SkeletonOverlayImage(const ImageDocument& document) {
  QImage image;
  document.ReadWithSource([&image](const ImageStore& source, const std::vector<std::uint8_t>& working) {
    if (const auto rgb = SkeletonOverlay(source, working)) image = RgbImage(*rgb, source.Width(), source.Height());
  });
  return image;
}

bool SaveSkeletonOverlay(const ImageDocument& document, const std::filesystem::path& target,
                         PictureFormat format) {
  const auto bytes = PictureFileBytes(SkeletonOverlayImage(document), format == PictureFormat::Png ? "PNG" : "BMP");
  return bytes && WriteFileBytes(*bytes, target);
}

QImage ShapeUnderDistancesImage(const ImageDocument& document) {
  constexpr QRgb kFaintObject = qRgb(206, 218, 240);
  const float threshold = document.Threshold();
  QImage image;
  document.ReadWithSource([&](const ImageStore& source, const std::vector<std::uint8_t>& working) {
    std::optional<std::vector<std::uint8_t>> object;
    std::optional<Palette> palette;
    // The loop below indexes both buffers with one offset, so a size mismatch must end here.
    if (!Binarize(source, threshold, object, palette) || !object || object->size() != working.size()) return;
    image = QImage(source.Width(), source.Height(), QImage::Format_RGB32);
    // QImage is null when its pixels cannot be allocated; scanLine would then have no row to give.
    if (image.isNull()) return;
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      // The byte buffers have no row padding: at width 100, x 5 of row 2 is index 205.
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width());
      for (int x = 0; x < image.width(); ++x) {
        const std::uint8_t value = working[row + static_cast<std::size_t>(x)];
        const bool faint = (*object)[row + static_cast<std::size_t>(x)] == PIXEL_OBJECT && value == PIXEL_BACKGROUND;
        line[x] = faint ? kFaintObject : qRgb(value, value, value);
      }
    }
  });
  return image;
}

}  // namespace ostrelo
