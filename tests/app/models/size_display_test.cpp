/*
 * Checks the text that shows the estimated size of a DVD image, and the factor that a template
 * file brings into it. The estimates are summed, multiplied by the factor and shown in units of
 * 2^30 bytes. The factor is total bytes over audio payload bytes in the first 8 MB of the
 * template, and it falls back to 1 when the option is off or the template cannot be used.
 * SevenEighthsTemplate builds a template that gives 8 / 7.
 */
#include "app/models/size_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "vob/template_builder.h"
#include "vob/template_probe.h"

namespace brisalto::app {
namespace {

using testing::TempDir;
using vob::kTemplateProbeBytes;
using vob::testing::TemplateBuilder;

TEST(SizeDisplay, TextOfTheSumRoundedHalfUp) {
  const struct {
    std::vector<double> estimates;
    const char* text;
  } cases[] = {
      {{}, "DVDｲﾒｰｼﾞのｻｲｽﾞ：0.000 GB"},
      {{103478000.0}, "DVDｲﾒｰｼﾞのｻｲｽﾞ：0.096 GB"},  // one 48 kHz file of 100,000,000 bytes
      {{4700000000.0}, "DVDｲﾒｰｼﾞのｻｲｽﾞ：4.377 GB"},
      {{2000000000.0, 2700000000.0}, "DVDｲﾒｰｼﾞのｻｲｽﾞ：4.377 GB"},
      {{1073741824.0}, "DVDｲﾒｰｼﾞのｻｲｽﾞ：1.000 GB"},
      // Half a thousandth of 2^30 bytes rounds up, just below it down.
      {{536870.912}, "DVDｲﾒｰｼﾞのｻｲｽﾞ：0.001 GB"},
      {{536870.0}, "DVDｲﾒｰｼﾞのｻｲｽﾞ：0.000 GB"},
      {{1000.0 * 4294967295.0}, "DVDｲﾒｰｼﾞのｻｲｽﾞ：4000.000 GB"},
  };
  platform::Io io;
  // With the option off the factor stays 1, so these texts show the summing and rounding alone.
  for (const auto& c : cases)
    EXPECT_EQ(UpdateSizeDisplay(io, false, "", c.estimates, text::Language::Japanese).text, c.text);
}

// A template whose first 8 MB carry exactly 7/8 of their bytes as LPCM payload: NAV, a
// video pack with the picture size, 3655 full LPCM packs of 2008 bytes and one of 792,
// then padding.
std::vector<uint8_t> SevenEighthsTemplate() {
  TemplateBuilder b;
  b.Nav();
  b.Video(28);
  for (int i = 0; i < 3655; ++i) b.Lpcm();
  b.Lpcm(10, 812);
  while (b.bytes.size() < kTemplateProbeBytes) b.Padding();
  // 3655 × 2008 + 792 = 7340032 bytes, which is 7/8 of 8388608. The literals repeat the packs
  // added above and have to be kept in step with them by hand.
  static_assert(3655 * 2008 + 792 == kTemplateProbeBytes / 8 * 7);
  return b.bytes;
}

TEST(SizeDisplay, TemplateFactorFromTheProbe) {
  TempDir dir;
  const std::string good = dir / "VTS_01_1.VOB";
  testing::WriteBytes(good, SevenEighthsTemplate());
  std::vector<uint8_t> short_bytes = SevenEighthsTemplate();
  // Cut by 2048 bytes with the rest unchanged, so the length alone decides.
  short_bytes.resize(kTemplateProbeBytes - 2048);
  const std::string short_tpl = dir / "short.VOB";
  testing::WriteBytes(short_tpl, short_bytes);

  const std::vector<double> estimates = {103478000.0, 4700000000.0};
  const struct {
    bool enabled;
    std::string path;
    double factor;
    long opens;
  } cases[] = {
      {true, good, 8.0 / 7.0, 1},
      {true, short_tpl, 1.0, 1},         // shorter than 8 MB
      {true, dir / "none.VOB", 1.0, 1},  // missing
      {false, good, 1.0, 0},             // the option off: nothing is read
      {false, dir / "none.VOB", 1.0, 0},
  };
  for (const auto& c : cases) {
    // A new Io for each case starts the count of opens at zero.
    platform::Io io;
    const SizeDisplay d =
        UpdateSizeDisplay(io, c.enabled, c.path, estimates, text::Language::Japanese);
    EXPECT_DOUBLE_EQ(d.factor, c.factor) << c.path;
    EXPECT_EQ(io.Calls(platform::IoOp::Open), c.opens) << c.path;
    EXPECT_EQ(d.text, SizeDisplayFor(estimates, c.factor, text::Language::Japanese));
  }
  // (103,478,000 + 4,700,000,000) × 8 / 7 bytes = 5.113 × 2^30.
  platform::Io io;
  EXPECT_EQ(UpdateSizeDisplay(io, true, good, estimates, text::Language::Japanese).text,
            "DVDｲﾒｰｼﾞのｻｲｽﾞ：5.113 GB");
  EXPECT_EQ(UpdateSizeDisplay(io, false, good, estimates, text::Language::Japanese).text,
            "DVDｲﾒｰｼﾞのｻｲｽﾞ：4.474 GB");
}

TEST(SizeDisplay, ReadErrorOfTheTemplateKeepsTheFactorOne) {
  TempDir dir;
  const std::string good = dir / "VTS_01_1.VOB";
  testing::WriteBytes(good, SevenEighthsTemplate());
  platform::Io io;
  io.InjectFault(platform::IoOp::Read, 1);
  // The injected fault hits the first read, giving 1; the second call reads the template afresh,
  // so a failed probe is not remembered.
  EXPECT_DOUBLE_EQ(SizeFactor(io, true, good), 1.0);
  EXPECT_DOUBLE_EQ(SizeFactor(io, true, good), 8.0 / 7.0);
}

}  // namespace
}  // namespace brisalto::app
