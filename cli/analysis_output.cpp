/*
 * Turns the --analysis value into a request, settles which file one run writes, checks that file,
 * then analyses the image and writes the table. Parsing comes first because its request decides
 * the path; the refusal check needs that path and is meant to precede the work. Failures travel as
 * text, so an empty optional means success.
 */
#include "cli/analysis_output.h"

#include <unistd.h>

#include "cli/batch_files.h"
#include "cli/batch_language.h"

namespace ostrelo {

namespace fs = std::filesystem;

// On an error `request` keeps its earlier value; it is assigned only once the format is known.
std::optional<std::string> ParseAnalysisRequest(std::string_view value, bool outDir, AnalysisRequest& request) {
  if (outDir) {
    const auto format = AnalysisFormatNamed(value);
    if (!format) {
      return Say(BatchText::tr("--analysis con --out-dir toma csv, json o graphml, no «%1»"), std::string(value));
    }
    request = {std::nullopt, *format};
    return std::nullopt;
  }
  const fs::path file(value);
  const auto format = AnalysisFormatOf(file);
  if (value.empty() || !format) {
    return Say(BatchText::tr("--analysis escribe un fichero .csv, .json o .graphml, no «%1»"), std::string(value));
  }
  request = {file, *format};
  return std::nullopt;
}

fs::path AnalysisFileFor(const AnalysisRequest& request, const fs::path& output) {
  if (request.file) return *request.file;
  return fs::path(output).replace_extension(AnalysisExtension(request.format));
}

std::optional<std::string> AnalysisFileRefusal(const fs::path& file, const fs::path& input) {
  if (SameFile(file, input)) {
    return Say(BatchText::tr("«%1» nombra el fichero de entrada, que nunca se sobrescribe"), file.string());
  }
  // A bare name such as "t.csv" has an empty parent path, which is no directory, so the current
  // folder stands in.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code error;
  // Creating an entry in a folder takes both write and search permission.
  if (!fs::is_directory(folder, error) || ::access(folder.c_str(), W_OK | X_OK) != 0) {
    return Say(BatchText::tr("no se puede escribir «%1»: su carpeta no existe o no admite escritura"), file.string());
  }
  return std::nullopt;
}

AnalysisOutcome WriteAnalysis(const ImageDocument& document, const fs::path& file, AnalysisFormat format) {
  AnalysisOutcome outcome;
  const std::optional<SkeletonAnalysis> analysis = AnalyzeDocument(document);
  if (!analysis || !WriteAnalysisFile(file, *analysis, format)) {
    outcome.failure = Say(BatchText::tr("no se puede escribir el análisis «%1»"), file.string());
    return outcome;
  }
  // The leading comma lets the field follow others in an open JSON object; it stays empty on
  // failure.
  outcome.statsField = ",\"analysis\":" + AnalysisSummaryJson(analysis->summary);
  return outcome;
}

}  // namespace ostrelo
