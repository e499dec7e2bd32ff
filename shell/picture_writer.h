// Writing the image as the view shows it: the working image coloured by the
// display palette, as an 8-bit BMP or as PNG.
//
// A save never damages the file it replaces: the picture goes into a new file
// beside it, which is renamed over the old one only once it is complete.
#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "core/bmp_format.h"

namespace ostrelo {

class ImageDocument;

enum class PictureFormat { Bmp, Png };

// By the name's extension, in any case: ".bmp" or ".png"; none for any other.
std::optional<PictureFormat> PictureFormatOf(const std::filesystem::path& path);

// Writes width x height `pixels` (top-down, no padding) with `palette` at
// `target`. A link at `target` is replaced, never followed; an existing file
// keeps its permissions. True only when the whole picture is in place; on
// failure `target` is as it was and nothing is left beside it.
bool WritePictureFile(const std::uint8_t* pixels, const Palette& palette, std::int32_t width,
                      std::int32_t height, PictureFormat format, const std::filesystem::path& target);

// The document's working image with its display palette, taken under its
// lock so that a worker's publish never shows half-written. False when there
// is nothing to show or the write failed.
bool SaveShownImage(const ImageDocument& document, const std::filesystem::path& target,
                    PictureFormat format);

// A file already made in memory (an animation), put in place the same way.
bool WriteFileBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& target);

// The skeleton over the picture (SkeletonOverlay) of the document as it
// stands; null when there is no image.
QImage SkeletonOverlayImage(const ImageDocument& document);
// That picture written as PNG or as a 24-bit BMP.
bool SaveSkeletonOverlay(const ImageDocument& document, const std::filesystem::path& target,
                         PictureFormat format);

}  // namespace ostrelo
