// The text of a caption file as the parser reads it. Caption files are Shift-JIS, but
// every editor on Linux saves UTF-8: a file that starts with the UTF-8 byte-order mark,
// or that is valid UTF-8 with at least one multi-byte sequence and either is not valid
// Shift-JIS or holds a character Shift-JIS cannot, is UTF-8. When Shift-JIS can hold
// its text it is converted to Shift-JIS (code page 932) first, so that the parser and
// its byte limits see the same bytes as in a file saved in Shift-JIS; otherwise it is
// read as Unicode.
#pragma once

#include <string>
#include <string_view>

namespace brisalto::subtitle {

// True when `bytes` are read as UTF-8 by the rule above.
bool IsUtf8CaptionText(std::string_view bytes);

struct CaptionText {
  std::string sjis;        // the bytes for the parser
  bool from_utf8 = false;  // the file was converted
  // A character Shift-JIS cannot hold, on a line the parser reads: the line's number
  // as the parser counts lines (254-byte pieces of longer lines included), the line
  // converted with "?" in place of what does not convert, and the character (UTF-8).
  // bad_line is 0 when everything converted.
  long long bad_line = 0;
  std::string bad_line_sjis;
  std::string bad_char;
};

// The file's bytes as the parser reads them: unchanged unless they are UTF-8. Lines up
// to and including the "@START" line, and everything after an "@END" statement or a
// Ctrl-Z, are not read by the parser; a character there that does not convert becomes
// "?" and is no error.
CaptionText ToCaptionText(std::string_view bytes);

}  // namespace brisalto::subtitle
