// Volumes authored with `brisalto author --lpcm 24/48|16/96|24/96`: libdvdread reads the
// audio attributes, libdvdnav plays every chapter to its end, and both our own reading of
// the packs and ffmpeg's pcm_dvd decoder give back the sources bit for bit.
#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

struct Source {
  const char* name;
  int format;  // libsndfile major and sub format
  int rate;
  double seconds;
};

// Writes a source of noise-like content at full resolution; returns its samples as
// 32-bit values (the source's bits at the top), left then right.
std::vector<int32_t> WriteSource(const std::string& path, const Source& s,
                                 uint32_t grid = 0xFFFFFF00u) {
  SF_INFO info{};
  info.samplerate = s.rate;
  info.channels = 2;
  info.format = s.format;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
  const size_t frames = static_cast<size_t>(s.seconds * s.rate);
  std::vector<int32_t> v(frames * 2);
  uint32_t x = 12345;
  for (size_t i = 0; i < v.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    // Full-scale values on both channels, the lowest bits included.
    v[i] = static_cast<int32_t>(x & grid);
  }
  if ((s.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16)
    for (int32_t& a : v) a = static_cast<int32_t>(static_cast<uint32_t>(a) & 0xFFFF0000u);
  sf_writef_int(sf, v.data(), static_cast<sf_count_t>(frames));
  sf_close(sf);
  return v;
}

// The samples of one LPCM pack payload in `bits` (16, 20 or 24), as 32-bit values.
void DecodePayload(const uint8_t* p, size_t n, int bits, std::vector<int32_t>& out) {
  if (bits == 20) {
    // Groups of two stereo sample periods: four high 16-bit parts, then the four low
    // nibbles two to a byte.
    for (size_t g = 0; g + 10 <= n; g += 10)
      for (size_t i = 0; i < 4; ++i)
        out.push_back(static_cast<int32_t>(
            (static_cast<uint32_t>(GetBe16(p, g + 2 * i)) << 16) |
            (static_cast<uint32_t>(p[g + 8 + i / 2] >> (i % 2 ? 0 : 4) & 0xF) << 12)));
    return;
  }
  if (bits == 16) {
    for (size_t i = 0; i + 1 < n; i += 2)
      out.push_back(static_cast<int32_t>(static_cast<uint32_t>(GetBe16(p, i)) << 16));
    return;
  }
  // Groups of two stereo sample periods: four high 16-bit parts, then four low bytes.
  for (size_t g = 0; g + 12 <= n; g += 12)
    for (size_t i = 0; i < 4; ++i)
      out.push_back(static_cast<int32_t>((static_cast<uint32_t>(GetBe16(p, g + 2 * i)) << 16) |
                                         (static_cast<uint32_t>(p[g + 8 + i]) << 8)));
}

// The LPCM samples of every cell libdvdnav plays from first play, in play order, and the
// LPCM header byte of the packs.
std::vector<std::vector<int32_t>> PlayedAudio(const std::string& video_ts, int bits,
                                              std::vector<uint8_t>& header_bytes) {
  std::vector<std::vector<int32_t>> cells;
  dvdnav_t* nav = nullptr;
  if (dvdnav_open(&nav, video_ts.c_str()) != DVDNAV_STATUS_OK) {
    ADD_FAILURE() << "dvdnav_open failed";
    return cells;
  }
  std::vector<uint8_t> buf(DVD_VIDEO_LB_LEN);
  for (long blocks = 0; blocks < 400000; ++blocks) {
    int event = 0, len = 0;
    if (dvdnav_get_next_block(nav, buf.data(), &event, &len) != DVDNAV_STATUS_OK) {
      ADD_FAILURE() << dvdnav_err_to_string(nav);
      break;
    }
    if (event == DVDNAV_STOP) break;
    if (event == DVDNAV_STILL_FRAME) dvdnav_still_skip(nav);
    if (event == DVDNAV_WAIT) dvdnav_wait_skip(nav);
    if (event == DVDNAV_CELL_CHANGE) cells.emplace_back();
    const uint8_t* p = buf.data();
    if (event != DVDNAV_BLOCK_OK || cells.empty() || len != DVD_VIDEO_LB_LEN) continue;
    if (GetBe32(p, 14) != 0x000001BD || p[23 + p[22]] != 0xA0) continue;
    header_bytes.push_back(p[28 + p[22]]);
    const size_t first = 30u + p[22];
    const size_t end = 20u + GetBe16(p, 18);
    if (end > DVD_VIDEO_LB_LEN || end <= first) continue;
    DecodePayload(p + first, end - first, bits, cells.back());
  }
  dvdnav_close(nav);
  return cells;
}

// The source's samples as a title of `bits` carries them.
std::vector<int32_t> AtWidth(std::vector<int32_t> v, int bits) {
  const uint32_t keep = ~((uint32_t{1} << (32 - bits)) - 1);
  for (int32_t& a : v) a = static_cast<int32_t>(static_cast<uint32_t>(a) & keep);
  return v;
}

struct Case {
  const char* lpcm;
  int bits, rate;
  uint8_t header;
  std::vector<Source> sources;  // all at the title's rate: no resampling, no rounding
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.lpcm; }

class HiresVolume : public ::testing::TestWithParam<Case> {};

TEST_P(HiresVolume, PlaysItsSourcesBitForBit) {
  const Case& c = GetParam();
  TempDir home, dir;
  std::vector<std::vector<int32_t>> want;
  std::string inputs;
  for (const Source& s : c.sources) {
    const std::string path = dir / s.name;
    // 20-bit titles get sources of 20-bit values: nothing to round, nothing dithered.
    want.push_back(WriteSource(path, s, c.bits == 20 ? 0xFFFFF000u : 0xFFFFFF00u));
    inputs += " " + Quote(path);
  }
  const std::string env = "BRISALTO_HOME=" + Quote(home.path()) + " ";
  const std::string out = dir / "VIDEO_TS";
  std::string err;
  ASSERT_EQ(RunCommand(env + BRISALTO_CLI " author --yes --lpcm " + std::string(c.lpcm) + " -o " +
                           Quote(out) + inputs,
                       nullptr, &err),
            0)
      << err;

  dvd_reader_t* dvd = DVDOpen(dir.path().c_str());
  ASSERT_NE(dvd, nullptr);
  ifo_handle_t* vts = ifoOpen(dvd, 1);
  ASSERT_NE(vts, nullptr);
  const audio_attr_t& a = vts->vtsi_mat->vts_audio_attr[0];
  EXPECT_EQ(a.audio_format, 4);  // LPCM
  EXPECT_EQ(a.quantization, c.bits == 24 ? 2 : c.bits == 20 ? 1 : 0);
  EXPECT_EQ(a.sample_frequency, c.rate == 96000 ? 1 : 0);
  EXPECT_EQ(a.channels, 1);
  EXPECT_EQ(vts->vts_pgcit->pgci_srp[0].pgc->nr_of_programs, c.sources.size());
  ifoClose(vts);
  DVDClose(dvd);

  std::vector<uint8_t> headers;
  const auto played = PlayedAudio(out, c.bits, headers);
  ASSERT_EQ(played.size(), c.sources.size());
  ASSERT_FALSE(headers.empty());
  for (uint8_t h : headers) ASSERT_EQ(h, c.header);
  for (size_t t = 0; t < played.size(); ++t) {
    SCOPED_TRACE(c.sources[t].name);
    const std::vector<int32_t> w = AtWidth(want[t], c.bits);
    const std::vector<int32_t>& got = played[t];
    ASSERT_GE(got.size(), w.size());
    EXPECT_TRUE(std::equal(w.begin(), w.end(), got.begin())) << "audio differs";
    // Only the digital silence that completes the last VOBU follows.
    EXPECT_LT(got.size() - w.size(), static_cast<size_t>(c.rate) * 2);
    for (size_t i = w.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
  }

  // ffmpeg's pcm_dvd decoder reads the title's first track the same.
  const std::string raw = dir / "decoded.raw";
  ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -i " + Quote(out + "/VTS_01_1.VOB") +
                           " -map 0:a:0 -f s32le -c:a pcm_s32le -y " + Quote(raw),
                       nullptr, &err),
            0)
      << err;
  const std::vector<uint8_t> bytes = testing::ReadBytes(raw);
  const std::vector<int32_t> w = AtWidth(want[0], c.bits);
  ASSERT_GE(bytes.size() / 4, w.size());
  for (size_t i = 0; i < w.size(); ++i)
    ASSERT_EQ(static_cast<int32_t>(GetLe32(bytes.data(), 4 * i)), w[i]) << i;

  // Our extraction gives every track back as a WAVE file of the title's format: only with
  // --any-lpcm; without it no LPCM of these formats is extractable. 20 bits come back
  // as 24-bit samples of 20 valid bits.
  const bool wide = c.bits != 16;
  const std::vector<std::string> vobs = {out + "/VTS_01_1.VOB"};
  const std::string tracks = dir / "tracks";
  EXPECT_EQ(
      RunCommand(env + BRISALTO_CLI " extract --yes -o " + Quote(tracks) + " " + Quote(vobs[0]),
                 nullptr, &err),
      1);
  ASSERT_EQ(RunCommand(env + BRISALTO_CLI " extract --yes --any-lpcm -o " + Quote(tracks) + " " +
                           Quote(vobs[0]),
                       nullptr, &err),
            0)
      << err;
  for (size_t t = 0; t < c.sources.size(); ++t) {
    SCOPED_TRACE(t);
    char name[32];
    std::snprintf(name, sizeof name, "/Track%03zu.wav", t + 1);
    const std::vector<uint8_t> file = testing::ReadBytes(tracks + name);
    // 24 bits: WAVE_FORMAT_EXTENSIBLE with 24 valid bits; 16 bits: the plain PCM header.
    const size_t head = wide ? 68 : 44;
    ASSERT_GT(file.size(), head);
    EXPECT_EQ(GetLe16(file.data(), 20), wide ? 0xFFFE : 1);
    EXPECT_EQ(GetLe32(file.data(), 24), static_cast<uint32_t>(c.rate));
    EXPECT_EQ(GetLe32(file.data(), head - 4), file.size() - head);
    SF_INFO info{};
    SNDFILE* sf = sf_open((tracks + name).c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, c.rate);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, wide ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
    std::vector<int32_t> got(static_cast<size_t>(info.frames) * 2);
    sf_readf_int(sf, got.data(), info.frames);
    sf_close(sf);
    const std::vector<int32_t> wt = AtWidth(want[t], c.bits);
    ASSERT_GE(got.size(), wt.size());
    EXPECT_TRUE(std::equal(wt.begin(), wt.end(), got.begin())) << "track differs";
    for (size_t i = wt.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
  }
}

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kWav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
constexpr int kFlac24 = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;

INSTANTIATE_TEST_SUITE_P(
    Formats, HiresVolume,
    ::testing::Values(
        // 16-bit sources go into 24-bit titles shifted; 24-bit ones are kept.
        Case{"24/48",
             24,
             48000,
             0x81,
             {{"a24.wav", kWav24, 48000, 2.3},
              {"b16.wav", kWav16, 48000, 1.1},
              {"c24.flac", kFlac24, 48000, 0.4}}},
        Case{"16/96", 16, 96000, 0x11, {{"a16.wav", kWav16, 96000, 1.7}}},
        Case{"24/96",
             24,
             96000,
             0x91,
             {{"a24.flac", kFlac24, 96000, 2.1}, {"b16.wav", kWav16, 96000, 0.9}}},
        // Odd lengths: the last group completed with a silent period.
        Case{"20/48",
             20,
             48000,
             0x41,
             {{"a20.wav", kWav24, 48000, 1.30001}, {"b16.wav", kWav16, 48000, 0.70003}}},
        Case{"20/96", 20, 96000, 0x51, {{"a20.flac", kFlac24, 96000, 1.10001}}}),
    [](const auto& info) {
      std::string n = info.param.lpcm;
      n[2] = '_';
      return "L" + n;
    });

}  // namespace
}  // namespace brisalto

namespace brisalto {
namespace {

// A gapless album in a hi-res format: one recording cut into tracks of odd lengths (none
// a whole number of LPCM packs, groups or VOBUs), authored with --gapless as one title.
struct GaplessCase {
  const char* lpcm;
  int bits;
  Source source;  // the recording's form, rate and length
  bool exact;     // at the title's rate and within its width: the samples themselves
};

void PrintTo(const GaplessCase& c, std::ostream* os) { *os << c.lpcm << " from " << c.source.name; }

class HiresGapless : public ::testing::TestWithParam<GaplessCase> {};

TEST_P(HiresGapless, LibdvdnavPlaysTheChaptersAsTheRecordingConvertedAsOneStream) {
  const GaplessCase& c = GetParam();
  const int title_rate = std::string(c.lpcm).ends_with("96") ? 96000 : 48000;
  TempDir home, dir;
  const std::string ext = std::filesystem::path(c.source.name).extension().string();
  const std::string whole = dir / ("whole" + ext);
  const std::vector<int32_t> all = WriteSource(whole, c.source);
  const size_t frames = all.size() / 2;
  // Cut at 35 %, 62 % and 88 % of the recording: every track but the last longer than a
  // VOBU, so that each chapter has a VOBU boundary of its own before its first sample.
  const std::vector<size_t> cuts = {0, frames * 35 / 100, frames * 62 / 100, frames * 88 / 100,
                                    frames};
  std::string inputs;
  for (size_t t = 0; t + 1 < cuts.size(); ++t) {
    const std::string path = dir / ("track" + std::to_string(t + 1) + ext);
    SF_INFO info{};
    info.samplerate = c.source.rate;
    info.channels = 2;
    info.format = c.source.format;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    sf_writef_int(sf, all.data() + 2 * cuts[t], static_cast<sf_count_t>(cuts[t + 1] - cuts[t]));
    sf_close(sf);
    inputs += " " + Quote(path);
  }
  const std::string env = "BRISALTO_HOME=" + Quote(home.path()) + " ";
  const std::string album = dir / "album", single = dir / "single";
  std::string err;
  ASSERT_EQ(RunCommand(env + BRISALTO_CLI " author --yes --gapless --lpcm " + std::string(c.lpcm) +
                           " -o " + Quote(album + "/VIDEO_TS") + inputs,
                       nullptr, &err),
            0)
      << err;
  // The reference: the recording as one track, converted by the same way.
  ASSERT_EQ(RunCommand(env + BRISALTO_CLI " author --yes --lpcm " + std::string(c.lpcm) + " -o " +
                           Quote(single + "/VIDEO_TS") + " " + Quote(whole),
                       nullptr, &err),
            0)
      << err;

  dvd_reader_t* dvd = DVDOpen(album.c_str());
  ASSERT_NE(dvd, nullptr);
  ifo_handle_t* vts = ifoOpen(dvd, 1);
  ASSERT_NE(vts, nullptr);
  const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
  EXPECT_EQ(pgc->nr_of_programs, 4);
  ASSERT_EQ(pgc->nr_of_cells, 4);
  for (int j = 1; j < 4; ++j) {
    EXPECT_EQ(pgc->cell_playback[j].seamless_play, 1) << j;
    EXPECT_EQ(pgc->cell_playback[j].stc_discontinuity, 0) << j;
  }
  ifoClose(vts);
  DVDClose(dvd);

  std::vector<uint8_t> headers;
  const auto cells = PlayedAudio(album + "/VIDEO_TS", c.bits, headers);
  ASSERT_EQ(cells.size(), 4u);
  std::vector<int32_t> played;
  for (size_t j = 0; j < cells.size(); ++j) {
    SCOPED_TRACE(j);
    // Each chapter begins at a VOBU boundary at or before its track's first sample, less
    // than two VOBUs (26 frames of 1/29.97 s each) before it.
    const size_t first = played.size() / 2;
    const double start = static_cast<double>(cuts[j]) * title_rate / c.source.rate;
    const double vobu = 26 * 1001.0 / 30000.0 * title_rate;
    EXPECT_LE(static_cast<double>(first), start + 1);
    EXPECT_LT(start, static_cast<double>(first) + 2 * vobu);
    played.insert(played.end(), cells[j].begin(), cells[j].end());
  }
  std::vector<uint8_t> single_headers;
  const auto reference = PlayedAudio(single + "/VIDEO_TS", c.bits, single_headers);
  ASSERT_EQ(reference.size(), 1u);
  EXPECT_EQ(played.size(), reference[0].size());
  EXPECT_TRUE(played == reference[0]) << "the chapters differ from the recording converted whole";
  if (c.exact) {
    std::vector<int32_t> w = all;
    if (c.bits == 16)
      for (int32_t& v : w) v = static_cast<int32_t>(static_cast<uint32_t>(v) & 0xFFFF0000u);
    ASSERT_GE(played.size(), w.size());
    EXPECT_TRUE(std::equal(w.begin(), w.end(), played.begin())) << "not the recording";
    for (size_t i = w.size(); i < played.size(); ++i) ASSERT_EQ(played[i], 0) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HiresGapless,
    ::testing::Values(GaplessCase{"24/96", 24, {"a.flac", kFlac24, 96000, 6.1}, true},
                      GaplessCase{"16/96", 16, {"b.wav", kWav16, 96000, 5.9}, true},
                      // Joins at odd sample periods: 20-bit groups run on across them.
                      GaplessCase{"20/48", 20, {"d.wav", kWav16, 48000, 6.00003}, true},
                      // Resampled through one converter across the joins: dithered, like the whole.
                      GaplessCase{"24/48", 24, {"c.wav", kWav24, 44100, 6.3}, false}),
    [](const auto& info) {
      std::string n = info.param.lpcm;
      n[2] = '_';
      return "L" + n;
    });

TEST(HiresVolumeOptions, JsonNamesTheFormatAndTemplatesAreRefused) {
  TempDir home, dir;
  const std::string track = dir / "a.wav";
  WriteSource(track, {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 0.5});
  const std::string env = "BRISALTO_HOME=" + Quote(home.path()) + " LANG=C ";
  const std::string out = dir / "VIDEO_TS";
  std::string json, err;
  ASSERT_EQ(RunCommand(env + BRISALTO_CLI " author --yes --json --lpcm 24/96 -o " + Quote(out) +
                           " " + Quote(track),
                       &json, &err),
            0)
      << err;
  EXPECT_NE(json.find("\"lpcm\": \"24/96\""), std::string::npos) << json;

  // A template's audio is 16-bit 48 kHz.
  const std::string tpl = dir / "VTS_01_1.VOB";
  std::filesystem::copy_file(out + "/VTS_01_1.VOB", tpl);
  struct Refusal {
    std::string options, text;
  };
  for (const Refusal& r :
       {Refusal{"--template " + Quote(tpl),
                "The template's audio is not the chosen LPCM format (24/96)."}}) {
    SCOPED_TRACE(r.options);
    EXPECT_EQ(RunCommand(env + BRISALTO_CLI " author --yes --lpcm 24/96 " + r.options + " -o " +
                             Quote(dir / "other") + " " + Quote(track),
                         nullptr, &err),
              1);
    EXPECT_NE(err.find(r.text), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace brisalto
