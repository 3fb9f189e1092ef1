/*
 * Follows a caption picture down to the packs: pixels become codes 0–3, codes become run-length
 * rows in two fields, fields and control sequences become one unit, and the unit is cut into
 * 2048-byte packs. Small cases are compared with bytes written out by hand. Larger pictures are
 * read back with RowDecoder and compared with the code of each source pixel. The later tests draw
 * text on a real canvas and take the whole path through EncodePage. Offsets repeat across the
 * tests: a blank picture gives 952 bytes of fields, so its start sequence begins at 956 and a stop
 * sequence at 980.
 */
#include "subtitle/subpicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/endian.h"

namespace brisalto::subtitle {
namespace {

using Bytes = std::vector<uint8_t>;

// A bottom-up BGR picture with helpers to paint picture lines in a code's key colour.
struct Picture {
  Bytes pixels = Bytes(kRowBytes * kPictureHeight, 0);
  void Set(int x, int line, uint8_t code) {
    platform::Rgb k = KeyColour(code);
    uint8_t* p = pixels.data() + (479 - line) * kRowBytes + 3 * x;
    p[0] = k.b;
    p[1] = k.g;
    p[2] = k.r;
  }
  // Pixels past the end of `codes` keep what they had; more than 720 codes would run into the
  // neighbouring row.
  void Line(int line, const std::vector<uint8_t>& codes) {
    for (size_t x = 0; x < codes.size(); ++x) Set(static_cast<int>(x), line, codes[x]);
  }
};

// Decodes run-length rows back into codes, the way a player reads them: nibbles, high
// half first, with a 00 00 code filling the rest of the line and every row byte-aligned.
class RowDecoder {
 public:
  // `start` is a byte offset, kept as a nibble index. The data is held by reference and must
  // outlive the decoder.
  RowDecoder(const Bytes& data, size_t start) : d_(data), nib_(2 * start) {}
  bool Row(std::vector<uint8_t>& codes) {
    codes.assign(kPictureWidth, 0);
    int x = 0;
    while (x < kPictureWidth) {
      unsigned v = Get();
      // The value read so far tells whether the code goes on: 0x5 is complete (1 pixel of code 1),
      // 0x1 needs a second nibble (0x12: 4 pixels of code 2), 0x04 a third (0x043: 16 of code 3)
      // and 0x010 a fourth (0x0101: 64 of code 1).
      if (v < 0x4) {
        v = (v << 4) | Get();
        if (v < 0x10) {
          v = (v << 4) | Get();
          if (v < 0x40) v = (v << 4) | Get();
        }
      }
      // Tested before the value is used, since a read past the end yields a made-up nibble.
      if (bad_) return false;
      unsigned len = v >> 2;
      uint8_t code = v & 3;
      if (len == 0) len = static_cast<unsigned>(kPictureWidth - x);
      // A run may not cross the end of the line; refusing it here also keeps the writes below
      // inside `codes`.
      if (x + static_cast<int>(len) > kPictureWidth) return false;
      for (unsigned i = 0; i < len; ++i) codes[static_cast<size_t>(x++)] = code;
    }
    // Rounds up to an even nibble, so the next row starts on a byte: after 5 nibbles reading goes
    // on at nibble 6.
    nib_ = (nib_ + 1) & ~size_t{1};
    return true;
  }
  // Exact only between rows, when the nibble index is even.
  size_t Offset() const { return nib_ / 2; }

 private:
  unsigned Get() {
    // Past the end the index stays put and 0xF is returned, which soon ends the reading of a code;
    // `bad_` is never cleared, so each later Row() that reads fails too.
    if (nib_ / 2 >= d_.size()) {
      bad_ = true;
      return 0xF;
    }
    uint8_t b = d_[nib_ / 2];
    unsigned v = (nib_ & 1) ? (b & 0xF) : (b >> 4);
    ++nib_;
    return v;
  }
  const Bytes& d_;
  size_t nib_;
  bool bad_ = false;
};

Bytes Row(const std::vector<uint8_t>& codes) {
  Bytes out;
  EncodeRow(codes.data(), static_cast<int>(codes.size()), out);
  return out;
}

// Builds a full row from (length, code) pairs; what the runs leave open is code 0.
std::vector<uint8_t> Codes(std::initializer_list<std::pair<int, uint8_t>> runs) {
  std::vector<uint8_t> c;
  for (auto [n, code] : runs) c.insert(c.end(), static_cast<size_t>(n), code);
  c.resize(kPictureWidth, 0);
  return c;
}

// A channel counts from 128 up, and the first of blue, green and red to reach it decides: b 0, g
// 128, r 255 gives 2 although red is stronger, and 127 in all three gives 0.
TEST(PixelCode, BlueThenGreenThenRedDecideAtHalfIntensity) {
  struct Case {
    uint8_t b, g, r, code;
  } cases[] = {{0, 0, 0, 0},       {127, 127, 127, 0}, {0, 0, 128, 1},   {0, 128, 255, 2},
               {128, 255, 255, 3}, {255, 0, 0, 3},     {127, 200, 0, 2}, {0, 127, 200, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(PixelCode(c.b, c.g, c.r), c.code) << int(c.b) << "," << int(c.g) << "," << int(c.r);
  }
  EXPECT_EQ(KeyColour(1).r, 255);
  EXPECT_EQ(KeyColour(2).g, 255);
  EXPECT_EQ(KeyColour(3).b, 255);
  platform::Rgb other = KeyColour(4);
  EXPECT_EQ(other.r | other.g | other.b, 0);
}

// Each code is the run length times 4 plus the pixel code, and a run holds at most 255 pixels. 720
// pixels of code 1 are cut into 255 + 255 + 210: 255 × 4 + 1 = 0x3FD twice, then 210 × 4 + 1 =
// 0x349. A row that ends in zeros closes with 00 00 instead of counting them, while one with ink
// in its last pixel has no such ending.
TEST(EncodeRow, RunLengthsInOneToFourNibbles) {
  struct Case {
    const char* name;
    std::vector<uint8_t> codes;
    Bytes want;
  } cases[] = {
      {"empty row", Codes({}), {0x00, 0x00}},
      {"solid code 1", Codes({{720, 1}}), {0x03, 0xFD, 0x03, 0xFD, 0x03, 0x49}},
      {"one pixel, half byte left 0", Codes({{1, 1}}), {0x50, 0x00, 0x00}},
      {"1-3: one nibble each", Codes({{3, 2}, {1, 0}, {1, 3}}), {0xE4, 0x70, 0x00, 0x00}},
      {"4-15: two nibbles", Codes({{4, 2}, {15, 3}}), {0x12, 0x3F, 0x00, 0x00}},
      {"16-63: three nibbles", Codes({{16, 3}, {63, 1}}), {0x04, 0x30, 0xFD, 0x00, 0x00}},
      {"64-255: four nibbles", Codes({{64, 1}, {255, 2}}), {0x01, 0x01, 0x03, 0xFE, 0x00, 0x00}},
      {"256 cut into 255 and 1", Codes({{256, 1}}), {0x03, 0xFD, 0x50, 0x00, 0x00}},
      {"leading zeros are runs",
       Codes({{719, 0}, {1, 3}}),
       {0x03, 0xFC, 0x03, 0xFC, 0x03, 0x44, 0x70}},
      {"ends at the last pixel",
       Codes({{716, 0}, {4, 2}}),
       {0x03, 0xFC, 0x03, 0xFC, 0x03, 0x38, 0x12}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Row(c.codes), c.want) << c.name;
  }
}

TEST(EncodeRow, DecodesBackToTheSameCodes) {
  std::vector<uint8_t> codes(kPictureWidth);
  unsigned seed = 7;
  for (int pass = 0; pass < 200; ++pass) {
    // Runs of random lengths (1–300) and codes, sometimes ending in zeros.
    size_t x = 0;
    while (x < codes.size()) {
      // A fixed seed and unsigned wrap-around give the same runs each time, so a failing pass can
      // be repeated.
      seed = seed * 1103515245 + 12345;
      size_t len = 1 + (seed >> 8) % 300;
      uint8_t code = (seed >> 20) & 3;
      for (size_t i = 0; i < len && x < codes.size(); ++i) codes[x++] = code;
    }
    Bytes out = Row(codes);
    RowDecoder dec(out, 0);
    std::vector<uint8_t> back;
    ASSERT_TRUE(dec.Row(back)) << pass;
    EXPECT_EQ(back, codes);
    // The decoder must stop exactly at the end: spare bytes after a row would shift all rows
    // behind it in a field.
    EXPECT_EQ(dec.Offset(), out.size());
  }
}

TEST(EncodeFields, FieldZeroHoldsEvenLinesFromTwoAndFieldOneOddLinesFromThree) {
  Picture pic;
  // Lines outside 2–477 are never coded.
  for (int line : {0, 1, 478, 479}) pic.Line(line, Codes({{720, 3}}));
  pic.Line(2, Codes({{720, 1}}));
  pic.Line(3, Codes({{5, 2}}));
  pic.Line(476, Codes({{1, 1}}));
  pic.Line(477, Codes({{719, 0}, {1, 3}}));
  Bytes data;
  size_t b = 0;
  ASSERT_EQ(EncodeFields(pic.pixels.data(), data, b), kEncodeOk);
  EXPECT_EQ(b, 6u + 236 * 2 + 3);
  EXPECT_EQ(data.size(), b + 3 + 236 * 2 + 7);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 6), Row(Codes({{720, 1}})));
  EXPECT_EQ(Bytes(data.begin() + b, data.begin() + b + 3), Row(Codes({{5, 2}})));

  // Every coded row reads back as its picture line.
  for (int field = 0; field < 2; ++field) {
    RowDecoder dec(data, field == 0 ? 0 : b);
    for (int line = 2 + field; line <= 477; line += 2) {
      std::vector<uint8_t> codes;
      ASSERT_TRUE(dec.Row(codes)) << line;
      for (int x = 0; x < kPictureWidth; ++x) {
        const uint8_t* p = pic.pixels.data() + (479 - line) * kRowBytes + 3 * x;
        ASSERT_EQ(codes[static_cast<size_t>(x)], PixelCode(p[0], p[1], p[2])) << line << "," << x;
      }
    }
    // Field 0 has to end where field 1 starts, and field 1 at the end of the data, with no gap or
    // overlap.
    EXPECT_EQ(dec.Offset(), field == 0 ? b : data.size());
  }
}

// Fills the 476 coded rows, in coding order, with rows of known sizes: `full` rows of
// alternating codes (360 bytes), `three` rows of one pixel (3 bytes), then empty rows (2),
// and the last coded row (picture line 477) alternating again.
Picture LimitPicture(int full, int three) {
  Picture pic;
  std::vector<int> lines;
  // Even lines come first, then odd ones, so an index into `lines` is a row's place in the coded
  // data; `full` + `three` may not exceed the 476 entries.
  for (int l = 2; l <= 476; l += 2) lines.push_back(l);
  for (int l = 3; l <= 477; l += 2) lines.push_back(l);
  std::vector<uint8_t> alternating(kPictureWidth);
  // Neighbours are always 1 and 2, so no runs join and each pixel costs one nibble: 720 nibbles
  // are 360 bytes.
  for (int x = 0; x < kPictureWidth; ++x) alternating[static_cast<size_t>(x)] = 1 + (x & 1);
  for (int i = 0; i < full; ++i) pic.Line(lines[static_cast<size_t>(i)], alternating);
  for (int i = full; i < full + three; ++i) pic.Set(0, lines[static_cast<size_t>(i)], 1);
  pic.Line(477, alternating);
  return pic;
}

TEST(EncodeFields, TheLimitIsCheckedBeforeEachRow) {
  Bytes data;
  size_t b = 0;
  // 176 × 360 + 42 × 3 + 257 × 2 = 64,000 before the last row: still coded, ending above.
  Picture at_limit = LimitPicture(176, 42);
  ASSERT_EQ(EncodeFields(at_limit.pixels.data(), data, b), kEncodeOk);
  EXPECT_EQ(data.size(), 64000u + 360);
  // One byte more before the last row fails.
  Picture over = LimitPicture(176, 43);
  EXPECT_EQ(EncodeFields(over.pixels.data(), data, b), kEncodeTooLarge);
  // The offset runs on across the fields: a full field 0 alone is enough.
  Picture dense = LimitPicture(238, 0);
  // 177 rows make 63,720 bytes and may be followed by another; 178 make 64,080, so the next row is
  // refused while still in field 0.
  EXPECT_EQ(EncodeFields(dense.pixels.data(), data, b), kEncodeTooLarge);
}

// Runs the steps in the order they depend on each other: BuildSpu needs the fields and `top_size`,
// CutPacks the finished unit. The check is an EXPECT because gtest's ASSERT macros return without
// a value and so cannot stand in a function that returns one.
EncodedPage EncodeBlank(const SpuControl& control) {
  Picture pic;
  EncodedPage page;
  EXPECT_EQ(EncodeFields(pic.pixels.data(), page.fields, page.top_size), kEncodeOk);
  BuildSpu(control, page);
  CutPacks(page.spu, page.packs);
  return page;
}

TEST(BuildSpu, EmptyPageUnitAndItsOnePack) {
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    SpuControl control;
    control.back_color = 7;
    control.stop_sequence = stop;
    control.stop_reachable = stop;
    control.stop_delay = 87;
    EncodedPage page = EncodeBlank(control);
    // 476 coded rows of 2 bytes each; half of them, 476 bytes, belong to field 0.
    const size_t d = 952;
    EXPECT_EQ(page.top_size, 476u);
    ASSERT_EQ(page.fields.size(), d);
    // 4 bytes ahead of the fields, 952 of fields and 24 of start sequence make 980; the stop
    // sequence adds 6.
    const size_t size = stop ? 986 : 980;
    ASSERT_EQ(page.spu.size(), size);
    const uint8_t* s = page.spu.data();
    EXPECT_EQ(GetBe16(s, 0), size);
    EXPECT_EQ(GetBe16(s, 2), d + 4);
    const Bytes start = {0x00, 0x00, 0,    0,    0x01, 0x03, 0x32, 0x10, 0x04, 0xFF, 0xF7, 0x05,
                         0x00, 0x02, 0xCF, 0x00, 0x21, 0xDD, 0x06, 0x00, 0x04, 0x01, 0xE0, 0xFF};
    Bytes got(s + d + 4, s + d + 28);
    // The link names the stop sequence, or the start sequence itself when there is none to go to.
    // It differs between the two cases, so it is checked here and zeroed before the fixed bytes
    // are compared.
    EXPECT_EQ(GetBe16(got.data(), 2), stop ? d + 28 : d + 4);
    got[2] = got[3] = 0;
    EXPECT_EQ(got, start);
    if (stop) {
      // The delay 87 is 0x0057, and 0x03D4 is 980, the sequence's own offset: it links to itself
      // as the last one.
      EXPECT_EQ(Bytes(s + d + 28, s + d + 34), (Bytes{0x00, 0x57, 0x03, 0xD4, 0x02, 0xFF}));
    }

    ASSERT_EQ(page.packs.size(), 1u);
    const uint8_t* p = page.packs[0].data();
    const Bytes head = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x09, 0xFE, 0xAF, 0xDD, 0xE1,
                        0x01, 0x89, 0xC3, 0xF8, 0x00, 0x00, 0x01, 0xBD, 0,    0,
                        0x81, 0x80, 0x05, 0x21, 0x02, 0x81, 0x6D, 0x13, 0x20};
    Bytes got_head(p, p + 29);
    got_head[18] = got_head[19] = 0;
    EXPECT_EQ(got_head, head);
    // The length counts what follows its own two bytes: 9 more header bytes (20 to 28) and the
    // unit, so 989 for a unit of 980.
    EXPECT_EQ(GetBe16(p, 18), (size - 4) + 13);
    EXPECT_EQ(std::memcmp(p + 29, s, size), 0);
    const size_t end = 29 + size;
    EXPECT_EQ(Bytes(p + end, p + end + 4), (Bytes{0x00, 0x00, 0x01, 0xBE}));
    // The padding fills the pack: 2048 − 29 − 980 − 6 = 1033, or 1027 with the 6 bytes of the stop
    // sequence.
    EXPECT_EQ(GetBe16(p, end + 4), stop ? 1027u : 1033u);
    for (size_t i = end + 6; i < 2048; ++i) ASSERT_EQ(p[i], 0xFF) << i;
  }
}

TEST(BuildSpu, ContrastOfTheBackgroundCode) {
  struct Case {
    int back;
    uint8_t want;
  } cases[] = {{0, 0xF0}, {15, 0xFF}, {9, 0xF9}};
  for (const Case& c : cases) {
    SpuControl control;
    control.back_color = c.back;
    EncodedPage page = EncodeBlank(control);
    // Byte 10 of the start sequence, behind 4 leading bytes and 952 of fields. Its low digit is
    // the background's contrast; the high digit stays F.
    EXPECT_EQ(page.spu[952 + 4 + 10], c.want) << c.back;
  }
}

TEST(BuildSpu, StopSequenceOfTheLastPageIsPresentButUnlinked) {
  SpuControl control;
  control.stop_sequence = true;
  control.stop_reachable = false;
  control.stop_delay = kLastPageStopDelay;
  EncodedPage page = EncodeBlank(control);
  ASSERT_EQ(page.spu.size(), 986u);
  EXPECT_EQ(GetBe16(page.spu.data(), 956 + 2), 956u);  // the start sequence links to itself
  EXPECT_EQ(GetBe16(page.spu.data(), 980), 0x7FFFu);
  // The stop sequence links to itself here too; only the start sequence's link decides whether it
  // is reached.
  EXPECT_EQ(GetBe16(page.spu.data(), 982), 980u);
}

// The first pack has 2048 − 29 = 2019 bytes for the unit, each later one 2048 − 24 = 2024. A unit
// of 5000 thus leaves 5000 − 2019 − 2024 = 957 for the third.
TEST(CutPacks, LongUnitsSpreadOverPacksWithPaddingOrZeroFill) {
  struct Case {
    size_t size;
    std::vector<size_t> unit_bytes;  // per pack
  } cases[] = {
      {2019, {2019}},               // the first pack exactly full
      {2013, {2013}},               // 6 bytes left: a padding packet of length 0
      {2016, {2016}},               // 3 bytes left: zeros
      {5000, {2019, 2024, 957}},    // padding after the third
      {4040, {2019, 2021}},         // 3 bytes left in the second: zeros
      {2019 + 2024, {2019, 2024}},  // both full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes spu(c.size);
    // The pattern repeats only after 256 bytes, so a byte lost or doubled at a pack border shows
    // up in `joined`.
    for (size_t i = 0; i < spu.size(); ++i) spu[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<vob::Pack> packs;
    CutPacks(spu, packs);
    ASSERT_EQ(packs.size(), c.unit_bytes.size());
    Bytes joined;
    for (size_t k = 0; k < packs.size(); ++k) {
      const uint8_t* p = packs[k].data();
      const size_t header = k == 0 ? 29 : 24;
      const size_t n = c.unit_bytes[k];
      EXPECT_EQ(GetBe32(p, 0), 0x000001BAu);
      EXPECT_EQ(GetBe32(p, 14), 0x000001BDu);
      EXPECT_EQ(p[k == 0 ? 28 : 23], 0x20);  // substream: subpicture stream 0
      EXPECT_EQ(GetBe16(p, 18), k == 0 ? n + 9 : n + 4);
      if (k > 0) {
        EXPECT_EQ(Bytes(p + 20, p + 23), (Bytes{0x81, 0x00, 0x00}));
      }
      joined.insert(joined.end(), p + header, p + header + n);
      const size_t rest = 2048 - header - n;
      // A padding packet needs 6 bytes for its start code and length, so a shorter rest can only
      // be zeros; a rest of exactly 6 gives a packet of length 0.
      if (rest >= 6) {
        EXPECT_EQ(GetBe32(p, header + n), 0x000001BEu);
        EXPECT_EQ(GetBe16(p, header + n + 4), rest - 6);
      } else {
        for (size_t i = header + n; i < 2048; ++i) EXPECT_EQ(p[i], 0) << i;
      }
    }
    EXPECT_EQ(joined, spu);
  }
}

CaptionPages TwoPages(uint32_t t0, uint32_t t1) {
  CaptionPages pages;
  pages.pages.resize(2);
  pages.pages[0].Time = t0;
  pages.pages[1].Time = t1;
  return pages;
}

// The division rounds down: 90,000 / 1024 = 87.9 gives 87, and a gap of 1023 ticks gives 0. The
// last page has no next one and gets the fixed delay.
TEST(StopDelay, TimeToTheNextPageInUnitsOf1024Ticks) {
  CaptionPages pages = TwoPages(90000, 180000);
  EXPECT_EQ(StopDelay(pages, 0), 87);
  EXPECT_EQ(StopDelay(pages, 1), kLastPageStopDelay);
  EXPECT_EQ(StopDelay(TwoPages(0, 1023), 0), 0);
  EXPECT_EQ(StopDelay(TwoPages(0, 1024 * 0xFFFF), 0), 0xFFFF);
  // Gaps beyond what 16 bits hold keep the page up as long as they can.
  EXPECT_EQ(StopDelay(TwoPages(0, 1024 * 0x10000 + 5000), 0), 0xFFFF);
  // This time lies above the signed 32-bit maximum of 2,147,483,647, so a signed difference would
  // turn negative instead of being held at 0xFFFF.
  EXPECT_EQ(StopDelay(TwoPages(0, 2268000000u), 0), 0xFFFF);
}

TEST(EncodePage, SettingsChooseContrastAndStopSequence) {
  platform::TextCanvas canvas;
  CaptionPages pages = TwoPages(90000, 180000);
  EncodedPage out;
  struct Case {
    int win_dvd, back, page;
    bool picture;
    size_t size;
    size_t link;
    uint8_t contrast;
    uint8_t colours;  // first byte of the colour command: codes 3 and 2
  } cases[] = {
      {0, 15, 0, false, 980, 956, 0xFF, 0x32},  // no stop sequence
      {1, 0, 0, false, 986, 980, 0xF0, 0x32},   // linked stop sequence
      {1, 99, 1, false, 986, 956, 0xFF, 0x32},  // last page: unlinked; background held at 15
      {1, -3, 1, false, 986, 956, 0xF0, 0x32},
      // Over a picture: the background transparent whatever it is set to, a linked stop
      // sequence without WinDvdMode, and the free code 3 shown in the black entry.
      {0, 15, 0, true, 986, 980, 0xF0, 0x42},
      {0, 15, 1, true, 986, 956, 0xF0, 0x42},
  };
  for (const Case& c : cases) {
    AuthoringSettings s;
    s.WinDvdMode = c.win_dvd;
    s.CapBackColor = c.back;
    ASSERT_EQ(EncodePage(canvas, s, pages, c.page, out, c.picture), kEncodeOk);
    // `out` is used again for every case, so the sizes also show that EncodePage replaces the
    // former page rather than adding to it.
    ASSERT_EQ(out.spu.size(), c.size);
    EXPECT_EQ(GetBe16(out.spu.data(), 958), c.link);
    EXPECT_EQ(out.spu[966], c.contrast);
    EXPECT_EQ(out.spu[962], c.colours);
    EXPECT_EQ(out.spu[963], 0x10);
    // Only these cases have a stop sequence; without one the unit ends at 980 and there is no
    // delay to read.
    if (c.win_dvd == 1 || c.picture) {
      EXPECT_EQ(GetBe16(out.spu.data(), 980), c.page == 0 ? 87 : 0x7FFF);
    }
    EXPECT_EQ(out.packs.size(), 1u);
  }
}

// Tries 3, then 2, then 1, and gives 0 when the text uses all three, which DrawOutline takes as no
// outline.
TEST(OutlineCode, TheHighestCodeTheTextLeavesFree) {
  struct Case {
    std::vector<uint8_t> used;
    uint8_t want;
  } cases[] = {{{}, 3}, {{1, 2}, 3}, {{3}, 2}, {{1, 3}, 2}, {{2, 3}, 1}, {{1, 2, 3}, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> plane(kPictureWidth * kPictureHeight, 0);
    for (size_t i = 0; i < c.used.size(); ++i) plane[1000 + i] = c.used[i];
    EXPECT_EQ(OutlineCode(plane), c.want) << c.used.size();
  }
}

TEST(DrawOutline, RingsTheTextTwoPixelsWideAndLeavesItAlone) {
  auto at = [](std::vector<uint8_t>& p, int x, int y) -> uint8_t& {
    return p[static_cast<size_t>(y) * kPictureWidth + x];
  };
  std::vector<uint8_t> plane(kPictureWidth * kPictureHeight, 0);
  at(plane, 100, 100) = 1;
  at(plane, 0, 479) = 2;  // at the corner: the ring is cut by the picture's edges
  std::vector<uint8_t> none = plane;
  DrawOutline(none, 0);
  EXPECT_EQ(none, plane) << "no free code: no outline";
  DrawOutline(plane, 3);
  EXPECT_EQ(at(plane, 100, 100), 1);
  EXPECT_EQ(at(plane, 0, 479), 2);
  int ring = 0;
  for (int y = 90; y < 110; ++y)
    for (int x = 90; x < 110; ++x) ring += at(plane, x, y) == 3;
  // Offsets with dx² + dy² of at most 5 belong to the disc: (2, 1) gives 5 and is in, (2, 2) gives
  // 8 and (3, 0) gives 9, both out.
  EXPECT_EQ(ring, 20);  // a disc of radius √5 less its centre
  EXPECT_EQ(at(plane, 102, 101), 3);
  EXPECT_EQ(at(plane, 102, 102), 0);
  EXPECT_EQ(at(plane, 103, 100), 0);
  // Counting the whole plane also shows that the corner's ring did not wrap round to the opposite
  // edge or a neighbouring row.
  EXPECT_EQ(std::count(plane.begin(), plane.end(), 3), 20 + 7);  // 8 of the corner's 21 less it
}

// The leftmost and rightmost columns that hold pixels of `code`.
std::pair<int, int> CodeSpan(const platform::TextCanvas& c, uint8_t code) {
  // With no pixel of the code the result stays {720, -1}, so callers test `second` for -1 to see
  // whether it was drawn.
  int lo = kPictureWidth, hi = -1;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      platform::Rgb p = c.PixelAt(x, y);
      if (PixelCode(p.b, p.g, p.r) == code) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
  return {lo, hi};
}

CaptionPages OnePage(int bold, std::vector<CaptionLine> lines) {
  CaptionPages pages;
  CaptionPage p;
  p.Bold = bold;
  // The line count has to be taken before `lines` is moved away below.
  p.LineCount = static_cast<int>(lines.size());
  pages.pages.push_back(p);
  pages.lines = std::move(lines);
  return pages;
}

TEST(RenderPage, BoldMakesALineOnePixelWider) {
  platform::TextCanvas canvas;
  // "字幕" in Shift-JIS, colour 2.
  const std::string text = "\x8E\x9A\x96\x8B";
  RenderPage(canvas, OnePage(0, {{text, 2}}));
  auto plain = CodeSpan(canvas, 2);
  RenderPage(canvas, OnePage(1, {{text, 2}}));
  auto bold = CodeSpan(canvas, 2);
  ASSERT_GE(plain.second, plain.first);
  EXPECT_EQ(bold.first, plain.first);
  EXPECT_EQ(bold.second, plain.second + 1);
}

// A stroke drawn too faintly would stay below 128 in its key channel and be read as code 0, that
// is, vanish from the encoded page.
TEST(RenderPage, ThinStrokesOfSmallCharactersKeepTheirCode) {
  platform::TextCanvas canvas;
  // A vertical bar and "一" (a single thin horizontal stroke) at the smallest size.
  CaptionPages pages = OnePage(0, {{"|", 1}, {"\x88\xEA", 3}});
  pages.pages[0].FontSize = 10;
  RenderPage(canvas, pages);
  EXPECT_GE(CodeSpan(canvas, 1).second, 0);
  EXPECT_GE(CodeSpan(canvas, 3).second, 0);
}

TEST(RenderPage, LinesGoDownBySizePlusSpacingInTheirColours) {
  platform::TextCanvas canvas;
  CaptionPages pages = OnePage(0, {{"\x81\xA1", 1}, {"", 3}, {"\x81\xA1", 3}, {"\x81\xA1", 2}});
  CaptionPage& p = pages.pages[0];
  p.FontSize = 20;
  p.LineSpacing = 4;
  p.X = 100;
  p.Y = 50;
  RenderPage(canvas, pages);
  // "■" fills most of its cell; the empty second line only moves the others down.
  const int cell = 24;
  struct Want {
    int line;
    uint8_t code;
  } wants[] = {{0, 1}, {2, 3}, {3, 2}};
  for (const Want& w : wants) {
    platform::Rgb px = canvas.PixelAt(100 + 10, 50 + w.line * cell + 10);
    EXPECT_EQ(PixelCode(px.b, px.g, px.r), w.code) << w.line;
  }
  platform::Rgb gap = canvas.PixelAt(110, 50 + cell + 10);
  EXPECT_EQ(PixelCode(gap.b, gap.g, gap.r), 0);
  // A new page clears the picture; an index past the pages draws nothing.
  RenderPage(canvas, OnePage(0, {}));
  EXPECT_EQ(CodeSpan(canvas, 1).second, -1);
  // `pages` holds a line in code 1, so a page drawn by mistake would show in the span.
  RenderPage(canvas, pages, 5);
  EXPECT_EQ(CodeSpan(canvas, 1).second, -1);
}

TEST(EncodePage, RenderedTextReadsBackFromTheFields) {
  platform::TextCanvas canvas;
  CaptionPages pages = OnePage(1, {{"\x82\xA0\x82\xA2\x82\xA4"
                                    "ABC",
                                    1},
                                   {"\x8E\x9A\x96\x8B", 3}});
  pages.pages[0].Y = 430;  // the second line reaches past line 477 and is cut there
  RenderPage(canvas, pages);
  EncodedPage out;
  ASSERT_EQ(EncodePage(canvas, AuthoringSettings{}, pages, 0, out), kEncodeOk);
  int inked = 0;
  for (int field = 0; field < 2; ++field) {
    RowDecoder dec(out.fields, field == 0 ? 0 : out.top_size);
    for (int line = 2 + field; line <= 477; line += 2) {
      std::vector<uint8_t> codes;
      ASSERT_TRUE(dec.Row(codes));
      for (int x = 0; x < kPictureWidth; ++x) {
        platform::Rgb p = canvas.PixelAt(x, line);
        ASSERT_EQ(codes[static_cast<size_t>(x)], PixelCode(p.b, p.g, p.r));
        inked += codes[static_cast<size_t>(x)] != 0;
      }
    }
  }
  // Fields and canvas would also agree if nothing had been drawn; this makes sure there was text
  // to compare.
  EXPECT_GT(inked, 500);
  // The packs carry the unit back to back.
  Bytes joined;
  for (size_t k = 0; k < out.packs.size(); ++k) {
    const uint8_t* p = out.packs[k].data();
    size_t header = k == 0 ? 29 : 24;
    // Takes the share of each pack from its length field, less the header bytes that the length
    // includes: 9 in the first pack, 4 in the others.
    size_t n = GetBe16(p, 18) - (k == 0 ? 9 : 4);
    joined.insert(joined.end(), p + header, p + header + n);
  }
  EXPECT_EQ(joined, out.spu);
}

}  // namespace
}  // namespace brisalto::subtitle
