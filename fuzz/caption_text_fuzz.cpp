// Drives the reading of a caption file's text (UTF-8 detection and conversion to
// Shift-JIS) with arbitrary bytes: it must never crash or read outside what it holds; a
// file not taken for UTF-8 reaches the parser unchanged, a converted one as valid
// Shift-JIS, and a refused one names a character that Shift-JIS cannot hold. What comes
// out is then parsed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "subtitle/caption_text.h"
#include "subtitle/captions.h"
#include "text/sjis.h"

using namespace brisalto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const subtitle::CaptionText t = subtitle::ToCaptionText(bytes);
  if (!t.from_utf8) {
    if (t.sjis != bytes || t.bad_line != 0) abort();
  } else if (t.bad_line != 0) {
    bool ok = true;
    text::Utf8ToCp932(t.bad_char, &ok);
    if (t.bad_char.empty() || ok || !t.sjis.empty()) abort();
  } else {
    bool ok = false;
    text::Cp932ToUtf8(t.sjis, &ok);
    if (!ok && t.sjis.find('\x1A') == std::string::npos) abort();
  }
  subtitle::CaptionState state;
  subtitle::ParseCaptionBytes(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(t.sjis.data()), t.sjis.size()),
      "fuzz.atr", state);
  return 0;
}
