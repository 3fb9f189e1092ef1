#include "vob/cover_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/endian.h"
#include "vob/pack.h"
#include "vob/schedule.h"
#include "vob/schedule_gen.h"
#include "vob/still_picture.h"

namespace brisalto::vob {
namespace {

// A smooth gradient with a few hard edges: what a cover looks like to the encoder.
std::vector<uint8_t> Cover(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = ((x / 40 + y / 40) % 2) ? 220 : 30;
    }
  return rgb;
}

// The 4-bit aspect_ratio_information of the sequence header.
int AspectCode(const std::vector<uint8_t>& es) { return es[7] >> 4; }

TEST(CoverPicture, IntraPictureFitsTheFirstVobuAtEitherAspect) {
  PictureEncoder enc;
  if (!enc.available()) GTEST_SKIP() << "FFmpeg's libraries are not installed";
  const std::vector<uint8_t> rgb = Cover(600, 600);
  for (auto [aspect, code] : {std::pair{PictureAspect::Standard, 2}, {PictureAspect::Wide, 3}}) {
    const EncodedPicture p = enc.FromRgb(rgb.data(), 600, 600, aspect);
    ASSERT_TRUE(p.ok()) << static_cast<int>(p.fault);
    ASSERT_GE(p.stream.size(), 12u);
    EXPECT_LE(p.stream.size(), MaxPictureStreamBytes());
    EXPECT_EQ(std::vector<uint8_t>(p.stream.begin(), p.stream.begin() + 4),
              (std::vector<uint8_t>{0, 0, 1, 0xB3}));
    // 720 × 480
    EXPECT_EQ((p.stream[4] << 4) | (p.stream[5] >> 4), 720);
    EXPECT_EQ(((p.stream[5] & 0x0F) << 8) | p.stream[6], 480);
    EXPECT_EQ(AspectCode(p.stream), code);
    EXPECT_EQ(std::vector<uint8_t>(p.stream.end() - 4, p.stream.end()),
              (std::vector<uint8_t>{0, 0, 1, 0xB7}));
    EXPECT_GE(p.quantiser, 2);
  }
}

}  // namespace
}  // namespace brisalto::vob

namespace brisalto::vob {
namespace {

struct Walk {
  std::vector<uint8_t> bytes;  // what the entries point into
  std::vector<ScheduleEntry> entries;
  std::vector<int64_t> scr;  // 27 MHz ticks
};

Walk WalkOf(std::vector<uint8_t> bytes) {
  Walk w;
  w.bytes = std::move(bytes);
  ScheduleReader r(w.bytes);
  ScheduleEntry e;
  while (r.Next(e)) {
    w.entries.push_back(e);
    w.scr.push_back(int64_t{e.scr_base} * 300 + e.scr_ext);
  }
  return w;
}

// A stream of `bytes` that looks like a picture to the packer.
std::vector<uint8_t> FakeStream(size_t bytes) {
  std::vector<uint8_t> es(bytes, 0x55);
  es[0] = 0, es[1] = 0, es[2] = 1, es[3] = 0xB3;
  return es;
}

TEST(PictureSchedule, LargerPictureKeepsTheAudioAndVobusOfTheBlackStill) {
  const ScheduleExtent extent{30 * kAudioBytesPerSecond, ScheduleEnd::OneVobuMore};
  const std::vector<uint8_t> black = GenerateSchedule(extent);
  // Three packs of the black still give the same bytes whichever way they are asked for.
  EXPECT_EQ(GenerateSchedule(extent, StillPicturePacks()), black);
  const Walk b = WalkOf(black);

  for (size_t stream : {size_t{4000}, size_t{30000}, size_t{47000}, MaxPictureStreamBytes()}) {
    SCOPED_TRACE(stream);
    const std::vector<Pack> picture = PicturePacks(FakeStream(stream));
    const int n = PicturePackCount(stream);
    ASSERT_EQ(picture.size(), static_cast<size_t>(n));
    const Walk w = WalkOf(GenerateSchedule(extent, picture));
    ASSERT_EQ(w.entries.size(), b.entries.size() - 3 + static_cast<size_t>(n));
    EXPECT_EQ(w.entries[0].vobu_ea, b.entries[0].vobu_ea - 3 + static_cast<uint32_t>(n));
    // A_SYNCA[0] of VOBU 0: its first audio pack follows the NAV pack and the picture.
    EXPECT_EQ(GetBe16(w.entries[0].nav_block, nav::kASynca - nav::kScheduleBlock), 1 + n);
    for (int i = 1; i <= n; ++i) {
      ASSERT_EQ(w.entries[static_cast<size_t>(i)].kind, EntryKind::WholePack);
      EXPECT_EQ(w.scr[static_cast<size_t>(i)],
                int64_t{ReadScrBase(picture[static_cast<size_t>(i - 1)].data())} * 300 +
                    ReadScrExt(picture[static_cast<size_t>(i - 1)].data()));
      // One pack time after its predecessor at least.
      EXPECT_GE(w.scr[static_cast<size_t>(i)] - w.scr[static_cast<size_t>(i - 1)], 43885);
    }
    // From the first audio pack on, every entry as beside the black still.
    EXPECT_GE(w.scr[static_cast<size_t>(n + 1)] - w.scr[static_cast<size_t>(n)], 43885);
    for (size_t i = 4, k = static_cast<size_t>(n + 1); i < b.entries.size(); ++i, ++k) {
      ASSERT_EQ(w.entries[k].kind, b.entries[i].kind) << i;
      ASSERT_EQ(w.scr[k], b.scr[i]) << i;
      if (b.entries[i].kind == EntryKind::Nav) {
        ASSERT_EQ(w.entries[k].vobu_ea, b.entries[i].vobu_ea);
        ASSERT_EQ(w.entries[k].vobu_s_ptm, b.entries[i].vobu_s_ptm);
      }
    }
  }
  // A picture too large for VOBU 0 gets no schedule.
  EXPECT_TRUE(PicturePacks(FakeStream(MaxPictureStreamBytes() + 1)).empty());
  EXPECT_TRUE(GenerateSchedule(extent, std::vector<Pack>(kMaxPicturePacks + 1)).empty());
}

TEST(PictureSchedule, VideoPacksCarryTheWholeStreamDecodedOnceArrived) {
  struct Case {
    size_t stream;
    uint32_t dts;  // 90 kHz
  };
  // Up to three packs the black still's timing; beyond, the DTS follows the last pack.
  for (Case c : {Case{5377, 2397}, Case{6062, 2397}, Case{6063, 2593}, Case{30000, 4202},
                 Case{MaxPictureStreamBytes(), 5373}}) {
    SCOPED_TRACE(c.stream);
    const std::vector<uint8_t> es = FakeStream(c.stream);
    const std::vector<Pack> packs = PicturePacks(es);
    ASSERT_FALSE(packs.empty());
    std::vector<uint8_t> back;
    for (size_t i = 0; i < packs.size(); ++i) {
      const uint8_t* p = packs[i].data();
      ASSERT_EQ(GetBe32(p, 14), 0x000001E0u);
      const size_t pes_end = 20 + GetBe16(p, 18);
      ASSERT_LE(pes_end, kPackSize);
      const size_t payload = 23 + p[22];
      if (i == 0) {
        EXPECT_EQ(p[21], 0xC1);
        EXPECT_EQ(ReadPts(p, 23), kStillPts);
        EXPECT_EQ(ReadPts(p, 28), c.dts);
      }
      back.insert(back.end(), p + payload, p + pes_end);
      // The rest of the pack is one padding packet, or nothing.
      if (pes_end < kPackSize) {
        ASSERT_EQ(GetBe32(p, pes_end), 0x000001BEu);
        EXPECT_EQ(pes_end + 6 + GetBe16(p, pes_end + 4), kPackSize);
      }
    }
    EXPECT_EQ(back, es);
  }
}

}  // namespace
}  // namespace brisalto::vob
