// The still picture as real decoders see it: ffprobe reads its parameters from the
// elementary stream and the three packs, ffmpeg decodes it to a black frame.
#include "vob/still_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;

bool HaveFfmpeg() {
  // The shell chain gives 0 only when both tools run, so a machine lacking either one skips these
  // tests instead of failing them.
  return RunCommand("ffmpeg -version >/dev/null 2>&1 && ffprobe -version >/dev/null 2>&1") == 0;
}

TEST(StillPictureDecoding, FfprobeSeesMainProfile720x480) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
  testing::TempDir dir;
  testing::WriteBytes(dir / "still.m2v", vob::StillPictureStream());
  std::string out;
  ASSERT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                       "stream=codec_name,profile,level,width,height,display_aspect_ratio,"
                       "r_frame_rate,pix_fmt -of default=nw=1 " +
                           Quote(dir / "still.m2v"),
                       &out),
            0);
  // Each field is looked for on its own, so the order in which ffprobe prints them does not
  // matter.
  for (const char* want :
       {"codec_name=mpeg2video", "profile=Main", "level=8", "width=720", "height=480",
        "display_aspect_ratio=4:3", "r_frame_rate=30000/1001", "pix_fmt=yuv420p"})
    EXPECT_NE(out.find(want), std::string::npos) << want << " in\n" << out;
}

TEST(StillPictureDecoding, ThePacksDecodeToOneBlackFrame) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
  testing::TempDir dir;
  std::vector<uint8_t> stream;
  // A program stream is its packs back to back, so they are joined in order with nothing between
  // them.
  for (const vob::Pack& p : vob::StillPicturePacks())
    stream.insert(stream.end(), p.begin(), p.end());
  testing::WriteBytes(dir / "still.vob", stream);
  std::string err;
  // Naming the mpeg demuxer keeps ffmpeg from having to guess the format of so short a file.
  ASSERT_EQ(RunCommand("ffmpeg -v error -f mpeg -i " + Quote(dir / "still.vob") +
                           " -f rawvideo -pix_fmt yuv420p -y " + Quote(dir / "frame.yuv"),
                       nullptr, &err),
            0)
      << err;
  std::vector<uint8_t> frame = testing::ReadBytes(dir / "frame.yuv");
  // In yuv420p that is 345,600 luma bytes and two chroma planes of 86,400 each, 518,400 in all; a
  // second frame would double it.
  ASSERT_EQ(frame.size(), 720u * 480 * 3 / 2);  // exactly one picture
  size_t luma = 720 * 480;
  // Video-range black is luma 16 with both chroma planes at the neutral 128. ASSERT stops at the
  // first wrong byte rather than reporting thousands.
  for (size_t i = 0; i < luma; ++i) ASSERT_EQ(frame[i], 16) << i;
  for (size_t i = luma; i < frame.size(); ++i) ASSERT_EQ(frame[i], 128) << i;

  std::string out;
  ASSERT_EQ(RunCommand("ffprobe -v error -show_entries stream=codec_name,width,height,start_time "
                       "-of default=nw=1 " +
                           Quote(dir / "still.vob"),
                       &out),
            0);
  EXPECT_NE(out.find("codec_name=mpeg2video"), std::string::npos) << out;
  // The PTS counts a 90 kHz clock: 5400 / 90000 = 0.06 s.
  EXPECT_NE(out.find("start_time=0.060000"), std::string::npos) << out;  // PTS 5400
}

}  // namespace
}  // namespace brisalto
