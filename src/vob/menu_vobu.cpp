/*
 * Builds the packs of one menu page as a single VOBU and fills in the NAV pack that describes it.
 * The picture stream is cut into packs first, because their count and first SCR decide whether the
 * subpicture fits in front. The NAV pack starts as a template copy and is overwritten field by
 * field once the total pack count is known, with the button table written near the end.
 */
#include "vob/menu_vobu.h"

#include <algorithm>
#include <cstring>

#include "platform/endian.h"
#include "vob/still_picture.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob {

namespace {

constexpr uint32_t kFrameTicks = 3003;  // one picture at 29.97 Hz
// Given as both highlight end times, so the buttons stay visible and selectable as long as the
// cell lasts.
constexpr uint32_t kUntilCellEnd = 0xFFFFFFFF;
constexpr size_t kSubpicturePts = 23;  // the first subpicture pack's PTS field

// The 10-bit coordinate pairs of a button: 2 bits, first value, 2 bits, second value.
void PutPair(uint8_t* p, unsigned top2, int a, int b) {
  // Each value is cut to 10 bits, so it cannot spill into its neighbour. With top2 = 1, a = 100
  // and b = 200, v is 0x4640C8, stored as 46 40 C8.
  const uint32_t v = (top2 & 3u) << 22 | (static_cast<uint32_t>(a) & 0x3FF) << 12 |
                     (static_cast<uint32_t>(b) & 0x3FF);
  p[0] = static_cast<uint8_t>(v >> 16);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v);
}

}  // namespace

// The whole area is cleared before anything is set, so an empty button list leaves a zero status
// and no trace of earlier buttons. Buttons beyond kMaxButtons are dropped.
void WriteHighlight(uint8_t* nav, const MenuHighlight& h, uint32_t start_ptm) {
  const int count = std::min(static_cast<int>(h.buttons.size()), hli::kMaxButtons);
  std::memset(nav + hli::kStart, 0,
              hli::kButtons + hli::kButtonSize * hli::kMaxButtons - hli::kStart);
  if (count == 0) return;
  PutBe16(nav, hli::kStatus, 1);
  PutBe32(nav, hli::kStartPtm, start_ptm);
  PutBe32(nav, hli::kEndPtm, kUntilCellEnd);
  PutBe32(nav, hli::kButtonSelectEndPtm, kUntilCellEnd);
  nav[hli::kGroups] = hli::kOneGroupAnyAspect;
  nav[hli::kButtonOffset] = 0;
  nav[hli::kButtonCount] = static_cast<uint8_t>(count);
  nav[hli::kNumericButtons] = static_cast<uint8_t>(count);
  nav[hli::kForcedSelect] = 0;  // the page's pre-command selects button 1
  nav[hli::kForcedAction] = 0;
  // Colour group 1 only.
  PutBe32(nav, hli::kColours, h.select);
  // Each group is a select word followed by an action word; groups 2 and 3 keep the zeros of the
  // clearing above.
  PutBe32(nav, hli::kColours + 4, h.action);
  for (int i = 0; i < count; ++i) {
    const MenuButton& b = h.buttons[static_cast<size_t>(i)];
    uint8_t* e = nav + hli::kButtons + hli::kButtonSize * static_cast<size_t>(i);
    PutPair(e, 1, b.x0, b.x1);      // colour group 1
    PutPair(e + 3, 0, b.y0, b.y1);  // no automatic action
    // Button numbers go up to 36, so six bits hold them.
    e[6] = b.up & 0x3F;
    e[7] = b.down & 0x3F;
    e[8] = b.left & 0x3F;
    e[9] = b.right & 0x3F;
    std::memcpy(e + 10, b.command.data(), b.command.size());
  }
}

// Both kinds of pack share one budget of kMaxPicturePacks. A negative count is taken as 0, and the
// result never drops below 0.
int MaxMenuPicturePacks(int subpicture_packs) {
  return std::max(0, kMaxPicturePacks - std::max(subpicture_packs, 0));
}

std::vector<Pack> MenuVobuPacks(std::span<const uint8_t> picture_es,
                                const std::vector<Pack>& subpicture, const MenuHighlight& h,
                                uint32_t sector, uint16_t vob_id, uint8_t cell_id) {
  std::vector<Pack> packs;
  const std::vector<Pack> picture = PicturePacks(picture_es);
  if (picture.empty() || subpicture.empty() ||
      static_cast<int>(picture.size()) > MaxMenuPicturePacks(static_cast<int>(subpicture.size())))
    return packs;
  // SCR as one count of 27 MHz ticks: the 90 kHz base times 300 plus the extension.
  const uint32_t first_picture_scr =
      ReadScrBase(picture.front().data()) * 300 + ReadScrExt(picture.front().data());
  // The subpicture packs follow the NAV pack, one pack time apart, all arrived before the
  // picture's first pack and so before the PTS both are shown at.
  const uint32_t subpicture_end = kPicturePackStep * static_cast<uint32_t>(subpicture.size() + 1);
  // Two subpicture packs sit at steps 1 and 2, so the picture may start at step 3 at the earliest;
  // otherwise the page is refused with an empty result.
  if (subpicture_end > first_picture_scr) return packs;

  packs.reserve(1 + subpicture.size() + picture.size());
  packs.emplace_back(NavTemplateFirst());
  for (size_t i = 0; i < subpicture.size(); ++i) {
    Pack& p = packs.emplace_back(subpicture[i]);
    const uint32_t scr = kPicturePackStep * static_cast<uint32_t>(i + 1);
    WriteScr(p.data(), scr / 300, scr % 300);
    if (i == 0) WritePts(p.data(), kSubpicturePts, kStillPts);
  }
  // The picture packs keep the SCRs PicturePacks gave them; only the subpicture packs are
  // restamped.
  packs.insert(packs.end(), picture.begin(), picture.end());

  // Addresses count from the NAV pack: with 2 subpicture and 10 picture packs, the last is 12.
  const uint32_t last = static_cast<uint32_t>(packs.size() - 1);
  const uint32_t end = kStillPts + kFrameTicks;
  // Taken only after the last insertion, since growth of the vector could invalidate the
  // reference.
  Pack& n = packs.front();
  WriteScr(n.data(), 0, 0);
  PutBe32(n.data(), nav::kPciLbn, sector);
  PutBe32(n.data(), nav::kDsiLbn, sector);
  PutBe32(n.data(), nav::kVobuSPtm, kStillPts);
  PutBe32(n.data(), nav::kVobuEPtm, end);
  PutBe32(n.data(), nav::kVobuSeEPtm, end);
  PutBe32(n.data(), nav::kPciCEltm, 0x000000C0);
  PutBe32(n.data(), nav::kDsiCEltm, 0x000000C0);
  PutBe32(n.data(), nav::kNvPckScr, 0);
  PutBe32(n.data(), nav::kVobuEa, last);
  PutBe32(n.data(), nav::kVobu1stRefEa, last);
  PutBe16(n.data(), nav::kVobIdn, vob_id);
  n[nav::kCellIdn] = cell_id;
  PutBe32(n.data(), nav::kVobVSSPtm, kStillPts);
  PutBe32(n.data(), nav::kVobVEEPtm, end);
  // Nothing before or after it in its cell, no audio.
  std::memset(n.data() + nav::kScheduleBlock, 0, nav::kScheduleBlockSize);
  WriteVobuSri(LoneVobuSri(last), n.data());
  // The subpicture's first pack, from the NAV pack.
  std::memset(n.data() + nav::kASynca, 0, nav::kSynciSize);
  PutBe32(n.data(), nav::kSpSynca, 1);
  WriteHighlight(n.data(), h, kStillPts);
  n[nav::kNavMark] = 0x6C;
  n[nav::kNavMark + 1] = 0xC6;
  return packs;
}

}  // namespace brisalto::vob
