// The VOBU of one menu page: a NAV pack whose PCI carries the page's highlight information
// (the buttons, their rectangles, neighbours, colours and commands), the packs of the
// subpicture that holds the buttons' shapes, and the page's still MPEG-2 picture. Each page
// is one cell shown with an endless still, so the buttons stay until one is activated.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vob/pack.h"

namespace brisalto::vob {

// Highlight information in the NAV pack's PCI (offsets in the pack).
namespace hli {
constexpr size_t kStart = 0x8D;         // PCI + 96: after pci_gi and nsml_agli
constexpr size_t kStatus = kStart + 0;  // hli_ss (2): 1, new highlight information
constexpr size_t kStartPtm = kStart + 2;
constexpr size_t kEndPtm = kStart + 6;
constexpr size_t kButtonSelectEndPtm = kStart + 10;
constexpr size_t kGroups = kStart + 14;  // btngr_ns and the groups' display types (2)
constexpr size_t kButtonOffset = kStart + 16;
constexpr size_t kButtonCount = kStart + 17;
constexpr size_t kNumericButtons = kStart + 18;
constexpr size_t kForcedSelect = kStart + 20;
constexpr size_t kForcedAction = kStart + 21;
constexpr size_t kColours = kStart + 22;  // 3 colour groups × (select, action), 4 bytes each
constexpr size_t kButtons = kColours + 24;
constexpr size_t kButtonSize = 18;
constexpr int kMaxButtons = 36;
// One group of buttons, shown whatever the display aspect.
constexpr uint8_t kOneGroupAnyAspect = 0x10;
}  // namespace hli

struct MenuButton {
  // The rectangle in picture pixels, edges included.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The buttons (numbered from 1) the arrow keys move to.
  uint8_t up = 0, down = 0, left = 0, right = 0;
  std::array<uint8_t, 8> command{};
};

struct MenuHighlight {
  // Colour numbers and contrasts of the four pixel codes, as a subpicture's colour and
  // contrast commands give them (codes 3, 2, 1, 0 from the high nibble): the selected
  // button's, and the one being activated.
  uint32_t select = 0;
  uint32_t action = 0;
  std::vector<MenuButton> buttons;  // at most hli::kMaxButtons
};

// Writes the highlight information into a NAV pack, shown from `start_ptm` to the end of
// the cell.
void WriteHighlight(uint8_t* nav, const MenuHighlight& h, uint32_t start_ptm);

// The most picture packs a page may take beside `subpicture_packs` of its subpicture.
int MaxMenuPicturePacks(int subpicture_packs);

// The packs of one page, its VOBU starting at `sector` of the menu VOBs, as cell
// `cell_id` of VOB `vob_id`: NAV, subpicture packs (SCR and PTS stamped here), picture
// packs. Empty when the picture and subpicture do not fit one VOBU.
std::vector<Pack> MenuVobuPacks(std::span<const uint8_t> picture_es,
                                const std::vector<Pack>& subpicture, const MenuHighlight& h,
                                uint32_t sector, uint16_t vob_id, uint8_t cell_id);

}  // namespace brisalto::vob
