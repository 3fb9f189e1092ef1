#include "vob/vobu_sri.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/endian.h"
#include "vob/pack.h"

namespace brisalto::vob {
namespace {

// A title built VOBU by VOBU: sectors, cells and NAV times.
struct Title {
  std::vector<int> sector{0};
  std::vector<uint8_t> cell;
  std::vector<uint32_t> time;
  int last_video = 0;

  // n VOBUs of `packs` sectors and `ticks` each, in cell c.
  void Add(int n, int packs, uint32_t ticks, uint8_t c) {
    for (int i = 0; i < n; ++i) {
      uint32_t t = time.empty() ? 0 : time.back() + ticks;
      if (!cell.empty() && cell.back() != c) t = 0;  // every cell's clock restarts
      time.push_back(t);
      cell.push_back(c);
      sector.push_back(sector.back() + packs);
    }
  }
  int count() const { return static_cast<int>(cell.size()); }
  VobuLayoutView View() const {
    VobuLayoutView v;
    v.sector = sector.data();
    v.cell = cell.data();
    v.count = count();
    v.last_video = last_video;
    v.time = time.data();
    v.time_slots = time.size();
    v.first_known = 0;
    v.last_known = count() - 1;
    return v;
  }
};

constexpr uint32_t kVobuTicks = 78078;

TEST(VobuSri, VobusOfTwentySixFramesPointAtTheVobuItselfForHalfASecond) {
  Title t;
  t.Add(300, 84, kVobuTicks, 1);
  VobuSri s = ComputeVobuSri(t.View(), 150);
  EXPECT_EQ(s.vobu_ea, 83u);
  EXPECT_EQ(s.fwda[0], 0x80000000u);       // 0.5 s: only the VOBU itself
  EXPECT_EQ(s.fwda[1], 0x80000000u + 84);  // 1.0 s: the next VOBU
  // 10 s: VOBU +11 is the last within 900,000 ticks; +10 and +11 were counted after the
  // 7.5 s entry was closed by VOBU +9.
  EXPECT_EQ(s.fwda[15], 0xC0000000u + 11 * 84);
  EXPECT_EQ(s.fwda[18], 0xC0000000u + 138 * 84);  // 120 s: 138 × 78,078 ≤ 10,800,000
  // Backward mirrors forward: S(j) − S(v + 1).
  EXPECT_EQ(s.bwda[0], 0x80000000u);
  EXPECT_EQ(s.bwda[1], 0x80000000u + 84);
  EXPECT_EQ(s.bwda[15], 0xC0000000u + 11 * 84);
  EXPECT_EQ(s.bwda[18], 0xC0000000u + 138 * 84);
  EXPECT_EQ(s.next_vobu, 0x80000000u + 84);
  EXPECT_EQ(s.prev_vobu, 0x80000000u + 84);
}

TEST(VobuSri, CountsVobusWithinADistanceInBitThirty) {
  Title t;
  t.Add(40, 10, 20000, 1);
  VobuSri s = ComputeVobuSri(t.View(), 0);
  // VOBUs +1 and +2 lie within 0.5 s; +3 closes the entry (count 2, less one at 0.5 s).
  EXPECT_EQ(s.fwda[0], 0xC0000000u + 20);
  // +3 is not counted, +4 is; +5 closes the 1.0 s entry at +4.
  EXPECT_EQ(s.fwda[1], 0xC0000000u + 40);
  // 7.8 s of VOBUs: VOBU +34 closes the 7.5 s entry; +35 … +39 are counted for 10 s,
  // which, like every longer distance, finds no end.
  EXPECT_EQ(s.fwda[14], 0xC0000000u + 330);
  EXPECT_EQ(s.fwda[15], sri::kNone | sri::kBit30);
  EXPECT_EQ(s.fwda[16], sri::kNone);
  EXPECT_EQ(s.fwda[18], sri::kNone);
}

TEST(VobuSri, FirstAndLastVobuOfACell) {
  Title t;
  t.Add(10, 84, kVobuTicks, 1);
  t.Add(10, 84, kVobuTicks, 2);
  t.last_video = t.count() - 1;
  auto v = t.View();

  VobuSri first = ComputeVobuSri(v, 0);
  EXPECT_EQ(first.prev_vobu, sri::kNone);
  EXPECT_EQ(first.prev_video, sri::kNoVideo);
  for (uint32_t b : first.bwda) EXPECT_EQ(b, sri::kNone);
  EXPECT_EQ(first.next_video, 0x80000000u + 84);

  VobuSri last = ComputeVobuSri(v, 9);  // the walk stops at cell 2
  EXPECT_EQ(last.next_vobu, sri::kNone);
  EXPECT_EQ(last.next_video, sri::kNoVideo);
  for (uint32_t f : last.fwda) EXPECT_EQ(f, sri::kNone);
  EXPECT_EQ(last.prev_vobu, 0x80000000u + 84);

  VobuSri second_cell = ComputeVobuSri(v, 10);  // the walk back stops at cell 1
  EXPECT_EQ(second_cell.prev_vobu, sri::kNone);
  EXPECT_EQ(second_cell.prev_video, sri::kNoVideo);
  for (uint32_t b : second_cell.bwda) EXPECT_EQ(b, sri::kNone);

  VobuSri title_end = ComputeVobuSri(v, 19);
  EXPECT_EQ(title_end.vobu_ea, 83u);  // up to the sentinel sector
  EXPECT_EQ(title_end.next_vobu, sri::kNone);
}

TEST(VobuSri, AVobuJustBeforeTheCellEndMarksWhatItCounted) {
  Title t;
  t.Add(3, 20, 20000, 1);
  t.Add(3, 20, 20000, 2);
  VobuSri s = ComputeVobuSri(t.View(), 1);  // VOBU 2 lies within 0.5 s, then the cell ends
  EXPECT_EQ(s.fwda[0], sri::kNone | sri::kBit30);
  for (int k = 1; k < kSriDistances; ++k) EXPECT_EQ(s.fwda[k], sri::kNone);
}

TEST(VobuSri, NextAndPreviousVideoFollowTheLastVideoVobu) {
  Title t;
  t.Add(3, 91, 81081, 1);  // track 1
  t.Add(4, 84, kVobuTicks, 1);
  t.last_video = 2;  // with the still picture: the first VOBU of the last track
  auto v = t.View();
  EXPECT_EQ(ComputeVobuSri(v, 1).next_video, 0x80000000u + 91);
  EXPECT_EQ(ComputeVobuSri(v, 2).next_video, sri::kNoVideo);
  EXPECT_EQ(ComputeVobuSri(v, 3).prev_video, 0x80000000u + 91);  // VOBU 2 itself
  // Further on, previous video points back to VOBU 2 across the VOBUs without video.
  EXPECT_EQ(ComputeVobuSri(v, 5).prev_video, 0x80000000u + (t.sector[5] - t.sector[2]));
  EXPECT_EQ(ComputeVobuSri(v, 5).prev_vobu, 0x80000000u + 84);
}

TEST(VobuSri, ACellInTheSecondVobFileUsesTitleSetSectors) {
  // Cell 2 starts beyond the first file's 524,287 sectors: the pointers are differences
  // of title-set sector numbers, whichever file the packs lie in.
  Title t;
  t.sector = {0, 524200, 524284, 524368, 524452};
  t.cell = {1, 1, 2, 2};
  t.time = {0, 78078, 0, 78078};
  t.last_video = 3;
  auto v = t.View();
  VobuSri s = ComputeVobuSri(v, 2);
  EXPECT_EQ(s.prev_vobu, sri::kNone);
  EXPECT_EQ(s.next_vobu, 0x80000000u + 84);
  EXPECT_EQ(s.fwda[0], 0x80000000u);
  EXPECT_EQ(s.fwda[1], sri::kNone);
  EXPECT_EQ(ComputeVobuSri(v, 1).vobu_ea, 83u);
  EXPECT_EQ(ComputeVobuSri(v, 0).vobu_ea, 524199u);
}

TEST(VobuSri, ARingOfKnownNavPacksGivesTheSameAsTheWholeTitle) {
  Title t;
  t.Add(1500, 84, kVobuTicks, 1);
  t.last_video = 0;
  // A ring of 960 times around VOBU j, as the pointer update holds them.
  constexpr int kRing = 960;
  for (int j : {0, 479, 700, 1100, 1499}) {
    std::vector<uint32_t> ring(kRing);
    int first = j - 480 < 0 ? 0 : j - 480;
    int last = j + 479;
    for (int v = first; v <= last && v < t.count(); ++v) ring[v % kRing] = t.time[v];
    VobuLayoutView r = t.View();
    r.time = ring.data();
    r.time_slots = kRing;
    r.first_known = first;
    r.last_known = last;
    VobuSri a = ComputeVobuSri(r, j);
    VobuSri b = ComputeVobuSri(t.View(), j);
    EXPECT_EQ(a.fwda, b.fwda) << j;
    EXPECT_EQ(a.bwda, b.bwda) << j;
  }
}

TEST(VobuSri, AWindowTooShortForTwoMinutesEndsTheWalk) {
  Title t;
  t.Add(400, 84, kVobuTicks, 1);
  VobuLayoutView v = t.View();
  v.last_known = 100 + 50;  // 50 VOBUs ahead: about 43 s
  VobuSri s = ComputeVobuSri(v, 100);
  EXPECT_EQ(s.fwda[17], sri::kNone | sri::kBit30);  // 60 s is out of reach
  EXPECT_EQ(s.fwda[18], sri::kNone);
  EXPECT_EQ(s.fwda[16], 0xC0000000u + 34 * 84);  // 30 s: 34 × 78,078 ≤ 2,700,000
}

TEST(VobuSri, WritesTheFieldsAtTheirNavOffsetsAndNothingElse) {
  Title t;
  t.Add(200, 84, kVobuTicks, 1);
  Pack p;
  p.fill(0xEE);
  UpdateNavPointers(t.View(), 50, p.data());
  VobuSri s = ComputeVobuSri(t.View(), 50);
  EXPECT_EQ(GetBe32(p.data(), 0x40F), 83u);
  EXPECT_EQ(GetBe32(p.data(), 0x4F1), s.next_video);
  EXPECT_EQ(GetBe32(p.data(), 0x4F5), s.fwda[18]);  // 120 s first
  EXPECT_EQ(GetBe32(p.data(), 0x53D), s.fwda[0]);
  EXPECT_EQ(GetBe32(p.data(), 0x541), s.next_vobu);
  EXPECT_EQ(GetBe32(p.data(), 0x545), s.prev_vobu);
  EXPECT_EQ(GetBe32(p.data(), 0x549), s.bwda[0]);  // 0.5 s first
  EXPECT_EQ(GetBe32(p.data(), 0x591), s.bwda[18]);
  EXPECT_EQ(GetBe32(p.data(), 0x595), s.prev_video);
  for (size_t i = 0; i < p.size(); ++i) {
    bool field = (i >= 0x40F && i < 0x413) || (i >= 0x4F1 && i < 0x599);
    if (!field) {
      ASSERT_EQ(p[i], 0xEE) << i;
    }
  }
}

}  // namespace
}  // namespace brisalto::vob
