// A menu page's VOBU: NAV pack, subpicture packs, picture packs, in SCR order, with the
// highlight information in the PCI at its offsets.
#include "vob/menu_vobu.h"

#include <gtest/gtest.h>

#include "platform/endian.h"
#include "vob/still_picture.h"

namespace brisalto::vob {
namespace {

std::vector<Pack> Subpicture(int packs) {
  std::vector<Pack> out(static_cast<size_t>(packs));
  for (Pack& p : out) p.fill(0);
  return out;
}

TEST(MenuVobu, PacksInClockOrderWithTheButtonsInThePci) {
  MenuHighlight h;
  h.select = 0x02300F90;
  h.action = 0x01200FB0;
  MenuButton b;
  b.x0 = 76, b.y0 = 112, b.x1 = 644, b.y1 = 154;
  b.up = 2, b.down = 2, b.left = 1, b.right = 1;
  b.command = {0x30, 0x02, 0, 0, 0, 0x01, 0, 0};
  h.buttons = {b, b};
  const std::vector<uint8_t> es = StillPictureStream();
  const std::vector<Pack> packs = MenuVobuPacks(es, Subpicture(2), h, 40, 3, 1);
  ASSERT_EQ(packs.size(), 1u + 2 + 3);
  const uint8_t* nav = packs[0].data();
  EXPECT_EQ(GetBe32(nav, nav::kPciLbn), 40u);
  EXPECT_EQ(GetBe32(nav, nav::kDsiLbn), 40u);
  EXPECT_EQ(GetBe32(nav, nav::kVobuEa), 5u);
  EXPECT_EQ(GetBe16(nav, nav::kVobIdn), 3u);
  EXPECT_EQ(nav[nav::kCellIdn], 1);
  EXPECT_EQ(GetBe16(nav, hli::kStatus), 1u);
  EXPECT_EQ(nav[hli::kButtonCount], 2);
  EXPECT_EQ(nav[hli::kGroups], hli::kOneGroupAnyAspect);
  EXPECT_EQ(GetBe32(nav, hli::kColours), h.select);
  EXPECT_EQ(GetBe32(nav, hli::kColours + 4), h.action);
  const uint8_t* e = nav + hli::kButtons;
  // Colour group 1, x 76–644; y 112–154; neighbours; the command.
  EXPECT_EQ(GetBe32(nav, hli::kButtons) >> 8, (1u << 22) | (76u << 12) | 644u);
  EXPECT_EQ((e[3] << 16 | e[4] << 8 | e[5]), (112 << 12) | 154);
  EXPECT_EQ(e[6], 2);
  EXPECT_EQ(e[9], 1);
  EXPECT_EQ(e[15], 0x01);
  // The subpicture's first pack carries the picture's PTS; every pack arrives after the
  // one before.
  EXPECT_EQ(ReadPts(packs[1].data(), 23), kStillPts);
  for (size_t i = 1; i < packs.size(); ++i)
    EXPECT_GT(ReadScrBase(packs[i].data()) * 300 + ReadScrExt(packs[i].data()),
              ReadScrBase(packs[i - 1].data()) * 300 + ReadScrExt(packs[i - 1].data()))
        << i;
}

TEST(MenuVobu, APictureAndSubpictureThatDoNotFitOneVobuAreRefused) {
  MenuHighlight h;
  h.buttons.resize(1);
  std::vector<uint8_t> es = StillPictureStream();
  EXPECT_FALSE(MenuVobuPacks(es, Subpicture(1), h, 0, 1, 1).empty());
  EXPECT_TRUE(MenuVobuPacks(es, {}, h, 0, 1, 1).empty());
  EXPECT_EQ(MaxMenuPicturePacks(3), kMaxPicturePacks - 3);
  // Three picture packs beside 33 subpicture packs pass the 35 a VOBU has room for.
  EXPECT_TRUE(MenuVobuPacks(es, Subpicture(33), h, 0, 1, 1).empty());
}

}  // namespace
}  // namespace brisalto::vob
