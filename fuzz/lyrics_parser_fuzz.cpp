// Drives the timed-lyrics parsers (.lrc and .srt) with arbitrary bytes: they must never
// crash, hang or read outside what they hold, and what they return must keep the
// invariants of caption pages, which the renderer and the multiplexer rely on.
// Option byte [0]: bit 0 the format (LRC, SRT), bits 1-2 the place (bottom, middle, top,
// at X,Y), bits 3-7 the size offset (10 + 2 × n pixels); byte [1]: X and Y of the "at"
// place (× 2.8 and × 1.8). The rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "subtitle/lyrics.h"
#include "support/fuzz_support.h"
#include "text/utf8.h"

using namespace brisalto::subtitle;

namespace {

void CheckInvariants(int result, const CaptionState& state, const LyricsLayout& layout) {
  const CaptionPages& r = state.result;
  if (!r.Utf8 || !r.Lyrics) abort();
  if (r.PageCount() > kMaxCaptionPages || r.lines.size() > kMaxCaptionLines) abort();
  int next_line = 0;
  for (int p = 0; p < r.PageCount(); ++p) {
    const CaptionPage& page = r.pages[static_cast<size_t>(p)];
    if (page.FirstLine != next_line || page.LineCount < 0) abort();
    next_line += page.LineCount;
  }
  if (static_cast<size_t>(next_line) != r.lines.size()) abort();
  if (result == kCaptionsFailed) {
    const CaptionError& e = state.error;
    if (e.Reason.empty() || e.LineNumber < 1 || !e.Utf8) abort();
    (void)CaptionErrorMessage(e, brisalto::text::Language::English);
    return;
  }
  if (result != kCaptionsOk) abort();
  for (int p = 0; p < r.PageCount(); ++p) {
    const CaptionPage& page = r.pages[static_cast<size_t>(p)];
    if (page.Time > kMaxPageTime || page.FontSize != layout.size || page.X < 0 || page.X > 719 ||
        page.Y < 0 || page.Y > 479)
      abort();
    if (p > 0 && page.Time < r.pages[static_cast<size_t>(p) - 1].Time + kMinPageInterval) abort();
  }
  for (const CaptionLine& l : r.lines) {
    if (l.Color != 1 || l.Sung > l.Text.size() || l.SourceLine < 1) abort();
    if (l.Text.find('\n') != std::string::npos) abort();
    if (brisalto::text::DisplayWidth(l.Text) > kCaptionLineBytes) abort();
    // The text is UTF-8 throughout, and a karaoke split falls between characters.
    for (size_t i = 0; i < l.Text.size();) {
      const size_t n = brisalto::text::Utf8SequenceLength(l.Text, i);
      if (n == 0) abort();
      if (l.Sung > i && l.Sung < i + n) abort();
      i += n;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brisalto::fuzz::Options opt(data, size);
  const uint8_t o = opt.Byte();
  const uint8_t at = opt.Byte();
  const LyricsFormat format = (o & 1) ? LyricsFormat::Srt : LyricsFormat::Lrc;
  LyricsLayout layout;
  layout.place = static_cast<LyricsLayout::Place>((o >> 1) & 3);
  layout.size = std::min(72, 10 + 2 * (o >> 3));
  layout.x = at * 28 / 10;
  layout.y = at * 18 / 10;
  const auto rest = opt.Rest();
  const std::string_view bytes(reinterpret_cast<const char*>(rest.data()), rest.size());

  CaptionState state;
  const int result = ParseLyrics(bytes, format, layout, "fuzz.lrc", state);
  CheckInvariants(result, state, layout);
  // The same bytes read as a position option: refused or in the picture.
  LyricsLayout placed;
  if (ParseLyricsPosition(bytes.substr(0, 16), placed) && placed.place == LyricsLayout::Place::At &&
      (placed.x < 0 || placed.x > 719 || placed.y < 0 || placed.y > 479))
    abort();
  return 0;
}
