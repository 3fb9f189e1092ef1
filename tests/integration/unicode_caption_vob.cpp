// A UTF-8 caption file of Latin, Cyrillic and Hangul pages authored by the command line:
// ffmpeg finds each page at its time and shows its lines where the file put them, in
// their colours. The three frames are kept as PNGs in the build tree
// (unicode_caption_1.png Latin, _2 Cyrillic, _3 Hangul).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "subtitle_frames.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;

TEST(UnicodeCaptionVob, LatinCyrillicAndHangulPagesOverTheStill) {
  testing::TempDir dir, home;
  const std::string track = dir / "song.wav";
  testing::WriteBytes(track,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 10.0, 0.3)));
  testing::WriteText(
      dir / "song.atr",
      "Lyrics\n@START\n"
      "@TIME 1\n@POS 60, 330\nCafé au lait, déjà vu\n@COLOR 2\nGrüße, Zażółć gęślą jaźń\n"
      "@TIME 4\n@COLOR 3\nСъешь же ещё этих\n@COLOR 1\nмягких французских булок\n"
      "@TIME 7\n@FONT=\"Noto Sans CJK KR\", 40\n@POS 100, 360\n@COLOR 2\n"
      "다람쥐 헌 쳇바퀴에 타고파\n"
      "@TIME 9\n");
  std::string out, err;
  ASSERT_EQ(RunCommand("BRISALTO_HOME=" + Quote(home.path()) + " " + Quote(BRISALTO_CLI) +
                           " author --yes -o " + Quote(dir / "VIDEO_TS") + " " + Quote(track),
                       &out, &err),
            0)
      << err;
  if (RunCommand("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  const std::vector<uint8_t> frames =
      testing::SubtitleFrames(dir / "VIDEO_TS/VTS_01_1.VOB", {2.5, 5.5, 8.5},
                              std::string(BRISALTO_BINARY_DIR) + "/unicode_caption_%d.png", &err);
  ASSERT_EQ(frames.size(), 3 * testing::kFrameBytes) << err;
  struct Want {
    int red, green, blue;  // which colours have text
    int top, bottom;       // the rows the text lies within
  } want[3] = {{1, 1, 0, 330, 330 + 2 * 32}, {1, 0, 1, 330, 330 + 2 * 32}, {0, 1, 0, 360, 400}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const testing::FrameColours c = testing::CountColours(frames.data() + k * testing::kFrameBytes);
    EXPECT_EQ(c.count[1] > 300, want[k].red == 1) << c.count[1];
    EXPECT_EQ(c.count[2] > 300, want[k].green == 1) << c.count[2];
    EXPECT_EQ(c.count[3] > 300, want[k].blue == 1) << c.count[3];
    EXPECT_GE(c.top, want[k].top);
    EXPECT_LE(c.bottom, want[k].bottom);
  }
}

}  // namespace
}  // namespace brisalto
