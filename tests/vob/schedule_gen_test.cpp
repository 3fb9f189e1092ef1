#include "vob/schedule_gen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/endian.h"
#include "vob/pack.h"
#include "vob/schedule.h"
#include "vob/schedule_data.h"
#include "vob/still_picture.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob {
namespace {

// One pack of the schedule as the multiplexer sees it.
struct Item {
  EntryKind kind;
  int64_t scr;  // 27 MHz ticks
  ScheduleEntry e;
  int64_t audio = -1;  // the audio pack's number within the track
};

struct Read {
  std::vector<uint8_t> bytes;
  std::vector<Item> items;
  std::vector<int> navs;  // positions of the NAV packs
};

Read ReadBack(const ScheduleExtent& extent) {
  Read r;
  r.bytes = GenerateSchedule(extent);
  ScheduleReader reader(r.bytes);
  ScheduleEntry e;
  int64_t audio = 0;
  while (reader.Next(e)) {
    Item it{e.kind, int64_t{e.scr_base} * 300 + e.scr_ext, e};
    if (e.kind == EntryKind::Audio) it.audio = audio++;
    if (e.kind == EntryKind::Nav || e.kind == EntryKind::FirstNav)
      r.navs.push_back(static_cast<int>(r.items.size()));
    r.items.push_back(it);
  }
  EXPECT_TRUE(reader.AtEnd());
  return r;
}

const Read& BuiltIn() {
  static const Read r = ReadBack(kBuiltInSchedule);
  return r;
}

uint32_t Pts(const ScheduleEntry& e) {
  uint8_t f[5] = {0x21, e.pts[0], e.pts[1], e.pts[2], e.pts[3]};
  return static_cast<uint32_t>(ReadPts(f, 0));
}

// The target SCR of audio pack n in sevenths of a 27 MHz tick.
int64_t AudioTarget7(int64_t n) {
  int64_t g = 2008 * n / 320;
  return 7 * (300 * (5400 + 150 * g) - 8165) + 150 * (2008 * n - 320 * g);
}

TEST(BuiltInSchedule, HasTheSizeAndShapeOf1260SecondsOfAudio) {
  const Read& r = BuiltIn();
  EXPECT_EQ(r.bytes.size(), 1260590u);
  EXPECT_EQ(r.navs.size(), 1453u);
  EXPECT_EQ(r.items.back().audio + 1, 120479);
  ScheduleShape shape;
  GenerateSchedule(kBuiltInSchedule, &shape);
  EXPECT_EQ(shape.vobus, 1453);
  EXPECT_EQ(shape.audio_packs, 120479);
  EXPECT_EQ(shape.packs, static_cast<int64_t>(r.items.size()));
}

TEST(BuiltInSchedule, FirstVobuHoldsNavPictureAndEightySevenAudioPacks) {
  const Read& r = BuiltIn();
  const ScheduleEntry& nav = r.items[0].e;
  EXPECT_EQ(nav.kind, EntryKind::FirstNav);
  EXPECT_EQ(r.items[0].scr, 0);
  EXPECT_EQ(nav.vobu_s_ptm, 5400u);
  EXPECT_EQ(nav.vobu_e_ptm, 86481u);
  EXPECT_EQ(nav.vobu_ea, 90u);
  EXPECT_EQ(r.navs[1], 91);
  const auto picture = StillPicturePacks();
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(r.items[i].kind, EntryKind::WholePack);
    EXPECT_EQ(r.items[i].scr, kStillPackScr[i - 1]);
    EXPECT_EQ(std::memcmp(r.items[i].e.pack, picture[i - 1].data(), kPackSize), 0);
  }
  for (int i = 4; i < 91; ++i) ASSERT_EQ(r.items[i].kind, EntryKind::Audio) << i;
  // Audio packs 0 and 1.
  EXPECT_EQ(r.items[4].e.scr_base, 5372u);
  EXPECT_EQ(r.items[4].e.scr_ext, 235u);
  EXPECT_EQ(Pts(r.items[4].e), 5400u);
  EXPECT_EQ(r.items[5].e.scr_base, 6279u);
  EXPECT_EQ(r.items[5].e.scr_ext, 21u);
  EXPECT_EQ(Pts(r.items[5].e), 6450u);
}

TEST(BuiltInSchedule, SecondVobuMatchesTheNextNavTemplate) {
  const Read& r = BuiltIn();
  const ScheduleEntry& nav = r.items[91].e;
  EXPECT_EQ(nav.kind, EntryKind::Nav);
  EXPECT_EQ(nav.scr_base, 86407u);
  EXPECT_EQ(nav.scr_ext, 235u);
  EXPECT_EQ(nav.nv_pck_scr, 86407u);
  EXPECT_EQ(nav.vobu_s_ptm, 86481u);
  EXPECT_EQ(nav.vobu_e_ptm, 164559u);
  EXPECT_EQ(nav.vobu_ea, 83u);
  EXPECT_EQ(ReadBcd(nav.c_eltm, 0), (BcdTime{0x00, 0x00, 0x00, 0xE7}));
  EXPECT_EQ(Pts(r.items[92].e), 87300u);
  const ScheduleEntry& third = r.items[r.navs[2]].e;
  EXPECT_EQ(ReadBcd(third.c_eltm, 0), (BcdTime{0x00, 0x00, 0x01, 0xE3}));
}

TEST(BuiltInSchedule, EveryVobuFollowsTheTimingRules) {
  const Read& r = BuiltIn();
  const int vobus = static_cast<int>(r.navs.size());
  int after_nav = 0;
  for (int v = 0; v < vobus; ++v) {
    const ScheduleEntry& nav = r.items[r.navs[v]].e;
    int end = v + 1 < vobus ? r.navs[v + 1] : static_cast<int>(r.items.size());
    int packs = end - r.navs[v];
    ASSERT_EQ(nav.vobu_ea, static_cast<uint32_t>(packs - 1)) << v;
    if (v > 0 && v + 1 < vobus) {
      EXPECT_GE(packs - 1, 82) << v;
      EXPECT_LE(packs - 1, 84) << v;
    }
    uint32_t s = v == 0 ? 5400 : 86481 + 78078 * (v - 1);
    EXPECT_EQ(nav.vobu_s_ptm, s);
    EXPECT_EQ(nav.vobu_e_ptm, v == 0 ? 86481u : s + 78078);
    EXPECT_EQ(nav.nv_pck_scr, nav.scr_base);
    BcdTime c = FramesToBcd((s - 5400) / 3003);
    EXPECT_EQ(std::memcmp(nav.c_eltm, c.data(), 4), 0) << v;
    if (v > 0) {
      // The NAV pack is never later than its target (the audio pack after it may pull it
      // earlier) and comes after every audio pack aimed before it.
      EXPECT_LE(r.items[r.navs[v]].scr, 300 * int64_t{s} - 21965) << v;
      EXPECT_LT(AudioTarget7(r.items[r.navs[v] - 1].audio), 7 * r.items[r.navs[v]].scr);
      // The audio pack after it keeps its target.
      const Item& next = r.items[r.navs[v] + 1];
      EXPECT_EQ(next.scr, (AudioTarget7(next.audio) + 3) / 7) << v;
    }
    // The 176-byte block: byte 0x4F0 and A_SYNCA[1], [2] clear; A_SYNCA[0] names the pack
    // holding the first byte of the audio frame playing at the VOBU start.
    const uint8_t* b = nav.nav_block;
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(GetBe32(b, 0x59B - 0x4F0), 0u);
    uint32_t sync = GetBe16(b, 0x599 - 0x4F0);
    if (v == 0) {
      EXPECT_EQ(sync, 4u);
      continue;
    }
    // Mostly one or two packs before the NAV pack; when the frame starts exactly on an
    // audio pack aimed after the NAV pack, the one right after it.
    ASSERT_TRUE(sync == 0x8001 || sync == 0x8002 || sync == 1) << v << " " << sync;
    if (sync == 1) ++after_nav;
    int at =
        r.navs[v] + (sync & 0x8000 ? -static_cast<int>(sync - 0x8000) : static_cast<int>(sync));
    const Item& held = r.items[at];
    ASSERT_EQ(held.kind, EntryKind::Audio);
    int64_t first_byte = (s - 5400) / 150 * 320;
    EXPECT_LE(2008 * held.audio, first_byte) << v;
    EXPECT_GT(2008 * (held.audio + 1), first_byte) << v;
  }
  EXPECT_EQ(after_nav, 2);  // VOBUs 785 and 1300 (frames 408,628 and 676,696)
}

TEST(BuiltInSchedule, ClocksNeverCrowdAndAudioFollowsTheFrameGrid) {
  const Read& r = BuiltIn();
  constexpr double kPack = 2048.0 * 150 / 7;
  for (size_t i = 1; i < r.items.size(); ++i) {
    ASSERT_GE(static_cast<double>(r.items[i].scr - r.items[i - 1].scr), kPack - 1.0) << i;
    const Item& it = r.items[i];
    if (it.kind != EntryKind::Audio) continue;
    ASSERT_LE(7 * it.scr, AudioTarget7(it.audio) + 3) << i;  // never later than its target
    ASSERT_EQ(Pts(it.e), 5400 + 150 * ((2008 * it.audio + 319) / 320)) << i;
  }
  // Audio pack 40 starts on a frame boundary: its target has no byte offset.
  const Item& p40 = r.items[4 + 40];
  EXPECT_EQ(p40.audio, 40);
  EXPECT_EQ(p40.scr, 300 * (5400 + 150 * 251) - 8165);
  EXPECT_EQ(Pts(p40.e), 5400u + 150 * 251);
  // The last entry takes its target.
  EXPECT_EQ(r.items.back().scr, (AudioTarget7(r.items.back().audio) + 3) / 7);
}

TEST(BuiltInSchedule, CarriesTheSearchInformationOfOneCellWithVideoInVobuZero) {
  const Read& r = BuiltIn();
  const int vobus = static_cast<int>(r.navs.size());
  std::vector<int> sector(r.navs.begin(), r.navs.end());
  sector.push_back(static_cast<int>(r.items.size()));
  std::vector<uint8_t> cell(vobus, 1);
  std::vector<uint32_t> time(vobus);
  for (int v = 0; v < vobus; ++v) time[v] = r.items[r.navs[v]].e.scr_base;
  VobuLayoutView view{sector.data(), cell.data(), vobus, 0, time.data(), time.size(), 0, vobus - 1};
  for (int v : {0, 1, 2, 700, vobus - 2, vobus - 1}) {
    Pack p{};
    WriteVobuSri(ComputeVobuSri(view, v), p.data());
    EXPECT_EQ(std::memcmp(r.items[r.navs[v]].e.nav_block + 1, p.data() + 0x4F1, 0x599 - 0x4F1), 0)
        << v;
  }
  auto field = [&](int v, size_t off) {
    return GetBe32(r.items[r.navs[v]].e.nav_block, off - 0x4F0);
  };
  EXPECT_EQ(field(0, sri::kPrevVobu), sri::kNone);
  EXPECT_EQ(field(0, sri::kPrevVideo), sri::kNoVideo);
  EXPECT_EQ(field(0, sri::kNextVideo), sri::kNoVideo);
  EXPECT_EQ(field(0, sri::kNextVobu), 0x80000000u + 91);
  EXPECT_EQ(field(5, sri::kPrevVideo), 0x80000000u + static_cast<uint32_t>(r.navs[5]));
  EXPECT_EQ(field(vobus - 1, sri::kNextVobu), sri::kNone);
}

TEST(ExtendedSchedule, Covers10830SecondsAndOneVobuMoreWithinTheFileLimit) {
  ScheduleShape shape;
  std::vector<uint8_t> bytes = GenerateSchedule(kExtendedSchedule, &shape);
  EXPECT_LT(bytes.size(), kMaxScheduleFileBytes);
  // The VOBU holding the last of 10,830 seconds of audio, completed, then one more.
  const int64_t last_audio = (10830 * kAudioBytesPerSecond - 1) / 2008;
  EXPECT_GT(shape.audio_packs, last_audio + 82);
  EXPECT_GE(shape.vobus, 12480);
  EXPECT_LE(shape.vobus, 12500);
  // The last VOBU is whole: the next audio pack would be aimed past the next NAV pack.
  int64_t next_nav_target = 300 * (86481 + int64_t{78078} * (shape.vobus - 1)) - 21965;
  EXPECT_LT(AudioTarget7(shape.audio_packs - 1), 7 * next_nav_target);
  EXPECT_GE(AudioTarget7(shape.audio_packs), 7 * next_nav_target);
  // The VOBU of the last audio byte is the one before the last.
  int64_t nav_before_last = 300 * (86481 + int64_t{78078} * (shape.vobus - 2)) - 21965;
  int64_t nav_two_before = nav_before_last - 300 * 78078;
  EXPECT_LT(AudioTarget7(last_audio), 7 * nav_before_last);
  EXPECT_GE(AudioTarget7(last_audio), 7 * nav_two_before);
}

// The same packs with the same clocks, for the first `n` packs of both.
void ExpectSameClocks(const Read& a, const Read& b, size_t n) {
  ASSERT_GE(a.items.size(), n);
  ASSERT_GE(b.items.size(), n);
  for (size_t i = 0; i < n; ++i) {
    ASSERT_EQ(a.items[i].kind, b.items[i].kind) << i;
    ASSERT_EQ(a.items[i].scr, b.items[i].scr) << i;
    if (a.items[i].kind == EntryKind::Audio) {
      ASSERT_EQ(Pts(a.items[i].e), Pts(b.items[i].e)) << i;
    }
  }
}

TEST(ExtendedSchedule, StartsLikeTheBuiltInOne) {
  const Read ext = ReadBack(kExtendedSchedule);
  const Read& built_in = BuiltIn();
  // Only the last packs of the built-in schedule may be pulled earlier by its end.
  ExpectSameClocks(ext, built_in, built_in.items.size() - 2);
  // The search information differs only where the built-in schedule's end is within
  // 120 seconds ahead.
  for (size_t v = 0; v + 140 < built_in.navs.size(); ++v)
    ASSERT_EQ(std::memcmp(ext.items[ext.navs[v]].e.nav_block,
                          built_in.items[built_in.navs[v]].e.nav_block, 176),
              0)
        << v;
}

TEST(ScheduleExtents, SmallAndEmptyAudio) {
  ScheduleShape shape;
  // No audio: VOBU 0's NAV pack and the picture.
  std::vector<uint8_t> none = GenerateSchedule({0, ScheduleEnd::AtAudioEnd}, &shape);
  EXPECT_EQ(none.size(), kFirstNavEntry + 3 * kPackEntry);
  EXPECT_EQ(shape.vobus, 1);
  // One byte: one audio pack.
  GenerateSchedule({1, ScheduleEnd::AtAudioEnd}, &shape);
  EXPECT_EQ(shape.audio_packs, 1);
  // One byte and a VOBU more: VOBU 0 complete (87 audio packs) and all of VOBU 1.
  const Read two = ReadBack({1, ScheduleEnd::OneVobuMore});
  EXPECT_EQ(two.navs.size(), 2u);
  EXPECT_EQ(two.items.back().audio + 1, 87 + 83);
  ExpectSameClocks(two, BuiltIn(), two.items.size() - 1);
}

}  // namespace
}  // namespace brisalto::vob
