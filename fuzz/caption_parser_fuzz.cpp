// Drives the caption file parser with arbitrary bytes: it must never crash, hang or read
// outside what it holds, what it returns must keep its own invariants, and reading the
// same bytes in small pieces (as from a file) must give the same result.
// Option byte [0]: the piece size of the second read, 1 to 256 bytes; the rest is the
// caption file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "subtitle/captions.h"
#include "support/fuzz_support.h"

using namespace brisalto::subtitle;

namespace {

// Hands out the bytes `piece` at a time.
class PieceSource : public CaptionInput {
 public:
  PieceSource(std::span<const uint8_t> bytes, size_t piece) : bytes_(bytes), piece_(piece) {}
  long long Read(uint8_t* buf, size_t n) override {
    size_t k = std::min({n, piece_, bytes_.size() - pos_});
    std::copy_n(bytes_.data() + pos_, k, buf);
    pos_ += k;
    return static_cast<long long>(k);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t piece_;
  size_t pos_ = 0;
};

void CheckInvariants(int result, const CaptionState& state) {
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
  } else if (result != kCaptionsFailed || state.error.Reason.empty() ||
             state.error.LineNumber < 1 || state.error.LineCopy.size() > kErrorCopyBytes + 3) {
    abort();
  }
  // The error report's message must be one the caller can show.
  if (result == kCaptionsFailed)
    (void)CaptionErrorMessage(state.error, brisalto::text::Language::English);
}

bool SameResult(const CaptionState& a, const CaptionState& b) {
  const CaptionPages &x = a.result, &y = b.result;
  if (x.PageCount() != y.PageCount() || x.lines.size() != y.lines.size()) return false;
  for (size_t i = 0; i < x.pages.size(); ++i) {
    const CaptionPage &p = x.pages[i], &q = y.pages[i];
    if (p.Time != q.Time || p.FontFace != q.FontFace || p.FontSize != q.FontSize ||
        p.LineSpacing != q.LineSpacing || p.Bold != q.Bold || p.X != q.X || p.Y != q.Y ||
        p.FirstLine != q.FirstLine || p.LineCount != q.LineCount || p.Diff != q.Diff)
      return false;
  }
  for (size_t i = 0; i < x.lines.size(); ++i) {
    if (x.lines[i].Text != y.lines[i].Text || x.lines[i].Color != y.lines[i].Color) return false;
  }
  return a.error.LineNumber == b.error.LineNumber && a.error.LineCopy == b.error.LineCopy &&
         a.error.Reason == b.error.Reason && a.CurrentFontFace == b.CurrentFontFace &&
         a.CurrentFontSize == b.CurrentFontSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brisalto::fuzz::Options opt(data, size);
  const size_t piece = size_t{opt.Byte()} + 1;
  const std::span<const uint8_t> file = opt.Rest();

  CaptionState whole;
  const int result = ParseCaptionBytes(file, "fuzz.atr", whole);
  CheckInvariants(result, whole);

  CaptionState pieces;
  PieceSource source(file, piece);
  const int again = ParseCaptionInput(source, "fuzz.atr", pieces);
  if (again != result || !SameResult(whole, pieces)) abort();
  return 0;
}
