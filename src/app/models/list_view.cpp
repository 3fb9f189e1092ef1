/*
 * Gives the lists their text order, line widths and row selections. The two folded comparisons
 * share one byte-wise compare, so they agree on which texts count as equal, and the scroll extent
 * is the widest LineWidth, never below the base.
 */
#include "app/models/list_view.h"

#include <algorithm>
#include <cstdint>

namespace brisalto::app {

namespace {

// Folding goes to lower case, so '_' (0x5F) sorts before every letter; bytes from 0x80 up pass
// unchanged.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

int FoldedCompare(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(static_cast<unsigned char>(a[i]));
    unsigned char y = Fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

}  // namespace

int LineWidth(std::string_view utf8) {
  int width = 0;
  // "A" followed by one kanji measures 1 + 2 = 3; a stray continuation byte steps on by one byte
  // and counts 2.
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 1;
    // A sequence cut off at the end is shortened, which keeps the three-byte decoding below inside
    // the text.
    if (i + len > utf8.size()) len = utf8.size() - i;
    uint32_t cp = c;
    if (len == 3)
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
    bool narrow = c < 0x80 || (len == 3 && cp >= 0xFF61 && cp <= 0xFF9F);
    width += narrow ? 1 : 2;
    i += len;
  }
  return width;
}

ScrollExtent ExtentOf(const std::vector<std::string>& lines, int base) {
  ScrollExtent extent{base, base};
  for (const std::string& line : lines) extent.longest = std::max(extent.longest, LineWidth(line));
  return extent;
}

bool FoldedLess(std::string_view a, std::string_view b) {
  int c = FoldedCompare(a, b);
  return c != 0 ? c < 0 : a < b;
}

bool FoldedEqual(std::string_view a, std::string_view b) { return FoldedCompare(a, b) == 0; }

std::vector<int> SelectedRows(const std::vector<int>& rows, int count, int limit) {
  std::vector<int> out;
  for (int r : rows)
    if (r >= 0 && r < count) out.push_back(r);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  // A negative limit counts as 0 and so gives an empty result.
  if (out.size() > static_cast<size_t>(std::max(limit, 0))) out.resize(std::max(limit, 0));
  return out;
}

}  // namespace brisalto::app
