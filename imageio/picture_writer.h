// Writing the image as the view shows it: the working image coloured by the
// display palette, as an 8-bit BMP or as PNG. The window's save and
// ostrelo-batch both write through here.
//
// A write never damages the file it replaces: ReplaceFile puts the picture
// in place only once it is complete.
#pragma once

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
// keeps its permissions, a new one gets what the umask gives. True only when
// the whole picture is in place; on failure `target` is as it was and
// nothing is left beside it. A BMP may be empty; a PNG has at least a pixel.
bool WritePictureFile(const std::uint8_t* pixels, const Palette& palette, std::int32_t width,
                      std::int32_t height, PictureFormat format, const std::filesystem::path& target);

// The document's working image with its display palette, taken under its
// lock so that a worker's publish never shows half-written. False when there
// is nothing to show or the write failed.
bool SaveShownImage(const ImageDocument& document, const std::filesystem::path& target,
                    PictureFormat format);

// A file already made in memory (an animation, a colour picture), put in
// place the same way.
bool WriteFileBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& target);

}  // namespace ostrelo
