// A volume authored from a folder of FLAC files with `brisalto author --import`: libdvdread
// opens it, libdvdnav plays it, and every cell carries the track's 48 kHz copy bit for bit.
#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "app/context.h"
#include "audio/import.h"
#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

// One source track to synthesise. The test pairs played cell t with array entry t, so the names
// must keep the folder in array order; the leading digits do that.
struct Flac {
  const char* name;
  int rate, channels, subformat;
  double seconds;
};

// Returns void because the gtest ASSERT macros need it. The file is a pure tone per channel, so
// nothing has to be read from disk as a fixture.
void WriteFlac(const std::string& path, const Flac& f) {
  SF_INFO info{};
  info.samplerate = f.rate;
  info.channels = f.channels;
  info.format = SF_FORMAT_FLAC | f.subformat;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  const size_t frames = static_cast<size_t>(f.seconds * f.rate);
  std::vector<double> s(frames * static_cast<size_t>(f.channels));
  // Samples are interleaved, and each channel has its own pitch, 300 Hz for channel 0 and 500 Hz
  // for channel 1, so swapped or merged channels would change the audio.
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < f.channels; ++c)
      s[i * static_cast<size_t>(f.channels) + static_cast<size_t>(c)] =
          0.4 * std::sin(2 * M_PI * (300.0 + 200.0 * c) * static_cast<double>(i) / f.rate);
  // The count is in frames, not samples: a stereo buffer holds twice as many doubles as the number
  // given here.
  sf_writef_double(sf, s.data(), static_cast<sf_count_t>(frames));
  sf_close(sf);
}

// The LPCM samples of every cell libdvdnav plays from first play, in play order.
std::vector<std::vector<int16_t>> PlayedAudio(const std::string& video_ts) {
  std::vector<std::vector<int16_t>> cells;
  dvdnav_t* nav = nullptr;
  if (dvdnav_open(&nav, video_ts.c_str()) != DVDNAV_STATUS_OK) {
    // ADD_FAILURE stands in for ASSERT, which cannot be used in a function that returns a value.
    // The caller then sees too few cells.
    ADD_FAILURE() << "dvdnav_open failed";
    return cells;
  }
  std::vector<uint8_t> buf(DVD_VIDEO_LB_LEN);
  // The bound ends the loop even if playback never reaches a stop event, for instance when
  // navigation runs in a circle.
  for (long blocks = 0; blocks < 200000; ++blocks) {
    int event = 0, len = 0;
    if (dvdnav_get_next_block(nav, buf.data(), &event, &len) != DVDNAV_STATUS_OK) {
      ADD_FAILURE() << dvdnav_err_to_string(nav);
      break;
    }
    if (event == DVDNAV_STOP) break;
    // libdvdnav repeats a still or wait event until it is skipped, so without these two calls
    // playback would not move on.
    if (event == DVDNAV_STILL_FRAME) dvdnav_still_skip(nav);
    if (event == DVDNAV_WAIT) dvdnav_wait_skip(nav);
    // Later samples go to the newest list, so a cell entered twice would show up as two entries.
    if (event == DVDNAV_CELL_CHANGE) cells.emplace_back();
    const uint8_t* p = buf.data();
    if (event != DVDNAV_BLOCK_OK || cells.empty() || len != DVD_VIDEO_LB_LEN) continue;
    // After the 14-byte pack header comes the packet start code. Byte 22 holds the length of the
    // optional PES header, so the payload, and with it the substream id, starts at 23 plus that
    // length.
    if (GetBe32(p, 14) != 0x000001BD || p[23 + p[22]] != 0xA0) continue;
    // Private stream 1, LPCM: 7 bytes of substream header, then big-endian L/R samples.
    const size_t first = 30u + p[22];
    // The length field ends at byte 20 and counts what follows it: a length of 2028 gives 20 +
    // 2028 = 2048, the end of the block.
    const size_t end = 20u + GetBe16(p, 18);
    for (size_t at = first; at + 1 < end && at + 1 < DVD_VIDEO_LB_LEN; at += 2)
      cells.back().push_back(static_cast<int16_t>(GetBe16(p, at)));
  }
  dvdnav_close(nav);
  return cells;
}

TEST(ImportVolume, AFolderOfFlacFilesIsAuthoredAndPlaysItsCopiesBitForBit) {
  TempDir home, dir;
  const std::string music = dir / "music";
  std::filesystem::create_directories(music);
  const Flac flacs[] = {
      {"1 cd.flac", 44100, 2, SF_FORMAT_PCM_16, 1.3},
      {"2 mono 24-bit.flac", 48000, 1, SF_FORMAT_PCM_24, 0.9},
      {"3 hi-res.flac", 96000, 2, SF_FORMAT_PCM_24, 1.1},
  };
  for (const Flac& f : flacs) WriteFlac(music + "/" + f.name, f);
  // A file that is no audio at all; the chapter and cell counts of 3 below show that it became no
  // track.
  testing::WriteText(music + "/notes.txt", "not a track");

  const std::string env = "BRISALTO_HOME=" + Quote(home.path()) + " ";
  const std::string out = dir / "VIDEO_TS";
  std::string err;
  // Without import the folder holds no track.
  EXPECT_EQ(RunCommand(env + BRISALTO_CLI " author --yes -o " + Quote(out) + " " + Quote(music),
                       nullptr, &err),
            2);
  ASSERT_EQ(
      RunCommand(env + BRISALTO_CLI " author --yes --import -o " + Quote(out) + " " + Quote(music),
                 nullptr, &err),
      0)
      << err;

  // DVDOpen gets the parent folder and finds VIDEO_TS inside it.
  dvd_reader_t* dvd = DVDOpen(dir.path().c_str());
  ASSERT_NE(dvd, nullptr);
  ifo_handle_t* vmg = ifoOpen(dvd, 0);
  ASSERT_NE(vmg, nullptr);
  EXPECT_EQ(vmg->tt_srpt->nr_of_srpts, 1);
  EXPECT_EQ(vmg->tt_srpt->title[0].nr_of_ptts, 3);
  ifoClose(vmg);
  ifo_handle_t* vts = ifoOpen(dvd, 1);
  ASSERT_NE(vts, nullptr);
  // One cell per track is what lets PlayedAudio return one list per FLAC file.
  EXPECT_EQ(vts->vts_pgcit->pgci_srp[0].pgc->nr_of_cells, 3);
  ifoClose(vts);
  DVDClose(dvd);

  Context ctx;
  // The conversion tables are loaded before ctx.converter() is used for the reference copies.
  audio::LoadRateConvTables(ctx.rate_conv);
  const auto played = PlayedAudio(out);
  ASSERT_EQ(played.size(), 3u);
  for (size_t t = 0; t < 3; ++t) {
    SCOPED_TRACE(flacs[t].name);
    TempDir tmp;
    platform::File copy;
    ASSERT_TRUE(copy.Open(ctx.io, tmp / "copy.wav", platform::OpenMode::Write));
    ASSERT_EQ(audio::ImportTo48k(ctx.converter(), music + "/" + flacs[t].name, copy), Code::Ok);
    copy.Close();
    const std::vector<uint8_t> bytes = testing::ReadBytes(tmp / "copy.wav");
    // The samples start after a 44-byte header: a copy of 192044 bytes holds (192044 - 44) / 2 =
    // 96000 samples, one second of stereo.
    std::vector<int16_t> want((bytes.size() - 44) / 2);
    for (size_t i = 0; i < want.size(); ++i)
      want[i] = static_cast<int16_t>(GetLe16(bytes.data(), 44 + 2 * i));
    const std::vector<int16_t>& got = played[t];
    // Must stop the test on failure: std::equal would read past the end of got, and the unsigned
    // subtraction below would wrap.
    ASSERT_GE(got.size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << "audio differs";
    // Only the digital silence that completes the last VOBU follows.
    EXPECT_LT(got.size() - want.size(), 48000u * 2);
    // ASSERT ends the test at the first nonzero sample instead of reporting thousands of them.
    for (size_t i = want.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
  }
  // The copies went with the build.
  for (const auto& e : std::filesystem::directory_iterator(home.path()))
    EXPECT_EQ(e.path().filename().string().rfind("TMP", 0), std::string::npos) << e.path();
}

}  // namespace
}  // namespace brisalto
