// --explain: the frame asked for, taken at a pause of the run, handed to the pixel
// explanation of the run's method, and written out as JSON.
#include "cli/explain.h"

#include <charconv>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "algorithms/method_table.h"
#include "algorithms/pixel_explanation.h"
#include "cli/batch_language.h"
#include "run/run_control.h"

namespace ostrelo {
namespace {

template <class Number>
std::optional<Number> ParseWhole(std::string_view text) {
  Number value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 0) return std::nullopt;
  return value;
}

// A JSON string: quotes, backslashes and control characters escaped, the
// rest (Spanish letters included) passed as UTF-8.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char ch : text) {
    if (ch == '"' || ch == '\\') {
      quoted += '\\';
      quoted += ch;
    } else if (static_cast<unsigned char>(ch) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(ch));
      quoted += escape;
    } else {
      quoted += ch;
    }
  }
  return quoted + "\"";
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string ValueOf(const std::variant<bool, std::int64_t, double>& value) {
  return std::visit(
      [](auto v) -> std::string {
        if constexpr (std::is_same_v<decltype(v), bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<decltype(v), std::int64_t>) {
          return std::to_string(v);
        } else {
          return Number(v);
        }
      },
      value);
}

std::string Json(const PixelExplanation& explanation, std::int64_t frame, MethodKind kind) {
  const bool medialAxis = kind == MethodKind::MedialAxis;
  std::string json = "{\"x\":" + std::to_string(explanation.col) + ",\"y\":" + std::to_string(explanation.row) +
                     ",\"frame\":" + std::to_string(frame) + ",\"value\":" + std::to_string(explanation.value) +
                     ",\"neighbours\":[";
  const auto ring = explanation.Neighbours();
  for (std::size_t k = 0; k < ring.size(); ++k) {
    json += (k ? "," : "") + (ring[k] ? std::to_string(*ring[k]) : std::string("null"));
  }
  json += "],\"tests\":[";
  for (std::size_t i = 0; i < explanation.tests.size(); ++i) {
    const PixelTest& test = explanation.tests[i];
    json += (i ? ",{\"name\":" : "{\"name\":") + Quoted(test.name) + ",\"value\":" + ValueOf(test.value) +
            ",\"holds\":" + (test.holds ? "true" : "false") + "}";
  }
  json += "],\"verdict\":" + Quoted(explanation.verdict);
  if (medialAxis) {
    const std::optional<AxisFacts>& axis = explanation.axis;
    json += ",\"distance\":" + (axis ? Number(axis->distance) : std::string("null"));
    json += ",\"count\":" + std::to_string(axis ? axis->nearest.size() : 0);
    json += ",\"nearest\":[";
    if (axis) {
      for (std::size_t i = 0; i < axis->nearest.size(); ++i) {
        json += (i ? ",[" : "[") + std::to_string(axis->nearest[i].col) + "," +
                std::to_string(axis->nearest[i].row) + "]";
      }
    }
    json += "],\"local_maximum\":" + (axis ? std::string(axis->localMaximum ? "true" : "false") : "null");
  }
  if (kind == MethodKind::Morphological) {
    const std::optional<MorphologyFacts>& facts = explanation.morphology;
    json += ",\"k\":" + (facts ? std::to_string(facts->k) : std::string("null"));
    json += ",\"depth\":" + (facts ? std::to_string(facts->depth) : std::string("null"));
    json += ",\"skeleton_k\":" + (facts && facts->skeletonK ? std::to_string(*facts->skeletonK) : std::string("null"));
  }
  return json + "}";
}

}  // namespace

std::optional<ExplainRequest> ParseExplainRequest(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  ExplainRequest request;
  const auto x = ParseWhole<std::int32_t>(parts[0]);
  const auto y = ParseWhole<std::int32_t>(parts[1]);
  if (!x || !y) return std::nullopt;
  request.x = *x;
  request.y = *y;
  if (parts.size() == 3) {
    request.frame = ParseWhole<std::int64_t>(parts[2]);
    if (!request.frame) return std::nullopt;
  }
  return request;
}

PixelExplainer::PixelExplainer(const ImageDocument& document, ExplainRequest request)
    : document_(document), request_(request) {}

std::optional<std::string> PixelExplainer::TakeInput() {
  if (request_.x >= document_.Width() || request_.y >= document_.Height()) {
    return Say(BatchText::tr("--explain: el píxel %1,%2 queda fuera de la imagen de %3 x %4"),
               std::to_string(request_.x), std::to_string(request_.y), std::to_string(document_.Width()),
               std::to_string(document_.Height()));
  }
  input_ = document_.WorkingImage().value_or(std::vector<std::uint8_t>{});
  return std::nullopt;
}

std::optional<std::int64_t> PixelExplainer::FrameToStopAt() const {
  if (!request_.frame || *request_.frame == 0) return std::nullopt;
  return request_.frame;
}

void PixelExplainer::TakeFrame() { frame_ = document_.WorkingImage(); }

PixelExplainer::Result PixelExplainer::Explain(int method, std::int64_t publishes) const {
  const std::int64_t frameIndex = request_.frame.value_or(publishes);
  if (frameIndex > publishes) {
    return {std::nullopt, Say(BatchText::tr("--explain: la imagen %1 va más allá de la última de la ejecución, %2"),
                              std::to_string(frameIndex), std::to_string(publishes))};
  }
  // The last frame is the image the run ends on; frame 0 the input.
  std::vector<std::uint8_t> pixels;
  if (frameIndex == 0) {
    pixels = input_;
  } else if (request_.frame) {
    if (!frame_) return {std::nullopt, Say(BatchText::tr("--explain: la ejecución no se detuvo en la imagen %1"), std::to_string(frameIndex))};
    pixels = *frame_;
  } else {
    pixels = document_.WorkingImage().value_or(std::vector<std::uint8_t>{});
  }
  const std::int32_t rows = document_.Height();
  const std::int32_t cols = document_.Width();
  const GridPtr frame = GridFromBytes(pixels, rows, cols);
  const GridPtr input = GridFromBytes(input_, rows, cols);
  if (!frame || !input) return {std::nullopt, Say(BatchText::tr("--explain: no hay memoria suficiente"))};
  const std::int32_t r = request_.y;
  const std::int32_t c = request_.x;
  const MethodInfo* info = FindMethod(method);
  if (!info) return {std::nullopt, Say(BatchText::tr("--explain: no hay método que explique el píxel"))};
  std::optional<BorderList> border;
  if (info->needsBorder) {
    border = FindBorderPoints(*input);
    if (!border) return {std::nullopt, Say(BatchText::tr("--explain: no hay memoria suficiente"))};
  }
  const ExplainInput in{*frame, frameIndex, *input, border ? &*border : nullptr};
  return {Json(info->explain(*info, in, r, c), frameIndex, info->kind), std::nullopt};
}

}  // namespace ostrelo
