// The --stats line of one file's run: one JSON object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_jobs.h"
#include "cli/batch_options.h"
#include "core/image_document.h"

namespace ostrelo {

// The figures of one file's --stats line beyond its picture's.
struct RunFigures {
  std::int64_t publishes = 0;
  std::int64_t objectBefore = 0;
  std::int64_t objectAfter = 0;
  double seconds = 0;
  std::optional<std::vector<std::int64_t>> animationFrames;  // with --animation
  std::optional<std::string> analysis;                       // with --analysis: its summary as JSON
  std::optional<std::vector<std::int64_t>> markedPerFrame;   // for a thinning run
  std::optional<std::int64_t> prunedBranches;                // with --prune
  std::optional<double> recovered;                           // with --reconstruction: the share rebuilt
};

// With an output folder the line also names its files, as the lines of
// skipped and failed files do.
void PrintStats(const FileRunIo& io, const BatchOptions& options, const ImageDocument& document,
                const RunFigures& figures);

}  // namespace ostrelo
