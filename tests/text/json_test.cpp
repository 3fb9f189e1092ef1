/*
 * Checks JSON quoting and writing with an independent reader: what JsonQuote() and JsonWriter
 * produce is parsed by python3 through testing::ParseJson() and looked up by flattened key. Quoted
 * strings are also compared with their exact expected text, since different escapes can read back
 * alike.
 */
#include "text/json.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace brisalto::text {
namespace {

TEST(Json, QuotesEveryStringSoThatItParsesBack) {
  struct Case {
    std::string in;
    std::string quoted;
    std::string parsed;  // as python3 reads it back (line breaks shown as \n)
  } cases[] = {
      {"plain", "\"plain\"", "plain"},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\"", "a\"b\\c/d"},
      {"line\nbreak\ttab\r", "\"line\\nbreak\\ttab\\r\"", "line\\nbreak\ttab\r"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\"", "\x01\x1f\x7f"},
      {"字幕 ｱ é", "\"字幕 ｱ é\"", "字幕 ｱ é"},
      // Bytes outside UTF-8 (a Shift-JIS file name, a cut sequence, an overlong form,
      // a surrogate) become U+FFFD one byte at a time.
      {"\x82\xA0.wav", "\"\\ufffd\\ufffd.wav\"", "\xEF\xBF\xBD\xEF\xBF\xBD.wav"},
      {"\xE5\xAD", "\"\\ufffd\\ufffd\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", "\"\\ufffd\\ufffd\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string("nul\0in", 6), "\"nul\\u0000in\"", std::string("nul\0in", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(JsonQuote(c.in), c.quoted);
    auto doc = testing::ParseJson("{\"s\": " + JsonQuote(c.in) + "}");
    // A document that fails to parse gives an empty map and so an empty string here, which no case
    // expects.
    EXPECT_EQ(doc["s"], c.parsed);
  }
}

TEST(Json, WritesNestedDocumentsWithCommasInPlace) {
  JsonWriter j;
  j.BeginObject();
  j.Key("n").Int(-7).Key("x").Fixed(1.5, 3).Key("t").Bool(true).Key("z").Null();
  j.Key("empty").BeginArray().EndArray().Key("none").BeginObject().EndObject();
  j.Key("list").BeginArray();
  j.BeginObject().Key("a").String("1").EndObject().Int(2).BeginArray().Int(3).EndArray();
  j.EndArray();
  j.EndObject();
  const std::string text = j.Finish();
  EXPECT_EQ(text.back(), '\n');
  auto doc = testing::ParseJson(text);
  // Stops here with the text shown, as the lookups below would otherwise all fail on empty
  // strings.
  ASSERT_FALSE(doc.empty()) << text;
  // Seven keys at the top: n, x, t, z, empty, none and list.
  EXPECT_EQ(doc["#"], "7");
  EXPECT_EQ(doc["n"], "-7");
  EXPECT_EQ(doc["x"], "1.500");
  EXPECT_EQ(doc["t"], "true");
  EXPECT_EQ(doc["z"], "null");
  EXPECT_EQ(doc["empty#"], "0");
  EXPECT_EQ(doc["none#"], "0");
  EXPECT_EQ(doc["list#"], "3");
  EXPECT_EQ(doc["list.0.a"], "1");
  EXPECT_EQ(doc["list.1"], "2");
  EXPECT_EQ(doc["list.2.0"], "3");
  // JSON has no number for infinity, so null is expected in its place.
  EXPECT_EQ(JsonWriter().Fixed(1.0 / 0.0, 3).Finish(), "null\n");
}

}  // namespace
}  // namespace brisalto::text
