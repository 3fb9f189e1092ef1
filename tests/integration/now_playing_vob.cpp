// --now-playing, authored by the command line and judged by ffmpeg: a track without
// caption pages of its own shows "NN. Title — Artist" (its tags, else its file's name) at
// the bottom of the picture from its start for five seconds; a track with a caption file
// keeps its own pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "subtitle_frames.h"
#include "support/test_support.h"
#include "text/sjis.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;

std::vector<std::pair<double, int>> PageTimes(const std::string& vob) {
  std::string out;
  RunCommand(
      "ffprobe -v error -select_streams s -show_frames -show_entries "
      "subtitle=pts_time,num_rects -of csv=p=0 " +
          Quote(vob),
      &out);
  std::vector<std::pair<double, int>> times;
  for (size_t i = 0; i < out.size();) {
    size_t n = out.find('\n', i);
    if (n == std::string::npos) n = out.size();
    const std::string row = out.substr(i, n - i);
    if (row.find(',') != std::string::npos)
      times.push_back({std::stod(row), std::stoi(row.substr(row.find(',') + 1))});
    i = n + 1;
  }
  return times;
}

TEST(NowPlayingVob, ATrackWithoutCaptionsShowsItsNumberTitleAndArtistForFiveSeconds) {
  if (RunCommand("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
  testing::TempDir dir, home;
  const std::string plain = dir / "plain.wav", tagged = dir / "tagged.flac", own = dir / "own.wav";
  for (const std::string& t : {plain, own})
    testing::WriteBytes(t,
                        testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 8.0, 0.3)));
  ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -y -i " + Quote(plain) +
                       " -metadata title=\"Première\" -metadata artist=\"Band\" " + Quote(tagged)),
            0);
  testing::WriteText(dir / "own.atr", text::Utf8ToCp932("@START\n@TIME 2.0\n字幕\n@TIME 3.0\n"));
  std::string out, err;
  ASSERT_EQ(RunCommand("BRISALTO_HOME=" + Quote(home.path()) + " " + Quote(BRISALTO_CLI) +
                           " author --yes --import --now-playing -o " + Quote(dir / "VIDEO_TS") +
                           " " + Quote(tagged) + " -t " + Quote(plain) + " -t " + Quote(own),
                       &out, &err),
            0)
      << err;

  // The page from the track's start (its first audio pack), cleared after five seconds;
  // the caption file's own pages for the third.
  const std::vector<std::pair<double, int>> now = {{0.0, 1}, {5.0, 1}};
  const std::vector<std::pair<double, int>> own_pages = {{2.0, 1}, {3.0, 1}};
  for (const auto& [vob, want] : {std::pair{dir / "VIDEO_TS/VTS_01_1.VOB", now},
                                  std::pair{dir / "VIDEO_TS/VTS_02_1.VOB", now},
                                  std::pair{dir / "VIDEO_TS/VTS_03_1.VOB", own_pages}}) {
    SCOPED_TRACE(vob);
    const auto got = PageTimes(vob);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k].first, want[k].first, 0.1) << k;
  }

  // One line in colour 1 at the bottom of the title-safe area, centred, while it lasts;
  // the tagged track's label ("01. Première — Band") wider than the bare file name's
  // ("01. plain").
  std::vector<int> widths;
  for (const std::string& vob : {dir / "VIDEO_TS/VTS_01_1.VOB", dir / "VIDEO_TS/VTS_02_1.VOB"}) {
    SCOPED_TRACE(vob);
    const std::vector<uint8_t> frames =
        testing::SubtitleFrames(vob, {2.0, 6.0},
                                std::string(BRISALTO_BINARY_DIR) + "/now_playing_" +
                                    std::to_string(widths.size()) + "_%d.png",
                                &err);
    ASSERT_EQ(frames.size(), 2 * testing::kFrameBytes) << err;
    const testing::FrameColours shown = testing::CountColours(frames.data());
    EXPECT_GT(shown.count[1], 100);
    EXPECT_GE(shown.top, 432 - 40);
    EXPECT_LE(shown.bottom, 432 + 10);
    const int middle = (shown.left[1] + shown.right[1]) / 2;
    EXPECT_NEAR(middle, 360, 12);
    widths.push_back(shown.right[1] - shown.left[1]);
    const testing::FrameColours gone = testing::CountColours(frames.data() + testing::kFrameBytes);
    EXPECT_EQ(gone.count[1], 0);
  }
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_GT(widths[0], widths[1] + 60);
}

}  // namespace
}  // namespace brisalto
