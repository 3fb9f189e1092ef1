// A template made without this program: ffmpeg encodes a moving test picture as MPEG-2
// with 48 kHz LPCM into a DVD program stream, dvdauthor authors it into a VIDEO_TS. The
// probe must accept its VTS_01_1.VOB, the template multiplexer must lay two tracks over
// it, and ffmpeg must decode the result: moving pictures and, bit for bit, the tracks.
#include "vob/template_mux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/context.h"
#include "integration/dvd_template.h"
#include "support/test_support.h"
#include "vob/template_probe.h"

namespace brisalto::vob {
namespace {

using brisalto::testing::MakeDvdauthorTemplate;
using brisalto::testing::MakeWave;
using brisalto::testing::Quote;
using brisalto::testing::ReadBytes;
using brisalto::testing::RunCommand;
using brisalto::testing::StereoSine;
using brisalto::testing::TempDir;
using brisalto::testing::WriteBytes;

class RealTemplate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // 14 s of testsrc at a constant 7 Mbit/s beside LPCM: well over the probe's 8 MB.
    const std::string failed = MakeDvdauthorTemplate(dir_->path(), "720x480", {{14, ""}});
    ASSERT_EQ(failed, "");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string TemplatePath() { return *dir_ / "dvd/VIDEO_TS/VTS_01_1.VOB"; }

  static TempDir* dir_;
};

TempDir* RealTemplate::dir_ = nullptr;

TEST_F(RealTemplate, ProbeFindsThePictureSizeAndTheLpcm) {
  Context ctx;
  TemplateInfo info;
  ASSERT_EQ(ProbeTemplate(ctx.io, TemplatePath(), info), ProbeResult::Ok);
  EXPECT_EQ(info.TemplateWidth, 720);
  EXPECT_EQ(info.TemplateHeight, 480);
  // 48 kHz × 4 bytes a second, in a stream of about 8.5 Mbit/s: roughly one byte in six.
  EXPECT_GT(info.ByteCount, static_cast<int64_t>(kTemplateProbeBytes / 10));
  EXPECT_LT(info.ByteCount, static_cast<int64_t>(kTemplateProbeBytes / 3));
}

TEST_F(RealTemplate, MultiplexedTracksDecodeToMovingPicturesAndTheTracksBitForBit) {
  TempDir work;
  const std::string out = work / "out/";
  std::filesystem::create_directory(out);
  // Two tracks of 3 s and 2 s with different tones.
  std::vector<std::vector<uint8_t>> data;
  std::vector<std::string> tracks;
  for (int i = 0; i < 2; ++i) {
    std::vector<uint8_t> wav =
        MakeWave(48000, 2, 16, StereoSine(48000, 500.0 + 300 * i, 3.0 - i, 0.5));
    const std::string path = work / ("track" + std::to_string(i) + ".wav");
    WriteBytes(path, wav);
    data.emplace_back(wav.begin() + 44, wav.end());
    tracks.push_back(path);
  }

  Context ctx;
  ctx.project.ProgramFolder = work.path();
  ctx.project.OutputFolder = out;
  ctx.project.TemplatePath = TemplatePath();
  ASSERT_TRUE(ctx.project.AddEntry(tracks, false));
  ASSERT_EQ(FormTitles(ctx.project, ctx.build.titles), TitleFormResult::Ok);
  ASSERT_EQ(ctx.vob_writer.Start(ctx.io, out, 1), kVobOk);
  NoCaptions captions;
  ASSERT_EQ(MuxTitleFromTemplate(ctx.title_job(), 0, captions), Code::Ok);
  ASSERT_EQ(ctx.vob_writer.Finish(), kVobOk);
  const std::string vob = out + VobFileName(1, 1);

  // One chapter per track; a VOBU table over the whole file.
  const TitleLayout& layout = ctx.build.layouts[0];
  ASSERT_GE(layout.PrgNum, 2);
  int chapters = 0;
  for (int p = 0; p < layout.PrgNum; ++p) chapters += layout.cells[p].PrgChapterFlg;
  EXPECT_EQ(chapters, 2);
  EXPECT_EQ(ctx.build.vobu.VobuSector[ctx.build.vobu.VobuCount] * 2048LL,
            static_cast<long long>(std::filesystem::file_size(vob)));

  // The audio, decoded by ffmpeg, is the two tracks in order, each followed by the
  // silence that completes its last template VOBU.
  const std::string raw = work / "audio.raw";
  std::string err;
  ASSERT_EQ(RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + Quote(vob) +
                           " -map 0:a:0 -c:a pcm_s16le -f s16le " + Quote(raw),
                       nullptr, &err),
            0)
      << err;
  std::vector<uint8_t> pcm = ReadBytes(raw);
  ASSERT_GT(pcm.size(), data[0].size() + data[1].size());
  EXPECT_TRUE(std::equal(data[0].begin(), data[0].end(), pcm.begin())) << "first track";
  // The second track starts where the first track's VOBUs end: after its silent tail.
  auto second = std::search(pcm.begin() + static_cast<long>(data[0].size()), pcm.end(),
                            data[1].begin(), data[1].begin() + 4096);
  ASSERT_NE(second, pcm.end()) << "second track";
  EXPECT_TRUE(std::all_of(pcm.begin() + static_cast<long>(data[0].size()), second,
                          [](uint8_t b) { return b == 0; }));
  ASSERT_GE(pcm.end() - second, static_cast<long>(data[1].size()));
  EXPECT_TRUE(std::equal(data[1].begin(), data[1].end(), second)) << "second track";

  // The video: frames for both tracks (5 s at 29.97 frames a second, each track rounded
  // up to whole VOBUs), bright, and moving.
  const std::string gray = work / "video.gray";
  ASSERT_EQ(
      RunCommand(
          "ffmpeg -nostdin -hide_banner -loglevel error -y -i " + Quote(vob) +
              " -map 0:v:0 -fps_mode passthrough -vf scale=180:120 -pix_fmt gray -f rawvideo " +
              Quote(gray),
          nullptr, &err),
      0)
      << err;
  std::vector<uint8_t> frames = ReadBytes(gray);
  const size_t frame = 180 * 120;
  const size_t count = frames.size() / frame;
  EXPECT_GE(count, 140u);
  size_t bright = 0, moved = 0;
  for (size_t f = 0; f < count; ++f) {
    const uint8_t* p = frames.data() + f * frame;
    double sum = 0;
    for (size_t i = 0; i < frame; ++i) sum += p[i];
    bright += sum / frame > 40;
    if (f > 0) moved += !std::equal(p, p + frame, p - frame);
  }
  EXPECT_EQ(bright, count) << "no black frames";
  EXPECT_GE(moved, count / 2) << "the picture moves";
}

}  // namespace
}  // namespace brisalto::vob
