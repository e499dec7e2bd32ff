// ostrelo-batch's pictures beyond the result: the skeleton over the picture
// and the sheet of every method side by side.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/image_document.h"

namespace ostrelo {

// The document's current image over its picture (see SkeletonOverlay), as a PNG.
std::optional<std::string> WriteOverlay(const ImageDocument& document, const std::filesystem::path& file);

// Runs the five methods on the document's thresholded image (as it stands
// before any run) and writes their sheet as a PNG. With `stats`, prints one
// JSON line per method.
std::optional<std::string> WriteCompareSheet(const ImageDocument& document, const std::filesystem::path& file, bool stats);

}  // namespace ostrelo
