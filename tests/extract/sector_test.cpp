/*
 * Checks how 2048-byte packs are classified, how the audio inside them is located, and how samples
 * are swapped and measured. Most tests build a pack with the helpers of pack_builder.h, overwrite
 * a field in place where a bad value is wanted, and pass the raw bytes to the function under test.
 * A finder's return value tells whether the pack qualifies, and the span it fills is compared only
 * after a true result. The last test leaves packs behind and looks up extraction thresholds from
 * settings indices.
 */
#include "extract/sector.h"

#include <gtest/gtest.h>

#include "pack_builder.h"
#include "project/extraction_settings.h"

namespace brisalto::extract {
namespace {

using testing::LpcmOptions;
using testing::LpcmPack;

TEST(Sector, OnlySixteenBitFortyEightKilohertzStereoOfTheFirstStreamQualifies) {
  struct Case {
    const char* what;
    // Each row names just the fields that differ from the builder's defaults. A default pack has H
    // = 10, so its audio starts at byte 40.
    LpcmOptions options;
    bool qualifies;
  } cases[] = {
      {"16-bit 48 kHz stereo, stream 0", {}, true},
      {"header data length 0", {.header_length = 0}, true},
      {"header data length 255", {.header_length = 255}, true},
      {"24 bits", {.format = 0x81}, false},
      {"20 bits", {.format = 0x41}, false},
      {"96 kHz", {.format = 0x11}, false},
      {"mono", {.format = 0x00}, false},
      {"dynamic range 0x7F", {.dynamic_range = 0x7F}, false},
      {"dynamic range 0x00", {.dynamic_range = 0x00}, false},
      {"second LPCM stream", {.substream = 0xA1}, false},
      {"AC-3", {.substream = 0x80}, false},
      {"DTS", {.substream = 0x88}, false},
  };
  for (const Case& c : cases) {
    // Audio starts at 30 + H and a sample takes two bytes, so H = 255 leaves (2048 - 285) / 2 =
    // 881 samples with one byte over. H = 0 would leave 1009, which the min below cuts to 1004,
    // the count of a full pack with the default header.
    size_t room = (2048 - 30 - c.options.header_length) / 2;
    auto pack = LpcmPack(0, testing::PackSamples(100, 0, std::min<size_t>(room, 1004)), c.options);
    AudioSpan span;
    EXPECT_EQ(FindLpcmAudio(pack.data(), span), c.qualifies) << c.what;
    if (c.qualifies) {
      EXPECT_EQ(span.offset, 30u + c.options.header_length) << c.what;
      EXPECT_EQ(span.length, std::min<size_t>(room, 1004) * 2) << c.what;
    }
  }
}

TEST(Sector, AudioThatWouldRunPastItsSectorDoesNotQualify) {
  // 1004 samples fill the sector exactly with H = 10; one byte more runs past it.
  auto exact = LpcmPack(0, testing::PackSamples(100));
  AudioSpan span;
  EXPECT_TRUE(FindLpcmAudio(exact.data(), span));
  EXPECT_EQ(span.offset + span.length, 2048u);

  auto past = LpcmPack(0, testing::PackSamples(100), {.extra_length = 1});
  EXPECT_FALSE(FindLpcmAudio(past.data(), span));

  auto huge = LpcmPack(0, testing::PackSamples(100, 0, 50), {.header_length = 200});
  // With H = 200 the audio starts at byte 230, while this length would carry it to byte 20 +
  // 65535. The bound has to hold for the largest value the 16-bit field can carry.
  PutBe16(huge.data(), 18, 0xFFFF);
  EXPECT_FALSE(FindLpcmAudio(huge.data(), span));

  // A PES length shorter than the header gives a negative count.
  auto negative = LpcmPack(0, {});
  // The length counts from byte 20 and H = 10 puts the audio at byte 40, so 20 means no audio and
  // 19 means minus one byte. Held in an unsigned type, that minus one would turn into a huge
  // count.
  PutBe16(negative.data(), 18, 19);
  EXPECT_FALSE(FindLpcmAudio(negative.data(), span));
  PutBe16(negative.data(), 18, 20);  // no audio bytes at all
  EXPECT_TRUE(FindLpcmAudio(negative.data(), span));
  EXPECT_EQ(span.length, 0u);
}

TEST(Sector, CodedAudioLosesItsSubstreamHeaderAndTellsItsFirstFrame) {
  const std::vector<uint8_t> payload(1500, 0x42);
  struct Case {
    const char* what;
    vob::Pack pack;
    uint8_t stream;  // AudioStreamOf
    bool qualifies;  // as stream `stream`
    // 23 + H is the first byte after the PES header, and AC-3 and DTS have four more bytes of
    // substream header. The builders' default H = 5 gives 28 for MPEG audio and 32 for the others;
    // H = 255 gives 278.
    size_t offset;
    // Counted from zero within the payload, while the pointer in the pack counts from one: 40
    // becomes 39. A pointer of 0, or of 1501 into 1500 bytes, gives -1, as does MPEG audio, which
    // has no such pointer.
    long first_frame;
  } cases[] = {
      {"AC-3, a frame at its first byte", testing::CodedPack(0, 0x80, payload, 1, 1), 0x80, true,
       32, 0},
      {"AC-3 stream 7, H = 0", testing::CodedPack(0, 0x87, payload, 2, 40, 0), 0x87, true, 27, 39},
      {"DTS, no frame starts", testing::CodedPack(0, 0x8F, payload, 0, 0), 0x8F, true, 32, -1},
      {"DTS, pointer past the payload", testing::CodedPack(0, 0x88, payload, 1, 1501), 0x88, true,
       32, -1},
      {"MPEG audio", testing::MpegAudioPack(0, 0xC0, payload), 0xC0, true, 28, -1},
      {"MPEG audio stream 7, H = 255", testing::MpegAudioPack(0, 0xC7, payload, 255), 0xC7, true,
       278, -1},
      {"SDDS is none of them", testing::CodedPack(0, 0x90, payload, 1, 1), 0, false, 0, -1},
      {"a subpicture", testing::CodedPack(0, 0x20, payload, 1, 1), 0, false, 0, -1},
      {"MPEG-2 extension stream", testing::MpegAudioPack(0, 0xD0, payload), 0, false, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AudioStreamOf(c.pack.data()), c.stream) << c.what;
    CodedSpan span;
    // Rows that do not qualify carry stream 0, so this also checks that asking for stream 0 finds
    // nothing.
    EXPECT_EQ(FindCodedAudio(c.pack.data(), c.stream, span), c.qualifies) << c.what;
    if (!c.qualifies) continue;
    EXPECT_EQ(span.offset, c.offset) << c.what;
    EXPECT_EQ(span.length, payload.size()) << c.what;
    EXPECT_EQ(span.first_frame, c.first_frame) << c.what;
    // Another stream's packs are not its.
    EXPECT_FALSE(FindCodedAudio(c.pack.data(), c.stream ^ 1, span)) << c.what;
  }
  // LPCM streams are reported here too, although FindCodedAudio is not the function that locates
  // them. Navigation and video packs carry no audio stream and give 0.
  EXPECT_EQ(AudioStreamOf(LpcmPack(0, {}, {.substream = 0xA3}).data()), 0xA3);
  EXPECT_EQ(AudioStreamOf(testing::NavPack(0).data()), 0);
  EXPECT_EQ(AudioStreamOf(testing::VideoPack(0).data()), 0);
}

TEST(Sector, CodedAudioPastItsSectorOrBeforeItsHeaderDoesNotQualify) {
  CodedSpan span;
  // With H = 5 the payload starts at byte 32, and 32 + 2016 = 2048. Raising the length field by
  // one afterwards is enough to have the same pack refused.
  auto past = testing::CodedPack(0, 0x80, std::vector<uint8_t>(2016, 1), 1, 1);
  EXPECT_TRUE(FindCodedAudio(past.data(), 0x80, span));  // exactly to the sector's end
  EXPECT_EQ(span.offset + span.length, 2048u);
  PutBe16(past.data(), 18, GetBe16(past.data(), 18) + 1);
  EXPECT_FALSE(FindCodedAudio(past.data(), 0x80, span));
  auto short_pes = testing::CodedPack(0, 0x88, {}, 0, 0);
  EXPECT_TRUE(FindCodedAudio(short_pes.data(), 0x88, span));
  EXPECT_EQ(span.length, 0u);
  // Three fixed bytes, five of header data and four of substream header make 12, the length that
  // goes with an empty payload. 11 leaves minus one byte.
  PutBe16(short_pes.data(), 18, 3 + 5 + 3);  // ends inside the substream header
  EXPECT_FALSE(FindCodedAudio(short_pes.data(), 0x88, span));
  // MPEG audio in an MPEG-1 packet (no '10' flag bits) is not a DVD's.
  auto mpeg1 = testing::MpegAudioPack(0, 0xC0, std::vector<uint8_t>(100, 1));
  mpeg1[20] = 0x0F;
  EXPECT_FALSE(FindCodedAudio(mpeg1.data(), 0xC0, span));
}

TEST(Sector, NavPackAndOtherPacksAreToldApartByTheStreamIdAlone) {
  auto nav = testing::NavPack(1000);
  EXPECT_TRUE(IsNavPack(nav.data()));
  AudioSpan span;
  EXPECT_FALSE(FindLpcmAudio(nav.data(), span));
  auto video = testing::VideoPack(1000);
  EXPECT_FALSE(IsNavPack(video.data()));
  EXPECT_FALSE(FindLpcmAudio(video.data(), span));
  // No other byte is looked at: a pack without its start code still counts.
  auto audio = LpcmPack(0, testing::PackSamples(5));
  audio[0] = audio[1] = audio[2] = audio[3] = 0xFF;
  EXPECT_TRUE(FindLpcmAudio(audio.data(), span));
}

TEST(Sector, CellElapsedTimeIgnoresTensOfHoursAndTheFrameRateBits) {
  struct Case {
    // Hours, minutes, seconds and frames, with the frame rate in the top two bits of the last
    // byte. So 0xC0 and 0x40 both mean frame 0 and 0xC1 means frame 1, while an hours byte of 0x10
    // counts as zero and 0x01 does not.
    vob::BcdTime t;
    bool zero;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, true},  {{0x00, 0x00, 0x00, 0xC0}, true},
      {{0x10, 0x00, 0x00, 0x40}, true},  {{0x00, 0x00, 0x00, 0xC1}, false},
      {{0x00, 0x00, 0x01, 0xC0}, false}, {{0x00, 0x01, 0x00, 0xC0}, false},
      {{0x01, 0x00, 0x00, 0xC0}, false},
  };
  for (const Case& c : cases) {
    auto nav = testing::NavPack(0);
    // The offset must be the one CellElapsedIsZero reads, or the row's time would never reach it.
    vob::WriteBcd(nav.data(), 69, c.t);
    EXPECT_EQ(CellElapsedIsZero(nav.data()), c.zero) << int(c.t[0]) << " " << int(c.t[3]);
  }
}

TEST(Sector, SwapGivesLittleEndianAndTheRoundedMeanAbsoluteLevel) {
  // 0x8000 counts as 32768; 0xFFFF as 1.
  uint8_t audio[] = {0x80, 0x00, 0xFF, 0xFF, 0x00, 0x03, 0x12, 0x34};
  // (8 div 4 + 32768 + 1 + 3 + 0x1234) div 4
  EXPECT_EQ(SwapAndLevel(audio, sizeof audio), (2u + 32768 + 1 + 3 + 0x1234) / 4);
  const uint8_t swapped[] = {0x00, 0x80, 0xFF, 0xFF, 0x03, 0x00, 0x34, 0x12};
  EXPECT_EQ(std::vector<uint8_t>(audio, audio + 8), std::vector<uint8_t>(swapped, swapped + 8));

  // Rounding: mean 1.5 of |1| and |2| rounds to 2; 1.25 rounds to 1.
  uint8_t half[] = {0x00, 0x01, 0x00, 0x02};
  // The rounding term is a quarter of the byte count, which is half the sample count: (1 + 3) div
  // 2 = 2 here, and (2 + 5) div 4 = 1 for the next buffer.
  EXPECT_EQ(SwapAndLevel(half, 4), 2u);
  uint8_t quarter[] = {0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02};
  EXPECT_EQ(SwapAndLevel(quarter, 8), 1u);

  // No whole sample: level 0, nothing swapped, nothing divided by zero.
  uint8_t single[] = {0x12};
  EXPECT_EQ(SwapAndLevel(single, 1), 0u);
  EXPECT_EQ(single[0], 0x12);
  EXPECT_EQ(SwapAndLevel(nullptr, 0), 0u);
}

// Against a sample-by-sample model: lengths that end inside a word, on one, with an odd
// byte left over, a whole pack, and a run long enough to overflow narrow sums.
TEST(Sector, SwapAndLevelMatchesTheSampleBySampleRule) {
  // Swaps its argument through the reference, so the caller gets the expected bytes as well as the
  // expected level.
  auto model = [](std::vector<uint8_t>& a) {
    uint64_t sum = 0;
    const size_t samples = a.size() / 2;
    for (size_t i = 0; i < samples; ++i) {
      const uint32_t v = (uint32_t{a[2 * i]} << 8) | a[2 * i + 1];
      // Unsigned arithmetic gives -32768 its magnitude: 0x10000 - 0x8000 is 32768, which a signed
      // 16-bit value cannot hold.
      sum += v >= 0x8000 ? 0x10000 - v : v;
      std::swap(a[2 * i], a[2 * i + 1]);
    }
    // a.size() / 4 is half the number of whole samples even with an odd byte left: 7 bytes hold 3
    // samples and add 1. Below two bytes there is no sample, and the division is skipped.
    return samples ? static_cast<uint32_t>((a.size() / 4 + sum) / samples) : 0u;
  };
  uint32_t seed = 7;
  // The longest run holds 300000 samples. At 32768 each they sum to 9830400000, more than 32 bits
  // can hold.
  for (size_t length : {2u, 7u, 8u, 9u, 15u, 16u, 18u, 2008u, 2009u, 2047u, 600001u}) {
    std::vector<uint8_t> bytes(length);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated. The top byte
    // is taken because the low bits of such a generator repeat quickly.
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    for (bool loudest : {false, true}) {
      // The random pass has to come first, since this one overwrites the bytes in place. An odd
      // last byte keeps its random value.
      if (loudest)  // every sample -32768: the largest magnitude, the sign bit set
        for (size_t i = 0; i + 1 < length; i += 2) bytes[i] = 0x80, bytes[i + 1] = 0x00;
      std::vector<uint8_t> got = bytes, want = bytes;
      // model(want) changes want, so the byte comparison below has meaning only after this line.
      EXPECT_EQ(SwapAndLevel(got.data(), got.size()), model(want)) << length << " " << loudest;
      EXPECT_EQ(got, want) << length << " " << loudest;
    }
  }
}

TEST(Sector, ScrTakesBaseBitsThirtyOneToZero) {
  // All ones shows that none of the 32 bits is lost where marker bits split the field. 86407 has
  // zeros in it, so a marker bit taken for data can show up there.
  auto nav = testing::NavPack(0xFFFFFFFFu);
  EXPECT_EQ(SectorScr(nav.data()), 0xFFFFFFFFu);
  nav = testing::NavPack(86407);
  EXPECT_EQ(SectorScr(nav.data()), 86407u);
}

}  // namespace
}  // namespace brisalto::extract

namespace brisalto {
namespace {

TEST(ExtractionTables, IndicesFromTheSettingsFileStayInsideTheTables) {
  ExtractionSettings s;
  EXPECT_EQ(SilenceThreshold(s), 64u);
  EXPECT_EQ(SilencePacks(s), 95u);
  EXPECT_EQ(MinIntervalPacks(s), 475u);
  // An index outside a table is brought to the nearer end, not back to the default: level -1 gives
  // 8, although the default setting gives 64. For the other two, 95 and 475 are also the default
  // values.
  s.SilenceLevelIndex = -1;
  s.SilenceTimeIndex = -7;
  s.MinIntervalIndex = -2;
  EXPECT_EQ(SilenceThreshold(s), 8u);
  EXPECT_EQ(SilencePacks(s), 95u);
  EXPECT_EQ(MinIntervalPacks(s), 475u);
  s.SilenceLevelIndex = 7;
  s.SilenceTimeIndex = 1000;
  s.MinIntervalIndex = 4;
  EXPECT_EQ(SilenceThreshold(s), 512u);
  EXPECT_EQ(SilencePacks(s), 950u);
  EXPECT_EQ(MinIntervalPacks(s), 5700u);
}

}  // namespace
}  // namespace brisalto
