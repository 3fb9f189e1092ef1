/*
 * Computes where two dialogs go relative to their parent window and how a progress bar divides
 * into filled and empty parts; nothing is drawn here. ProgressBarGeometry ties the bar helpers
 * together: ProgressRect gives the frame, FilledWidth the boundary inside it and BarColour the
 * fill. No state is kept between calls, so a result depends on its arguments alone.
 */
#include "app/models/dialog_geometry.h"

#include <algorithm>

namespace brisalto::app {

Rect CentreOnParent(const Rect& parent, int width, int height) {
  return Rect::FromSize(parent.left + (parent.width() - width) / 2,
                        parent.top + (parent.height() - height) / 2, width, height);
}

Rect PlaceAboutBox(const Rect& parent, int width, int height, int caption_height, int menu_height,
                   const Rect& screen) {
  int left = std::max(parent.left + (parent.width() - width) / 2, parent.left);
  int top = std::max(parent.top + (parent.height() - height) / 3 + caption_height + menu_height,
                     parent.top);
  // Pulled back inside the screen over its right and bottom edges only.
  if (left + width > screen.right) left = screen.right - width;
  if (top + height > screen.bottom) top = screen.bottom - height;
  return Rect::FromSize(left, top, width, height);
}

// Subtracting the truncated margin keeps both sides equal: 330 × 90 gives left 20, right 310, top
// 30, bottom 60.
Rect ProgressRect(int w, int h) { return {w / 16, h / 3, w - w / 16, h - h / 3}; }

Rgb BarColour(platform::BarColor color) {
  return color == platform::BarColor::Cyan ? kBarCyan : kBarBlue;
}

int FilledWidth(int inner_width, uint64_t done, uint64_t full) {
  if (full == 0 || inner_width <= 0) return 0;
  if (done >= full) return inner_width;
  // Rounded to the nearest pixel, half up.
  const long double exact = static_cast<long double>(inner_width) * done / full;
  // The cast truncates, so the added half does the rounding: width 10 at 1 of 4 is 2.5 and gives
  // 3.
  return static_cast<int>(exact + 0.5L);
}

ProgressBar ProgressBarGeometry(int client_width, int client_height, uint64_t done, uint64_t full,
                                platform::BarColor color) {
  ProgressBar bar;
  bar.frame = ProgressRect(client_width, client_height);
  Rect inner{bar.frame.left + 1, bar.frame.top + 1, bar.frame.right - 1, bar.frame.bottom - 1};
  // In a client area one pixel wide the inner edges would cross (left 1, right 0); this makes the
  // width 0 instead of negative.
  if (inner.right < inner.left) inner.right = inner.left;
  if (inner.bottom < inner.top) inner.bottom = inner.top;
  // Both parts share this edge, so they meet without gap or overlap: a 320 pixel client has an
  // inner span of 21 to 299, and half done splits it at 160.
  const int split = inner.left + FilledWidth(inner.width(), done, full);
  bar.filled = {inner.left, inner.top, split, inner.bottom};
  bar.empty = {split, inner.top, inner.right, inner.bottom};
  bar.fill_colour = BarColour(color);
  return bar;
}

}  // namespace brisalto::app
