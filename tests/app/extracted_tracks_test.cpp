// The list of the tracks an extraction wrote, as the command line and the JSON document
// give it: every kind of track file, with the length its header tells.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/json_report.h"
#include "audio/flac_writer.h"
#include "extract/track_convert.h"
#include "support/test_support.h"

namespace brisalto::app {
namespace {

using testing::TempDir;

TEST(ExtractedTracks, EveryTrackKindWithTheLengthItsHeaderTells) {
  TempDir dir;
  const std::string out = dir / "out/";
  std::filesystem::create_directory(out);
  const auto wave = [&](const char* name, const extract::LpcmTrackFormat& f, uint32_t frames) {
    std::vector<uint8_t> b = extract::WaveTrackHeader(f, frames * f.WaveFrameBytes());
    b.resize(b.size() + frames * f.WaveFrameBytes(), 0);
    testing::WriteBytes(out + name, b);
  };
  wave("Track001.wav", {16, 48000, 2}, 24000);  // 0.5 s, canonical header
  wave("Track002.wav", {24, 96000, 6}, 9600);   // 0.1 s, extensible header
  {
    platform::Io io;
    platform::File f;
    ASSERT_TRUE(f.Open(io, out + "Track003.flac", platform::OpenMode::Write));
    audio::FlacWriter flac;
    ASSERT_TRUE(flac.Open(f, 96000, 2, 24)) << flac.error();
    const std::vector<uint8_t> samples(24000 * 6, 0x10);  // 0.25 s
    ASSERT_TRUE(flac.Write(samples.data(), samples.size()));
    ASSERT_TRUE(flac.Close());
    ASSERT_TRUE(f.Close());
  }
  testing::WriteBytes(out + "Track004.ac3", std::vector<uint8_t>(1000, 0x0B));
  testing::WriteBytes(out + "Track005.wav", std::vector<uint8_t>(44, 0));  // cut short
  testing::WriteBytes(out + "Track006.txt", std::vector<uint8_t>(10, 0));  // not a track
  testing::WriteBytes(out + "Track1000.mp2", std::vector<uint8_t>(10, 0));

  platform::Io io;
  const std::vector<ExtractedTrack> tracks = ExtractedTracks(io, out);
  struct Row {
    const char* name;
    uint32_t rate;
    double seconds;
  } rows[] = {{"Track001.wav", 48000, 0.5},   {"Track002.wav", 96000, 0.1},
              {"Track003.flac", 96000, 0.25}, {"Track004.ac3", 0, 0},
              {"Track005.wav", 0, 0},         {"Track1000.mp2", 0, 0}};
  ASSERT_EQ(tracks.size(), std::size(rows));
  for (size_t i = 0; i < tracks.size(); ++i) {
    EXPECT_EQ(tracks[i].name, rows[i].name);
    EXPECT_EQ(tracks[i].rate, rows[i].rate) << rows[i].name;
    EXPECT_NEAR(tracks[i].seconds, rows[i].seconds, 1e-9) << rows[i].name;
  }
}

}  // namespace
}  // namespace brisalto::app
