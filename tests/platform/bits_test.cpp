/*
 * Runs one table of write sequences through a BitWriter that appends to a vector and through one
 * laid over a fixed span, and expects the same bytes and bit count from both. A second test fills
 * a two-byte span exactly, then overruns it in several ways. There the rule is all or nothing: a
 * write that does not fit leaves no part of itself, and the writer takes nothing more.
 */
#include "platform/bits.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace brisalto {
namespace {

using Bytes = std::vector<uint8_t>;

struct Case {
  const char* name;
  std::function<void(BitWriter&)> write;
  Bytes bytes;
  size_t bits;
};

const Case kCases[] = {
    {"a 3-bit and a 9-bit field cross a byte boundary; the open byte is already there",
     [](BitWriter& w) {
       // 101 followed by nine ones is 1011 1111 1111: 0xBF, then 0xF0 with four zero bits below
       // the last field.
       w.Put(0x5, 3);
       w.Put(0x1FF, 9);
     },
     {0xBF, 0xF0},
     12},
    {"a 32-bit value one bit off the boundary",
     [](BitWriter& w) {
       // The leading 1 moves the value one place right: 0x89ABCDEF becomes 0xC4D5E6F7 and its last
       // bit opens a fifth byte, 0x80.
       w.Put(1, 1);
       w.Put(0x89ABCDEF, 32);
     },
     {0xC4, 0xD5, 0xE6, 0xF7, 0x80},
     33},
    {"only the low bits of the value count",
     [](BitWriter& w) {
       w.Put(0xFFFFFFF5, 4);
       w.Put(0x100, 8);
     },
     {0x50, 0x00},
     12},
    {"fields wider than 32 bits are zero above the value",
     [](BitWriter& w) { w.Put(0xFF, 36); },
     {0x00, 0x00, 0x00, 0x0F, 0xF0},
     36},
    {"a field of no bits writes nothing", [](BitWriter& w) { w.Put(0xFF, 0); }, {}, 0},
    {"markers are single one bits",
     [](BitWriter& w) {
       w.Put(0, 3);
       w.Marker();
       w.Put(0, 3);
       w.Marker();
     },
     {0x11},
     8},
    {"align pads with zeros once and not again on a boundary",
     [](BitWriter& w) {
       w.Put(1, 1);
       w.Align();
       w.Align();
       w.Put(0xAB, 8);
       w.Align();
     },
     {0x80, 0xAB},
     16},
    {"fill and bytes start on a boundary",
     [](BitWriter& w) {
       // The two bits 11 are padded to 0xC0 before the fill, and the padding counts: 8 + 16 + 16 +
       // 2 = 42 bits. The empty fill adds nothing.
       w.Put(0x3, 2);
       w.Fill(0xFF, 2);
       w.PutBytes(Bytes{0x01, 0x02});
       w.Fill(0x00, 0);
       w.Put(0x1, 2);
     },
     {0xC0, 0xFF, 0xFF, 0x01, 0x02, 0x40},
     42},
};

// Every case gives the same bytes appended to a vector and written over a span whose old
// contents must not show through.
TEST(BitWriter, WritesMostSignificantBitFirstIntoVectorsAndSpans) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A byte already in the vector: Bytes() and BitCount() must leave it out and cover only what
    // this writer added.
    Bytes grown = {0xEE};
    auto v = BitWriter::Appending(grown);
    c.write(v);
    EXPECT_EQ(Bytes(v.Bytes().begin(), v.Bytes().end()), c.bytes);
    ASSERT_FALSE(grown.empty());
    EXPECT_EQ(grown[0], 0xEE);  // what was there stays
    EXPECT_EQ(Bytes(grown.begin() + 1, grown.end()), c.bytes);
    EXPECT_EQ(v.BitCount(), c.bits);

    // Starts as all ones, so a writer that only sets one bits and never clears the others would
    // fail here.
    Bytes fixed(16, 0xFF);
    auto s = BitWriter::Over(fixed);
    c.write(s);
    EXPECT_FALSE(s.Overflowed());
    EXPECT_EQ(Bytes(s.Bytes().begin(), s.Bytes().end()), c.bytes);
    EXPECT_EQ(Bytes(fixed.begin(), fixed.begin() + static_cast<std::ptrdiff_t>(c.bytes.size())),
              c.bytes);
    EXPECT_EQ(s.BitCount(), c.bits);
    EXPECT_EQ(s.Aligned(), c.bits % 8 == 0);
  }
}

TEST(BitWriter, ASpanTakesWhatFitsAndDropsEverythingFromTheFirstFieldThatDoesNot) {
  Bytes buffer(3, 0xAA);
  std::span<uint8_t> two(buffer.data(), 2);  // the third byte stands for what follows
  {
    auto w = BitWriter::Over(two);
    w.Put(0xABC, 12);
    w.Put(0xD, 4);  // exactly full
    EXPECT_FALSE(w.Overflowed());
    w.Put(1, 1);
    EXPECT_TRUE(w.Overflowed());
    EXPECT_EQ(w.Bytes().size(), 2u);
  }
  EXPECT_EQ(buffer, (Bytes{0xAB, 0xCD, 0xAA}));

  struct Overrun {
    const char* name;
    std::function<void(BitWriter&)> write;
    Bytes left;  // the two bytes afterwards
  } overruns[] = {
      {"a field is not split at the end",
       [](BitWriter& w) {
         // 0011 makes 0x30; the 16-bit field finds only 12 bits left, so not even its first four
         // go into the open byte.
         w.Put(0x3, 4);
         w.Put(0xFFFF, 16);
         w.Put(0x1, 4);  // would fit, but the writer has stopped
       },
       {0x30, 0xAA}},
      {"fill", [](BitWriter& w) { w.Fill(0x11, 3); }, {0xAA, 0xAA}},
      {"bytes",
       [](BitWriter& w) {
         // The open byte is closed as 0x80, and two bytes do not fit in the one left. The one-byte
         // fill would fit but is dropped as well.
         w.Put(0x1, 1);
         w.PutBytes(Bytes{1, 2});
         w.Fill(0x22, 1);
       },
       {0x80, 0xAA}},
  };
  for (const Overrun& o : overruns) {
    SCOPED_TRACE(o.name);
    // Assigning the same three bytes' length does not reallocate, so the span over the first two
    // stays valid for each round.
    buffer.assign(3, 0xAA);
    auto w = BitWriter::Over(two);
    o.write(w);
    EXPECT_TRUE(w.Overflowed());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 2), o.left);
    EXPECT_EQ(buffer[2], 0xAA);
  }
}

}  // namespace
}  // namespace brisalto
