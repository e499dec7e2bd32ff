/*
 * Appends JSON text to one growing string as the calls arrive, with no tree built in between. Keys
 * and values alike pass through BeforeValue, which decides on a comma from a stack of flags, one
 * per open bracket, and from a flag set just after a key. The order of calls is not checked:
 * balanced brackets and a key before each object member are up to the caller.
 */
#include "core/json_writer.h"

#include <cmath>
#include <cstdio>

namespace ostrelo {

std::string JsonQuoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  for (const char ch : text) {
    // A plain char may be signed; UTF-8 bytes from 0x80 up would then be negative and pass the
    // test for control characters.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      quoted += '\\';
      quoted += ch;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
      quoted += escape;
    } else {
      quoted += ch;
    }
  }
  quoted += '"';
  return quoted;
}

void JsonWriter::BeforeValue() {
  // A value after its key takes no comma, since Key already settled it for the pair: in
  // {"a":1,"b":2} the comma comes with "b".
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!filled_.empty()) {
    if (filled_.back()) text_ += ',';
    filled_.back() = true;
  }
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  text_ += bracket;
  filled_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  if (!filled_.empty()) filled_.pop_back();
  text_ += bracket;
}

JsonWriter& JsonWriter::BeginObject() {
  Open('{');
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Open('[');
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  BeforeValue();
  text_ += JsonQuoted(name);
  text_ += ':';
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  text_ += JsonQuoted(text);
  return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
  BeforeValue();
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Number(double value) {
  // Tested before BeforeValue, because Null calls that itself; a second call would put two commas
  // in an array.
  if (!std::isfinite(value)) return Null();
  BeforeValue();
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.9g", value);
  text_ += digits;
  return *this;
}

JsonWriter& JsonWriter::Fixed(double value, int decimals) {
  if (!std::isfinite(value)) return Null();
  BeforeValue();
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  // One char more than the measured length, for the terminating zero that snprintf writes and
  // pop_back removes: 1.5 with two decimals measures 4 and needs 5.
  std::string digits(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(digits.data(), digits.size(), "%.*f", decimals, value);
  digits.pop_back();
  text_ += digits;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  text_ += "null";
  return *this;
}

JsonWriter& JsonWriter::Json(std::string_view value) {
  BeforeValue();
  text_ += value;
  return *this;
}

}  // namespace ostrelo
