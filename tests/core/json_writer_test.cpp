/*
 * Compares the exact text the JSON writer yields: quoted strings, commas in nested containers and
 * number formats. One JsonWriter takes a chain of calls in output order, a key before its value
 * and each Begin closed by an End, and Text() is read after the last End.
 */
#include "core/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrelo {
namespace {

struct QuotedCase {
  std::string_view text;
  std::string_view json;
};

TEST(JsonWriterTest, QuotesEscapeWhatJsonForbidsAndKeepUtf8) {
  // The text with a NUL carries its length 7, because a string_view made from the bare literal
  // would stop at the NUL.
  const QuotedCase cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\dir)", R"("C:\\dir")"},
      {"line\nnext\ttab", R"("line\u000anext\u0009tab")"},
      {std::string_view("nul\0end", 7), R"("nul\u0000end")"},
      {"año «ñ»", "\"año «ñ»\""},
  };
  for (const QuotedCase& c : cases) EXPECT_EQ(JsonQuoted(c.text), c.json) << c.text;
}

TEST(JsonWriterTest, PutsCommasBetweenMembersAndElementsAtEveryDepth) {
  JsonWriter json;
  json.BeginObject()
      .Key("a").Int(-3)
      .Key("list").BeginArray().Int(1).BeginArray().EndArray().BeginObject().Key("k").Null().EndObject().EndArray()
      .Key("empty").BeginObject().EndObject()
      .Key("ok").Bool(true)
      .EndObject();
  EXPECT_EQ(json.Text(), R"({"a":-3,"list":[1,[],{"k":null}],"empty":{},"ok":true})");
}

TEST(JsonWriterTest, NumbersKeepTheirFiguresAndNonFiniteBecomesNull) {
  JsonWriter json;
  // Infinity and NaN have no JSON number form, hence null.
  json.BeginArray()
      .Number(0.1)
      .Number(1e300)
      .Fixed(1.5, 6)
      .Fixed(1e20, 2)
      .Number(std::numeric_limits<double>::infinity())
      .Fixed(std::nan(""), 3)
      .Int(std::numeric_limits<std::int64_t>::min())
      .EndArray();
  EXPECT_EQ(json.Text(), "[0.1,1e+300,1.500000,100000000000000000000.00,null,null,-9223372036854775808]");
}

}  // namespace
}  // namespace ostrelo
