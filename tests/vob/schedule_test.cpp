#include "vob/schedule.h"

#include <gtest/gtest.h>

#include <vector>

#include "vob/pack.h"

namespace brisalto::vob {
namespace {

const uint8_t kCEltm[4] = {0, 0, 0, 0xC0};
const uint8_t kBlock[176] = {};

TEST(ScheduleTransport, CarriesEveryStepOfTheClockThroughTheModulo512Extension) {
  // Extensions that fall, rise, stay and wrap; the reader must rebuild each SCR.
  struct Step {
    uint32_t base, ext;
  } steps[] = {{5372, 235}, {6279, 21}, {7220, 299}, {7221, 0}, {7221, 0}, {8000, 1}, {8941, 298}};
  std::vector<uint8_t> bytes;
  ScheduleWriter w(bytes);
  w.FirstNav(0, 0, 5400, 86481, kCEltm, 0, 90, kBlock);
  const uint8_t pts[4] = {0x00, 0x01, 0x2A, 0x31};
  for (const Step& s : steps) w.Audio(s.base, s.ext, pts);
  w.Nav(41707, 235, 86481, 164559, kCEltm, 41707, 83, kBlock);  // the largest step: 0x7FFF
  Pack pack{};
  pack[2] = 0x01;
  pack[3] = 0xBA;
  w.WholePack(41900, 17, pack.data());
  EXPECT_TRUE(w.fits());

  ScheduleReader r(bytes);
  ScheduleEntry e;
  ASSERT_TRUE(r.Next(e));
  EXPECT_EQ(e.kind, EntryKind::FirstNav);
  EXPECT_EQ(e.vobu_ea, 90u);
  for (const Step& s : steps) {
    ASSERT_TRUE(r.Next(e));
    EXPECT_EQ(e.kind, EntryKind::Audio);
    EXPECT_EQ(e.scr_base, s.base);
    EXPECT_EQ(e.scr_ext, s.ext);
  }
  ASSERT_TRUE(r.Next(e));
  EXPECT_EQ(e.kind, EntryKind::Nav);
  EXPECT_EQ(e.scr_base, 41707u);
  EXPECT_EQ(e.scr_ext, 235u);
  EXPECT_EQ(e.vobu_s_ptm, 86481u);
  EXPECT_EQ(e.nv_pck_scr, 41707u);
  ASSERT_TRUE(r.Next(e));
  EXPECT_EQ(e.kind, EntryKind::WholePack);
  EXPECT_EQ(e.scr_base, 41900u);
  EXPECT_EQ(e.scr_ext, 17u);
  EXPECT_FALSE(r.Next(e));
  EXPECT_TRUE(r.AtEnd());

  // A track starts again from the first NAV's absolute clock.
  r.Restart();
  ASSERT_TRUE(r.Next(e));
  ASSERT_TRUE(r.Next(e));
  EXPECT_EQ(e.scr_base, 5372u);
  EXPECT_EQ(e.scr_ext, 235u);
}

TEST(ScheduleTransport, TellsWhenAStepDoesNotFitItsEntry) {
  const uint8_t pts[4] = {0x00, 0x01, 0x2A, 0x31};
  struct Case {
    uint32_t base, ext;
    bool nav, fits;
  } cases[] = {
      // The increase as written: one less when the extension falls (it carries a tick).
      {1000 + 0x7FFF, 299, true, true},  {1000 + 0x8000, 9, true, true},
      {1000 + 0x8000, 10, true, false},  {1000 + 0x7FFF, 10, false, true},
      {1000 + 0x8000, 10, false, false},  // would read back as a NAV entry
      {999, 10, false, false},           {1000, 9, false, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    ScheduleWriter w(bytes);
    w.FirstNav(1000, 10, 5400, 86481, kCEltm, 1000, 90, kBlock);
    if (c.nav) {
      w.Nav(c.base, c.ext, 86481, 164559, kCEltm, c.base, 83, kBlock);
    } else {
      w.Audio(c.base, c.ext, pts);
    }
    EXPECT_EQ(w.fits(), c.fits) << c.base << "/" << c.ext;
    if (c.fits) {
      ScheduleReader r(bytes);
      ScheduleEntry e;
      ASSERT_TRUE(r.Next(e));
      ASSERT_TRUE(r.Next(e));
      EXPECT_EQ(e.kind, c.nav ? EntryKind::Nav : EntryKind::Audio);
      EXPECT_EQ(e.scr_base, c.base);
      EXPECT_EQ(e.scr_ext, c.ext);
    }
  }
}

TEST(ScheduleTransport, AShortScheduleEndsTheWalkInsteadOfReadingPastIt) {
  std::vector<uint8_t> bytes;
  ScheduleWriter w(bytes);
  w.FirstNav(0, 0, 5400, 86481, kCEltm, 0, 90, kBlock);
  const uint8_t pts[4] = {0x00, 0x01, 0x2A, 0x31};
  w.Audio(5372, 235, pts);
  w.Nav(86407, 235, 86481, 164559, kCEltm, 86407, 83, kBlock);
  for (size_t cut : {size_t{1}, size_t{7}, size_t{150}}) {
    // Copied into an exact-size buffer so a read past the end is caught by ASan.
    std::vector<uint8_t> shortened(bytes.begin(), bytes.end() - cut);
    ScheduleReader r(shortened);
    ScheduleEntry e;
    int n = 0;
    while (r.Next(e)) ++n;
    EXPECT_EQ(n, 2) << cut;
    EXPECT_FALSE(r.AtEnd()) << cut;  // what is left is not a whole entry
  }
  std::vector<uint8_t> tiny(bytes.begin(), bytes.begin() + 100);
  ScheduleReader r(tiny);
  ScheduleEntry e;
  EXPECT_FALSE(r.Next(e));
}

}  // namespace
}  // namespace brisalto::vob
