// One page of a disc menu drawn for the TV: a heading, up to kEntriesPerPage entries (a
// number, a name, a time) and a bottom row of buttons (previous page, titles, next page),
// in large type inside the title-safe area, over a background picture darkened for the
// text or a plain dark one. Beside the picture it makes the page's buttons: their
// rectangles, arrow-key neighbours and commands, and the subpicture of their shapes (a
// bar and a box per button) that the highlight colours show.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_canvas.h"
#include "vob/menu_vobu.h"
#include "vob/pack.h"

namespace brisalto::subtitle {

constexpr int kEntriesPerPage = 6;
constexpr int kMenuWidth = 720;
constexpr int kMenuHeight = 480;

// The palette the page's highlight refers to (0, Y, Cr, Cb): the PGC of a menu page holds it.
constexpr std::array<std::array<uint8_t, 4>, 4> kMenuPalette = {{
    {0x00, 0x10, 0x80, 0x80},  // 0 black
    {0x00, 0xEB, 0x80, 0x80},  // 1 white
    {0x00, 0xBA, 0xA4, 0x32},  // 2 gold
    {0x00, 0x46, 0x6C, 0xB0},  // 3 deep blue
}};
// Selected: the box deep blue, half seen through; the bar gold. Activated: the box gold,
// the bar white.
constexpr uint32_t kMenuSelectColours = 0x02300F90;
constexpr uint32_t kMenuActionColours = 0x01200FB0;

using NavCommand = std::array<uint8_t, 8>;

struct MenuEntry {
  std::string number;    // "03"
  std::string name;      // UTF-8, shortened with "…" where it does not fit
  std::string duration;  // "4:12"
  NavCommand command{};
};

struct MenuRowButton {
  std::string label;  // UTF-8
  NavCommand command{};
};

struct MenuPageText {
  std::string heading;
  std::string page_label;  // "2 / 5", or empty
  std::vector<MenuEntry> entries;
  std::vector<MenuRowButton> row;  // left to right
};

struct DrawnMenuPage {
  std::vector<uint8_t> rgb;  // kMenuWidth × kMenuHeight × 3, rows top down
  vob::MenuHighlight highlight;
  std::vector<vob::Pack> subpicture;
};

// The buttons of a page: the entries top to bottom, then the row left to right. Up and
// down walk the entries and reach the row below the last entry (and wrap); left and right
// walk the row, and from an entry go to the row's first and last button.
std::vector<vob::MenuButton> LayOutButtons(const MenuPageText& page);

// Draws `page` over `background` (kMenuWidth × kMenuHeight × 3 RGB, rows top down; empty:
// a plain dark background). False when the subpicture cannot be made.
bool DrawMenuPage(platform::TextCanvas& canvas, const MenuPageText& page,
                  const std::vector<uint8_t>& background, DrawnMenuPage& out);

}  // namespace brisalto::subtitle
