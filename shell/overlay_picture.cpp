#include "shell/overlay_picture.h"

#include "core/image_document.h"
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

}  // namespace ostrelo
