// JSON text for the batch tool's outputs and exports: one place for the
// escaping and the commas. Strings go out as UTF-8 with quotes, backslashes
// and control characters escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrelo {

// `text` as a JSON string, quotes included.
std::string JsonQuoted(std::string_view text);

// Builds one JSON value. Inside an object every value follows a Key(); the
// writer puts the commas. Not meant for untrusted nesting depths: the caller
// writes the structure it knows.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view name);

  JsonWriter& String(std::string_view text);
  JsonWriter& Int(std::int64_t value);
  // Nine significant digits; a value that is not finite is written as null.
  JsonWriter& Number(double value);
  // A fixed number of decimals, as seconds are shown.
  JsonWriter& Fixed(double value, int decimals);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // A value another writer made, put in as it is.
  JsonWriter& Json(std::string_view value);

  const std::string& Text() const { return text_; }

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);

  std::string text_;
  // One entry per open object or array: whether it holds a value yet.
  std::vector<bool> filled_;
  bool afterKey_ = false;
};

}  // namespace ostrelo
