#include "web/engine/explanation_json.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "algorithms/medial_axis.h"
#include "algorithms/pixel_explanation.h"
#include "run/run_control.h"

namespace ostrelo {
namespace {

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
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
  if (const std::int64_t* whole = std::get_if<std::int64_t>(&value)) return std::to_string(*whole);
  return Number(std::get<double>(value));
}

std::string Json(const PixelExplanation& explanation, std::int64_t frame, bool medialAxis) {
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
    const auto& axis = explanation.axis;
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
  return json + "}";
}

}  // namespace

std::string ExplainAsJson(int method, const PixelGrid& frame, std::int64_t frameIndex, const PixelGrid& input,
                          std::int32_t row, std::int32_t col) {
  switch (method) {
    case METHOD_ZHANG_SUEN:
      return Json(ExplainZhangSuen(frame, frameIndex, row, col), frameIndex, false);
    case METHOD_STENTIFORD:
      return Json(ExplainStentiford(frame, frameIndex, row, col), frameIndex, false);
    default: {
      const std::optional<BorderList> border = FindBorderPoints(input);
      if (!border) return {};
      const auto metric = static_cast<std::uint8_t>(method - METHOD_AXIS_CITYBLOCK);
      return Json(ExplainMedialAxis(frame, input, *border, metric, row, col), frameIndex, true);
    }
  }
}

}  // namespace ostrelo
