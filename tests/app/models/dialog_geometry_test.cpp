/*
 * Checks the pixel arithmetic behind two dialogs and the progress bar. The progress window is only
 * centred on its parent, while the about box is also held inside the screen it is given. For the
 * bar, the client size gives a frame, the frame's inside gives a width, and the done share of that
 * width sets the edge between filled and empty.
 */
#include "app/models/dialog_geometry.h"

#include <gtest/gtest.h>

namespace brisalto::app {
namespace {

using platform::BarColor;

// Half the size difference is added to the parent's corner: 100 + (600 - 240) / 2 = 280. In the
// third case (100 - 241) / 2 truncates to -70 and the left edge is -60; rounding down would give
// -61.
TEST(DialogGeometry, ProgressWindowIsCentredOnTheMainDialog) {
  const struct {
    Rect parent;
    int w, h;
    Rect placed;
  } cases[] = {
      {Rect::FromSize(100, 50, 600, 400), 240, 90, Rect::FromSize(280, 205, 240, 90)},
      // Odd differences truncate.
      {Rect::FromSize(0, 0, 601, 401), 240, 90, Rect::FromSize(180, 155, 240, 90)},
      // Larger than the parent: negative differences truncate toward zero.
      {Rect::FromSize(10, 10, 100, 50), 241, 91, Rect::FromSize(-60, -10, 241, 91)},
      {Rect::FromSize(-500, 20, 300, 300), 100, 100, Rect::FromSize(-400, 120, 100, 100)},
  };
  for (const auto& c : cases) EXPECT_EQ(CentreOnParent(c.parent, c.w, c.h), c.placed);
}

// The top is parent top + (parent height - box height) / 3 + caption + menu: 100 + 300 / 3 + 43 =
// 243. The parent's top and left are lower limits, applied before the screen's: near the bottom
// edge 1143 becomes 1080 - 150 = 930, although the parent starts at 1000.
TEST(DialogGeometry, AboutBoxIsPlacedByTheFormulaAndKeptOnTheScreen) {
  const Rect screen{0, 0, 1920, 1080};
  const int caption = 23, menu = 20;
  const struct {
    const char* what;
    Rect parent;
    int w, h;
    Rect placed;
  } cases[] = {
      {"centred, a third down below caption and menu", Rect::FromSize(100, 100, 600, 450), 300, 150,
       Rect::FromSize(250, 100 + 100 + 43, 300, 150)},
      {"wider than the parent: its left edge", Rect::FromSize(100, 100, 200, 450), 301, 150,
       Rect::FromSize(100, 243, 301, 150)},
      {"taller than the parent: the formula still adds the bars", Rect::FromSize(100, 100, 600, 90),
       300, 200, Rect::FromSize(250, 100 - 36 + 43, 300, 200)},
      {"much taller: never above the parent's top", Rect::FromSize(100, 100, 600, 30), 300, 400,
       Rect::FromSize(250, 100, 300, 400)},
      {"near the right edge: pulled back inside", Rect::FromSize(1700, 100, 600, 450), 300, 150,
       Rect::FromSize(1620, 243, 300, 150)},
      {"near the bottom edge: pulled up", Rect::FromSize(100, 1000, 600, 450), 300, 150,
       Rect::FromSize(250, 930, 300, 150)},
      {"right edge exactly at the screen's stays", Rect::FromSize(1470, 100, 600, 450), 300, 150,
       Rect::FromSize(1620, 243, 300, 150)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlaceAboutBox(c.parent, c.w, c.h, caption, menu, screen), c.placed) << c.what;
  // A second screen to the right: its own right edge counts.
  EXPECT_EQ(PlaceAboutBox(Rect::FromSize(3700, 100, 600, 450), 300, 150, caption, menu,
                          Rect{1920, 0, 3840, 1080}),
            Rect::FromSize(3540, 243, 300, 150));
}

TEST(DialogGeometry, ProgressRectangleAndBar) {
  EXPECT_EQ(ProgressRect(240, 60), (Rect{15, 20, 225, 40}));
  EXPECT_EQ(ProgressRect(250, 62), (Rect{15, 20, 235, 42}));  // w / 16 and h / 3 truncate
  EXPECT_EQ(ProgressRect(0, 0), (Rect{0, 0, 0, 0}));

  // Client 240 × 60: frame 15..225 × 20..40, inner 16..224 (208 pixels) × 21..39.
  const struct {
    // The split is 16 plus 208 * done / full, rounded to the nearest pixel: 1/416 gives 0.5 and so
    // 17, 1/417 stays at 16. A done count above full stops at 224, and a full count of 0 must not
    // be divided by.
    uint64_t done, full;
    int split;
  } cases[] = {
      {0, 100, 16},     {1, 416, 17},  // half a pixel rounds up
      {1, 417, 16},     {50, 100, 120}, {100, 100, 224},
      {250, 100, 224},  {7, 0, 16},  // nothing to do yet
      {1, 3, 16 + 69},               // 69.33
      {2, 3, 16 + 139},              // 138.67
  };
  for (const auto& c : cases) {
    const ProgressBar bar = ProgressBarGeometry(240, 60, c.done, c.full, BarColor::Blue);
    EXPECT_EQ(bar.frame, (Rect{15, 20, 225, 40}));
    EXPECT_EQ(bar.filled, (Rect{16, 21, c.split, 39})) << c.done << "/" << c.full;
    EXPECT_EQ(bar.empty, (Rect{c.split, 21, 224, 39})) << c.done << "/" << c.full;
  }
  // The counts need more than 32 bits; their ratio is about 1/16, and 208 / 16 = 13.
  EXPECT_EQ(FilledWidth(208, 0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFull), 13);
  EXPECT_EQ(FilledWidth(0, 5, 10), 0);

  const ProgressBar blue = ProgressBarGeometry(240, 60, 1, 2, BarColor::Blue);
  EXPECT_EQ(blue.frame_colour, (Rgb{0, 0, 0}));
  EXPECT_EQ(blue.fill_colour, (Rgb{0, 0, 255}));
  EXPECT_EQ(blue.empty_colour, (Rgb{255, 255, 255}));
  EXPECT_EQ(ProgressBarGeometry(240, 60, 1, 2, BarColor::Cyan).fill_colour, (Rgb{0, 255, 255}));
  // A client area too small for the frame leaves empty rectangles, never inverted ones.
  const ProgressBar tiny = ProgressBarGeometry(20, 3, 1, 2, BarColor::Blue);
  // Here the frame is 1..19 × 1..2, so taking a pixel off each side would put the inner top at 2
  // and the bottom at 1, a height of -1 unless it is limited.
  EXPECT_GE(tiny.filled.width(), 0);
  EXPECT_GE(tiny.empty.width(), 0);
  EXPECT_GE(tiny.filled.height(), 0);
}

}  // namespace
}  // namespace brisalto::app
