// What the list and browser models of the dialogs share: the horizontal scroll extent of
// a list, a message box to show, and the text orders and widths their lists use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/prompter.h"

namespace brisalto::app {

// A list scrolls sideways only once a line is wider than `base` characters: its extent is
// the client width × longest / base, where `longest` is at least `base`.
struct ScrollExtent {
  int longest = 1;
  int base = 1;

  int Pixels(int client_width) const { return client_width * longest / base; }
  bool operator==(const ScrollExtent&) const = default;
};

// A modal message box: one of the three captions and its text.
struct DialogMessage {
  platform::Caption caption = platform::Caption::Error;
  std::string text;

  bool operator==(const DialogMessage&) const = default;
};

// The width of a line as the Shift-JIS window text measured it: one byte for ASCII and
// half-width katakana, two for every other character.
int LineWidth(std::string_view utf8);

// The extent of a list holding `lines`.
ScrollExtent ExtentOf(const std::vector<std::string>& lines, int base);

// Order of paths and names with ASCII letters folded (other bytes as they are); equal
// folded texts fall back to their bytes, so the order is total.
bool FoldedLess(std::string_view a, std::string_view b);
bool FoldedEqual(std::string_view a, std::string_view b);

// The rows a dialog reports as selected, for a list of `count` lines: each valid row once,
// ascending, at most `limit` of them.
std::vector<int> SelectedRows(const std::vector<int>& rows, int count, int limit);

}  // namespace brisalto::app
