// ostrelo-batch's pictures beyond the result: the skeleton over the picture
// and the sheet of every method side by side.
#pragma once

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/image_document.h"

namespace ostrelo {

// The application the run needs: a plain one for the catalogues, or one that
// draws text, off screen, when a sheet is asked for.
std::unique_ptr<QCoreApplication> MakeBatchApplication(int& argc, char** argv);

// The document's current image over its picture (see SkeletonOverlay), as a PNG.
std::optional<std::string> WriteOverlay(const ImageDocument& document, const std::filesystem::path& file);

// Runs the five methods on the document's thresholded image (as it stands
// before any run) and writes their sheet as a PNG. With `statsOut`, prints
// one JSON line per method there.
std::optional<std::string> WriteCompareSheet(const ImageDocument& document, const std::filesystem::path& file,
                                             std::FILE* statsOut);

}  // namespace ostrelo
