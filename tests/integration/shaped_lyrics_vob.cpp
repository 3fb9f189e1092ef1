// Lyrics in Arabic, Hebrew and Hindi authored by the command line: their letters are shaped
// (joined, reordered) and run in their direction, as ffmpeg shows the pages over the still.
// The Arabic line is sung word by word: its first word, sung, is the one on the right. The
// three frames are kept as PNGs in the build tree (shaped_lyrics_1.png Arabic, _2 Hebrew,
// _3 Hindi).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text_canvas.h"
#include "subtitle_frames.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;

TEST(ShapedLyricsVob, ArabicHebrewAndHindiPagesOverTheStill) {
  {
    platform::TextCanvas canvas;
    if (!canvas.CanShape()) GTEST_SKIP() << "HarfBuzz cannot be loaded";
  }
  testing::TempDir dir, home;
  const std::string track = dir / "song.wav";
  testing::WriteBytes(track,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 10.0, 0.3)));
  testing::WriteText(dir / "song.lrc",
                     "[ar:Nobody]\n"
                     "[00:01.00]<00:01.00>مرحبا <00:03.50>بالعالم\n"
                     "[00:04.00]שלום עולם, 2027\n"
                     "[00:07.00]नमस्ते दुनिया\n"
                     "[00:09.50]\n");
  std::string out, err;
  ASSERT_EQ(
      RunCommand("BRISALTO_HOME=" + Quote(home.path()) + " " + Quote(BRISALTO_CLI) +
                     " author --yes --subtitles -o " + Quote(dir / "VIDEO_TS") + " " + Quote(track),
                 &out, &err),
      0)
      << err;
  if (RunCommand("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  const std::vector<uint8_t> frames =
      testing::SubtitleFrames(dir / "VIDEO_TS/VTS_01_1.VOB", {2.5, 5.5, 8.5},
                              std::string(BRISALTO_BINARY_DIR) + "/shaped_lyrics_%d.png", &err);
  ASSERT_EQ(frames.size(), 3 * testing::kFrameBytes) << err;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const testing::FrameColours c = testing::CountColours(frames.data() + k * testing::kFrameBytes);
    EXPECT_GT(c.count[1], 300);  // the unsung text in red
    // One line of 36-pixel lyrics at the bottom of the title-safe area.
    EXPECT_GE(c.top, 432 - 36 - 4);
    EXPECT_LE(c.bottom, 432 + 8);
    // Centred across the picture (the Arabic line is red only on its left).
    if (k > 0) {
      EXPECT_LT(std::abs((c.left[1] + c.right[1]) / 2 - 360), 40);
    }
  }
  const testing::FrameColours arabic = testing::CountColours(frames.data());
  EXPECT_GT(arabic.count[2], 150);             // the sung word in green
  EXPECT_LT(arabic.right[1], arabic.left[2]);  // on the right of the word still to sing
}

}  // namespace
}  // namespace brisalto
