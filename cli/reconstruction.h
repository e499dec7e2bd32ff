// ostrelo-batch --reconstruction FILE: the shape rebuilt from the run's
// skeleton, written as every image is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "algorithms/method_table.h"
#include "algorithms/pixel_grid.h"
#include "core/image_document.h"

namespace ostrelo {

// The document's thresholded image before the run, as a grid; null when memory runs out.
GridPtr RunInputOf(const ImageDocument& document);

struct ReconstructionOutcome {
  std::optional<std::string> failure;
  double recovered = 0;  // the share of the object rebuilt
};

// After the run: the shape rebuilt from the document's working image (the
// skeleton) and the run's `input`, written to `file`.
ReconstructionOutcome WriteReconstruction(const MethodInfo& method, const PixelGrid& input,
                                          const ImageDocument& document, const std::filesystem::path& file);

}  // namespace ostrelo
