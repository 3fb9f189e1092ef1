// Caption pages encoded as subpicture packs, wrapped in a small program stream, decoded
// by ffmpeg: the stream must be found as a DVD subtitle stream and every decoded page
// must show the page's pixels, code for code, at the place they were drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/text_canvas.h"
#include "subtitle/subpicture.h"
#include "support/test_support.h"
#include "text/sjis.h"
#include "vob/pack.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;

// The colours the decoder is told for palette entries 0–3: the YCrCb entries of the
// title set's palette converted to RGB (BT.601, studio range).
std::array<uint32_t, 4> PaletteRgb() {
  const int ycrcb[4][3] = {
      {0x1D, 0x6B, 0xFF}, {0xE0, 0x80, 0x80}, {0xB3, 0x01, 0xAB}, {0x80, 0xDA, 0x80}};
  std::array<uint32_t, 4> out{};
  for (int i = 0; i < 4; ++i) {
    const double y = 1.164 * (ycrcb[i][0] - 16), cr = ycrcb[i][1] - 128, cb = ycrcb[i][2] - 128;
    auto clamp = [](double v) {
      return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v + 0.5));
    };
    out[i] = clamp(y + 1.596 * cr) << 16 | clamp(y - 0.813 * cr - 0.391 * cb) << 8 |
             clamp(y + 2.018 * cb);
  }
  return out;
}

std::string PaletteOption(const std::array<uint32_t, 4>& rgb) {
  std::string s;
  for (int i = 0; i < 16; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06x", i < 4 ? rgb[static_cast<size_t>(i)] : 0u);
    if (i) s += ",";
    s += buf;
  }
  return s;
}

class SubpictureDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand("ffmpeg -version >/dev/null 2>&1 && ffprobe -version >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "ffmpeg is not installed";
  }
  testing::TempDir dir;
};

TEST_F(SubpictureDecodeTest, FfmpegShowsEachPageAsDrawn) {
  subtitle::CaptionPages pages;
  auto add_page = [&](uint32_t time, int x, int y, std::vector<subtitle::CaptionLine> lines) {
    subtitle::CaptionPage p;
    p.Time = time;
    p.X = x;
    p.Y = y;
    p.FirstLine = static_cast<int>(pages.lines.size());
    p.LineCount = static_cast<int>(lines.size());
    pages.pages.push_back(p);
    for (auto& l : lines) pages.lines.push_back(l);
  };
  add_page(
      0, 60, 300,
      {{text::Utf8ToCp932("字幕の表示試験です。"), 1}, {text::Utf8ToCp932("二行目は別の色"), 3}});
  add_page(180000, 200, 100, {{text::Utf8ToCp932("次のページ（ＡＢＣ）"), 2}});
  add_page(360000, 40, 30, {});  // an empty page ends the second one

  platform::TextCanvas canvas;
  AuthoringSettings settings;
  settings.WinDvdMode = 1;
  settings.CapBackColor = 0;  // transparent background
  std::vector<std::vector<uint8_t>> code_maps;
  std::vector<uint8_t> stream;
  uint32_t scr = 0;
  for (int i = 0; i < pages.PageCount(); ++i) {
    subtitle::RenderPage(canvas, pages, i);
    std::vector<uint8_t> codes(720 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 720; ++x) {
        platform::Rgb p = canvas.PixelAt(x, y);
        codes[static_cast<size_t>(y * 720 + x)] = subtitle::PixelCode(p.b, p.g, p.r);
      }
    code_maps.push_back(std::move(codes));
    subtitle::EncodedPage out;
    ASSERT_EQ(subtitle::EncodePage(canvas, settings, pages, i, out), subtitle::kEncodeOk);
    // Stamped as the multiplexer does: one SCR for every pack, the PTS in the first.
    const uint32_t pts = 5400 + pages.pages[static_cast<size_t>(i)].Time;
    scr = pts - 1000;
    for (size_t k = 0; k < out.packs.size(); ++k) {
      vob::WriteScr(out.packs[k].data(), scr, 0);
      if (k == 0) vob::WritePts(out.packs[k].data(), subtitle::kSpuPts, pts);
      stream.insert(stream.end(), out.packs[k].begin(), out.packs[k].end());
    }
  }
  const std::string vob = dir / "subtitles.vob";
  testing::WriteBytes(vob, stream);

  std::string out;
  ASSERT_EQ(
      RunCommand("ffprobe -v error -show_entries stream=codec_name,id -of csv=p=0 " + Quote(vob),
                 &out),
      0);
  EXPECT_NE(out.find("dvd_subtitle"), std::string::npos) << out;
  EXPECT_NE(out.find("0x20"), std::string::npos) << out;

  // Frames at 1.0 s (page 0) and 3.0 s (page 1) of the pages laid over a black picture.
  const auto palette = PaletteRgb();
  const std::string raw = dir / "frames.rgb";
  const std::string graph =
      "color=c=black:s=720x480:r=10:d=5,format=rgb24[bg];"
      "[bg][0:s:0]overlay=format=rgb:eof_action=pass,format=rgb24,"
      "select='eq(n\\,10)+eq(n\\,30)'";
  const std::string decode = "ffmpeg -v error -y -palette " + PaletteOption(palette) + " -i " +
                             Quote(vob) + " -filter_complex " + Quote(graph + "[v]") +
                             " -map '[v]' -fps_mode passthrough ";
  ASSERT_EQ(RunCommand(decode + "-f rawvideo -pix_fmt rgb24 " + Quote(raw), nullptr, &out), 0)
      << out;
  const std::string png = std::string(BRISALTO_BINARY_DIR) + "/subtitle_frame_%d.png";
  ASSERT_EQ(RunCommand(decode + Quote(png), nullptr, &out), 0) << out;

  const std::vector<uint8_t> frames = testing::ReadBytes(raw);
  ASSERT_EQ(frames.size(), 2u * 720 * 480 * 3);
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    const std::vector<uint8_t>& codes = code_maps[static_cast<size_t>(f)];
    int text_pixels = 0, wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 720; ++x) {
        uint8_t code = codes[static_cast<size_t>(y * 720 + x)];
        if (y < 2 || y > 477) code = 0;  // outside the display area
        const uint32_t want = code ? palette[code] : 0;
        const uint8_t* p = frames.data() + (static_cast<size_t>(f) * 480 * 720 + y * 720 + x) * 3;
        const uint32_t got = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        if (code) ++text_pixels;
        if (got != want && ++wrong <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " got " << got << " want "
                        << want;
      }
    }
    EXPECT_GT(text_pixels, 1000);
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace brisalto
