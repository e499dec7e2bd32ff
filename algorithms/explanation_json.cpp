// The explanation as JSON: one writer for ostrelo-batch --explain and the
// web page's inspector, so both say the same thing in the same fields.
#include "algorithms/explanation_json.h"

#include <cmath>
#include <cstdio>
#include <type_traits>
#include <variant>

#include "core/json_writer.h"
#include "core/translatable.h"

namespace ostrelo {
namespace {

// The lambda takes its argument by value, so decltype(v) is exactly the held type and each
// alternative reaches its own writer: a bool comes out as a JSON boolean, not as a number.
void WriteValue(JsonWriter& json, const std::variant<bool, std::int64_t, double>& value) {
  std::visit(
      [&json](auto v) {
        if constexpr (std::is_same_v<decltype(v), bool>) {
          json.Bool(v);
        } else if constexpr (std::is_same_v<decltype(v), std::int64_t>) {
          json.Int(v);
        } else {
          json.Number(v);
        }
      },
      value);
}

}  // namespace

// Placeholders are filled from the highest number down, because "%1" is also the start of "%12":
// going upwards, the first value would overwrite part of the twelfth's placeholder. With no
// numbers the loop is not entered and the text returns unchanged.
std::string WithNumbers(std::string text, const std::vector<double>& numbers, const std::string& decimalMark) {
  for (std::size_t k = numbers.size(); k-- > 0;) {
    const double value = numbers[k];
    std::string number;
    // Whole values lose their decimals (3.0 gives "3", 2.5 gives "2.50"). The bound keeps the cast
    // within 64 bits; infinity fails it and NaN fails the equality, so neither is ever cast.
    if (value == std::floor(value) && std::abs(value) < 1e15) {
      number = std::to_string(static_cast<std::int64_t>(value));
    } else {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.2f", value);
      number = buffer;
      const std::size_t point = number.find('.');
      if (point != std::string::npos) number.replace(point, 1, decimalMark);
    }
    const std::string placeholder = "%" + std::to_string(k + 1);
    // Every occurrence is replaced, and the search resumes behind the inserted number, so inserted
    // text is not scanned again for this placeholder.
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + number.size())) {
      text.replace(at, placeholder.size(), number);
    }
  }
  return text;
}


std::string ExplanationJson(const PixelExplanation& explanation, std::int64_t frame, MethodKind kind,
                            const std::function<std::string(const std::string&)>& translate) {
  // An empty `translate` is allowed and leaves the texts as they are.
  const auto inLanguage = [&translate](const std::string& text) { return translate ? translate(text) : text; };
  const bool medialAxis = kind == MethodKind::MedialAxis;
  JsonWriter json;
  json.BeginObject()
      .Key("x").Int(explanation.col)
      .Key("y").Int(explanation.row)
      .Key("frame").Int(frame)
      .Key("value").Int(explanation.value)
      .Key("neighbours").BeginArray();
  for (const auto& neighbour : explanation.Neighbours()) {
    if (neighbour) {
      // A missing neighbour is written as null instead of being skipped, so each entry keeps its
      // position in the array.
      json.Int(*neighbour);
    } else {
      json.Null();
    }
  }
  json.EndArray().Key("tests").BeginArray();
  for (const PixelTest& test : explanation.tests) {
    json.BeginObject().Key("name").String(inLanguage(test.name)).Key("value");
    WriteValue(json, test.value);
    json.Key("holds").Bool(test.holds);
    // The note goes by the type a test's value holds, not by its name: each integer test gets it,
    // boolean and floating-point ones do not.
    if (!explanation.countNote.empty() && std::holds_alternative<std::int64_t>(test.value)) {
      json.Key("note").String(inLanguage(explanation.countNote));
    }
    json.EndObject();
  }
  // The decimal mark is the language's own: a comma in the program's Spanish.
  const std::string decimalMark = inLanguage(OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", ","));
  // The verdict is translated before its numbers go in, so the lookup sees the text with its
  // placeholders and a translation may reorder them.
  json.EndArray().Key("verdict").String(WithNumbers(inLanguage(explanation.verdict), explanation.verdictNumbers, decimalMark));
  if (medialAxis) {
    const std::optional<AxisFacts>& axis = explanation.axis;
    if (axis) {
      json.Key("distance").Number(axis->distance).Key("count").Int(static_cast<std::int64_t>(axis->nearest.size()));
    } else {
      // Without axis facts the same keys are still written, with null, 0 or an empty array, so a
      // reader finds one set of fields for this method.
      json.Key("distance").Null().Key("count").Int(0);
    }
    json.Key("nearest").BeginArray();
    if (axis) {
      // Points are written column first, matching "x" and "y" above.
      for (const auto& point : axis->nearest) json.BeginArray().Int(point.col).Int(point.row).EndArray();
    }
    json.EndArray().Key("local_maximum");
    if (axis) {
      json.Bool(axis->localMaximum);
    } else {
      json.Null();
    }
  }
  if (kind == MethodKind::Morphological) {
    const std::optional<MorphologyFacts>& facts = explanation.morphology;
    const auto optionalInt = [&json](std::optional<std::int64_t> value) {
      if (value) {
        json.Int(*value);
      } else {
        json.Null();
      }
    };
    json.Key("k");
    optionalInt(facts ? std::optional<std::int64_t>(facts->k) : std::nullopt);
    json.Key("depth");
    optionalInt(facts ? std::optional<std::int64_t>(facts->depth) : std::nullopt);
    json.Key("skeleton_k");
    // This value can be absent on its own even when the other facts exist, so both levels are
    // tested before it is read.
    optionalInt(facts && facts->skeletonK ? std::optional<std::int64_t>(*facts->skeletonK) : std::nullopt);
  }
  json.EndObject();
  return json.Text();
}

}  // namespace ostrelo
