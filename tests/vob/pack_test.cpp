/*
 * Checks the byte layout of packs from two sides: fixed byte strings pin the bit positions, and
 * writing then reading back catches bits lost at field boundaries. The clock and time-stamp fields
 * come first, since the pack header and template checks reuse the same byte patterns. LPCM frame
 * pointers and BCD times follow, and the ready-made NAV and audio headers are compared last. Each
 * test builds its own buffers, so the order of the tests does not matter.
 */
#include "vob/pack.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace brisalto::vob {
namespace {

// Returns bytes 4 to 9, the six SCR bytes that follow the four-byte pack start code. The pack
// starts zeroed, so every set bit comes from WriteScr.
std::vector<uint8_t> ScrBytes(uint32_t base, uint32_t ext) {
  Pack p{};
  WriteScr(p.data(), base, ext);
  return {p.begin() + 4, p.begin() + 10};
}

TEST(Scr, WritesTheDocumentedFields) {
  struct Case {
    // Marker bits split the base: 86407 is 2 * 32768 + 20871, so its upper part is 2 and its lower
    // 15 bits are 0x5187. With base and extension 0 only the markers and the leading 01 remain.
    uint32_t base, ext;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0, 0, {0x44, 0x00, 0x04, 0x00, 0x04, 0x01}},
      {86407, 235, {0x44, 0x00, 0x16, 0x8C, 0x3D, 0xD7}},
      {5372, 235, {0x44, 0x00, 0x04, 0xA7, 0xE5, 0xD7}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScrBytes(c.base, c.ext), c.bytes) << c.base;
}

TEST(Scr, ReadsBackEveryBaseBitAndTheExtension) {
  // 0x3FFFFFFF and 0x40000000 lie on either side of bit 30, where a marker splits the base and
  // where ReadScrBase30 cuts off. The extension stops at 299 because 300 ticks of 27 MHz make one
  // 90 kHz tick.
  for (uint32_t base : {0u, 1u, 86407u, 0x3FFFFFFFu, 0x40000000u, 0xFFFFFFFFu, 0x12345678u}) {
    for (uint32_t ext : {0u, 1u, 235u, 299u}) {
      Pack p{};
      WriteScr(p.data(), base, ext);
      EXPECT_EQ(ReadScrBase(p.data()), base);
      EXPECT_EQ(ReadScrBase30(p.data()), base & 0x3FFFFFFF);
      EXPECT_EQ(ReadScrExt(p.data()), ext);
    }
  }
}

TEST(Pts, RoundTripsAndKeepsTheMarkerForm) {
  // 5400 fits in the lowest 15 bits, so the last two bytes are 5400 * 2 + 1 = 0x2A31, the final 1
  // being a marker.
  uint8_t b[5];
  WritePts(b, 0, 5400);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 5), (std::vector<uint8_t>{0x21, 0x00, 0x01, 0x2A, 0x31}));
  for (uint64_t v : {0ull, 5400ull, 6450ull, (1ull << 30) - 1, (1ull << 33) - 1}) {
    WritePts(b, 0, v);
    EXPECT_EQ(ReadPts(b, 0), v);
  }
}

// The field writers against the bytes the packs of this program carry.
TEST(ProgramStreamFields, WriteTheListedBytes) {
  using Bytes = std::vector<uint8_t>;
  struct Case {
    const char* name;
    std::function<void(BitWriter&)> write;
    Bytes bytes;
  } cases[] = {
      {"pack header of the first audio pack",
       [](BitWriter& w) { PutPackHeader(w, 5372, 235); },
       {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0xA7, 0xE5, 0xD7, 0x01, 0x89, 0xC3, 0xF8}},
      {"pack header of the subtitle packs' placeholder",
       [](BitWriter& w) { PutPackHeader(w, 10475003, 240); },
       {0x00, 0x00, 0x01, 0xBA, 0x44, 0x09, 0xFE, 0xAF, 0xDD, 0xE1, 0x01, 0x89, 0xC3, 0xF8}},
      // Every bit of a 32-bit base and the extension set: the markers sit between them and
      // base bit 32 stays 0.
      {"SCR of all ones",
       [](BitWriter& w) { PutScr(w, 0xFFFFFFFF, 0x1FF); },
       {0x5F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"PTS alone",
       [](BitWriter& w) { PutTimeStamp(w, kPtsOnly, 5400); },
       {0x21, 0x00, 0x01, 0x2A, 0x31}},
      {"PTS and DTS of the still picture",
       [](BitWriter& w) {
         // The leading four bits tell the stamps apart: 3 for a PTS with a DTS behind it, 1 for
         // that DTS, against 2 for a PTS alone.
         PutTimeStamp(w, kPtsBeforeDts, 5400);
         PutTimeStamp(w, kDtsAfterPts, 2397);
       },
       {0x31, 0x00, 0x01, 0x2A, 0x31, 0x11, 0x00, 0x01, 0x12, 0xBB}},
      {"the largest time stamp",
       [](BitWriter& w) { PutTimeStamp(w, kPtsOnly, (1ull << 33) - 1); },
       {0x2F, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"a padding packet's start, aligned first",
       [](BitWriter& w) {
         // The single 1 bit leaves the writer mid-byte; the start code must begin on a byte
         // boundary, so zeros fill the rest and give 0x80.
         w.Put(0x1, 1);
         PutPesStart(w, kPaddingStream, 679);
       },
       {0x80, 0x00, 0x00, 0x01, 0xBE, 0x02, 0xA7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    auto w = BitWriter::Appending(out);
    c.write(w);
    // The vector is compared while the writer still exists, so finished bytes must already have
    // reached it.
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(ProgramStreamFields, StampingTouchesOnlyTheField) {
  Pack p;
  // A nonzero fill exposes stray writes of zero, and old bits that a writer merges instead of
  // replacing.
  p.fill(0xAA);
  WriteScr(p.data(), 86407, 235);
  WritePts(p.data(), lpcm::kPts, 5400);
  for (size_t i = 0; i < kPackSize; ++i) {
    const bool scr = i >= kScrOffset && i < kScrOffset + kScrSize;
    const bool pts = i >= lpcm::kPts && i < lpcm::kPts + kPtsSize;
    if (!scr && !pts) {
      ASSERT_EQ(p[i], 0xAA) << i;
    }
  }
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 4, p.begin() + 10),
            (std::vector<uint8_t>{0x44, 0x00, 0x16, 0x8C, 0x3D, 0xD7}));
}

TEST(LpcmFrameInfo, FollowsTheFrameGrid) {
  using B = std::array<uint8_t, 4>;
  EXPECT_EQ(LpcmFrameInfo(0), (B{0x07, 0x00, 0x04, 0x00}));
  // With 2008 payload bytes per pack and 320 per frame, pack 1 first meets frame 7 at byte 2240,
  // 232 bytes in. The stored pointer adds 4, giving 0xEC, and six frames start there.
  EXPECT_EQ(LpcmFrameInfo(1), (B{0x06, 0x00, 0xEC, 0x07}));
  // 40 * 2008 = 251 * 320, so pack 40 opens exactly on frame 251 and its pointer is the minimum,
  // 4.
  auto p40 = LpcmFrameInfo(40);
  EXPECT_EQ((p40[1] << 8) | p40[2], 4);
  EXPECT_EQ(p40[3], 251 % 20);
  // The table repeats every 800 packs; every pointer stays inside the payload.
  for (uint32_t k = 0; k < 1600; ++k) {
    auto a = LpcmFrameInfo(k);
    EXPECT_EQ(a, LpcmFrameInfo(k % 800));
    int headers = a[0];
    EXPECT_TRUE(headers == 6 || headers == 7) << k;
    EXPECT_LE((a[1] << 8) | a[2], 2008 + 3);
  }
}

TEST(Bcd, ConvertsFrameCounts) {
  // The last byte holds BCD frames under the two frame-rate bits: 0x27 | 0xC0 = 0xE7.
  EXPECT_EQ(FramesToBcd(27), (BcdTime{0x00, 0x00, 0x00, 0xE7}));
  EXPECT_EQ(FramesToBcd(53), (BcdTime{0x00, 0x00, 0x01, 0xE3}));
  EXPECT_EQ(BcdToFrames({0x00, 0x00, 0x01, 0xE3}), 53u);
  EXPECT_EQ(FramesToBcd(108000 + 1800 * 2 + 30 * 3 + 4), (BcdTime{0x01, 0x02, 0x03, 0xC4}));
  // The high hour digit and the frame-rate bits are ignored when reading.
  EXPECT_EQ(BcdToFrames({0x12, 0x00, 0x00, 0xC0}), 2u * 108000);
  // Staying below nine hours keeps the hour to one digit, since reading drops the tens. The step
  // 997 shares no factor with 30, so every frame digit pair turns up.
  for (uint32_t n = 0; n < 108000 * 9; n += 997) EXPECT_EQ(BcdToFrames(FramesToBcd(n)), n);
}

TEST(Templates, CarryTheListedBytes) {
  const Pack& f = NavTemplateFirst();
  const Pack& n = NavTemplateNext();
  for (const Pack* p : {&f, &n}) {
    EXPECT_EQ(GetBe32(p->data(), 0), 0x000001BAu);
    EXPECT_EQ(GetBe32(p->data(), 14), 0x000001BBu);
    EXPECT_EQ(GetBe32(p->data(), 38), 0x000001BFu);
    // The lengths chain the packets: 42 + 2 + 0x3D4 reaches 0x400, and 0x406 + 0x3FA reaches the
    // pack's end at 2048.
    EXPECT_EQ(GetBe16(p->data(), 42), 0x03D4);
    EXPECT_EQ(GetBe32(p->data(), 0x400), 0x000001BFu);
    EXPECT_EQ(GetBe16(p->data(), 0x404), 0x03FA);
    EXPECT_EQ((*p)[0x406], 0x01);
    EXPECT_EQ(GetBe32(p->data(), nav::kVobIdn), 0x00010001u);
    EXPECT_EQ(GetBe32(p->data(), nav::kVobVSSPtm), 5400u);
    EXPECT_EQ(GetBe32(p->data(), nav::kVobVEEPtm), 0x39EFA229u);
  }
  // 8403 is 5400 plus one 3003-tick frame, the still picture. The next template has zero here
  // because its VOBU holds no picture.
  EXPECT_EQ(GetBe32(f.data(), nav::kVobuSeEPtm), 8403u);
  EXPECT_EQ(GetBe32(f.data(), nav::kVobuEa), 90u);
  EXPECT_EQ(GetBe32(f.data(), nav::kVobu1stRefEa), 3u);
  EXPECT_EQ(GetBe32(n.data(), nav::kVobuSeEPtm), 0u);
  EXPECT_EQ(GetBe32(n.data(), nav::kVobu1stRefEa), 0u);
  EXPECT_EQ(ReadScrBase(n.data()), 86407u);
  EXPECT_EQ(GetBe32(n.data(), nav::kVobuEPtm), 164559u);

  const auto& a = AudioHeaderFirst();
  const auto& b = AudioHeaderNext();
  EXPECT_EQ(std::vector<uint8_t>(a.begin() + 4, a.begin() + 10),
            (std::vector<uint8_t>{0x44, 0x00, 0x04, 0xA7, 0xE5, 0xD7}));
  EXPECT_EQ(std::vector<uint8_t>(a.begin() + 14, a.begin() + 23),
            (std::vector<uint8_t>{0x00, 0x00, 0x01, 0xBD, 0x07, 0xEC, 0x81, 0x81, 0x0A}));
  EXPECT_EQ(std::vector<uint8_t>(a.begin() + 28, a.end()),
            (std::vector<uint8_t>{0x1E, 0x60, 0x3A, 0xFF, 0xFF, 0xA0, 0x07, 0x00, 0x04, 0x00, 0x01,
                                  0x80}));
  // The later header drops the PES extension flag, and 0xFF stuffing takes the place of those
  // bytes, so 0xA0 and the audio data keep their offsets. The four bytes after 0xA0 equal
  // LpcmFrameInfo(0) and LpcmFrameInfo(1).
  EXPECT_EQ(b[21], 0x80);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 28, b.end()),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA0, 0x06, 0x00, 0xEC, 0x07, 0x01,
                                  0x80}));
}

}  // namespace
}  // namespace brisalto::vob
