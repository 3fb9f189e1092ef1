/*
 * Builds indented JSON text by appending to one string. Keys, values and opening brackets all pass
 * through BeforeValue, which settles the comma and line break from the innermost open level. Value
 * appends its literal unescaped, so text has to go through JsonQuote first.
 */
#include "text/json.h"

#include <cmath>
#include <cstdio>

#include "text/utf8.h"

namespace brisalto::text {

std::string JsonQuote(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      // Length 0 means no valid sequence starts here: one byte becomes U+FFFD and the scan resumes
      // at the next.
      const size_t n = Utf8SequenceLength(s, i);
      if (n == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(s.substr(i, n));
        i += n;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

void JsonWriter::NewLine() {
  out_ += '\n';
  out_.append(levels_.size() * 2, ' ');
}

void JsonWriter::BeforeValue() {
  // The key already placed the comma and indentation, so its value stays on the same line.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  if (levels_.back().count++ > 0) out_ += ',';
  NewLine();
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  out_ += JsonQuote(key);
  out_ += ": ";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::Value(std::string_view literal) {
  BeforeValue();
  out_.append(literal);
  return *this;
}

JsonWriter& JsonWriter::Fixed(double x, int decimals) {
  // JSON has no NaN or infinity.
  if (!std::isfinite(x)) return Null();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  return Value(buf);
}

JsonWriter& JsonWriter::Open(char bracket) {
  BeforeValue();
  out_ += bracket;
  levels_.push_back({bracket == '{'});
  return *this;
}

JsonWriter& JsonWriter::Close(char bracket) {
  if (levels_.empty()) return *this;
  const bool empty = levels_.back().count == 0;
  // Popped before NewLine so the bracket aligns with its parent: closing the second level indents
  // 2 spaces. Empty containers stay "{}".
  levels_.pop_back();
  if (!empty) NewLine();
  out_ += bracket;
  return *this;
}

}  // namespace brisalto::text
