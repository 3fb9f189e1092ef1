// The LPCM formats of a title: what each puts into the audio packs and the schedule.
#include "project/lpcm_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "text/language.h"
#include "vob/pack.h"
#include "vob/schedule.h"
#include "vob/schedule_gen.h"

namespace brisalto::vob {
namespace {

struct FormatRow {
  LpcmChoice choice;
  const char* name;
  int payload, frame;
  uint8_t header;
  uint64_t per_second;
};

const FormatRow kRows[] = {
    {LpcmChoice::L16_48, "16/48", 2008, 320, 0x01, 192000},
    {LpcmChoice::L24_48, "24/48", 2004, 480, 0x81, 288000},
    {LpcmChoice::L16_96, "16/96", 2008, 640, 0x11, 384000},
    {LpcmChoice::L24_96, "24/96", 2004, 960, 0x91, 576000},
};

TEST(LpcmFormat, PackGeometryAndHeaderByteOfEachFormat) {
  for (const FormatRow& r : kRows) {
    SCOPED_TRACE(r.name);
    const LpcmFormat f = LpcmFormat::Of(r.choice);
    EXPECT_EQ(f.Name(), r.name);
    EXPECT_EQ(LpcmFormat::Parse(r.name), r.choice);
    EXPECT_EQ(f.PayloadBytes(), r.payload);
    EXPECT_EQ(f.FrameBytes(), r.frame);
    EXPECT_EQ(f.HeaderByte(), r.header);
    EXPECT_EQ(f.BytesPerSecond(), r.per_second);
  }
  EXPECT_FALSE(LpcmFormat::Parse("24/44"));
  EXPECT_FALSE(LpcmFormat::Parse(""));
}

TEST(LpcmFormat, FrameInfoFollowsTheFramesOfEveryFormat) {
  // 16/48 is the 800-entry table as it stands.
  for (uint32_t k = 0; k < 1700; ++k)
    ASSERT_EQ(LpcmFrameInfo(k, LpcmFormat{}), LpcmFrameInfo(k)) << k;
  // The others: count the frames that start inside each pack, from the stream bytes.
  for (const FormatRow& r : kRows) {
    SCOPED_TRACE(r.name);
    const LpcmFormat f = LpcmFormat::Of(r.choice);
    uint64_t next_frame = 0;  // stream byte of the next frame start
    uint64_t frame_no = 0;
    for (uint32_t k = 0; k < 3000; ++k) {
      const uint64_t begin = uint64_t{k} * static_cast<uint64_t>(r.payload);
      const uint64_t end = begin + static_cast<uint64_t>(r.payload);
      const uint64_t first = next_frame;
      const uint64_t first_no = frame_no;
      int count = 0;
      while (next_frame < end) {
        next_frame += static_cast<uint64_t>(r.frame);
        ++frame_no;
        ++count;
      }
      const auto info = LpcmFrameInfo(k, f);
      ASSERT_EQ(info[0], count) << k;
      ASSERT_EQ((info[1] << 8) | info[2], first - begin + 4) << k;
      ASSERT_EQ(info[3], first_no % 20) << k;
    }
  }
}

TEST(LpcmFormat, HeaderOfEachFormatFillsThePack) {
  for (bool first : {true, false}) {
    uint8_t p[kPackSize];
    EXPECT_EQ(WriteLpcmHeader(p, first, LpcmFormat{}), lpcm::kPayload);
    const auto& t = first ? AudioHeaderFirst() : AudioHeaderNext();
    EXPECT_EQ(std::memcmp(p, t.data(), lpcm::kHeaderSize), 0);

    // 24 bits: 2004 sample bytes (167 groups of 12), four more stuffing bytes.
    const LpcmFormat f = LpcmFormat::Of(LpcmChoice::L24_96);
    const size_t at = WriteLpcmHeader(p, first, f);
    EXPECT_EQ(at + static_cast<size_t>(f.PayloadBytes()), static_cast<size_t>(kPackSize));
    EXPECT_EQ(GetBe16(p, lpcm::kPesLength), 2028u);
    EXPECT_EQ(p[22], 14);  // PES header data length
    EXPECT_EQ(std::memcmp(p, t.data(), 22), 0);
    EXPECT_EQ(std::memcmp(p + 23, t.data() + 23, 10), 0);  // PTS, extension, stuffing
    for (size_t i = 33; i < 37; ++i) EXPECT_EQ(p[i], 0xFF) << i;
    EXPECT_EQ(p[37], 0xA0);  // LPCM stream 0
    EXPECT_EQ(p[at - 2], 0x91);
    EXPECT_EQ(p[at - 1], 0x80);
    // The PES header data length points at the substream byte, as a reader finds it.
    EXPECT_EQ(p[23 + p[22]], 0xA0);
  }
}

TEST(LpcmFormat, SamplesGoIntoThePackInTheirGroups) {
  // 16 bits: each sample's two bytes traded.
  const uint8_t s16[] = {0x34, 0x12, 0xCD, 0xAB};
  uint8_t d16[4];
  PackLpcmSamples(s16, d16, 4, LpcmFormat::Of(LpcmChoice::L16_96));
  EXPECT_EQ(std::vector<uint8_t>(d16, d16 + 4), (std::vector<uint8_t>{0x12, 0x34, 0xAB, 0xCD}));
  // 24 bits: L0 R0 L1 R1 as little-endian WAVE samples; the pack holds their high 16 bits
  // in that order, then their low bytes.
  const uint8_t s24[] = {0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x03, 0x02, 0x01, 0xBA, 0xDC, 0xFE,
                         0x66, 0x55, 0x44, 0x99, 0x88, 0x77, 0x33, 0x22, 0x11, 0xCC, 0xBB, 0xAA};
  uint8_t d24[24];
  PackLpcmSamples(s24, d24, 24, LpcmFormat::Of(LpcmChoice::L24_48));
  EXPECT_EQ(std::vector<uint8_t>(d24, d24 + 24),
            (std::vector<uint8_t>{0x12, 0x34, 0xAB, 0xCD, 0x01, 0x02, 0xFE, 0xDC,
                                  0x56, 0xEF, 0x03, 0xBA, 0x44, 0x55, 0x77, 0x88,
                                  0x11, 0x22, 0xAA, 0xBB, 0x66, 0x99, 0x33, 0xCC}));
}

TEST(LpcmFormat, ScheduleOfEachFormatKeepsTheScheduleRules) {
  for (const FormatRow& r : kRows) {
    SCOPED_TRACE(r.name);
    const LpcmFormat f = LpcmFormat::Of(r.choice);
    for (ScheduleEnd end : {ScheduleEnd::AtAudioEnd, ScheduleEnd::OneVobuMore}) {
      const ScheduleExtent extent{90 * f.BytesPerSecond() + 1, end, f};
      ScheduleShape shape;
      const std::vector<uint8_t> bytes = GenerateSchedule(extent, &shape);
      EXPECT_EQ(CheckSchedule(bytes, extent, text::Language::English), "");
      const int64_t needed = static_cast<int64_t>((extent.audio_bytes + r.payload - 1) / r.payload);
      if (end == ScheduleEnd::AtAudioEnd) {
        EXPECT_EQ(shape.audio_packs, needed);
      }
      // About 0.87 s per VOBU at every rate.
      EXPECT_NEAR(shape.vobus, 90 * 30000 / 1001 / 26, 3);

      // Audio pack 1's PTS is the first frame that starts inside it.
      ScheduleReader rd(bytes);
      ScheduleEntry e;
      int audio = 0;
      while (audio < 2 && rd.Next(e))
        if (e.kind == EntryKind::Audio && audio++ == 1) {
          uint8_t pts[5] = {0x21, e.pts[0], e.pts[1], e.pts[2], e.pts[3]};
          EXPECT_EQ(ReadPts(pts, 0), 5400u + 150u * ((r.payload + r.frame - 1) / r.frame));
        }
    }
    // A schedule for one format is no sound schedule for another.
    if (!f.IsDefault()) {
      const ScheduleExtent mine{20 * f.BytesPerSecond(), ScheduleEnd::AtAudioEnd, f};
      const ScheduleExtent other{mine.audio_bytes, ScheduleEnd::AtAudioEnd, LpcmFormat{}};
      EXPECT_NE(CheckSchedule(GenerateSchedule(mine), other, text::Language::English), "");
    }
  }
}

TEST(LpcmFormat, ExtentInAFormatReachesAsManyBytes) {
  const LpcmFormat f = LpcmFormat::Of(LpcmChoice::L24_96);
  const ScheduleExtent e = ExtentInFormat(kBuiltInSchedule, f);
  EXPECT_EQ(e.audio_bytes, kBuiltInSchedule.audio_bytes);
  EXPECT_EQ(e.audio_bytes / f.BytesPerSecond(), 420u);  // 1260 s at 16/48
  EXPECT_EQ(ExtentInFormat(kExtendedSchedule, f).audio_bytes / f.BytesPerSecond(), 3610u);
  EXPECT_EQ(e.end, kBuiltInSchedule.end);
}

}  // namespace
}  // namespace brisalto::vob
