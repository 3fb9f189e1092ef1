// Well-formed UTF-8, as both the caption reader (is this file UTF-8?) and the JSON writer
// (which bytes may pass as they are?) judge it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisalto::text {

// The length of the UTF-8 sequence at s[i] (1 for an ASCII byte), or 0 when none starts
// there: overlong forms, surrogates, values beyond U+10FFFF and cut-off sequences included.
size_t Utf8SequenceLength(std::string_view s, size_t i);

// The code points of well-formed UTF-8; a byte that starts no sequence reads as U+FFFD.
std::u32string Utf8ToUtf32(std::string_view s);
// One code point as UTF-8.
std::string Utf32ToUtf8(char32_t c);
// Text that opens with a UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian)
// as UTF-8, without the mark: a lone surrogate reads as U+FFFD, an odd last byte is
// dropped. Empty when `bytes` has no such mark.
std::optional<std::string> Utf16WithMarkToUtf8(std::string_view bytes);

// Columns a character takes in text laid out on a grid of half-width cells, as terminals
// and caption limits count them: 2 for East Asian wide and full-width characters (kanji,
// kana, Hangul, full-width forms), 0 for combining marks and zero-width characters, 1
// for the rest.
int DisplayWidth(char32_t c);
// The columns of a UTF-8 text.
size_t DisplayWidth(std::string_view utf8);

}  // namespace brisalto::text
