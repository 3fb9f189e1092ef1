// Shift-JIS (code page 932) byte rules and conversion to and from UTF-8.
#pragma once

#include <string>

namespace brisalto::text {

// A byte that starts a double-byte character: 0x81–0x9F or 0xE0–0xFC.
inline bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

enum class BytePos { Single = 0, Lead = 1, Trail = 2 };
// The class of the byte at `pos`, scanning from the start of `s`.
BytePos PositionClass(const std::string& s, size_t pos);

// On a Shift-JIS path: an empty path becomes "\"; otherwise "\" is appended unless the
// last byte is a backslash that is a single-byte character (a trail byte 0x5C does not
// count).
std::string EnsureTrailingBackslashSjis(const std::string& s);

// The longest prefix of `s` of at most `max_bytes` bytes that does not split a
// double-byte character.
size_t SjisPrefixLength(const std::string& s, size_t max_bytes);

// Conversions through iconv ("CP932"). Bytes that cannot be converted are replaced
// ("?" in CP932, U+FFFD in UTF-8/UTF-32); `ok` tells whether everything converted.
std::string Cp932ToUtf8(const std::string& sjis, bool* ok = nullptr);
std::string Utf8ToCp932(const std::string& utf8, bool* ok = nullptr);
std::u32string Cp932ToUtf32(const std::string& sjis, bool* ok = nullptr);

}  // namespace brisalto::text
