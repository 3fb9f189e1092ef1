/*
 * Checks the still picture at three levels: the bit writer's order and alignment, the headers of
 * the MPEG-2 video stream, and the three packs that carry it. Fields are read at fixed byte
 * offsets or through the list of start codes, so a header that changes length moves what follows.
 * The last test joins the pack payloads and compares them with a separately requested stream,
 * which shows a byte lost, doubled or out of place.
 */
#include "vob/still_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/endian.h"

namespace brisalto::vob {
namespace {

TEST(StartCode, PacksBitsMostSignificantFirstAndAlignsStartCodes) {
  std::vector<uint8_t> out;
  auto w = BitWriter::Appending(out);
  w.Put(0x5, 3);    // 101
  w.Put(0x1FF, 9);  // 1 1111 1111
  EXPECT_EQ(w.BitCount(), 12u);
  PutStartCode(w, 0xB3);  // pads 1011 1111 1111 with four zero bits
  w.Put(1, 1);
  // The last byte is already in the vector without a flush, its seven unused bits zero.
  EXPECT_EQ(out, (std::vector<uint8_t>{0xBF, 0xF0, 0x00, 0x00, 0x01, 0xB3, 0x80}));
}

// Positions of every start code (00 00 01 xx) with its value.
std::vector<std::pair<size_t, uint8_t>> StartCodes(const std::vector<uint8_t>& es) {
  std::vector<std::pair<size_t, uint8_t>> out;
  // Adding 3 to the index, not subtracting it from size(), keeps a stream under four bytes from
  // wrapping round.
  for (size_t i = 0; i + 3 < es.size(); ++i)
    if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1) out.emplace_back(i, es[i + 3]);
  return out;
}

TEST(StillPicture, StreamHasEveryHeaderInOrderAndIsExactlyItsSize) {
  std::vector<uint8_t> es = StillPictureStream();
  ASSERT_EQ(es.size(), kStillStreamSize);
  std::vector<uint8_t> codes;
  for (auto [at, code] : StartCodes(es)) codes.push_back(code);
  std::vector<uint8_t> expected = {0xB3, 0xB5, 0xB5, 0xB8, 0x00, 0xB5};
  // One slice per macroblock row: 480 / 16 = 30.
  for (int row = 1; row <= 30; ++row) expected.push_back(static_cast<uint8_t>(row));
  expected.push_back(0xB7);
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(GetBe32(es.data(), es.size() - 4), 0x000001B7u);

  // Sequence header: 720 × 480, 4:3, 29.97 Hz, 22,500 × 400 bit/s, VBV 112.
  const uint8_t* h = es.data() + 4;
  EXPECT_EQ((h[0] << 4) | (h[1] >> 4), 720);
  EXPECT_EQ(((h[1] & 0x0F) << 8) | h[2], 480);
  EXPECT_EQ(h[3] >> 4, 2);
  EXPECT_EQ(h[3] & 0x0F, 4);
  // 18 bits over three bytes: 21 << 10 | 249 << 2 | 0 = 22500. Bit 0x20 of h[6] is a marker, which
  // both this shift and the VBV mask leave out.
  uint32_t rate = (h[4] << 10) | (h[5] << 2) | (h[6] >> 6);
  EXPECT_EQ(rate, 22500u);
  EXPECT_EQ(((h[6] & 0x1F) << 5) | (h[7] >> 3), 112);
  // Sequence extension: main profile at main level, interlaced sequence, 4:2:0.
  const uint8_t* x = es.data() + 16;
  EXPECT_EQ(x[0], 0x14);  // id 1, then the upper half of 0x48
  EXPECT_EQ(x[1] & 0xF0, 0x80);
  EXPECT_EQ(x[1] & 0x08, 0);     // progressive_sequence 0
  EXPECT_EQ(x[1] & 0x06, 0x02);  // chroma_format 4:2:0
  // GOP: time code 0 with its marker, closed.
  auto codes_at = StartCodes(es);
  const uint8_t* g = es.data() + codes_at[3].first + 4;
  EXPECT_EQ(g[0], 0x00);
  EXPECT_EQ(g[1], 0x08);  // the marker bit after the minutes
  EXPECT_EQ(g[2], 0x00);
  EXPECT_EQ(g[3], 0x40);  // closed_gop
  // Picture: temporal reference 0, I picture.
  const uint8_t* p = es.data() + codes_at[4].first + 4;
  EXPECT_EQ(p[0], 0x00);
  EXPECT_EQ(p[1] & 0x38, 0x08);
}

TEST(StillPicture, PacksCarryTheStreamWithTheirHeadersAndPadding) {
  const auto packs = StillPicturePacks();
  const std::vector<uint8_t> es = StillPictureStream();
  std::vector<uint8_t> joined;
  const uint32_t lengths[3] = {2028, 2028, 1343};
  for (int i = 0; i < 3; ++i) {
    const Pack& k = packs[i];
    EXPECT_EQ(GetBe32(k.data(), 0), 0x000001BAu);
    // Base ticks are 90 kHz, extension ticks 27 MHz; widening first keeps the product from
    // overflowing 32 bits.
    EXPECT_EQ(int64_t{ReadScrBase(k.data())} * 300 + ReadScrExt(k.data()), kStillPackScr[i]);
    EXPECT_EQ(GetBe32(k.data(), 14), 0x000001E0u);
    EXPECT_EQ(GetBe16(k.data(), 18), lengths[i]);
    EXPECT_EQ(k[20], 0x81);
    size_t payload = 23 + k[22];
    // The PES length counts from byte 20, so the payloads are 2012, 2025 and 1340 bytes.
    joined.insert(joined.end(), k.begin() + payload, k.begin() + 20 + lengths[i]);
  }
  const Pack& first = packs[0];
  EXPECT_EQ(first[21], 0xC1);
  // 5 bytes of PTS at 23, 5 of DTS at 28 and 3 of extension at 33; the payload starts at 36.
  EXPECT_EQ(first[22], 13);
  EXPECT_EQ(first[23] >> 4, 0x3);
  EXPECT_EQ(ReadPts(first.data(), 23), kStillPts);
  EXPECT_EQ(first[28] >> 4, 0x1);
  EXPECT_EQ(ReadPts(first.data(), 28), kStillDts);
  EXPECT_EQ(std::vector<uint8_t>(first.begin() + 33, first.begin() + 36),
            (std::vector<uint8_t>{0x1E, 0x60, 0xE8}));  // P-STD scale 1, size 232
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(packs[i][21], 0x00);
    EXPECT_EQ(packs[i][22], 0);
  }
  EXPECT_EQ(joined, es);
  // The padding packet after the stream's last 1340 bytes.
  const Pack& last = packs[2];
  EXPECT_EQ(GetBe32(last.data(), 1363), 0x000001BEu);
  // 1369 + 679 = 2048, so the padding ends with the pack.
  EXPECT_EQ(GetBe16(last.data(), 1367), 679u);
  for (size_t i = 1369; i < kPackSize; ++i) ASSERT_EQ(last[i], 0xFF) << i;
}

}  // namespace
}  // namespace brisalto::vob
