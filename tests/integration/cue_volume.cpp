// A concert as one 48 kHz recording and a cue sheet, authored from the sheet alone: one
// title whose chapters are the sheet's tracks. libdvdnav plays it; each chapter's audio is
// the recording from its INDEX 01 to the next track's (the pre-gap stays with the track
// before), sample for sample, and with --gapless the title is the recording from the
// first index on, each chapter starting at the VOBU that holds its index. The same sheet
// over a FLAC copy of the recording (with --import) gives the same audio.
#include <dvdnav/dvdnav.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

using Bytes = std::vector<uint8_t>;

// CD frames (1/75 s) of the sheet's indexes and the recording's length.
constexpr int64_t kIndex01[] = {0, 310, 700, 1001};
constexpr int64_t kPregapOfThird = 655;  // INDEX 00 of track 3
constexpr int64_t kLengthFrames = 1320;  // 17.6 s
constexpr size_t kBytesPerCdFrame = 640 * 4;

// The LPCM payload of a pack in WAVE byte order; empty for any other pack.
Bytes Lpcm(const uint8_t* p) {
  if (GetBe32(p, 14) != 0x000001BD || p[23 + p[22]] != 0xA0) return {};
  const size_t header = 23 + p[22] + 7;
  const size_t end = 20 + GetBe16(p, 18);
  Bytes out;
  for (size_t i = header; i + 1 < end && i + 1 < 2048; i += 2) {
    out.push_back(p[i + 1]);
    out.push_back(p[i]);
  }
  return out;
}

// What libdvdnav plays of title 1: its audio, and the audio offset where each chapter's
// first cell begins.
struct Played {
  Bytes audio;
  std::vector<size_t> chapter_starts;
  bool stopped = false;
};

Played Play(const std::string& video_ts) {
  Played out;
  dvdnav_t* nav = nullptr;
  if (dvdnav_open(&nav, video_ts.c_str()) != DVDNAV_STATUS_OK) return out;
  if (dvdnav_title_play(nav, 1) != DVDNAV_STATUS_OK) {
    dvdnav_close(nav);
    return out;
  }
  std::vector<uint8_t> buf(DVD_VIDEO_LB_LEN);
  int last_part = 0;
  for (long blocks = 0; blocks < 200000 && !out.stopped; ++blocks) {
    int event = 0, len = 0;
    if (dvdnav_get_next_block(nav, buf.data(), &event, &len) != DVDNAV_STATUS_OK) break;
    switch (event) {
      case DVDNAV_BLOCK_OK: {
        const Bytes a = Lpcm(buf.data());
        out.audio.insert(out.audio.end(), a.begin(), a.end());
        break;
      }
      case DVDNAV_CELL_CHANGE: {
        int32_t title = 0, part = 0;
        dvdnav_current_title_info(nav, &title, &part);
        if (title == 1 && part != last_part) {
          out.chapter_starts.push_back(out.audio.size());
          last_part = part;
        }
        break;
      }
      case DVDNAV_STILL_FRAME:
        dvdnav_still_skip(nav);
        break;
      case DVDNAV_WAIT:
        dvdnav_wait_skip(nav);
        break;
      case DVDNAV_STOP:
        out.stopped = true;
        break;
      default:
        break;
    }
  }
  dvdnav_close(nav);
  return out;
}

class CueVolume : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A tone with noise in it: every sample differs from its neighbours, so a range that
    // is off by one frame shows.
    const size_t frames = static_cast<size_t>(kLengthFrames) * 640;
    std::vector<int16_t> samples(frames * 2);
    uint32_t noise = 7;
    for (size_t i = 0; i < samples.size(); ++i) {
      noise = noise * 1664525u + 1013904223u;
      const double tone = 6000.0 * std::sin(2 * M_PI * 330.0 * static_cast<double>(i / 2) / 48000);
      samples[i] = static_cast<int16_t>(std::lround(tone) + static_cast<int>(noise >> 22) - 512);
    }
    recording_ = new Bytes(testing::MakeWave(48000, 2, 16, samples));
  }
  static void TearDownTestSuite() {
    delete recording_;
    recording_ = nullptr;
  }

  // The recording's sample bytes from CD frame `from` to `to` (-1: its end).
  static Bytes Range(int64_t from, int64_t to) {
    const size_t end =
        to < 0 ? recording_->size() - 44 : static_cast<size_t>(to) * kBytesPerCdFrame;
    return Bytes(recording_->begin() + 44 + static_cast<long>(from * kBytesPerCdFrame),
                 recording_->begin() + 44 + static_cast<long>(end));
  }

  // Writes the recording as `audio` and a sheet naming it, authors the sheet with `options`
  // and plays the volume.
  Played Author(const std::string& audio, const std::string& options) {
    const std::string wav = dir_ / "concert.wav";
    testing::WriteBytes(wav, *recording_);
    if (audio != "concert.wav") {
      EXPECT_EQ(
          RunCommand("ffmpeg -nostdin -v error -y -i " + Quote(wav) + " " + Quote(dir_ / audio)),
          0);
    }
    testing::WriteText(dir_ / "concert.cue",
                       "PERFORMER \"The Band\"\r\n"
                       "TITLE \"Live\"\r\n"
                       "FILE \"" +
                           audio +
                           "\" WAVE\r\n"
                           "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n"
                           "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    INDEX 01 00:04:10\r\n"
                           "  TRACK 03 AUDIO\r\n    TITLE \"Three\"\r\n    INDEX 00 00:08:55\r\n"
                           "    INDEX 01 00:09:25\r\n"
                           "  TRACK 04 AUDIO\r\n    TITLE \"Four\"\r\n    INDEX 01 00:13:26\r\n");
    std::string out, err;
    EXPECT_EQ(RunCommand("BRISALTO_HOME=" + Quote(home_.path()) + " " + Quote(BRISALTO_CLI) +
                             " author --yes " + options + " -o " + Quote(dir_ / "out") + " " +
                             Quote(dir_ / "concert.cue"),
                         &out, &err),
              0)
        << err;
    return Play(dir_ / "out");
  }

  // Each chapter's audio is its range of the recording, then only zeros (the rest of its
  // last VOBU).
  static void ExpectChaptersAreTheRanges(const Played& p) {
    ASSERT_TRUE(p.stopped);
    ASSERT_EQ(p.chapter_starts.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      const Bytes want = Range(kIndex01[k], k + 1 < 4 ? kIndex01[k + 1] : -1);
      const size_t from = p.chapter_starts[k];
      const size_t to = k + 1 < 4 ? p.chapter_starts[k + 1] : p.audio.size();
      ASSERT_GE(to - from, want.size());
      EXPECT_TRUE(std::equal(want.begin(), want.end(), p.audio.begin() + static_cast<long>(from)));
      EXPECT_LT(to - from - want.size(), 87u * 2008);
      EXPECT_TRUE(std::all_of(p.audio.begin() + static_cast<long>(from + want.size()),
                              p.audio.begin() + static_cast<long>(to),
                              [](uint8_t b) { return b == 0; }));
    }
  }

  TempDir home_, dir_;
  static Bytes* recording_;
};

Bytes* CueVolume::recording_ = nullptr;

TEST_F(CueVolume, EachChapterIsItsTracksRangeOfTheRecording) {
  ExpectChaptersAreTheRanges(Author("concert.wav", ""));
  static_assert(kPregapOfThird < kIndex01[2]);  // the pre-gap went with track 2
}

TEST_F(CueVolume, AFlacRecordingWithImportGivesTheSameChapters) {
  if (RunCommand("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  ExpectChaptersAreTheRanges(Author("concert.flac", "--import"));
}

TEST_F(CueVolume, GaplessTheTitleIsTheRecordingAndEachChapterStartsAtTheVobuOfItsIndex) {
  const Played p = Author("concert.wav", "--gapless");
  ASSERT_TRUE(p.stopped);
  const Bytes want = Range(0, -1);
  ASSERT_GE(p.audio.size(), want.size());
  EXPECT_TRUE(std::equal(want.begin(), want.end(), p.audio.begin()));
  EXPECT_TRUE(std::all_of(p.audio.begin() + static_cast<long>(want.size()), p.audio.end(),
                          [](uint8_t b) { return b == 0; }));
  ASSERT_EQ(p.chapter_starts.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const size_t index = static_cast<size_t>(kIndex01[k]) * kBytesPerCdFrame;
    // At the index or before it, by less than one VOBU's audio (at most 87 LPCM packs).
    EXPECT_LE(p.chapter_starts[k], index);
    EXPECT_LT(index - p.chapter_starts[k], 87u * 2008);
  }
}

}  // namespace
}  // namespace brisalto
