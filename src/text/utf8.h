// Well-formed UTF-8, as both the caption reader (is this file UTF-8?) and the JSON writer
// (which bytes may pass as they are?) judge it.
#pragma once

#include <cstddef>
#include <string_view>

namespace brisalto::text {

// The length of the UTF-8 sequence at s[i] (1 for an ASCII byte), or 0 when none starts
// there: overlong forms, surrogates, values beyond U+10FFFF and cut-off sequences included.
size_t Utf8SequenceLength(std::string_view s, size_t i);

}  // namespace brisalto::text
