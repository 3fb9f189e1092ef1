#include "subtitle/caption_text.h"

#include <algorithm>

#include "subtitle/captions.h"
#include "text/sjis.h"
#include "text/utf8.h"

namespace brisalto::subtitle {

namespace {

using text::Utf8SequenceLength;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kCtrlZ = '\x1A';

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// How many lines the parser counts for one file line of `length` bytes (line break
// removed): longer lines come in pieces of 254 bytes.
long long ParserLines(size_t length) {
  return length == 0 ? 1 : static_cast<long long>((length + kLinePieceBytes - 1) / kLinePieceBytes);
}

}  // namespace

bool IsUtf8CaptionText(std::string_view bytes) {
  if (StartsWith(bytes, kByteOrderMark)) return true;
  bool multi_byte = false;
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = Utf8SequenceLength(bytes, i);
    if (n == 0) return false;
    multi_byte = multi_byte || n > 1;
    i += n;
  }
  if (!multi_byte) return false;
  bool sjis_ok = false;
  text::Cp932ToUtf8(std::string(bytes), &sjis_ok);
  if (!sjis_ok) return true;
  // Valid both ways: a character Shift-JIS cannot hold ("é" reads as two half-width
  // katakana in Shift-JIS) tells Unicode text; a Shift-JIS file is valid UTF-8 only by
  // rare chance, and then it is a run of such katakana pairs.
  bool holdable = false;
  text::Utf8ToCp932(std::string(bytes), &holdable);
  return !holdable;
}

CaptionText ToCaptionText(std::string_view bytes) {
  CaptionText out;
  if (!IsUtf8CaptionText(bytes)) {
    out.sjis = std::string(bytes);
    return out;
  }
  out.from_utf8 = true;
  if (StartsWith(bytes, kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  // The parser stops at a Ctrl-Z, so nothing after it needs to convert.
  bytes = bytes.substr(0, std::min(bytes.size(), bytes.find(kCtrlZ)));

  bool started = false;
  long long parser_line = 0;  // the parser's number of the line before this one
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    const bool has_break = end != std::string_view::npos;
    if (!has_break) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    pos = has_break ? end + 1 : end;

    bool ok = false;
    std::string converted = text::Utf8ToCp932(std::string(line), &ok);
    // A CR before the line break belongs to the break, not to the line.
    const size_t length =
        converted.size() - (has_break && !converted.empty() && converted.back() == '\r');
    const long long first = parser_line + 1;
    parser_line += ParserLines(length);
    if (started && StartsWith(converted, "@END")) {
      out.sjis += converted;
      break;  // the parser stops here
    }
    if (!ok && started) {
      // Character by character, so that each one that does not convert is one "?".
      out.bad_line = first;
      for (size_t i = 0; i < line.size();) {
        const size_t n = std::max<size_t>(1, Utf8SequenceLength(line, i));
        const std::string one(line.substr(i, n));
        bool one_ok = false;
        const std::string sjis = text::Utf8ToCp932(one, &one_ok);
        if (!one_ok && out.bad_char.empty()) out.bad_char = one;
        out.bad_line_sjis += one_ok ? sjis : "?";
        i += n;
      }
      if (has_break && !out.bad_line_sjis.empty() && out.bad_line_sjis.back() == '\r')
        out.bad_line_sjis.pop_back();
      out.sjis.clear();
      return out;
    }
    out.sjis += converted;
    if (has_break) out.sjis += '\n';
    if (!started) started = StartsWith(converted, "@START");
  }
  return out;
}

}  // namespace brisalto::subtitle
