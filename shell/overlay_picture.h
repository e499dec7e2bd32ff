// The skeleton over the picture as the window shows and saves it.
#pragma once

#include <QImage>
#include <filesystem>

#include "imageio/picture_writer.h"

namespace ostrelo {

class ImageDocument;

// The skeleton over the picture (SkeletonOverlay) of the document as it
// stands; null when there is no image.
QImage SkeletonOverlayImage(const ImageDocument& document);
// That picture written as PNG or as a 24-bit BMP.
bool SaveSkeletonOverlay(const ImageDocument& document, const std::filesystem::path& target,
                         PictureFormat format);

}  // namespace ostrelo
