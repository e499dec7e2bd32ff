// A skeleton's analysis as files to take away: a CSV table of branches, a
// JSON summary with the table, and a GraphML graph of ends, junctions,
// isolated pixels and cycles joined by branches. The window's export and
// ostrelo-batch write through the same functions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "algorithms/skeleton_graph.h"
#include "core/image_document.h"

namespace ostrelo {

enum class AnalysisFormat { Csv, Json, GraphMl };

// ".csv", ".json" or ".graphml" in any case; nothing for another name.
std::optional<AnalysisFormat> AnalysisFormatOf(const std::filesystem::path& file);
// "csv", "json" or "graphml".
std::optional<AnalysisFormat> AnalysisFormatNamed(std::string_view name);
const char* AnalysisExtension(AnalysisFormat format);  // ".csv", ...

inline constexpr char kBranchCsvHeader[] =
    "branch,skeleton,type,length,euclidean,x1,y1,x2,y2,pixels,width_mean,width_min,width_max";

// The number as the files write it: a whole number without a point, any
// other the shortest text that reads back as the same double.
std::string AnalysisNumber(double value);

std::string AnalysisCsv(const SkeletonAnalysis& analysis);
// {"skeleton_pixels":..,...,"total_length":..}
std::string AnalysisSummaryJson(const SkeletonSummary& summary);
std::string AnalysisJson(const SkeletonAnalysis& analysis);
std::string AnalysisGraphMl(const SkeletonAnalysis& analysis);
std::string AnalysisText(const SkeletonAnalysis& analysis, AnalysisFormat format);

// The analysis of the working image's object pixels, widths measured on the
// loaded picture thresholded at the document's threshold (frame 0, made row
// by row, never whole); nothing without an image.
std::optional<SkeletonAnalysis> AnalyzeDocument(const ImageDocument& document);

// Through the one atomic replace; false when the file could not be written.
bool WriteAnalysisFile(const std::filesystem::path& file, const SkeletonAnalysis& analysis, AnalysisFormat format);

}  // namespace ostrelo
