// Extraction of discs made by other tools: a dvdauthor volume from ffmpeg-made VOBs with
// LPCM and several chapters, split at chapters; and a recording file whose clock starts
// again where a second recording follows, split at silences and clock breaks.
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "extract/vtsi_reader.h"
#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

constexpr double kBytesPerSecond = 192000;

bool HaveTools() { return RunCommand("{ command -v ffmpeg && command -v dvdauthor; }") == 0; }

// The samples of a WAVE file that ffmpeg wrote (its header may carry extra chunks).
std::vector<uint8_t> WaveData(const std::string& path) {
  std::vector<uint8_t> b = testing::ReadBytes(path);
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = GetLe32(b.data(), at + 4);
    if (std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4) ==
        "data")
      return {b.begin() + static_cast<long>(at) + 8,
              b.begin() + static_cast<long>(std::min<size_t>(b.size(), at + 8 + size))};
    at += 8 + size + (size & 1);
  }
  return {};
}

// A 48 kHz stereo WAVE file of `seconds` from two aevalsrc expressions (commas escaped).
void MakeSource(const std::string& path, const std::string& left, const std::string& right,
                double seconds) {
  std::string cmd =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i " +
      Quote("aevalsrc=" + left + "|" + right + ":s=48000:d=" + std::to_string(seconds)) +
      " -c:a pcm_s16le " + Quote(path);
  ASSERT_EQ(RunCommand(cmd), 0) << cmd;
}

// An NTSC DVD program stream with a black picture and the WAVE file as LPCM.
void MakeVob(const std::string& wave, double seconds, const std::string& out) {
  std::string cmd =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i " +
      Quote("color=c=black:s=720x480:r=30000/1001:d=" + std::to_string(seconds)) + " -i " +
      Quote(wave) +
      " -aspect 4:3 -c:v mpeg2video -b:v 1M -g 15 -c:a pcm_dvd -f dvd -muxrate 10080000 " +
      Quote(out);
  ASSERT_EQ(RunCommand(cmd), 0) << cmd;
}

std::string Cli(const TempDir& dir) {
  return "BRISALTO_HOME=" + Quote(dir / "home") + " " + Quote(BRISALTO_CLI);
}

std::vector<std::vector<uint8_t>> Tracks(const std::string& folder) {
  std::vector<std::vector<uint8_t>> tracks;
  for (unsigned n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Track%03u.wav", n);
    if (!testing::FileExists(folder + name)) break;
    std::vector<uint8_t> b = testing::ReadBytes(folder + name);
    EXPECT_GE(b.size(), 44u);
    EXPECT_EQ(b.size() >= 44 ? GetLe32(b.data(), 40) : 0, b.size() - 44) << name;
    tracks.emplace_back(b.begin() + 44, b.end());
  }
  return tracks;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& tracks) {
  std::vector<uint8_t> all;
  for (const auto& t : tracks) all.insert(all.end(), t.begin(), t.end());
  return all;
}

TEST(ExtractRoundTrip, DvdauthorVolumeComesBackOneTrackPerChapter) {
  if (!HaveTools()) GTEST_SKIP() << "ffmpeg and dvdauthor are needed";
  TempDir dir;
  const double seconds = 12;
  ASSERT_NO_FATAL_FAILURE(MakeSource(dir / "src.wav", "0.5*sin(2*PI*(200+50*t)*t)",
                                     "0.4*sin(2*PI*330*t+t*t)", seconds));
  ASSERT_NO_FATAL_FAILURE(MakeVob(dir / "src.wav", seconds, dir / "title.mpg"));
  const std::string dvd = dir / "dvd";
  ASSERT_EQ(RunCommand("VIDEO_FORMAT=NTSC dvdauthor -o " + Quote(dvd) + " -t -c 0,3,6,9 " +
                       Quote(dir / "title.mpg")),
            0);
  ASSERT_EQ(RunCommand("VIDEO_FORMAT=NTSC dvdauthor -o " + Quote(dvd) + " -T"), 0);
  const std::string video_ts = dvd + "/VIDEO_TS/";

  // The chapter sectors we read are those libdvdread finds for the programs' entry cells.
  ExtractionSources sources;
  platform::Io io;
  ASSERT_EQ(extract::ReadTitleSetInfo(io, video_ts, "VTS_01_0.IFO", sources),
            extract::TitleSetRead::Ok);
  std::vector<uint32_t> expected;
  dvd_reader_t* reader = DVDOpen(dvd.c_str());
  ASSERT_NE(reader, nullptr);
  ifo_handle_t* ifo = ifoOpen(reader, 1);
  ASSERT_NE(ifo, nullptr);
  for (int i = 0; i < ifo->vts_pgcit->nr_of_pgci_srp; ++i) {
    const pgc_t* pgc = ifo->vts_pgcit->pgci_srp[i].pgc;
    for (int p = 0; p < pgc->nr_of_programs; ++p)
      expected.push_back(pgc->cell_playback[pgc->program_map[p] - 1].first_sector);
  }
  ifoClose(ifo);
  DVDClose(reader);
  EXPECT_EQ(sources.ChapterSectors, expected);
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(sources.InputFiles, std::vector<std::string>{video_ts + "VTS_01_1.VOB"});

  const std::string out = dir / "out/";
  std::string err;
  ASSERT_EQ(RunCommand(Cli(dir) + " extract --split chapters -o " + Quote(out) + " " +
                           Quote(video_ts + "VTS_01_0.IFO"),
                       nullptr, &err),
            0)
      << err;
  auto tracks = Tracks(out);
  ASSERT_EQ(tracks.size(), 4u);
  // Bit for bit: the tracks are the source cut in four.
  EXPECT_TRUE(Joined(tracks) == WaveData(dir / "src.wav"));
  // Each cut lies at its chapter's NAV pack; the audio multiplexed ahead of the picture
  // puts it up to a VOBU (half a second) and the audio lead before the chapter time.
  double at = 0;
  for (int i = 0; i < 3; ++i) {
    at += static_cast<double>(tracks[i].size()) / kBytesPerSecond;
    EXPECT_NEAR(at, 3.0 * (i + 1), 1.0) << "chapter " << i + 2;
  }
}

TEST(ExtractRoundTrip, RecordingFileSplitsAtItsSilenceAndWhereTheClockStartsAgain) {
  if (!HaveTools()) GTEST_SKIP() << "ffmpeg and dvdauthor are needed";
  TempDir dir;
  // Recording 1: 6 s of tone, 2 s of digital silence, 4 s of tone. Recording 2: 7 s.
  ASSERT_NO_FATAL_FAILURE(MakeSource(dir / "rec1.wav",
                                     "if(between(t\\,6\\,8)\\,0\\,0.3*sin(2*PI*523*t))",
                                     "if(between(t\\,6\\,8)\\,0\\,0.3*sin(2*PI*659*t))", 12));
  ASSERT_NO_FATAL_FAILURE(
      MakeSource(dir / "rec2.wav", "0.3*sin(2*PI*440*t)", "0.2*sin(2*PI*220*t)", 7));
  ASSERT_NO_FATAL_FAILURE(MakeVob(dir / "rec1.wav", 12, dir / "rec1.mpg"));
  ASSERT_NO_FATAL_FAILURE(MakeVob(dir / "rec2.wav", 7, dir / "rec2.mpg"));
  // Each recording's clock starts near zero, so it runs backwards at the join.
  const std::string vro = dir / "VR_MOVIE.VRO";
  {
    std::vector<uint8_t> joined = testing::ReadBytes(dir / "rec1.mpg");
    std::vector<uint8_t> second = testing::ReadBytes(dir / "rec2.mpg");
    joined.insert(joined.end(), second.begin(), second.end());
    testing::WriteBytes(vro, joined);
  }
  const auto rec1 = WaveData(dir / "rec1.wav");
  const auto rec2 = WaveData(dir / "rec2.wav");

  // Without silence splitting only the clock break cuts.
  std::string err;
  const std::string clock_only = dir / "clock/";
  ASSERT_EQ(RunCommand(Cli(dir) + " extract --split silence --no-silence-split -o " +
                           Quote(clock_only) + " " + Quote(vro),
                       nullptr, &err),
            0)
      << err;
  auto tracks = Tracks(clock_only);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_TRUE(tracks[0] == rec1);
  EXPECT_TRUE(tracks[1] == rec2);

  // With it, the tone after the silence starts a track of its own.
  const std::string both = dir / "both/";
  ASSERT_EQ(RunCommand(Cli(dir) + " extract --split silence --silence-split -o " + Quote(both) +
                           " " + Quote(vro),
                       nullptr, &err),
            0)
      << err;
  tracks = Tracks(both);
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_NEAR(static_cast<double>(tracks[0].size()), 8 * kBytesPerSecond, 4096);
  std::vector<uint8_t> first(tracks[0]);
  first.insert(first.end(), tracks[1].begin(), tracks[1].end());
  EXPECT_TRUE(first == rec1);
  EXPECT_TRUE(tracks[2] == rec2);
}

}  // namespace
}  // namespace brisalto
