// A small JSON writer for the command line's machine-readable results: one document,
// indented by two spaces, keys in the order written. Strings are UTF-8; a byte that is
// not part of a UTF-8 sequence (a file name can hold any byte) is written as U+FFFD, so
// the document always parses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisalto::text {

// `s` as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view s);

class JsonWriter {
 public:
  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }
  // The key of the next value in an object.
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view s) { return Value(JsonQuote(s)); }
  JsonWriter& Int(int64_t n) { return Value(std::to_string(n)); }
  // A number with a fixed count of decimals (seconds to the millisecond: 3).
  JsonWriter& Fixed(double x, int decimals);
  JsonWriter& Bool(bool b) { return Value(b ? "true" : "false"); }
  JsonWriter& Null() { return Value("null"); }

  // The document, with a final line break, once every object and array is closed.
  std::string Finish() const { return out_ + "\n"; }

 private:
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);
  JsonWriter& Value(std::string_view literal);
  void BeforeValue();
  void NewLine();

  std::string out_;
  struct Level {
    bool object;
    int count = 0;
  };
  std::vector<Level> levels_;
  bool after_key_ = false;
};

}  // namespace brisalto::text
