// Timed lyrics beside the tracks, authored by the command line: ffmpeg's subtitle decoder
// finds every page at its stamp within a frame, a cue's end clears the picture, and the
// karaoke pages of word stamps show the sung words in colour 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "subtitle_frames.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;

// The subtitle pages' times on the stream's clock, each with its count of pictures.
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

TEST(LyricsVob, PagesLandAtTheirStampsAndKaraokeColoursTheSungWords) {
  if (RunCommand("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
  testing::TempDir dir, home;
  const std::string a = dir / "a.wav", b = dir / "b.wav";
  for (const std::string& t : {a, b})
    testing::WriteBytes(t,
                        testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 8.0, 0.3)));
  testing::WriteText(dir / "a.lrc",
                     "[ti:Test]\r\n[offset:+200]\r\n[00:01.20]Première ligne\r\n"
                     "[00:03.20]<00:03.20>Sing <00:04.70>along\r\n[00:06.20]\r\n");
  testing::WriteText(dir / "b.srt",
                     "\xEF\xBB\xBF"
                     "1\n00:00:00,700 --> 00:00:02,300\nПервая\n\n"
                     "2\n00:00:04,000 --> 00:00:05,500\n<i>두 번째</i>\n");
  std::string out, err;
  ASSERT_EQ(RunCommand("BRISALTO_HOME=" + Quote(home.path()) + " " + Quote(BRISALTO_CLI) +
                           " author --yes --lyrics-size 40 -o " + Quote(dir / "VIDEO_TS") + " " +
                           Quote(a) + " -t " + Quote(b),
                       &out, &err),
            0)
      << err;

  // On the clock the pages are timed by: the track starts at 0. (A clearing page is a
  // picture too, of the background code only.)
  const std::vector<std::pair<double, int>> want_a = {{1.0, 1}, {3.0, 1}, {4.5, 1}, {6.0, 0}};
  const std::vector<std::pair<double, int>> want_b = {{0.7, 1}, {2.3, 0}, {4.0, 1}, {5.5, 0}};
  for (const auto& [vob, want] : {std::pair{dir / "VIDEO_TS/VTS_01_1.VOB", want_a},
                                  std::pair{dir / "VIDEO_TS/VTS_02_1.VOB", want_b}}) {
    SCOPED_TRACE(vob);
    const auto got = PageTimes(vob);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_NEAR(got[k].first, want[k].first, 1.0 / 30) << k;
    }
  }

  // Frames of the first title: the line in colour 1, then "Sing " sung in colour 2 with
  // "along" still in colour 1, then both words sung; centred at the bottom of the
  // title-safe area.
  const std::vector<uint8_t> frames =
      testing::SubtitleFrames(dir / "VIDEO_TS/VTS_01_1.VOB", {2.0, 4.0, 5.5},
                              std::string(BRISALTO_BINARY_DIR) + "/lyrics_%d.png", &err);
  ASSERT_EQ(frames.size(), 3 * testing::kFrameBytes) << err;
  const bool red[3] = {true, true, false}, green[3] = {false, true, true};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const testing::FrameColours c = testing::CountColours(frames.data() + k * testing::kFrameBytes);
    EXPECT_EQ(c.count[1] > 200, red[k]) << c.count[1];
    EXPECT_EQ(c.count[2] > 200, green[k]) << c.count[2];
    EXPECT_GE(c.top, 432 - 40);
    EXPECT_LE(c.bottom, 432 + 10);
  }
}

// Stamps past their track's end are said in the final message, one line per lyrics line,
// in the run's language; the pages the tracks reach are not.
TEST(LyricsVob, StampsPastTheTrackEndAreWarnedAbout) {
  testing::TempDir dir, home;
  const std::string a = dir / "a.wav", b = dir / "b.wav";
  for (const std::string& t : {a, b})
    testing::WriteBytes(t,
                        testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 3.0, 0.3)));
  testing::WriteText(dir / "a.lrc",
                     "[00:01.00]In time\n[00:05.00]Too late\n"
                     "[00:06.50]<00:06.50>Word <00:07.00>by <00:07.50>word\n[01:02.25]\n");
  testing::WriteText(dir / "b.srt",
                     "1\n00:00:00,500 --> 00:00:01,000\nFirst\n\n"
                     "2\n00:00:10,000 --> 00:00:11,000\nLate cue\n");
  struct Case {
    const char* lang;
    std::vector<std::string> lines;
  } cases[] = {
      {"en",
       {"warning: " + (dir / "a.lrc") +
            " line 2 (at 0:05.00) lies past the end of its track "
            "and is not shown.",
        "warning: " + (dir / "a.lrc") +
            " line 3 (at 0:06.50) lies past the end of its track "
            "and is not shown.",
        "warning: " + (dir / "b.srt") +
            " line 7 (at 0:10.00) lies past the end of its track "
            "and is not shown."}},
      {"ja",
       {"警告: " + (dir / "a.lrc") + " の 2 行目（0:05.00）は曲の終わりより後なので表示されません.",
        "警告: " + (dir / "a.lrc") + " の 3 行目（0:06.50）は曲の終わりより後なので表示されません.",
        "警告: " + (dir / "b.srt") +
            " の 7 行目（0:10.00）は曲の終わりより後なので表示されません."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    std::string out, err;
    ASSERT_EQ(RunCommand("BRISALTO_HOME=" + Quote(home.path()) + " BRISALTO_LANG=" + c.lang + " " +
                             Quote(BRISALTO_CLI) + " author --yes -o " +
                             Quote(dir / ("VIDEO_TS_" + std::string(c.lang))) + " " + Quote(a) +
                             " " + Quote(b),
                         &out, &err),
              0)
        << err;
    for (const std::string& line : c.lines) EXPECT_NE(err.find(line), std::string::npos) << err;
    size_t warnings = 0;
    for (size_t at = err.find(c.lines[0].substr(0, 6)); at != std::string::npos;
         at = err.find(c.lines[0].substr(0, 6), at + 1))
      ++warnings;
    EXPECT_EQ(warnings, c.lines.size()) << err;
  }
}

}  // namespace
}  // namespace brisalto
