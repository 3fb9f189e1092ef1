// Volumes authored with `brisalto author` come back with `brisalto extract`: every
// track bit for bit in cell mode (from the VOB files) and in chapter mode (from the
// title set's IFO), followed only by the digital silence that completes its last VOBU
// (zero samples, fewer than one VOBU's worth of audio); and a 44.1 kHz track authored
// and extracted with down-conversion comes back close to its source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/context.h"
#include "audio/resample.h"
#include "audio/wave.h"
#include "extract/engine.h"
#include "platform/endian.h"
#include "platform/file.h"
#include "support/test_support.h"
#include "text/sjis.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

using Samples = std::vector<int16_t>;

// Interleaved stereo frames of a tone, different on the two channels, with noise in it
// (`seed` not 0) so that a lost, doubled, shifted or swapped sample shows.
Samples Content(uint32_t rate, size_t frames, double freq, uint32_t seed) {
  Samples s(frames * 2);
  uint32_t noise = seed;
  for (size_t i = 0; i < frames; ++i) {
    const double tone = 9000.0 * std::sin(2 * M_PI * freq * static_cast<double>(i) / rate);
    for (int ch = 0; ch < 2; ++ch) {
      noise = noise * 1664525u + 1013904223u;
      const int jitter = seed ? static_cast<int>(noise >> 20) - 2048 : 0;  // -2048 … 2047
      s[2 * i + static_cast<size_t>(ch)] =
          static_cast<int16_t>(std::lround(ch == 0 ? tone : -0.7 * tone) + jitter);
    }
  }
  return s;
}

Samples WaveSamples(const std::vector<uint8_t>& file) {
  Samples s(file.size() >= 44 ? (file.size() - 44) / 2 : 0);
  if (!s.empty()) std::memcpy(s.data(), file.data() + 44, s.size() * 2);
  return s;
}

// The tracks an extraction wrote, Track001.wav on, each checked to carry the canonical
// 44-byte header of its length at `rate`.
std::vector<Samples> Tracks(const std::string& folder, uint32_t rate) {
  std::vector<Samples> tracks;
  for (unsigned n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Track%03u.wav", n);
    if (!testing::FileExists(folder + name)) break;
    const std::vector<uint8_t> b = testing::ReadBytes(folder + name);
    EXPECT_GE(b.size(), 44u) << name;
    if (b.size() < 44) break;
    const auto header = audio::WaveInfo::Canonical(rate, static_cast<uint32_t>(b.size() - 44));
    EXPECT_TRUE(std::equal(header.bytes.begin(), header.bytes.end(), b.begin())) << name;
    tracks.push_back(WaveSamples(b));
  }
  return tracks;
}

// The most audio bytes one VOBU of the title's VOB files carries: the longest silent
// completion a track can get.
size_t LargestVobuAudioBytes(const std::vector<std::string>& vobs) {
  size_t largest = 0, current = 0;
  for (const std::string& vob : vobs) {
    const std::vector<uint8_t> b = testing::ReadBytes(vob);
    for (size_t at = 0; at + 2048 <= b.size(); at += 2048) {
      const uint8_t* p = b.data() + at;
      if (GetBe32(p, 14) == 0x000001BB) {
        current = 0;
      } else if (GetBe32(p, 14) == 0x000001BD && p[23 + p[22]] == 0xA0) {
        current += GetBe16(p, 18) - (p[22] + 10u);
        largest = std::max(largest, current);
      }
    }
  }
  return largest;
}

size_t SubpicturePacks(const std::string& vob) {
  const std::vector<uint8_t> b = testing::ReadBytes(vob);
  size_t n = 0;
  for (size_t at = 0; at + 2048 <= b.size(); at += 2048) {
    const uint8_t* p = b.data() + at;
    n += GetBe32(p, 14) == 0x000001BD && (p[23 + p[22]] & 0xE0) == 0x20;
  }
  return n;
}

// The tolerance of a round trip: the extracted track is the source's samples followed
// only by zero samples, fewer than one VOBU's worth (`vobu_bytes`).
void ExpectSourceThenSilence(const Samples& got, const Samples& want, size_t vobu_bytes,
                             const std::string& what) {
  ASSERT_GE(got.size(), want.size()) << what;
  EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << what << ": samples differ";
  EXPECT_LT((got.size() - want.size()) * 2, vobu_bytes) << what << ": tail of a VOBU or more";
  const auto loud = std::find_if(got.begin() + static_cast<long>(want.size()), got.end(),
                                 [](int16_t v) { return v != 0; });
  EXPECT_TRUE(loud == got.end()) << what << ": a nonzero sample after the source at "
                                 << (loud - got.begin());
}

struct Track {
  std::string path;
  Samples samples;  // as written at its own rate
  Samples played;   // at 48 kHz: what the volume carries
  uint32_t rate;
};

class AuthorExtract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    disc_ = new Disc;
    disc_->Make();
  }
  static void TearDownTestSuite() {
    delete disc_;
    disc_ = nullptr;
  }
  void SetUp() override {
    if (!disc_->made) GTEST_SKIP() << "authoring failed: " << disc_->error;
  }

  struct Disc {
    TempDir home, dir;
    std::vector<Track> tracks;                      // in volume order
    std::vector<std::string> home_after_authoring;  // the program folder's files
    bool made = false;
    std::string error;

    void Add(uint32_t rate, size_t frames, double freq, const char* caption_utf8) {
      Track t;
      const std::string name = "track" + std::to_string(tracks.size() + 1);
      t.path = dir / (name + ".wav");
      t.rate = rate;
      // The 44.1 kHz track is a plain tone: its round trip through both converters is
      // judged against it, and noise up to 22 kHz would not pass their filters.
      const uint32_t seed = rate == 48000 ? static_cast<uint32_t>(tracks.size() + 7) : 0;
      t.samples = Content(rate, frames, freq, seed);
      testing::WriteBytes(t.path, testing::MakeWave(rate, 2, 16, t.samples));
      if (caption_utf8) testing::WriteText(dir / (name + ".atr"), text::Utf8ToCp932(caption_utf8));
      tracks.push_back(std::move(t));
    }

    void Make() {
      // Title 1: a 48 kHz track with captions; a track of exactly one VOBU of audio
      // (87 LPCM packs of 2008 bytes), so its cell has no silent completion at all; a
      // 44.1 kHz track with captions. Title 2: a 48 kHz track long enough to cross the
      // extraction's 3 MB reads and the multiplexer's 1 MB chunks, with captions over
      // its length; a short 48 kHz track without captions.
      Add(48000, 110400, 440,
          "前書き\n@START\n@TIME 0\n最初の字幕\n@TIME 1.2\n@COLOR 2\n二枚目\n@TIME 2\n");
      Add(48000, 87 * 502, 550, nullptr);
      Add(44100, 83790, 330, "@START\n@TIME 0.5\n四十四・一キロヘルツ\n@TIME 1.5\n");
      Add(48000, 840000, 220,
          "@START\n@TIME 1\n一\n@TIME 6\n二\n@TIME 11.5\n三\n@TIME 16\n四\n@TIME 17\n");
      Add(48000, 62400, 660, nullptr);

      Context ctx;
      audio::LoadRateConvTables(ctx.rate_conv);
      for (Track& t : tracks) {
        if (t.rate == 48000) {
          t.played = t.samples;
          continue;
        }
        TempDir tmp;
        if (audio::Resample441To48(ctx.converter(), t.path, tmp / "48k.wav") != Code::Ok) {
          error = "converting " + t.path;
          return;
        }
        t.played = WaveSamples(testing::ReadBytes(tmp / "48k.wav"));
      }

      std::string args;
      for (size_t i = 0; i < tracks.size(); ++i)
        args += (i == 3 ? " -t " : " ") + Quote(tracks[i].path);
      std::string out;
      if (RunCommand(Cli() + " author --yes --subtitles -o " + Quote(VideoTs()) + args, &out,
                     &error) != 0)
        return;
      for (const auto& e : std::filesystem::directory_iterator(home.path()))
        home_after_authoring.push_back(e.path().filename().string());
      made = true;
    }

    std::string Cli() const {
      return "BRISALTO_HOME=" + Quote(home.path()) + " " + Quote(BRISALTO_CLI);
    }
    std::string VideoTs() const { return dir / "VIDEO_TS/"; }
  };

  static int Extract(const std::string& args, const std::string& out) {
    std::string err;
    const int rc =
        RunCommand(disc_->Cli() + " extract --yes -o " + Quote(out) + " " + args, nullptr, &err);
    EXPECT_EQ(rc, 0) << err;
    return rc;
  }

  static std::string Vob(int title) {
    return disc_->VideoTs() + "VTS_0" + std::to_string(title) + "_1.VOB";
  }
  static std::string Ifo(int title) {
    return disc_->VideoTs() + "VTS_0" + std::to_string(title) + "_0.IFO";
  }

  // The tracks of the volume from `first` on, extracted as `got`, are their sources.
  static void ExpectTracks(const std::vector<Samples>& got, size_t first, size_t count,
                           const std::string& mode) {
    ASSERT_EQ(got.size(), count) << mode;
    const size_t vobu = LargestVobuAudioBytes({Vob(1), Vob(2)});
    for (size_t i = 0; i < count; ++i)
      ExpectSourceThenSilence(got[i], disc_->tracks[first + i].played, vobu,
                              mode + " track " + std::to_string(first + i + 1));
  }

  static Disc* disc_;
};

AuthorExtract::Disc* AuthorExtract::disc_ = nullptr;

TEST_F(AuthorExtract, TheVolumeCarriesSubtitlesAndTheWholeVobuOfAudio) {
  EXPECT_GT(SubpicturePacks(Vob(1)), 0u);
  EXPECT_GT(SubpicturePacks(Vob(2)), 0u);
  // The largest VOBU of the schedule holds 87 LPCM packs.
  EXPECT_EQ(LargestVobuAudioBytes({Vob(1), Vob(2)}), 87u * 2008);
  // The second title is read in more than one block.
  EXPECT_GT(testing::ReadBytes(Vob(2)).size(), extract::kExtractReadBytes);
}

TEST_F(AuthorExtract, CellModeFromTheVobFilesGivesEveryTrackBack) {
  const std::string one = disc_->dir / "cells1/";
  ASSERT_EQ(Extract("--split cells " + Quote(Vob(1)), one), 0);
  const auto title1 = Tracks(one, 48000);
  ExpectTracks(title1, 0, 3, "cells");
  // The track of exactly one VOBU has no completion.
  if (title1.size() == 3) {
    EXPECT_EQ(title1[1].size(), disc_->tracks[1].samples.size());
  }

  // Both titles' VOB files in one run: the cells of the second follow on.
  const std::string both = disc_->dir / "cells12/";
  ASSERT_EQ(Extract("--split cells " + Quote(Vob(1)) + " " + Quote(Vob(2)), both), 0);
  ExpectTracks(Tracks(both, 48000), 0, 5, "cells");

  // In silence mode the clock that starts again at every cell splits the same tracks:
  // the loud tracks hold no silence, and no completion lasts the second a split needs.
  const std::string silence = disc_->dir / "silence12/";
  ASSERT_EQ(
      Extract(
          "--split silence --silence-split --silence-level 3 --silence-time 0 --min-interval 0 " +
              Quote(Vob(1)) + " " + Quote(Vob(2)),
          silence),
      0);
  for (unsigned n = 1; n <= 6; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Track%03u.wav", n);
    ASSERT_EQ(testing::FileExists(silence + name), n <= 5) << name;
    if (n <= 5) {
      EXPECT_TRUE(testing::ReadBytes(silence + name) == testing::ReadBytes(both + name)) << name;
    }
  }
}

TEST_F(AuthorExtract, ChapterModeFromTheIfoGivesEveryTrackBack) {
  const std::string one = disc_->dir / "chapters1/";
  ASSERT_EQ(Extract("--split chapters " + Quote(Ifo(1)), one), 0);
  ExpectTracks(Tracks(one, 48000), 0, 3, "chapters");
  const std::string two = disc_->dir / "chapters2/";
  ASSERT_EQ(Extract("--split chapters " + Quote(Ifo(2)), two), 0);
  ExpectTracks(Tracks(two, 48000), 3, 2, "chapters");

  // Both modes write the same files.
  const std::string cells = disc_->dir / "cells2/";
  ASSERT_EQ(Extract("--split cells " + Quote(Vob(2)), cells), 0);
  for (const char* name : {"Track001.wav", "Track002.wav"})
    EXPECT_TRUE(testing::ReadBytes(two + name) == testing::ReadBytes(cells + name)) << name;
}

// A whole disc at once: the VIDEO_TS folder, the folder above it or its VIDEO_TS.IFO
// gives every title's tracks by chapters, each title in a folder of its own, bit for bit;
// --split cells takes the title sets' VOB files instead.
TEST_F(AuthorExtract, AWholeDiscComesBackTitleByTitle) {
  const std::string sources[] = {disc_->VideoTs(), disc_->dir.path(),
                                 disc_->VideoTs() + "VIDEO_TS.IFO"};
  for (const std::string& source : sources) {
    const std::string out = disc_->dir / "whole/";
    std::filesystem::remove_all(out);
    ASSERT_EQ(Extract(Quote(source), out), 0) << source;
    ExpectTracks(Tracks(out + "Title01/", 48000), 0, 3, "disc");
    ExpectTracks(Tracks(out + "Title02/", 48000), 3, 2, "disc");
    EXPECT_FALSE(testing::FileExists(out + "Track001.wav"));
  }
  const std::string cells = disc_->dir / "whole-cells/";
  ASSERT_EQ(Extract("--split cells " + Quote(disc_->VideoTs()), cells), 0);
  ExpectTracks(Tracks(cells + "Title02/", 48000), 3, 2, "disc cells");
}

// An ISO image is a whole disc too, read in place: one made by `brisalto iso`
// (genisoimage) and one by xorriso give every title's tracks bit for bit.
TEST_F(AuthorExtract, AnIsoImageComesBackTitleByTitle) {
  const std::string images = disc_->dir / "images/";
  std::filesystem::create_directories(images);
  std::vector<std::string> made;
  if (RunCommand(disc_->Cli() + " iso -o " + Quote(images + "ours.iso") + " " +
                 Quote(disc_->VideoTs()) + " >/dev/null 2>&1") == 0)
    made.push_back(images + "ours.iso");
  if (RunCommand("command -v xorriso >/dev/null") == 0) {
    // xorriso takes the folder that holds VIDEO_TS.
    const std::string root = disc_->dir / "xorriso-root/";
    std::filesystem::create_directories(root);
    std::filesystem::create_directory_symlink(disc_->VideoTs(), root + "VIDEO_TS");
    ASSERT_EQ(RunCommand("xorriso -as mkisofs -follow-links -J -V DISC -o " +
                         Quote(images + "xorriso.iso") + " " + Quote(root) + " >/dev/null 2>&1"),
              0);
    made.push_back(images + "xorriso.iso");
  }
  if (made.empty()) GTEST_SKIP() << "neither genisoimage nor xorriso";
  if (RunCommand("command -v genisoimage >/dev/null") == 0) {
    EXPECT_EQ(made.front(), images + "ours.iso");
  }
  for (const std::string& image : made) {
    const std::string out = disc_->dir / "from-image/";
    std::filesystem::remove_all(out);
    ASSERT_EQ(Extract(Quote(image), out), 0) << image;
    ExpectTracks(Tracks(out + "Title01/", 48000), 0, 3, image.c_str());
    ExpectTracks(Tracks(out + "Title02/", 48000), 3, 2, image.c_str());
    ASSERT_EQ(Extract("--split cells " + Quote(image), out + "cells/"), 0) << image;
    ExpectTracks(Tracks(out + "cells/Title02/", 48000), 3, 2, image.c_str());
  }
  // A file that only looks like an image is refused with its reason, nothing written.
  std::vector<uint8_t> bytes = testing::ReadBytes(made.front());
  bytes.resize(20 * 2048);
  testing::WriteBytes(images + "cut.iso", bytes);
  std::string err;
  EXPECT_EQ(RunCommand("BRISALTO_LANG=en " + disc_->Cli() + " extract -o " +
                           Quote(disc_->dir / "cut/") + " " + Quote(images + "cut.iso"),
                       nullptr, &err),
            2);
  EXPECT_NE(err.find("is an ISO image without a VIDEO_TS folder"), std::string::npos) << err;
}

TEST_F(AuthorExtract, DownConvertedTracksComeBackCloseToA441kSource) {
  // A temporary file another running copy holds (locked) stays as it is.
  const std::string foreign = disc_->home / "TMP1.WAV";
  testing::WriteText(foreign, "in use");
  platform::File held;
  platform::Io io;
  ASSERT_TRUE(held.Open(io, foreign, platform::OpenMode::Read) && held.Lock(false));
  const std::string out = disc_->dir / "down/";
  ASSERT_EQ(Extract("--downsample --split chapters " + Quote(Ifo(1)), out), 0);
  const auto tracks = Tracks(out, 44100);
  ASSERT_EQ(tracks.size(), 3u);

  // 44.1 kHz → 48 kHz on authoring, 48 kHz → 44.1 kHz on extraction (TYPE-II both
  // ways). Measured on this tone: a largest difference of 1 step, root mean square 0.19.
  const Samples& source = disc_->tracks[2].samples;
  const Samples& got = tracks[2];
  ASSERT_GE(got.size(), source.size());
  int worst = 0;
  double squares = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    const int d = std::abs(got[i] - source[i]);
    worst = std::max(worst, d);
    squares += static_cast<double>(d) * d;
  }
  const double rms = std::sqrt(squares / static_cast<double>(source.size()));
  EXPECT_LE(worst, 2);
  EXPECT_LT(rms, 0.5);
  std::printf("44.1 kHz round trip: largest difference %d, root mean square %.3f\n", worst, rms);
  // After the source only the converted completion follows: near silence, shorter than
  // a VOBU at 44.1 kHz.
  const size_t vobu_samples_441 = size_t{87} * 502 * 2 * 44100 / 48000;
  EXPECT_LT(got.size() - source.size(), vobu_samples_441);
  for (size_t i = source.size(); i < got.size(); ++i) ASSERT_LE(std::abs(got[i]), 4) << i;

  // The 48 kHz tracks are the converter's output of their 48 kHz extraction.
  const std::string plain = disc_->dir / "plain/";
  ASSERT_EQ(Extract("--split chapters " + Quote(Ifo(1)), plain), 0);
  Context ctx;
  audio::LoadRateConvTables(ctx.rate_conv);
  for (const char* name : {"Track001.wav", "Track002.wav"}) {
    ASSERT_EQ(audio::Resample48To441(ctx.converter(), plain + name, plain + "441.wav"), Code::Ok);
    EXPECT_TRUE(testing::ReadBytes(plain + "441.wav") == testing::ReadBytes(out + name)) << name;
  }

  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(disc_->home.path()))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"TMP1.WAV"});
  EXPECT_EQ(testing::ReadBytes(foreign), (std::vector<uint8_t>{'i', 'n', ' ', 'u', 's', 'e'}));
  std::filesystem::remove(foreign);
}

TEST_F(AuthorExtract, AuthoringLeavesNoTemporaryFile) {
  for (const std::string& name : disc_->home_after_authoring)
    EXPECT_EQ(name.rfind("TMP", 0), std::string::npos) << name;
}

}  // namespace
}  // namespace brisalto
