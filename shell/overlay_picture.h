// The view's colour pictures: the skeleton over the picture, as the window
// shows and saves it, and the shape under the distances.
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

// The medial axis's grey map with the thresholded object faint under it:
// object pixels the map still shows white are tinted, so the shape stays in
// sight while its distances are measured. Null when there is no image.
QImage ShapeUnderDistancesImage(const ImageDocument& document);

}  // namespace ostrelo
