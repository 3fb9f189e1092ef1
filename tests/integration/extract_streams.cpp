// Extraction of the coded audio streams of discs made by other tools: AC-3, DTS and MPEG
// audio DVDs made with ffmpeg and dvdauthor come back as the elementary streams that were
// multiplexed, byte for byte, one track per chapter starting at a frame; a title with an
// LPCM and an AC-3 stream gives either with --stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "extract/pack_builder.h"
#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

bool HaveTools() { return RunCommand("{ command -v ffmpeg && command -v dvdauthor; }") == 0; }

constexpr double kSeconds = 9;

void Sh(const std::string& cmd) { ASSERT_EQ(RunCommand(cmd), 0) << cmd; }

std::string Ffmpeg() { return "ffmpeg -hide_banner -loglevel error -y "; }

// `codec` audio of a tone, as its elementary stream `out`.
void MakeCoded(const std::string& codec, const std::string& bitrate, const std::string& out) {
  Sh(Ffmpeg() + "-f lavfi -i " +
     Quote("aevalsrc=0.4*sin(2*PI*440*t)|0.3*sin(2*PI*(300+20*t)*t):s=48000:d=" +
           std::to_string(kSeconds)) +
     " -c:a " + codec + " -b:a " + bitrate + " " + Quote(out));
}

// A DVD title of a black picture and the given audio inputs, each copied as it is except
// WAVE, which becomes LPCM; chapters every three seconds.
void MakeDisc(const TempDir& dir, const std::vector<std::string>& audio, const std::string& dvd) {
  std::string cmd = Ffmpeg() + "-f lavfi -i " +
                    Quote("color=c=black:s=720x480:r=30000/1001:d=" + std::to_string(kSeconds));
  std::string maps = " -map 0";
  for (size_t i = 0; i < audio.size(); ++i) {
    cmd += " -i " + Quote(audio[i]);
    maps += " -map " + std::to_string(i + 1);
  }
  cmd += maps + " -aspect 4:3 -c:v mpeg2video -b:v 1M -g 15";
  for (size_t i = 0; i < audio.size(); ++i) {
    const bool wave = audio[i].size() > 4 && audio[i].substr(audio[i].size() - 4) == ".wav";
    cmd += " -c:a:" + std::to_string(i) + (wave ? " pcm_dvd" : " copy");
  }
  cmd += " -f dvd -muxrate 10080000 " + Quote(dir / "title.mpg");
  Sh(cmd);
  Sh("VIDEO_FORMAT=NTSC dvdauthor -o " + Quote(dvd) + " -t -c 0,3,6 " + Quote(dir / "title.mpg") +
     " >/dev/null 2>&1");
  Sh("VIDEO_FORMAT=NTSC dvdauthor -o " + Quote(dvd) + " -T >/dev/null 2>&1");
}

std::string Cli(const TempDir& dir) {
  return "BRISALTO_LANG=en BRISALTO_HOME=" + Quote(dir / "home") + " " + Quote(BRISALTO_CLI);
}

std::vector<std::vector<uint8_t>> Tracks(const std::string& folder, const char* extension) {
  std::vector<std::vector<uint8_t>> tracks;
  for (unsigned n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Track%03u.%s", n, extension);
    if (!testing::FileExists(folder + name)) break;
    tracks.push_back(testing::ReadBytes(folder + name));
  }
  return tracks;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& tracks) {
  std::vector<uint8_t> all;
  for (const auto& t : tracks) all.insert(all.end(), t.begin(), t.end());
  return all;
}

// Whether ffmpeg decodes the file without a complaint.
bool DecodesCleanly(const std::string& path) {
  std::string err;
  return RunCommand(Ffmpeg() + "-v error -i " + Quote(path) + " -f null -", nullptr, &err) == 0 &&
         err.empty();
}

struct CodedCase {
  const char* codec;
  const char* bitrate;
  const char* extension;
  const char* muxer;  // ffmpeg's raw muxer of the stream
  bool (*frame_start)(const std::vector<uint8_t>&);
};

void PrintTo(const CodedCase& c, std::ostream* os) { *os << c.extension; }

bool Ac3Sync(const std::vector<uint8_t>& b) { return b.size() > 2 && b[0] == 0x0B && b[1] == 0x77; }
bool DtsSync(const std::vector<uint8_t>& b) {
  return b.size() > 4 && b[0] == 0x7F && b[1] == 0xFE && b[2] == 0x80 && b[3] == 0x01;
}
bool MpegSync(const std::vector<uint8_t>& b) {
  return b.size() > 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
}

class ExtractStreams : public ::testing::TestWithParam<CodedCase> {};

TEST_P(ExtractStreams, PeerDiscGivesTheMultiplexedStreamOneTrackPerChapter) {
  if (!HaveTools()) GTEST_SKIP() << "ffmpeg and dvdauthor are needed";
  const CodedCase& c = GetParam();
  TempDir dir;
  const std::string source = dir / (std::string("src.") + c.extension);
  ASSERT_NO_FATAL_FAILURE(MakeCoded(c.codec, c.bitrate, source));
  const std::string dvd = dir / "dvd";
  ASSERT_NO_FATAL_FAILURE(MakeDisc(dir, {source}, dvd));
  const std::string vob = dvd + "/VIDEO_TS/VTS_01_1.VOB";
  // What ffmpeg reads back of the stream is what went in.
  const std::string copy = dir / (std::string("copy.") + c.extension);
  Sh(Ffmpeg() + "-i " + Quote(vob) + " -map 0:a:0 -c copy -f " + c.muxer + " " + Quote(copy));
  const std::vector<uint8_t> muxed = testing::ReadBytes(source);
  ASSERT_TRUE(testing::ReadBytes(copy) == muxed);

  // The whole disc, by chapters: the only stream is the first stream.
  std::string err;
  const std::string out = dir / "out/";
  ASSERT_EQ(RunCommand(Cli(dir) + " extract --stream auto -o " + Quote(out) + " " + Quote(dvd),
                       nullptr, &err),
            0)
      << err;
  const auto tracks = Tracks(out + "Title01/", c.extension);
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_TRUE(Joined(tracks) == muxed);
  for (size_t i = 0; i < tracks.size(); ++i) {
    EXPECT_TRUE(c.frame_start(tracks[i])) << "track " << i + 1 << " starts with a frame";
    char name[32];
    std::snprintf(name, sizeof name, "Track%03zu.%s", i + 1, c.extension);
    EXPECT_TRUE(DecodesCleanly(out + "Title01/" + name)) << name;
  }
  // The chapters lie about three seconds apart: the tracks' sizes say so at a constant
  // bit rate.
  EXPECT_NEAR(static_cast<double>(tracks[0].size()) / static_cast<double>(muxed.size()),
              3 / kSeconds, 0.1);

  // By cells from the VOB alone, --stream 1 is the same stream.
  const std::string cells = dir / "cells/";
  ASSERT_EQ(RunCommand(Cli(dir) + " extract --stream 1 --split cells -o " + Quote(cells) + " " +
                           Quote(vob),
                       nullptr, &err),
            0)
      << err;
  EXPECT_TRUE(Joined(Tracks(cells, c.extension)) == muxed);
}

INSTANTIATE_TEST_SUITE_P(Coded, ExtractStreams,
                         ::testing::Values(CodedCase{"ac3", "192k", "ac3", "ac3", Ac3Sync},
                                           CodedCase{"mp2", "224k", "mp2", "mp2", MpegSync},
                                           // ffmpeg's DTS encoder is marked experimental.
                                           CodedCase{"dca -strict -2", "768k", "dts", "dts",
                                                     DtsSync}),
                         [](const auto& info) { return std::string(info.param.extension); });

// The samples of a WAVE file that ffmpeg wrote (its header may carry extra chunks).
std::vector<uint8_t> WaveData(const std::vector<uint8_t>& b) {
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = GetLe32(b.data(), at + 4);
    if (b[at] == 'd' && b[at + 1] == 'a' && b[at + 2] == 't' && b[at + 3] == 'a')
      return {b.begin() + static_cast<long>(at) + 8,
              b.begin() + static_cast<long>(std::min<size_t>(b.size(), at + 8 + size))};
    at += 8 + size + (size & 1);
  }
  return {};
}

TEST(ExtractStreamsMulti, LpcmAndAc3TitleGivesEitherStream) {
  if (!HaveTools()) GTEST_SKIP() << "ffmpeg and dvdauthor are needed";
  TempDir dir;
  const std::string wave = dir / "src.wav", ac3 = dir / "src.ac3";
  Sh(Ffmpeg() + "-f lavfi -i " +
     Quote("aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*550*t):s=48000:d=" +
           std::to_string(kSeconds)) +
     " -c:a pcm_s16le " + Quote(wave));
  ASSERT_NO_FATAL_FAILURE(MakeCoded("ac3", "192k", ac3));
  const std::string dvd = dir / "dvd";
  ASSERT_NO_FATAL_FAILURE(MakeDisc(dir, {wave, ac3}, dvd));
  const std::string ifo = dvd + "/VIDEO_TS/VTS_01_0.IFO";
  const auto pcm = WaveData(testing::ReadBytes(wave));
  struct Case {
    const char* stream;  // the option, or none
    const char* extension;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"", "wav", pcm},  // as always: the first LPCM stream
      {"--stream auto", "wav", pcm},
      {"--stream 1", "wav", pcm},  // ffmpeg puts the LPCM packets first
      {"--stream 2", "ac3", testing::ReadBytes(ac3)},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string out = dir / ("out" + std::to_string(++n) + "/");
    std::string err;
    ASSERT_EQ(RunCommand(Cli(dir) + " extract --split chapters " + c.stream + " -o " + Quote(out) +
                             " " + Quote(ifo),
                         nullptr, &err),
              0)
        << c.stream << err;
    auto tracks = Tracks(out, c.extension);
    ASSERT_EQ(tracks.size(), 3u) << c.stream;
    if (std::string(c.extension) == "wav")
      for (auto& t : tracks) t = WaveData(t);
    EXPECT_TRUE(Joined(tracks) == c.expected) << c.stream;
  }
  std::string err;
  EXPECT_EQ(RunCommand(Cli(dir) + " extract --stream 3 -o " + Quote(dir / "none") + " " +
                           Quote(dvd + "/VIDEO_TS/VTS_01_1.VOB"),
                       nullptr, &err),
            1);
  EXPECT_NE(err.find("There is no audio stream 3 (the source has 2)."), std::string::npos) << err;
}

}  // namespace
}  // namespace brisalto

namespace brisalto {
namespace {

// The raw samples ffmpeg decodes from `path` as `sample_format` (s16le, s24le).
std::vector<uint8_t> Decoded(const TempDir& dir, const std::string& path,
                             const std::string& sample_format) {
  const std::string raw = dir / "decoded.raw";
  Sh(Ffmpeg() + "-i " + Quote(path) + " -f " + sample_format + " " + Quote(raw));
  return testing::ReadBytes(raw);
}

TEST(ExtractFlac, FlacTracksDecodeToTheSamplesOfTheWaveTracks) {
  if (RunCommand("command -v ffmpeg") != 0) GTEST_SKIP() << "ffmpeg is needed";
  struct Case {
    const char* lpcm;
    const char* source_format;  // of the source WAVE file and of the decoding
    int rate;
  } cases[] = {{"16/48", "s16le", 48000}, {"24/48", "s24le", 48000}, {"24/96", "s24le", 96000}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string wave = dir / "src.wav";
    Sh(Ffmpeg() + "-f lavfi -i " +
       Quote("aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*(200+30*t)*t):s=" + std::to_string(c.rate) +
             ":d=4") +
       " -c:a pcm_" + c.source_format + " " + Quote(wave));
    const std::string volume = dir / "volume";
    std::string err;
    ASSERT_EQ(RunCommand(Cli(dir) + " author --yes --import --lpcm " + c.lpcm + " -o " +
                             Quote(volume) + " " + Quote(wave),
                         nullptr, &err),
              0)
        << err;
    for (const char* format : {"wav", "flac"}) {
      ASSERT_EQ(RunCommand(Cli(dir) + " extract --yes --any-lpcm --format " + format + " -o " +
                               Quote(dir / format) + " " + Quote(volume),
                           nullptr, &err),
                0)
          << c.lpcm << " " << err;
    }
    const auto from_wave = Decoded(dir, dir / "wav/Title01/Track001.wav", c.source_format);
    const auto from_flac = Decoded(dir, dir / "flac/Title01/Track001.flac", c.source_format);
    EXPECT_TRUE(from_flac == from_wave) << c.lpcm;
    // And the track begins with the source, bit for bit (the title may end in padding).
    const auto source = Decoded(dir, wave, c.source_format);
    ASSERT_GE(from_flac.size(), source.size()) << c.lpcm;
    EXPECT_TRUE(std::equal(source.begin(), source.end(), from_flac.begin())) << c.lpcm;
    std::string probe;
    ASSERT_EQ(RunCommand("ffprobe -v error -show_entries stream=bits_per_raw_sample,sample_rate "
                         "-of csv=p=0 " +
                             Quote(dir / "flac/Title01/Track001.flac"),
                         &probe),
              0);
    EXPECT_EQ(probe, std::to_string(c.rate) + "," + c.lpcm[0] + c.lpcm[1] + "\n") << c.lpcm;
  }
}

}  // namespace
}  // namespace brisalto

namespace brisalto {
namespace {

// 20-bit LPCM (no peer writes it) in packs of our own making, extracted and set against
// what ffmpeg's pcm_dvd decoder reads from the same file.
TEST(ExtractTwentyBit, TwentyBitLpcmComesOutAsFfmpegDecodesIt) {
  if (RunCommand("command -v ffmpeg") != 0) GTEST_SKIP() << "ffmpeg is needed";
  TempDir dir;
  for (const uint8_t format : {uint8_t{0x41}, uint8_t{0x51}, uint8_t{0x40}}) {
    testing::Sectors s;
    uint32_t scr = 1000;
    s.push_back(testing::NavPack(scr));
    uint32_t seed = 12345;
    for (int p = 0; p < 60; ++p) {
      std::vector<int16_t> words(1000);  // 2000 bytes: 200 groups of 10 (stereo), 400 (mono)
      for (int16_t& w : words) {
        seed = seed * 1103515245u + 12345u;
        w = static_cast<int16_t>(seed >> 12);
      }
      scr += 300;
      testing::LpcmOptions o;
      o.format = format;
      vob::Pack pack = testing::LpcmPack(scr, words, o);
      // A PTS for the decoder's clock: 90 kHz ticks, marker bits set.
      const uint64_t pts = 9000 + static_cast<uint64_t>(p) * 1800;
      pack[23] = static_cast<uint8_t>(0x21 | ((pts >> 29) & 0x0E));
      pack[24] = static_cast<uint8_t>(pts >> 22);
      pack[25] = static_cast<uint8_t>(0x01 | ((pts >> 14) & 0xFE));
      pack[26] = static_cast<uint8_t>(pts >> 7);
      pack[27] = static_cast<uint8_t>(0x01 | ((pts << 1) & 0xFE));
      s.push_back(pack);
    }
    const std::string vob = dir / "twenty.vob";
    testing::WriteSectors(vob, s, {});
    const std::string out = dir / ("out" + std::to_string(format) + "/");
    std::string err;
    ASSERT_EQ(RunCommand(Cli(dir) + " extract --any-lpcm -o " + Quote(out) + " " + Quote(vob),
                         nullptr, &err),
              0)
        << err;
    const auto track = testing::ReadBytes(out + "Track001.wav");
    ASSERT_GT(track.size(), 68u);
    EXPECT_EQ(GetLe16(track.data(), 34), 24);  // 3-byte samples
    EXPECT_EQ(GetLe16(track.data(), 38), 20);  // 20 of them valid
    // Our samples as ffmpeg gives them, 32 bits each.
    std::vector<uint8_t> ours;
    for (size_t i = 68; i + 3 <= track.size(); i += 3) {
      ours.push_back(0);
      ours.insert(ours.end(), track.begin() + static_cast<long>(i),
                  track.begin() + static_cast<long>(i) + 3);
    }
    const std::string raw = dir / "ffmpeg.raw";
    ASSERT_EQ(RunCommand(Ffmpeg() + "-i " + Quote(vob) + " -map 0:a:0 -f s32le " + Quote(raw),
                         nullptr, &err),
              0)
        << err;
    EXPECT_TRUE(testing::ReadBytes(raw) == ours) << int{format};
  }
}

}  // namespace
}  // namespace brisalto
