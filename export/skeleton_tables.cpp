/*
 * Turns a skeleton analysis into CSV, JSON or GraphML text and writes it to a file.
 * AnalyzeDocument makes the analysis from a document's working image and its source picture;
 * AnalysisText then picks the writer for a format, and WriteAnalysisFile passes the finished text
 * on to be stored. All three writers take a branch's values from Fields, so names, order and
 * number text agree between the formats. Format names and file extensions are both looked up in
 * kFormats.
 */
#include "export/skeleton_tables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/atomic_file.h"
#include "core/threshold.h"

namespace ostrelo {
namespace {

struct FormatName {
  AnalysisFormat format;
  const char* name;
  const char* extension;
};

// Extensions must be lower case here, because AnalysisFormatOf lowers the file's extension before
// comparing. A new format needs a row here and a case in AnalysisText.
constexpr FormatName kFormats[] = {
    {AnalysisFormat::Csv, "csv", ".csv"},
    {AnalysisFormat::Json, "json", ".json"},
    {AnalysisFormat::GraphMl, "graphml", ".graphml"},
};

std::string Whole(std::int64_t value) { return std::to_string(value); }

// One branch's fields in the CSV's order, as name and text; an empty text
// for a width the branch has none of.
std::array<std::pair<const char*, std::string>, 13> Fields(const Branch& branch, std::size_t number) {
  // The member pointer selects mean, min or max, so the test for a missing width stands in one
  // place.
  const auto width = [&branch](double WidthRange::*part) {
    return branch.width ? AnalysisNumber((*branch.width).*part) : std::string();
  };
  return {{
      {"branch", Whole(static_cast<std::int64_t>(number))},
      {"skeleton", Whole(branch.skeleton)},
      {"type", Whole(static_cast<int>(branch.type))},
      {"length", AnalysisNumber(branch.length.Pixels())},
      {"euclidean", AnalysisNumber(branch.euclidean)},
      {"x1", Whole(branch.first.col)},
      {"y1", Whole(branch.first.row)},
      {"x2", Whole(branch.second.col)},
      {"y2", Whole(branch.second.row)},
      {"pixels", Whole(branch.pixels)},
      {"width_mean", width(&WidthRange::mean)},
      {"width_min", width(&WidthRange::min)},
      {"width_max", width(&WidthRange::max)},
  }};
}

// Chooses between long and double for a GraphML key. A new fractional field in Fields must be
// excluded here too, or it would be declared long. On names shorter than six characters substr
// gives the whole name, so "x1" is compared as it is.
bool IsWholeField(const char* name) {
  const std::string_view field = name;
  return field != "length" && field != "euclidean" && field.substr(0, 6) != "width_";
}

const char* NodeKindName(NodeKind kind) {
  switch (kind) {
    case NodeKind::End: return "end";
    case NodeKind::Junction: return "junction";
    case NodeKind::Isolated: return "isolated";
    case NodeKind::Cycle: return "cycle";
  }
  return "end";
}

}  // namespace

std::optional<AnalysisFormat> AnalysisFormatOf(const std::filesystem::path& file) {
  // An empty path or one ending in a separator has no stem. A bare ".csv" does have one, but its
  // leading dot starts no extension, so it matches nothing below.
  if (!file.has_stem()) return std::nullopt;
  std::string extension = file.extension().string();
  // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
  // the unsigned char parameter.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const FormatName& entry : kFormats) {
    if (extension == entry.extension) return entry.format;
  }
  return std::nullopt;
}

std::optional<AnalysisFormat> AnalysisFormatNamed(std::string_view name) {
  for (const FormatName& entry : kFormats) {
    if (name == entry.name) return entry.format;
  }
  return std::nullopt;
}

const char* AnalysisExtension(AnalysisFormat format) {
  for (const FormatName& entry : kFormats) {
    if (entry.format == format) return entry.extension;
  }
  return "";
}

std::string AnalysisNumber(double value) {
  // JSON has no text for infinity or NaN, so both become 0 and the output stays readable.
  if (!std::isfinite(value)) return "0";
  std::array<char, 32> text{};
  // to_chars ignores the locale, so no decimal comma can split a CSV field. It writes no
  // terminator, which is why the string is cut at end. The shortest form of a double fits well
  // within 32 characters.
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? std::string(text.data(), end) : "0";
}

std::string AnalysisCsv(const SkeletonAnalysis& analysis) {
  // The header is a constant of its own and must list the columns in the order Fields gives them.
  std::string csv = std::string(kBranchCsvHeader) + "\n";
  for (std::size_t k = 0; k < analysis.branches.size(); ++k) {
    bool first = true;
    for (const auto& [name, text] : Fields(analysis.branches[k], k)) {
      if (!first) csv += ',';
      // A missing width adds nothing between its commas, so the row keeps its 13 columns.
      csv += text;
      first = false;
    }
    csv += '\n';
  }
  return csv;
}

std::string AnalysisSummaryJson(const SkeletonSummary& summary) {
  const std::pair<const char*, std::int64_t> counts[] = {
      {"skeleton_pixels", summary.skeletonPixels}, {"components", summary.components},
      {"loops", summary.loops},                    {"ends", summary.ends},
      {"junctions", summary.junctions},            {"junction_pixels", summary.junctionPixels},
      {"isolated", summary.isolated},              {"branches", summary.branches},
      {"cycles", summary.cycles},
  };
  std::string json = "{";
  // Each count can end in a comma because total_length follows them all.
  for (const auto& [name, value] : counts) json += "\"" + std::string(name) + "\":" + Whole(value) + ",";
  return json + "\"total_length\":" + AnalysisNumber(summary.totalLength.Pixels()) + "}";
}

std::string AnalysisJson(const SkeletonAnalysis& analysis) {
  std::string json = "{\"summary\":" + AnalysisSummaryJson(analysis.summary) + ",\"branches\":[";
  for (std::size_t k = 0; k < analysis.branches.size(); ++k) {
    json += k > 0 ? ",\n{" : "\n{";
    bool first = true;
    for (const auto& [name, text] : Fields(analysis.branches[k], k)) {
      // A missing width becomes null, since an empty value would break the JSON. The other texts
      // are numbers and need no quotes or escaping.
      json += std::string(first ? "\"" : ",\"") + name + "\":" + (text.empty() ? "null" : text);
      first = false;
    }
    json += '}';
  }
  return json + "]}\n";
}

std::string AnalysisGraphMl(const SkeletonAnalysis& analysis) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
      "  <key id=\"kind\" for=\"node\" attr.name=\"kind\" attr.type=\"string\"/>\n"
      "  <key id=\"x\" for=\"node\" attr.name=\"x\" attr.type=\"double\"/>\n"
      "  <key id=\"y\" for=\"node\" attr.name=\"y\" attr.type=\"double\"/>\n";
  // An empty branch serves just to list the field names; its values are dropped. Declaring the
  // keys from Fields means that each data element written for an edge below refers to a declared
  // key.
  const Branch none;
  for (const auto& [name, text] : Fields(none, 0)) {
    xml += std::string("  <key id=\"") + name + "\" for=\"edge\" attr.name=\"" + name + "\" attr.type=\"" +
           (IsWholeField(name) ? "long" : "double") + "\"/>\n";
  }
  xml += "  <graph id=\"skeleton\" edgedefault=\"undirected\">\n";
  for (std::size_t k = 0; k < analysis.nodes.size(); ++k) {
    const SkeletonNode& node = analysis.nodes[k];
    // A node's id is its index in analysis.nodes: index 3 gives "n3". The edges below build the
    // same ids from firstNode and secondNode, which must therefore be valid indices into that
    // list.
    xml += "    <node id=\"n" + Whole(static_cast<std::int64_t>(k)) + "\"><data key=\"kind\">" +
           NodeKindName(node.kind) + "</data><data key=\"x\">" + AnalysisNumber(node.x) +
           "</data><data key=\"y\">" + AnalysisNumber(node.y) + "</data></node>\n";
  }
  for (std::size_t k = 0; k < analysis.branches.size(); ++k) {
    const Branch& branch = analysis.branches[k];
    xml += "    <edge id=\"e" + Whole(static_cast<std::int64_t>(k)) + "\" source=\"n" + Whole(branch.firstNode) +
           "\" target=\"n" + Whole(branch.secondNode) + "\">";
    for (const auto& [name, text] : Fields(branch, k)) {
      // A missing width is left out altogether, because empty text is no valid double.
      if (!text.empty()) xml += std::string("<data key=\"") + name + "\">" + text + "</data>";
    }
    xml += "</edge>\n";
  }
  return xml + "  </graph>\n</graphml>\n";
}

std::string AnalysisText(const SkeletonAnalysis& analysis, AnalysisFormat format) {
  switch (format) {
    case AnalysisFormat::Csv: return AnalysisCsv(analysis);
    case AnalysisFormat::Json: return AnalysisJson(analysis);
    case AnalysisFormat::GraphMl: return AnalysisGraphMl(analysis);
  }
  return {};
}

std::optional<SkeletonAnalysis> AnalyzeDocument(const ImageDocument& document) {
  const float threshold = document.Threshold();
  // Both are filled inside the callback. If it returns early on a size mismatch, pixels stays
  // empty and the function returns nothing.
  std::optional<PixelSet> pixels;
  std::optional<std::vector<std::int64_t>> distances;
  document.ReadWithSource([&](const ImageStore& source, const std::vector<std::uint8_t>& working) {
    const std::int32_t rows = source.Height();
    const std::int32_t cols = source.Width();
    const std::size_t size = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    if (working.size() != size || source.pixels.size() != size) return;
    pixels = PixelSet::ObjectPixels(rows, cols, [&](std::int32_t r) {
      return working.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
    });
    std::array<std::uint8_t, kPaletteEntries> valueOfIndex{};
    for (std::size_t i = 0; i < kPaletteEntries; ++i) {
      // The threshold is applied once per palette index rather than once per pixel; the rows below
      // then need just a table lookup.
      valueOfIndex[i] = IsBackgroundLevel(Luminance(&source.palette[4 * i]), threshold) ? PIXEL_BACKGROUND : PIXEL_OBJECT;
    }
    // One row buffer serves the whole picture. Each call overwrites it, so a returned pointer
    // holds its row's values only until the next call.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(cols));
    distances = SquaredDistancesToBackground(*pixels, [&](std::int32_t r) {
      const std::uint8_t* indices = source.pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
      for (std::size_t c = 0; c < row.size(); ++c) row[c] = valueOfIndex[indices[c]];
      return row.data();
    });
  });
  if (!pixels) return std::nullopt;
  // The object pixels alone decide whether there is a result; without distances the analysis
  // receives a null pointer.
  return AnalyzeSkeleton(*pixels, distances ? &*distances : nullptr);
}

bool WriteAnalysisFile(const std::filesystem::path& file, const SkeletonAnalysis& analysis, AnalysisFormat format) {
  const std::string text = AnalysisText(analysis, format);
  // The text is complete before ReplaceFile is called, and the lambda's result reports whether its
  // bytes were written. Capturing text by reference relies on the lambda being used during this
  // call.
  return ReplaceFile(file, [&text](int descriptor) { return WriteAllBytes(descriptor, text.data(), text.size()); });
}

}  // namespace ostrelo
