// ostrelo-batch --analysis: the skeleton's table of branches written beside
// the result, and its summary for --stats.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/image_document.h"
#include "export/skeleton_tables.h"

namespace ostrelo {

// What --analysis asked for: a file (its format from its extension) or, with
// --out-dir, a format written as DIR/NAME.EXT beside each output.
struct AnalysisRequest {
  std::optional<std::filesystem::path> file;
  AnalysisFormat format = AnalysisFormat::Csv;
};

// The request for --analysis VALUE; an error text for a value it cannot take.
std::optional<std::string> ParseAnalysisRequest(std::string_view value, bool outDir, AnalysisRequest& request);

// Where one run writes its analysis: the file asked for, else beside `output`.
std::filesystem::path AnalysisFileFor(const AnalysisRequest& request, const std::filesystem::path& output);

// Why the file cannot be written, before any work: its folder is missing or
// not writable, or it names `input`. Nothing when it can.
std::optional<std::string> AnalysisFileRefusal(const std::filesystem::path& file, const std::filesystem::path& input);

// Analyses the document's current image and writes the file; the summary as
// a ,"analysis":{...} field for --stats, or an error text.
struct AnalysisOutcome {
  std::string statsField;
  std::optional<std::string> failure;
};
AnalysisOutcome WriteAnalysis(const ImageDocument& document, const std::filesystem::path& file, AnalysisFormat format);

}  // namespace ostrelo
