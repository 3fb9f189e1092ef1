// Tracks with caption files multiplexed into a VOB with the real caption source: the
// subtitle packs follow their audio pack with its SCR and PTS, ffprobe finds the DVD
// subtitle stream, and ffmpeg lays each page over the still picture where the caption
// file put it, in the page's colours. One frame is kept as a PNG in the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/context.h"
#include "platform/endian.h"
#include "platform/text_canvas.h"
#include "subtitle/caption_packs.h"
#include "support/test_support.h"
#include "text/sjis.h"
#include "vob/mux_title.h"
#include "vob/pack.h"
#include "vob/schedule_gen.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;

bool IsSubtitlePack(const uint8_t* p) {
  return GetBe32(p, 14) == 0x000001BD && p[23 + p[22]] == 0x20;
}
bool IsAudioPack(const uint8_t* p) { return GetBe32(p, 14) == 0x000001BD && p[23 + p[22]] == 0xA0; }

TEST(CaptionVob, PagesBecomeSubtitlesOverTheStillPicture) {
  if (RunCommand("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
  testing::TempDir work;
  const std::string out = work / "out/";
  std::filesystem::create_directory(out);
  const std::string track = work / "track.wav";
  testing::WriteBytes(track,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 5.0, 0.3)));
  testing::WriteText(work / "track.atr",
                     text::Utf8ToCp932("前書きは無視されます\n@START\n"
                                       "@TIME 0.5\n@POS 60, 340\n字幕の表示試験です。\n"
                                       "@COLOR 3\n二行目は別の色\n"
                                       "@TIME 3\n@DIFF 2, 1\n"
                                       "@TIME 4.5\n"));

  Context ctx;
  ctx.authoring.WinDvdMode = 1;
  ctx.authoring.CapBackColor = 0;
  ctx.schedule.bytes =
      vob::GenerateSchedule({8 * vob::kAudioBytesPerSecond, vob::ScheduleEnd::OneVobuMore});
  ctx.project.ProgramFolder = work.path();
  ctx.project.OutputFolder = out;
  ASSERT_TRUE(ctx.project.AddEntry({track}, false));
  ASSERT_EQ(FormTitles(ctx.project, ctx.build.titles), TitleFormResult::Ok);
  const std::string vob = out + VobFileName(1, 1);
  ASSERT_EQ(ctx.vob_writer.Start(ctx.io, out, 1), vob::kVobOk);
  platform::TextCanvas canvas;
  subtitle::CaptionState state;
  subtitle::SetUpCaptionCanvas(canvas, state);
  subtitle::CaptionPacks captions(ctx.io, ctx.authoring, ctx.project.SRC_SrcFName, canvas, state);
  ASSERT_EQ(vob::MuxTitle(ctx.title_job(), 0, captions), Code::Ok);
  ASSERT_EQ(ctx.vob_writer.Finish(), vob::kVobOk);

  // Three pages, each a run of subtitle packs right after an audio pack whose PTS is past
  // the page's time, all of the run with that pack's SCR, the first with its PTS.
  const std::vector<uint8_t> bytes = testing::ReadBytes(vob);
  ASSERT_EQ(bytes.size() % 2048, 0u);
  const size_t packs = bytes.size() / 2048;
  std::vector<uint64_t> page_pts;
  for (size_t i = 1; i < packs; ++i) {
    const uint8_t* p = bytes.data() + i * 2048;
    const uint8_t* before = p - 2048;
    if (!IsSubtitlePack(p) || IsSubtitlePack(before)) continue;
    ASSERT_TRUE(IsAudioPack(before)) << i;
    const uint64_t pts = vob::ReadPts(before, 23);
    EXPECT_EQ(vob::ReadPts(p, 23), pts);
    page_pts.push_back(pts);
    for (size_t k = i; k < packs && IsSubtitlePack(bytes.data() + k * 2048); ++k) {
      EXPECT_TRUE(std::equal(before + 4, before + 11, bytes.data() + k * 2048 + 4)) << k;
    }
  }
  ASSERT_EQ(page_pts.size(), 3u);
  const uint64_t page_ticks[3] = {45000, 270000, 405000};
  for (int k = 0; k < 3; ++k) {
    EXPECT_GT(page_pts[k], page_ticks[k]);
    EXPECT_LE(page_pts[k], page_ticks[k] + 2 * 941);  // within two audio packs
  }

  std::string text;
  ASSERT_EQ(RunCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 " + Quote(vob),
                       &text),
            0);
  EXPECT_NE(text.find("dvd_subtitle"), std::string::npos) << text;

  // Frames at 2 s and 4 s: the first two pages' pixels, as a fresh canvas draws them, in
  // the palette's colours over black. (ffmpeg shows a page only until its stop time, so
  // the empty third page is there to give the second one a stop.) The still picture is
  // one frame; it is repeated to lay the pages over.
  const uint32_t palette[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  const std::string pal = "000000,ff0000,00ff00,0000ff,0,0,0,0,0,0,0,0,0,0,0,0";
  const std::string graph =
      "[0:v:0]loop=loop=200:size=1,fps=10,format=rgb24[pic];[pic][0:s:0]overlay=format=rgb,format="
      "rgb24,"
      "select='eq(n\\,20)+eq(n\\,40)'[v]";
  const std::string decode = "ffmpeg -nostdin -v error -y -palette " + pal + " -i " + Quote(vob) +
                             " -filter_complex " + Quote(graph) +
                             " -map '[v]' -fps_mode passthrough ";
  const std::string raw = work / "frames.rgb";
  ASSERT_EQ(RunCommand(decode + "-f rawvideo " + Quote(raw), nullptr, &text), 0) << text;
  const std::string png = std::string(BRISALTO_BINARY_DIR) + "/caption_vob_frame_%d.png";
  ASSERT_EQ(RunCommand(decode + Quote(png), nullptr, &text), 0) << text;
  const std::vector<uint8_t> frames = testing::ReadBytes(raw);
  const size_t frame = 720 * 480 * 3;
  ASSERT_EQ(frames.size(), 2 * frame);

  platform::TextCanvas fresh;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    subtitle::RenderPage(fresh, state.result, k);
    const uint8_t* f = frames.data() + k * frame;
    int text_pixels = 0, wrong = 0;
    for (int y = 2; y <= 477; ++y) {
      for (int x = 0; x < 720; ++x) {
        platform::Rgb c = fresh.PixelAt(x, y);
        const uint8_t code = subtitle::PixelCode(c.b, c.g, c.r);
        const uint8_t* p = f + (static_cast<size_t>(y) * 720 + x) * 3;
        const uint32_t want = palette[code];
        const int dr = p[0] - static_cast<int>(want >> 16),
                  dg = p[1] - static_cast<int>((want >> 8) & 0xFF),
                  db = p[2] - static_cast<int>(want & 0xFF);
        text_pixels += code != 0;
        if (dr * dr + dg * dg + db * db > 3 * 16 * 16) ++wrong;
      }
    }
    EXPECT_GT(text_pixels, 1000);
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace brisalto
