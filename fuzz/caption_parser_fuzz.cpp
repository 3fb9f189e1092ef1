// Drives the caption file parser with arbitrary bytes: it must never crash, hang or read
// outside what it holds, and what it returns must keep its own invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "subtitle/captions.h"

using namespace brisalto::subtitle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CaptionState state;
  int result = ParseCaptionBytes(std::span<const uint8_t>(data, size), "fuzz.atr", state);
  const CaptionPages& r = state.result;
  if (r.PageCount() > kMaxCaptionPages || r.lines.size() > kMaxCaptionLines) abort();
  int next_line = 0;
  for (int p = 0; p < r.PageCount(); ++p) {
    const CaptionPage& page = r.pages[static_cast<size_t>(p)];
    if (page.FirstLine != next_line) abort();
    next_line += page.LineCount;
    if (page.FontFace.size() > kFontFaceBytes) abort();
    if (page.Time > kMaxPageTime && result == kCaptionsOk) abort();
  }
  if (static_cast<size_t>(next_line) != r.lines.size()) abort();
  if (result == kCaptionsOk) {
    for (const CaptionLine& l : r.lines) {
      if (l.Text.size() > kCaptionLineBytes || l.Color < kMinColor || l.Color > kMaxColor) abort();
    }
    for (int p = 0; p < r.PageCount(); ++p) {
      const CaptionPage& page = r.pages[static_cast<size_t>(p)];
      if (page.FontSize < 10 || page.FontSize > 72 || page.X < 0 || page.X > 719 || page.Y < 0 ||
          page.Y > 479 || page.LineSpacing < 0 || page.LineSpacing > 72)
        abort();
      if (p > 0 && page.Time < r.pages[static_cast<size_t>(p) - 1].Time + kMinPageInterval) abort();
    }
  } else if (state.error.Reason.empty() || state.error.LineNumber < 1 ||
             state.error.LineCopy.size() > kErrorCopyBytes + 3) {
    abort();
  }
  return 0;
}
