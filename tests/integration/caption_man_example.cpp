// The EXAMPLE of the caption file manual page, taken from the page as it is installed,
// saved as a track's caption file and authored by the command line: every page must
// reach the VOB at its time and show its lines in their colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "subtitle_frames.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;

// The text between ".EX" and ".EE" after ".SH EXAMPLE", with the escapes a man page
// uses for plain characters undone.
std::string ManPageExample(const std::string& page) {
  const size_t section = page.find("\n.SH EXAMPLE\n");
  if (section == std::string::npos) return {};
  const size_t start = page.find("\n.EX\n", section);
  const size_t end = page.find("\n.EE\n", start);
  if (start == std::string::npos || end == std::string::npos) return {};
  const std::string body = page.substr(start + 5, end - start - 4);
  const struct {
    std::string_view from, to;
  } escapes[] = {{"\\-", "-"}, {"\\(dq", "\""}, {"\\e", "\\"}, {"\\&", ""}};
  std::string out;
  for (size_t i = 0; i < body.size();) {
    bool replaced = false;
    for (const auto& e : escapes) {
      if (body.compare(i, e.from.size(), e.from) == 0) {
        out += e.to;
        i += e.from.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += body[i++];
  }
  return out;
}

TEST(CaptionManExample, TheManualsExampleBuildsAndShowsEveryPage) {
  testing::TempDir dir, home;
  const std::vector<uint8_t> page =
      testing::ReadBytes(BRISALTO_SOURCE_DIR "/man/brisalto-captions.5");
  const std::string example = ManPageExample(std::string(page.begin(), page.end()));
  ASSERT_NE(example.find("@START\n"), std::string::npos) << example;
  const std::string track = dir / "01_morning.wav";
  testing::WriteBytes(track,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 15.0, 0.3)));
  testing::WriteText(dir / "01_morning.atr", example);  // UTF-8, as the page is written
  std::string out, err;
  ASSERT_EQ(RunCommand("BRISALTO_LANG=en BRISALTO_HOME=" + Quote(home.path()) + " " +
                           Quote(BRISALTO_CLI) + " author --yes -o " + Quote(dir / "VIDEO_TS") +
                           " " + Quote(track),
                       &out, &err),
            0)
      << err;
  if (RunCommand("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
  const std::string vob = dir / "VIDEO_TS/VTS_01_1.VOB";

  // The three pages at 0.5, 6 and 12 seconds on the stream's clock, within a frame, each
  // one picture.
  ASSERT_EQ(RunCommand("ffprobe -v error -select_streams s -show_frames -show_entries "
                       "subtitle=pts_time,num_rects -of csv=p=0 " +
                           Quote(vob),
                       &out),
            0);
  std::vector<double> times;
  for (size_t i = 0; i < out.size();) {
    size_t n = out.find('\n', i);
    if (n == std::string::npos) n = out.size();
    const std::string row = out.substr(i, n - i);
    if (!row.empty()) {
      times.push_back(std::stod(row));
      EXPECT_EQ(row.substr(row.find(',') + 1), "1") << row;
    }
    i = n + 1;
  }
  ASSERT_EQ(times.size(), 3u) << out;
  const double want[3] = {0.5, 6, 12};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(times[k], want[k], 1.0 / 30) << k;

  // Page 1: "朝の歌" in colour 1 over the credits in colour 2; page 2 the same lines in
  // colours 3 and 1, from y = 360 down. (ffmpeg clears the last page of a stream at its
  // end, so page 3 is seen as the picture above only.)
  const std::vector<uint8_t> frames = testing::SubtitleFrames(
      vob, {3, 9}, std::string(BRISALTO_BINARY_DIR) + "/caption_man_example_%d.png", &err);
  ASSERT_EQ(frames.size(), 2 * testing::kFrameBytes) << err;
  const bool shown[2][3] = {{true, true, false}, {true, false, true}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const testing::FrameColours c = testing::CountColours(frames.data() + k * testing::kFrameBytes);
    for (int colour = 1; colour <= 3; ++colour)
      EXPECT_EQ(c.count[colour] > 200, shown[k][colour - 1]) << colour << ": " << c.count[colour];
    EXPECT_GE(c.top, 360);
  }
}

}  // namespace
}  // namespace brisalto
