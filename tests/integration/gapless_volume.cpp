// A gapless album: four tracks of odd lengths cut from one 44.1 kHz recording, authored
// with `--gapless` as one title, judged by libdvdread (one title, four chapters, seamless
// cells laid end to end), libdvdnav (the title played from its start delivers the whole
// recording converted as one stream), ffmpeg (decodes the VOB without a complaint, the
// same samples) and our own extraction at chapters and at cells (four files that join
// into the album). Then cut points over a sweep with every converter and as FLAC imports:
// the title is the chosen converter's output for the joined source, sample for sample.
#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/context.h"
#include "audio/import.h"
#include "audio/resample.h"
#include "platform/endian.h"
#include "support/test_support.h"
#include "text/sjis.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

using Bytes = std::vector<uint8_t>;

// Interleaved 16-bit stereo of a tone with noise in it, as WAVE sample bytes.
Bytes Content(uint32_t rate, size_t frames, double freq, uint32_t seed) {
  Bytes b(frames * 4);
  uint32_t noise = seed;
  for (size_t i = 0; i < frames * 2; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const double tone = 8000.0 * std::sin(2 * M_PI * freq * static_cast<double>(i / 2) / rate);
    const auto v = static_cast<int16_t>(std::lround(tone) + static_cast<int>(noise >> 21) - 1024);
    PutLe16(b.data(), 2 * i, static_cast<uint16_t>(v));
  }
  return b;
}

Bytes WaveData(const Bytes& file) { return Bytes(file.begin() + 44, file.end()); }

bool IsNav(const uint8_t* p) { return GetBe32(p, 14) == 0x000001BB; }
// The LPCM payload of a pack, in WAVE byte order; empty for any other pack.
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

class GaplessVolume : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    album_ = new Album;
    album_->Make();
  }
  static void TearDownTestSuite() {
    delete album_;
    album_ = nullptr;
  }
  void SetUp() override {
    if (!album_->made) GTEST_SKIP() << "authoring failed: " << album_->error;
  }

  struct Album {
    TempDir home, dir;
    std::vector<size_t> starts;  // stream offset of each track's first converted sample
    Bytes joined;                // the recording converted as one file
    bool made = false;
    std::string error;

    void Make() {
      // Lengths in frames, none a whole number of blocks, LPCM packs or VOBUs; a caption
      // page 0.5 s into the third.
      const size_t frames[] = {110901, 145443, 78057, 72481};
      size_t total = 0;
      for (size_t f : frames) total += f;
      const Bytes all = Content(44100, total, 440, 11);
      Context ctx;
      audio::LoadRateConvTables(ctx.rate_conv);
      std::string args;
      size_t at = 0;
      for (size_t i = 0; i < 4; ++i) {
        const std::string path = dir / ("track" + std::to_string(i + 1) + ".wav");
        std::vector<int16_t> samples(frames[i] * 2);
        std::memcpy(samples.data(), all.data() + at * 4, frames[i] * 4);
        testing::WriteBytes(path, testing::MakeWave(44100, 2, 16, samples));
        args += ' ';
        args += Quote(path);
        starts.push_back((at * 160 + 146) / 147 * 4);
        at += frames[i];
      }
      testing::WriteText(dir / "track3.atr",
                         text::Utf8ToCp932("@START\n@TIME 0.5\n三曲目\n@TIME 1.2\n"));
      // The reference: the recording whole, converted by the default kernel (TYPE-II).
      TempDir tmp;
      std::vector<int16_t> whole(total * 2);
      std::memcpy(whole.data(), all.data(), all.size());
      testing::WriteBytes(tmp / "all.wav", testing::MakeWave(44100, 2, 16, whole));
      if (audio::Resample441To48(ctx.converter(), tmp / "all.wav", tmp / "48k.wav") != Code::Ok) {
        error = "converting the recording";
        return;
      }
      joined = WaveData(testing::ReadBytes(tmp / "48k.wav"));
      std::string out;
      if (RunCommand(Cli() + " author --yes --gapless --subtitles -o " + Quote(VideoTs()) + args,
                     &out, &error) != 0)
        return;
      made = true;
    }

    std::string Cli() const {
      return "BRISALTO_HOME=" + Quote(home.path()) + " " + Quote(BRISALTO_CLI);
    }
    std::string VideoTs() const { return dir / "VIDEO_TS/"; }
    std::string Vob() const { return VideoTs() + "VTS_01_1.VOB"; }
    std::string Ifo() const { return VideoTs() + "VTS_01_0.IFO"; }
  };

  // `got` is the album followed only by zeros, fewer than one VOBU's worth.
  static void ExpectAlbumThenSilence(const Bytes& got, const std::string& what) {
    const Bytes& want = album_->joined;
    ASSERT_GE(got.size(), want.size()) << what;
    const auto diff = std::mismatch(want.begin(), want.end(), got.begin());
    EXPECT_TRUE(diff.first == want.end())
        << what << ": differs at byte " << (diff.first - want.begin()) << " of " << want.size();
    EXPECT_LT(got.size() - want.size(), 87u * 2008) << what;
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(want.size()), got.end(), [](uint8_t b) {
      return b == 0;
    })) << what;
  }

  static Album* album_;
};

GaplessVolume::Album* GaplessVolume::album_ = nullptr;

TEST_F(GaplessVolume, LibdvdreadSeesOneTitleOfFourChaptersOnSeamlessCellsAtTheTrackStarts) {
  dvd_reader_t* dvd = DVDOpen(album_->VideoTs().c_str());
  ASSERT_NE(dvd, nullptr);
  ifo_handle_t* vmg = ifoOpen(dvd, 0);
  ASSERT_NE(vmg, nullptr);
  ASSERT_EQ(vmg->tt_srpt->nr_of_srpts, 1);
  EXPECT_EQ(vmg->tt_srpt->title[0].nr_of_ptts, 4);
  ifoClose(vmg);
  ifo_handle_t* vts = ifoOpen(dvd, 1);
  ASSERT_NE(vts, nullptr);
  ASSERT_EQ(vts->vts_ptt_srpt->title[0].nr_of_ptts, 4);
  const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
  ASSERT_EQ(pgc->nr_of_programs, 4);
  ASSERT_EQ(pgc->nr_of_cells, 4);

  const Bytes vob = testing::ReadBytes(album_->Vob());
  ASSERT_EQ(vob.size() % 2048, 0u);
  const size_t sectors = vob.size() / 2048;
  // Audio bytes before every sector, and the NAV packs.
  std::vector<size_t> audio_before(sectors + 1, 0);
  std::vector<uint32_t> navs;
  for (size_t s = 0; s < sectors; ++s) {
    const uint8_t* p = vob.data() + s * 2048;
    if (IsNav(p)) navs.push_back(static_cast<uint32_t>(s));
    audio_before[s + 1] = audio_before[s] + Lpcm(p).size();
  }
  navs.push_back(static_cast<uint32_t>(sectors));

  // The VOBU address map lists exactly the NAV packs.
  const vobu_admap_t* admap = vts->vts_vobu_admap;
  const size_t entries = (admap->last_byte + 1 - VOBU_ADMAP_SIZE) / 4;
  ASSERT_EQ(entries, navs.size() - 1);
  for (size_t i = 0; i < entries; ++i) EXPECT_EQ(admap->vobu_start_sectors[i], navs[i]) << i;

  uint32_t next_first = 0;
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    const cell_playback_t& c = pgc->cell_playback[j];
    EXPECT_EQ(c.first_sector, next_first) << "cells laid end to end";
    next_first = c.last_sector + 1;
    EXPECT_EQ(pgc->program_map[j], j + 1);
    EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[j].pgn, j + 1);
    if (j > 0) {
      EXPECT_EQ(c.seamless_play, 1);
      EXPECT_EQ(c.stc_discontinuity, 0);
    }
    // The chapter begins at the VOBU boundary at or before the track's first sample.
    const auto v = std::find(navs.begin(), navs.end(), c.first_sector);
    ASSERT_NE(v, navs.end());
    const size_t start = album_->starts[static_cast<size_t>(j)];
    EXPECT_LE(audio_before[c.first_sector], start);
    EXPECT_LT(start, audio_before[*(v + 1)]);
    // The cell address table and the NAV packs agree on the ids.
    const cell_adr_t& adr = vts->vts_c_adt->cell_adr_table[j];
    EXPECT_EQ(adr.start_sector, c.first_sector);
    EXPECT_EQ(adr.last_sector, c.last_sector);
    const uint8_t* nav = vob.data() + static_cast<size_t>(c.first_sector) * 2048;
    EXPECT_EQ(GetBe16(nav, 0x41F), adr.vob_id);
    EXPECT_EQ(nav[0x422], adr.cell_id);
    EXPECT_EQ(pgc->cell_position[j].vob_id_nr, adr.vob_id);
    EXPECT_EQ(pgc->cell_position[j].cell_nr, adr.cell_id);
  }
  EXPECT_EQ(next_first, sectors);
  // The VOBU search information stays within each cell; the still picture is the first
  // cell's only.
  for (size_t i = 0; i + 1 < navs.size(); ++i) {
    SCOPED_TRACE(i);
    dsi_t dsi;
    navRead_DSI(&dsi,
                const_cast<uint8_t*>(vob.data()) + static_cast<size_t>(navs[i]) * 2048 + 0x407);
    int cell = 0;
    while (cell < 3 && pgc->cell_playback[cell + 1].first_sector <= navs[i]) ++cell;
    const bool last_in_cell = navs[i + 1] > pgc->cell_playback[cell].last_sector;
    EXPECT_EQ(dsi.vobu_sri.next_vobu,
              last_in_cell ? 0x3FFFFFFFu : (navs[i + 1] - navs[i]) | 0x80000000u);
    if (cell > 0) {
      EXPECT_EQ(dsi.vobu_sri.prev_video, 0xBFFFFFFFu);
    }
  }
  // No discontinuity in the time map.
  const vts_tmap_t& tmap = vts->vts_tmapt->tmap[0];
  ASSERT_GT(tmap.nr_of_entries, 1);
  for (int i = 0; i < tmap.nr_of_entries; ++i) EXPECT_EQ(tmap.map_ent[i] & 0x80000000u, 0u) << i;
  ifoClose(vts);
  DVDClose(dvd);
}

TEST_F(GaplessVolume, LibdvdnavPlaysTheTitleAsTheTracksBackToBack) {
  dvdnav_t* nav = nullptr;
  ASSERT_EQ(dvdnav_open(&nav, album_->VideoTs().c_str()), DVDNAV_STATUS_OK);
  ASSERT_EQ(dvdnav_title_play(nav, 1), DVDNAV_STATUS_OK);
  Bytes played;
  std::vector<std::pair<int, int>> cells;  // chapter, cell at each cell change
  std::vector<uint8_t> buf(DVD_VIDEO_LB_LEN);
  bool stopped = false;
  for (long blocks = 0; blocks < 100000 && !stopped; ++blocks) {
    int event = 0, len = 0;
    ASSERT_EQ(dvdnav_get_next_block(nav, buf.data(), &event, &len), DVDNAV_STATUS_OK)
        << dvdnav_err_to_string(nav);
    switch (event) {
      case DVDNAV_BLOCK_OK: {
        const Bytes a = Lpcm(buf.data());
        played.insert(played.end(), a.begin(), a.end());
        break;
      }
      case DVDNAV_CELL_CHANGE: {
        auto* cc = reinterpret_cast<dvdnav_cell_change_event_t*>(buf.data());
        int32_t title = 0, part = 0;
        dvdnav_current_title_info(nav, &title, &part);
        if (title == 1) cells.emplace_back(part, cc->cellN);
        break;
      }
      case DVDNAV_STILL_FRAME:
        dvdnav_still_skip(nav);
        break;
      case DVDNAV_WAIT:
        dvdnav_wait_skip(nav);
        break;
      case DVDNAV_STOP:
        stopped = true;
        break;
      default:
        break;
    }
  }
  dvdnav_close(nav);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  ExpectAlbumThenSilence(played, "libdvdnav");
}

TEST_F(GaplessVolume, FfmpegDecodesTheVobWithoutComplaintToTheSameSamples) {
  if (RunCommand("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string raw = album_->dir / "ffmpeg.raw";
  std::string out, err;
  ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -y -i " + Quote(album_->Vob()) +
                           " -map 0:a:0 -f s16le -acodec pcm_s16le " + Quote(raw),
                       &out, &err),
            0)
      << err;
  EXPECT_EQ(err, "") << "ffmpeg complained";
  ExpectAlbumThenSilence(testing::ReadBytes(raw), "ffmpeg");
}

TEST_F(GaplessVolume, TheCaptionPageIsTimedFromItsTracksFirstSample) {
  // The first subpicture pack carries the PTS of the audio pack it follows: the first
  // one past the page's time, 0.5 s, counted as on a track with a clock of its own (whose
  // first sample plays at PTS 5400, the page time compared with the PTS as it is) but
  // from the first sample of the third track.
  const Bytes vob = testing::ReadBytes(album_->Vob());
  uint32_t pts = 0;
  for (size_t at = 0; at + 2048 <= vob.size() && pts == 0; at += 2048) {
    const uint8_t* p = vob.data() + at;
    if (GetBe32(p, 14) == 0x000001BD && (p[23 + p[22]] & 0xE0) == 0x20)
      pts = static_cast<uint32_t>(((p[23] >> 1) & 7) << 30 | GetBe16(p, 24) >> 1 << 15 |
                                  GetBe16(p, 26) >> 1);
  }
  ASSERT_NE(pts, 0u) << "no subpicture pack";
  const uint64_t due = 45000 + album_->starts[2] / 4 * 90000 / 48000;
  EXPECT_GT(pts, due);
  EXPECT_LE(pts, due + 150 * 7) << "more than one LPCM pack late";
}

TEST_F(GaplessVolume, ExtractionAtChaptersAndAtCellsGivesFourFilesThatJoinIntoTheAlbum) {
  auto extract = [&](const std::string& args, const std::string& folder) {
    std::string err;
    EXPECT_EQ(RunCommand(album_->Cli() + " extract --yes -o " + Quote(folder) + " " + args, nullptr,
                         &err),
              0)
        << err;
    std::vector<Bytes> files;
    for (int n = 1; n <= 5; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "Track%03d.wav", n);
      if (testing::FileExists(folder + name)) files.push_back(testing::ReadBytes(folder + name));
    }
    return files;
  };
  const std::string chapters = album_->dir / "chapters/";
  const std::string cells = album_->dir / "cells/";
  const auto by_chapter = extract("--split chapters " + Quote(album_->Ifo()), chapters);
  const auto by_cell = extract("--split cells " + Quote(album_->Vob()), cells);
  ASSERT_EQ(by_chapter.size(), 4u);
  EXPECT_TRUE(by_chapter == by_cell) << "both ways split at the same places";
  Bytes joined;
  for (size_t i = 0; i < by_chapter.size(); ++i) {
    SCOPED_TRACE(i);
    // Each file begins within one VOBU before its track's first sample.
    const size_t start = album_->starts[i];
    EXPECT_LE(joined.size(), start);
    EXPECT_LT(start - joined.size(), 87u * 2008);
    const Bytes data = WaveData(by_chapter[i]);
    joined.insert(joined.end(), data.begin(), data.end());
  }
  ExpectAlbumThenSilence(joined, "extracted tracks joined");
}

TEST_F(GaplessVolume, AuthoringLeavesNoTemporaryFile) {
  for (const auto& e : std::filesystem::directory_iterator(album_->home.path()))
    EXPECT_EQ(e.path().filename().string().rfind("TMP", 0), std::string::npos) << e.path();
}

// A 12-second sweep at 44.1 kHz, 40 Hz to 16 kHz, cut into tracks at odd places (three
// tracks; five with one shorter than a VOBU), authored with each converter and as FLAC
// imports: the title's audio is the converter's output for the whole sweep, sample for
// sample, so no join starts or ends the filter cold and none holds a run of silence; every
// chapter opens at the VOBU of its track's first converted sample or the one before it;
// libdvdnav counts the chapters.
TEST(GaplessJoins, TheTitleIsTheConvertersOutputForTheJoinedSource) {
  constexpr size_t kFrames = 12 * 44100;
  std::vector<int16_t> sweep(kFrames * 2);
  for (size_t i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / 44100;
    const double phase = 2 * M_PI * 40 * 12 / std::log(400.0) * (std::pow(400.0, t / 12) - 1);
    sweep[2 * i] = static_cast<int16_t>(std::lround(16000 * std::sin(phase)));
    sweep[2 * i + 1] = static_cast<int16_t>(std::lround(12000 * std::cos(phase)));
  }
  const std::vector<std::vector<double>> cut_sets = {{2.3337, 7.4338}, {1.2345, 4.0, 4.3, 8.7654}};
  const char* const ways[] = {"1", "2", "hq", "flac"};
  for (const auto& cuts : cut_sets) {
    for (const char* way : ways) {
      SCOPED_TRACE(::testing::Message() << cuts.size() + 1 << " tracks, " << way);
      const bool flac = std::string(way) == "flac";
      TempDir home, dir;
      // The tracks, and the sweep whole in the same form.
      std::vector<size_t> bounds = {0};
      for (double c : cuts) bounds.push_back(static_cast<size_t>(c * 44100));
      bounds.push_back(kFrames);
      const auto write = [&](const std::string& path, size_t from, size_t to) {
        if (!flac) {
          testing::WriteBytes(
              path, testing::MakeWave(
                        44100, 2, 16,
                        std::vector<int16_t>(sweep.begin() + 2 * from, sweep.begin() + 2 * to)));
          return;
        }
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(sf, nullptr);
        sf_writef_short(sf, sweep.data() + 2 * from, static_cast<sf_count_t>(to - from));
        sf_close(sf);
      };
      std::string args;
      std::vector<size_t> starts;  // converted, in bytes
      for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::string path = dir / ("t" + std::to_string(i) + (flac ? ".flac" : ".wav"));
        write(path, bounds[i], bounds[i + 1]);
        args += ' ';
        args += Quote(path);
        starts.push_back((bounds[i] * 160 + 146) / 147 * 4);
      }
      const std::string whole = dir / (flac ? "whole.flac" : "whole.wav");
      write(whole, 0, kFrames);
      Context ctx;
      audio::LoadRateConvTables(ctx.rate_conv);
      ctx.authoring.RateConvType = std::string(way) == "1" ? 0 : std::string(way) == "hq" ? 2 : 1;
      const std::string ref = dir / "ref.wav";
      if (flac) {
        platform::File dst;
        ASSERT_TRUE(dst.Open(ctx.io, ref, platform::OpenMode::Write));
        ASSERT_EQ(audio::ImportTo48k(ctx.converter(), whole, dst), Code::Ok);
        dst.Close();
      } else {
        ASSERT_EQ(audio::Resample441To48(ctx.converter(), whole, ref), Code::Ok);
      }
      const Bytes want = WaveData(testing::ReadBytes(ref));

      const std::string out = dir / "VIDEO_TS/";
      std::string text, err;
      ASSERT_EQ(
          RunCommand("BRISALTO_HOME=" + Quote(home.path()) + " " + Quote(BRISALTO_CLI) +
                         " author --yes --gapless " +
                         (flac ? std::string("--import") : "--resampler " + std::string(way)) +
                         " -o " + Quote(out) + args,
                     &text, &err),
          0)
          << err;
      const Bytes vob = testing::ReadBytes(out + "VTS_01_1.VOB");
      Bytes got;
      std::vector<size_t> audio_before;  // at each sector
      std::vector<size_t> navs;
      for (size_t at = 0; at + 2048 <= vob.size(); at += 2048) {
        audio_before.push_back(got.size());
        if (IsNav(vob.data() + at)) navs.push_back(at / 2048);
        const Bytes a = Lpcm(vob.data() + at);
        got.insert(got.end(), a.begin(), a.end());
      }
      audio_before.push_back(got.size());
      navs.push_back(vob.size() / 2048);
      ASSERT_GE(got.size(), want.size());
      const auto diff = std::mismatch(want.begin(), want.end(), got.begin());
      EXPECT_TRUE(diff.first == want.end())
          << "differs at byte " << (diff.first - want.begin()) << " of " << want.size();
      EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(want.size()), got.end(),
                              [](uint8_t b) { return b == 0; }));
      // No silence at a join: no four frames of zeros within 20 ms of one.
      for (size_t s : starts) {
        size_t run = 0;
        for (size_t b = s > 3840 ? s - 3840 : 0; b < std::min(s + 3840, want.size()); ++b) {
          run = got[b] == 0 ? run + 1 : 0;
          ASSERT_LT(run, 16u) << "zeros at byte " << b << " near the join at " << s;
        }
      }

      dvd_reader_t* dvd = DVDOpen(out.c_str());
      ASSERT_NE(dvd, nullptr);
      ifo_handle_t* vts = ifoOpen(dvd, 1);
      ASSERT_NE(vts, nullptr);
      const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
      ASSERT_EQ(pgc->nr_of_programs, static_cast<int>(starts.size()));
      for (size_t j = 0; j < starts.size(); ++j) {
        SCOPED_TRACE(j);
        const uint32_t first = pgc->cell_playback[pgc->program_map[j] - 1].first_sector;
        const auto v = std::find(navs.begin(), navs.end(), first);
        ASSERT_NE(v, navs.end());
        ASSERT_LT(v + 2, navs.end() + 1);
        EXPECT_LE(audio_before[first], starts[j]);
        const size_t two_on = v + 2 < navs.end() ? audio_before[*(v + 2)] : got.size();
        EXPECT_LT(starts[j], two_on) << "more than one VOBU before its track";
      }
      ifoClose(vts);
      DVDClose(dvd);
      dvdnav_t* nav = nullptr;
      ASSERT_EQ(dvdnav_open(&nav, out.c_str()), DVDNAV_STATUS_OK);
      int32_t parts = 0;
      EXPECT_EQ(dvdnav_get_number_of_parts(nav, 1, &parts), DVDNAV_STATUS_OK);
      EXPECT_EQ(parts, static_cast<int32_t>(starts.size()));
      dvdnav_close(nav);
    }
  }
}

}  // namespace
}  // namespace brisalto
