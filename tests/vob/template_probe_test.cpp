/*
 * Builds program templates in memory, writes them to a file in a temporary folder and checks what
 * the probe makes of them. The result code tells whether the template is usable, while the picture
 * size and the count of sample bytes come back through a shared info structure. Valid, cut,
 * malformed and randomly damaged streams are covered, as are a missing file and a failing read.
 */
#include "vob/template_probe.h"

#include <gtest/gtest.h>

#include <random>

#include "app/context.h"
#include "support/test_support.h"
#include "vob/template_builder.h"

namespace brisalto::vob {
namespace {

using brisalto::testing::TempDir;
using brisalto::testing::WriteBytes;
using testing::TemplateBuilder;

class TemplateProbeTest : public ::testing::Test {
 protected:
  // Overwrites the same file and reuses info_ on each call, so values from an earlier probe are
  // still there when the next one starts.
  ProbeResult Probe(const std::vector<uint8_t>& bytes) {
    WriteBytes(path_, bytes);
    return ProbeTemplate(ctx_.io, path_, info_);
  }
  TempDir dir_;
  // Initialised from dir_, which must therefore stay declared above it.
  std::string path_ = dir_ / "VTS_01_1.VOB";
  Context ctx_;
  TemplateInfo info_;
};

TEST_F(TemplateProbeTest, ExactlyEightMegabytesPassAndOneByteLessIsTooShort) {
  TemplateBuilder b;
  b.FillTo(kTemplateProbeBytes);
  ASSERT_EQ(Probe(b.bytes), ProbeResult::Ok);
  EXPECT_EQ(info_.TemplateWidth, 720);
  EXPECT_EQ(info_.TemplateHeight, 480);
  // 4096 packs in VOBUs of NAV, video and 8 LPCM packs of 2008 samples each.
  int64_t lpcm_packs = 0;
  // Packs 0 and 1 of each ten are NAV and video. 409 whole VOBUs give 3272 LPCM packs and the last
  // six packs four more: 3276 × 2008 = 6,578,208 bytes.
  for (size_t i = 0; i < b.packs(); ++i) lpcm_packs += (i % 10) >= 2;
  EXPECT_EQ(info_.ByteCount, lpcm_packs * 2008);

  // info_ still holds 720 × 480 here, so the zeros below show that a failed probe clears it.
  b.bytes.pop_back();
  EXPECT_EQ(Probe(b.bytes), ProbeResult::TooShort);
  EXPECT_EQ(info_.TemplateWidth, 0);
  EXPECT_EQ(info_.ByteCount, 0);
}

TEST_F(TemplateProbeTest, SequenceHeaderBeyondOffset511IsSkippedForTheNextVideoPack) {
  TemplateBuilder b;
  b.Nav();
  // Each header carries a different size, so the result tells which one was taken.
  b.Video(512, 352, 240);  // too far into the pack
  b.Lpcm();
  b.Video(511, 704, 576);  // the last offset searched
  b.Video(28, 720, 480);   // the size is known by now
  b.FillTo(kTemplateProbeBytes);
  ASSERT_EQ(Probe(b.bytes), ProbeResult::Ok);
  EXPECT_EQ(info_.TemplateWidth, 704);
  EXPECT_EQ(info_.TemplateHeight, 576);
}

TEST_F(TemplateProbeTest, ReportsEachKindOfUnusableTemplate) {
  struct Case {
    const char* what;
    void (*build)(TemplateBuilder&);
    ProbeResult result;
  } cases[] = {
      {"a pack without a pack start code",
       [](TemplateBuilder& b) {
         b.FillTo(kTemplateProbeBytes);
         // Spoils the 00 00 01 BA start code late in the template, long after the size and the
         // first LPCM are found.
         b.pack(4000)[3] = 0xBB;
       },
       ProbeResult::BadFormat},
      {"no sequence header in any video pack",
       [](TemplateBuilder& b) {
         while (b.bytes.size() < kTemplateProbeBytes) {
           b.Nav();
           b.Video();
           b.Lpcm();
         }
       },
       ProbeResult::NoPictureSize},
      {"no LPCM, only another private stream 1 substream",
       [](TemplateBuilder& b) {
         while (b.bytes.size() < kTemplateProbeBytes) {
           b.Nav();
           b.Video(28);
           b.Lpcm(10, -1, 0x80);
         }
       },
       ProbeResult::NoLpcm},
      {"an LPCM PES longer than its pack",
       [](TemplateBuilder& b) {
         b.Vobu(2);
         b.Lpcm(10, 0xFFFF);
         b.FillTo(kTemplateProbeBytes);
       },
       ProbeResult::BadFormat},
      {"an LPCM PES too short for its own headers",
       [](TemplateBuilder& b) {
         b.Vobu(2);
         // The PES needs 3 + 200 + 7 = 210 bytes for its headers but declares 205.
         b.Lpcm(200, 205);
         b.FillTo(kTemplateProbeBytes);
       },
       ProbeResult::BadFormat},
  };
  for (const Case& c : cases) {
    TemplateBuilder b;
    c.build(b);
    // Groups of three packs overshoot to 4098, so the surplus two are cut off.
    b.bytes.resize(kTemplateProbeBytes);
    EXPECT_EQ(Probe(b.bytes), c.result) << c.what;
  }
}

TEST_F(TemplateProbeTest, LpcmHeadersOfEveryLengthCountTheirSamples) {
  TemplateBuilder b;
  b.Nav();
  b.Video(28);
  // Samples start at 14 + 6 + 3 + 255 + 7 = 285. The PES length counts from the 3 flag bytes on.
  b.Lpcm(255);             // samples from 285 to the end of the pack: 1763 bytes
  b.Lpcm(2, 2028 - 1000);  // a shorter PES: 1028 − 2 − 10 bytes
  b.Lpcm(10, 20);          // the headers exactly: no samples
  while (b.bytes.size() < kTemplateProbeBytes) b.Padding();
  ASSERT_EQ(Probe(b.bytes), ProbeResult::Ok);
  EXPECT_EQ(info_.ByteCount, 1763 + 1016);
}

TEST_F(TemplateProbeTest, MissingFileAndReadErrorCannotBeOpened) {
  EXPECT_EQ(ProbeTemplate(ctx_.io, dir_ / "none.VOB", info_), ProbeResult::CannotOpen);
  TemplateBuilder b;
  b.FillTo(kTemplateProbeBytes);
  WriteBytes(path_, b.bytes);
  // The file is whole and opens; only its first read fails.
  ctx_.io.InjectFault(platform::IoOp::Read, 1);
  EXPECT_EQ(ProbeTemplate(ctx_.io, path_, info_), ProbeResult::CannotOpen);
}

// Random damage anywhere in the template gives one of the probe's results and never a
// read outside the buffer (this runs under the sanitizers too).
TEST_F(TemplateProbeTest, DamagedTemplatesGiveAResultCode) {
  TemplateBuilder b;
  b.FillTo(kTemplateProbeBytes);
  std::mt19937 rng(7);
  for (int round = 0; round < 12; ++round) {
    // A fresh copy keeps damage from adding up over the rounds.
    std::vector<uint8_t> bytes = b.bytes;
    for (int i = 0; i < 2000; ++i) {
      size_t pack = rng() % (kTemplateProbeBytes / kPackSize);
      size_t off = (rng() % 2) ? 14 + rng() % 12 : rng() % kPackSize;  // headers mostly
      bytes[pack * kPackSize + off] = static_cast<uint8_t>(rng());
    }
    const ProbeResult r = Probe(bytes);
    // Damage never changes the file's length, so TooShort and CannotOpen would be wrong here.
    EXPECT_TRUE(r == ProbeResult::Ok || r == ProbeResult::BadFormat ||
                r == ProbeResult::NoPictureSize || r == ProbeResult::NoLpcm)
        << static_cast<int>(r);
  }
}

}  // namespace
}  // namespace brisalto::vob
