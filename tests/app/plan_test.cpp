// The plan of a build without writing: the disc-use line at the DVD-5 and DVD-9 edges,
// the words for each kind of conversion, and a plan that finds what the build would.
#include "app/plan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/author.h"
#include "app/schedule_load.h"
#include "audio/wave.h"
#include "support/test_support.h"

namespace brisalto::app {
namespace {

TEST(DiscUse, PercentRoundsUpAndTheSmallestDiscThatHoldsIt) {
  struct Case {
    uint64_t bytes;
    int percent;
    DiscUse::Fits fits;
  };
  // The share is rounded up, so a single byte already counts as 1 % and one byte over a full DVD-5
  // as 101 %. Exactly full still fits. The last case is 20 GiB, 20480 MB over 4482.6 MB, or 4.569,
  // which gives 457.
  const Case cases[] = {
      {0, 0, DiscUse::Fits::Dvd5},
      {1, 1, DiscUse::Fits::Dvd5},
      {kDvd5Bytes / 2, 50, DiscUse::Fits::Dvd5},
      {kDvd5Bytes - 1, 100, DiscUse::Fits::Dvd5},
      {kDvd5Bytes, 100, DiscUse::Fits::Dvd5},
      {kDvd5Bytes + 1, 101, DiscUse::Fits::Dvd9},
      {kDvd9Bytes, 182, DiscUse::Fits::Dvd9},
      {kDvd9Bytes + 1, 182, DiscUse::Fits::Neither},
      {20ull << 30, 457, DiscUse::Fits::Neither},
  };
  for (const Case& c : cases) {
    const DiscUse use = DiscUseOf(c.bytes);
    EXPECT_EQ(use.percent_of_dvd5, c.percent) << c.bytes;
    EXPECT_EQ(use.fits, c.fits) << c.bytes;
  }
  // MB here means 1,048,576 bytes: 832,465,306 bytes are 793.9 MB, and 17.7 % of a DVD-5 is shown
  // as 18.
  EXPECT_EQ(DiscUseText(832465306, text::Language::English),
            "  793.9 MB — 18 % of a DVD-5 (4.7 GB), fits");
  EXPECT_EQ(DiscUseText(kDvd5Bytes + 2048, text::Language::English),
            "  4482.6 MB — 101 % of a DVD-5, fits a DVD-9 (8.5 GB)");
  EXPECT_EQ(DiscUseText(kDvd9Bytes + 2048, text::Language::English),
            "  8152.0 MB — 182 % of a DVD-5, more than a DVD-9 (8.5 GB) holds");
  EXPECT_EQ(DiscUseText(kDvd5Bytes, text::Language::Japanese),
            "  4482.6 MB — DVD-5 (4.7 GB) の 100 %, 収まります");
}

TEST(Conversion, EachKindInWords) {
  const auto wave = [](int code, uint32_t rate) {
    TrackPlan t;
    t.code = code;
    t.rate = rate;
    return t;
  };
  // The rate is set twice, once on the track and once in its import details, so that the two agree
  // as they would for one file.
  const auto imported = [](int rate, int channels, int bits, bool floating, bool dithered) {
    TrackPlan t;
    t.code = audio::kWave48;
    t.imported = true;
    t.rate = static_cast<uint32_t>(rate);
    t.import.rate = rate;
    t.import.channels = channels;
    t.import.bits = bits;
    t.import.floating = floating;
    t.import.dithered = dithered;
    t.import.form = "FLAC";
    return t;
  };
  struct Case {
    TrackPlan track;
    int rate_conv_type;
    const char* words;
  };
  // The conversion type chooses the wording for a 44.1 kHz WAVE file, while imported files name
  // libsoxr whatever the type. Parts that do not change are left out: 48 kHz stereo at 16 bits has
  // just its container named, and so does a source with 0 bits.
  const Case cases[] = {
      {wave(audio::kWave48, 48000), 1, ""},
      {wave(audio::kWave441, 44100), 0, "44.1 kHz → 48 kHz (TYPE-I)"},
      {wave(audio::kWave441, 44100), 1, "44.1 kHz → 48 kHz (TYPE-II)"},
      {wave(audio::kWave441, 44100), 2, "44.1 kHz → 48 kHz (libsoxr)"},
      {imported(96000, 2, 24, false, true), 1, "24-bit 96 kHz → 16-bit 48 kHz (libsoxr, dithered)"},
      {imported(48000, 1, 16, false, false), 1, "mono → stereo"},
      {imported(44100, 1, 16, false, true), 1,
       "44.1 kHz → 48 kHz, mono → stereo (libsoxr, dithered)"},
      {imported(48000, 2, 32, true, true), 1, "32-bit float → 16-bit (dithered)"},
      {imported(48000, 2, 16, false, false), 1, "FLAC → WAVE"},
      {imported(48000, 2, 0, false, true), 1, "FLAC → WAVE (dithered)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConversionText(c.track, c.rate_conv_type, text::Language::English), c.words)
        << c.words;
}

// The plan probes, times and estimates every track as the build does, and stops where
// the build would stop before writing.
TEST(PlanBuild, TitlesLengthsEstimatesAndTheBuildsRefusals) {
  testing::TempDir dir;
  Context ctx;
  ctx.project.ProgramFolder = dir.path();
  // The context needs a schedule before a plan is made; the built-in one spares the test a
  // schedule file.
  UseBuiltInSchedule(ctx.schedule);
  const auto wave = [&](const std::string& name, uint32_t rate, double seconds) {
    testing::WriteBytes(
        dir / name, testing::MakeWave(rate, 2, 16, testing::StereoSine(rate, 440, seconds, 0.2)));
    return dir / name;
  };
  ASSERT_TRUE(ctx.project.AddEntry({wave("a.wav", 48000, 2.0), wave("b.wav", 44100, 1.5)}, false));
  // The true makes this entry open a title of its own, which is why the plan has two titles.
  ASSERT_TRUE(ctx.project.AddEntry({wave("c.wav", 48000, 1.0)}, true));
  BuildPlan plan = PlanBuild(ctx, text::Language::English);
  ASSERT_TRUE(plan.ok()) << plan.refusal;
  ASSERT_EQ(plan.titles.size(), 2u);
  ASSERT_EQ(plan.titles[0].tracks.size(), 2u);
  EXPECT_DOUBLE_EQ(plan.titles[0].tracks[0].seconds, 2.0);
  // Lengths are those of the source files, so the 44.1 kHz track counts its 1.5 s as recorded, and
  // the title adds up to 2.0 + 1.5 = 3.5 s.
  EXPECT_DOUBLE_EQ(plan.titles[0].tracks[1].seconds, 1.5);
  EXPECT_EQ(plan.titles[0].tracks[1].code, audio::kWave441);
  EXPECT_DOUBLE_EQ(plan.titles[0].seconds, 3.5);
  // The estimate starts from the file size: 2 s at 192,000 bytes a second plus the 44-byte header,
  // 384,044 bytes.
  EXPECT_EQ(plan.titles[0].tracks[0].sectors,
            TrackEstimateSectors(2 * 192000 + 44, true, false, 0));
  EXPECT_EQ(plan.sectors, plan.titles[0].sectors + plan.titles[1].sectors);

  // A track gone since it was added, and a caption file the build would refuse.
  std::filesystem::remove(dir / "c.wav");
  // Files are looked at again for each plan, so one removed after it was added is found now, and
  // the refusal names it.
  plan = PlanBuild(ctx, text::Language::English);
  EXPECT_NE(plan.refusal.find("c.wav"), std::string::npos) << plan.refusal;
  // Puts the missing track back, so that the next refusal can come from the caption file alone.
  wave("c.wav", 48000, 1.0);
  // The caption file is found by sharing the track's base name: a.atr belongs to a.wav. The line
  // @BAD is what makes it unacceptable.
  testing::WriteText(dir / "a.atr", "@START\n@BAD\n");
  plan = PlanBuild(ctx, text::Language::English);
  EXPECT_NE(plan.refusal.find("a.atr"), std::string::npos) << plan.refusal;
}

}  // namespace
}  // namespace brisalto::app
