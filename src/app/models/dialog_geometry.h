// Where the about box and the progress window go, and what the progress bar inside the
// progress window looks like: pure arithmetic on screen rectangles in pixels, divisions
// truncating toward zero as the window placement always did.
#pragma once

#include <cstdint>

#include "platform/progress.h"

namespace brisalto::app {

// A rectangle with its right and bottom edges outside it (width = right − left).
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  static Rect FromSize(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
  }
  bool operator==(const Rect&) const = default;
};

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The light grey of the dialogs' backgrounds.
inline constexpr Rgb kDialogGrey{192, 192, 192};

// The progress window centred on the main dialog `parent`, its size kept: left =
// parent left + (parent width − width) / 2, top likewise with the heights.
Rect CentreOnParent(const Rect& parent, int width, int height);

// The about box over the main dialog `parent`, its size kept: left = parent left +
// (parent width − width) / 2, never less than the parent's left; top = parent top +
// (parent height − height) / 3 + caption height + menu height, never less than the
// parent's top; then moved left until its right edge is at the screen's right edge if it
// reaches beyond it, and up likewise for the bottom edge. `screen` is the screen's
// rectangle (the origin is not necessarily 0, 0 with several screens).
Rect PlaceAboutBox(const Rect& parent, int width, int height, int caption_height, int menu_height,
                   const Rect& screen);

// The progress rectangle in a client area of `client_width` × `client_height`: left =
// w / 16, right = w − w / 16, top = h / 3, bottom = h − h / 3.
Rect ProgressRect(int client_width, int client_height);

// The progress bar: a black frame one pixel wide along the inside of the progress
// rectangle; inside it, from the inner left edge up to left + round(inner width × done /
// full), `filled` in the bar colour (blue, cyan during the VOBU pointer update), and
// `empty` in white from there to the inner right edge. Nothing is filled while `full` is
// 0; `done` beyond `full` fills the whole bar.
struct ProgressBar {
  Rect frame;  // the progress rectangle; the frame is drawn along its inner edge
  Rect filled;
  Rect empty;
  Rgb frame_colour{0, 0, 0};
  Rgb fill_colour{0, 0, 255};
  Rgb empty_colour{255, 255, 255};
};

inline constexpr Rgb kBarBlue{0, 0, 255};
inline constexpr Rgb kBarCyan{0, 255, 255};
Rgb BarColour(platform::BarColor color);

ProgressBar ProgressBarGeometry(int client_width, int client_height, uint64_t done, uint64_t full,
                                platform::BarColor color);

// The filled width of an inner width for done out of full, rounded to the nearest pixel
// (0 for full 0, the inner width for done ≥ full).
int FilledWidth(int inner_width, uint64_t done, uint64_t full);

}  // namespace brisalto::app
