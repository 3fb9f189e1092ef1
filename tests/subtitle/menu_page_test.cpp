// A menu page: its buttons' places and arrow-key neighbours, and its drawing (the text in
// the picture, the buttons' shapes in a subpicture that only the highlight shows).
#include "subtitle/menu_page.h"

#include <gtest/gtest.h>

#include <vector>

#include "vob/menu_vobu.h"

namespace brisalto::subtitle {
namespace {

MenuPageText Page(int entries, int row) {
  MenuPageText p;
  p.heading = "Blue Album";
  for (int i = 0; i < entries; ++i)
    p.entries.push_back({"0" + std::to_string(i + 1), "Song", "4:12", {0x30, 0x05}});
  for (int i = 0; i < row; ++i) p.row.push_back({"Next", {0x20, 0x04}});
  return p;
}

TEST(MenuPage, TheArrowKeysWalkTheEntriesAndTheRow) {
  struct Case {
    int entries, row;
    // up, down, left, right of each button in turn
    std::vector<std::array<int, 4>> moves;
  };
  const Case cases[] = {
      // Three entries, no row: up and down wrap, left and right stay.
      {3, 0, {{3, 2, 1, 1}, {1, 3, 2, 2}, {2, 1, 3, 3}}},
      // Two entries and a row of three: the last entry leads down to the row's first
      // button, the row leads up to the last entry, left and right walk the row and wrap.
      {2, 3, {{5, 2, 3, 5}, {1, 3, 3, 5}, {2, 1, 5, 4}, {2, 1, 3, 5}, {2, 1, 4, 3}}},
      // A page of the row alone.
      {0, 2, {{1, 1, 2, 2}, {2, 2, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, row " + std::to_string(c.row));
    const std::vector<vob::MenuButton> b = LayOutButtons(Page(c.entries, c.row));
    ASSERT_EQ(b.size(), c.moves.size());
    for (size_t i = 0; i < b.size(); ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_EQ((std::array<int, 4>{b[i].up, b[i].down, b[i].left, b[i].right}), c.moves[i]);
      // Inside the title-safe area, no two overlapping.
      EXPECT_GE(b[i].x0, 72);
      EXPECT_LE(b[i].x1, 648);
      EXPECT_GE(b[i].y0, 48);
      EXPECT_LE(b[i].y1, 432);
      for (size_t k = 0; k < i; ++k) {
        const bool apart =
            b[i].x0 > b[k].x1 || b[k].x0 > b[i].x1 || b[i].y0 > b[k].y1 || b[k].y0 > b[i].y1;
        EXPECT_TRUE(apart) << "overlaps button " << k + 1;
      }
    }
  }
  // At most six entries are shown.
  EXPECT_EQ(LayOutButtons(Page(9, 1)).size(), static_cast<size_t>(kEntriesPerPage + 1));
}

TEST(MenuPage, DrawsTheTextAndAHiddenSubpictureOfTheButtons) {
  platform::TextCanvas canvas;
  if (!canvas.Ready()) GTEST_SKIP() << "no fonts";
  MenuPageText page = Page(2, 1);
  page.entries[1].name = "夏の歌";
  DrawnMenuPage out;
  ASSERT_TRUE(DrawMenuPage(canvas, page, {}, out));
  ASSERT_EQ(out.rgb.size(), static_cast<size_t>(kMenuWidth) * kMenuHeight * 3);
  EXPECT_EQ(out.highlight.buttons.size(), 3u);
  EXPECT_EQ(out.highlight.select, kMenuSelectColours);
  // Light text on the dark background inside the first entry, none in an empty corner.
  const auto bright = [&](const vob::MenuButton& b) {
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x)
        if (out.rgb[(static_cast<size_t>(y) * kMenuWidth + x) * 3 + 1] > 160) ++n;
    return n;
  };
  EXPECT_GT(bright(out.highlight.buttons[0]), 100);
  EXPECT_GT(bright(out.highlight.buttons[1]), 100);  // the Japanese name too
  EXPECT_EQ(bright({0, 440, 60, 470}), 0);
  // The subpicture: its display control sets every contrast to 0.
  ASSERT_FALSE(out.subpicture.empty());
  const uint8_t* p = out.subpicture[0].data();
  const size_t unit = 33 - 4;  // the first pack's SPU starts after its headers
  const size_t control = (p[unit + 2] << 8 | p[unit + 3]) + unit;
  ASSERT_LT(control + 11, vob::kPackSize + 0u);
  EXPECT_EQ(p[control + 8], 0x04);  // set contrast
  EXPECT_EQ(p[control + 9], 0x00);
  EXPECT_EQ(p[control + 10], 0x00);
}

// Over a picture the page darkens it, so that the type reads on any cover.
TEST(MenuPage, ABackgroundPictureIsDarkened) {
  platform::TextCanvas canvas;
  DrawnMenuPage out;
  std::vector<uint8_t> white(static_cast<size_t>(kMenuWidth) * kMenuHeight * 3, 255);
  ASSERT_TRUE(DrawMenuPage(canvas, Page(0, 0), white, out));
  EXPECT_LT(out.rgb[(470 * kMenuWidth + 10) * 3], 128);
  EXPECT_GT(out.rgb[(470 * kMenuWidth + 10) * 3], 60);
}

}  // namespace
}  // namespace brisalto::subtitle
