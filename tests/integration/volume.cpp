// Volumes authored with `brisalto author`, judged by libdvdread, libdvdnav and ffmpeg.
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/context.h"
#include "audio/resample.h"
#include "integration/play_order.h"
#include "subtitle/captions.h"
#include "support/test_support.h"
#include "text/sjis.h"

namespace brisalto {
namespace {

using testing::PlayOrder;
using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

struct Volume {
  TempDir home, dir;
  std::vector<std::string> tracks;
  std::vector<std::vector<int16_t>> samples;

  // A 48 kHz (or 44.1 kHz) stereo track of distinct content.
  std::string Track(double seconds, double freq, uint32_t rate = 48000) {
    std::string path = dir / ("track" + std::to_string(tracks.size() + 1) + ".wav");
    auto s = testing::StereoSine(rate, freq, seconds, 0.4);
    testing::WriteBytes(path, testing::MakeWave(rate, 2, 16, s));
    tracks.push_back(path);
    samples.push_back(s);
    return path;
  }
  int Author(const std::string& args, std::string* err = nullptr) {
    std::string out;
    return RunCommand("BRISALTO_HOME=" + Quote(home.path()) + " " BRISALTO_CLI " author --yes -o " +
                          Quote(dir / "VIDEO_TS") + " " + args,
                      &out, err);
  }
  std::string VideoTs() const { return dir / "VIDEO_TS"; }
};

double PgcSeconds(const dvd_time_t& t) {
  auto bcd = [](uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); };
  return bcd(t.hour) * 3600 + bcd(t.minute) * 60 + bcd(t.second) + bcd(t.frame_u & 0x3F) / 30.0;
}

TEST(Volume, LibdvdreadSeesTitlesChaptersCellsAndTimes) {
  Volume v;
  std::string a = v.Track(1.5, 440), b = v.Track(2.0, 550), c = v.Track(1.0, 660);
  std::string d = v.Track(2.5, 330), e = v.Track(1.2, 220);
  std::string err;
  ASSERT_EQ(
      v.Author(Quote(a) + " " + Quote(b) + " " + Quote(c) + " -t " + Quote(d) + " " + Quote(e),
               &err),
      0)
      << err;

  dvd_reader_t* dvd = DVDOpen(v.dir.path().c_str());
  ASSERT_NE(dvd, nullptr);
  ifo_handle_t* vmg = ifoOpen(dvd, 0);
  ASSERT_NE(vmg, nullptr);
  ASSERT_EQ(vmg->tt_srpt->nr_of_srpts, 2);
  const int chapters[] = {3, 2};
  const double seconds[][3] = {{1.5, 2.0, 1.0}, {2.5, 1.2, 0}};
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(vmg->tt_srpt->title[t].nr_of_ptts, chapters[t]);
    EXPECT_EQ(vmg->tt_srpt->title[t].title_set_nr, t + 1);
    ifo_handle_t* vts = ifoOpen(dvd, t + 1);
    ASSERT_NE(vts, nullptr) << t;
    pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
    EXPECT_EQ(pgc->nr_of_programs, chapters[t]);
    EXPECT_EQ(pgc->nr_of_cells, chapters[t]);
    double total = 0;
    for (int cell = 0; cell < pgc->nr_of_cells; ++cell) {
      double s = PgcSeconds(pgc->cell_playback[cell].playback_time);
      // A cell lasts its track plus the silent end of its last VOBU (under 0.9 s).
      EXPECT_GE(s, seconds[t][cell] - 0.05) << t << " " << cell;
      EXPECT_LE(s, seconds[t][cell] + 0.95) << t << " " << cell;
      total += s;
    }
    EXPECT_NEAR(PgcSeconds(pgc->playback_time), total, 0.1);
    EXPECT_EQ(vts->vts_ptt_srpt->title[0].nr_of_ptts, chapters[t]);
    ifoClose(vts);
  }
  ifoClose(vmg);
  DVDClose(dvd);
}

struct PlayMode {
  const char* name;
  std::vector<int> order;  // the titles played, in order
  bool ends;               // playback stops after them (otherwise it goes on)
};

class PlayModes : public ::testing::TestWithParam<PlayMode> {};

TEST_P(PlayModes, LibdvdnavFollowsThePlayMode) {
  Volume v;
  std::string a = v.Track(0.6, 440), b = v.Track(0.6, 550), c = v.Track(0.6, 660);
  std::string err;
  ASSERT_EQ(v.Author(std::string("--play-mode ") + GetParam().name + " " + Quote(a) + " -t " +
                         Quote(b) + " -t " + Quote(c),
                     &err),
            0)
      << err;
  const PlayMode& mode = GetParam();
  std::vector<int> got = PlayOrder(v.VideoTs(), mode.order.size() + 1);
  if (mode.ends) {
    EXPECT_EQ(got, mode.order);
  } else {
    ASSERT_GT(got.size(), mode.order.size());
    got.resize(mode.order.size());
    EXPECT_EQ(got, mode.order);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayModes,
                         ::testing::Values(PlayMode{"next", {1, 2, 3}, true},
                                           PlayMode{"endless", {1, 2, 3, 1, 2, 3, 1}, false},
                                           PlayMode{"stop", {1}, true},
                                           PlayMode{"repeat", {1, 1, 1, 1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cells a play mode promises, in order, for titles of the given cell counts: "next"
// plays every title once, "endless" goes round them, "stop" plays the first title,
// "repeat" plays the first title again and again. From `first` on.
std::vector<testing::PlayedCell> PromisedCells(const std::string& mode,
                                               const std::vector<int>& cells, size_t count,
                                               int first = 1, bool* ends = nullptr) {
  std::vector<int> titles;
  const int T = static_cast<int>(cells.size());
  const bool round = mode == "endless" || mode == "repeat";
  if (mode == "next" || mode == "endless") {
    for (int t = first; t <= T; ++t) titles.push_back(t);
    if (mode == "endless")
      for (int t = 1; t < first; ++t) titles.push_back(t);
  } else {
    titles.push_back(first);
  }
  if (ends) *ends = !round;
  std::vector<testing::PlayedCell> out;
  for (size_t i = 0; out.size() < count; ++i) {
    if (i == titles.size()) {
      if (!round) break;
      i = 0;
    }
    for (int c = 1; c <= cells[static_cast<size_t>(titles[i] - 1)] && out.size() < count; ++c)
      out.push_back({titles[i], c, c});
  }
  return out;
}

// The sectors of every cell of every title, as the title-set files state them.
std::vector<std::vector<long>> CellSectors(const std::string& folder) {
  std::vector<std::vector<long>> out;
  dvd_reader_t* dvd = DVDOpen(folder.c_str());
  if (!dvd) return out;
  if (ifo_handle_t* vmg = ifoOpen(dvd, 0)) {
    for (int t = 0; t < vmg->tt_srpt->nr_of_srpts; ++t) {
      out.emplace_back();
      if (ifo_handle_t* vts = ifoOpen(dvd, vmg->tt_srpt->title[t].title_set_nr)) {
        const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
        for (int c = 0; c < pgc->nr_of_cells; ++c)
          out.back().push_back(static_cast<long>(pgc->cell_playback[c].last_sector -
                                                 pgc->cell_playback[c].first_sector + 1));
        ifoClose(vts);
      }
    }
    ifoClose(vmg);
  }
  DVDClose(dvd);
  return out;
}

// A walk that reads every cell it enters whole and goes where the play mode promises:
// the cells in order, and the stop after them when the mode ends.
void ExpectPromisedWalk(const testing::Walked& w, const std::string& mode,
                        const std::vector<std::vector<long>>& sectors, size_t count,
                        int first = 1) {
  std::vector<int> cells;
  for (const auto& t : sectors) cells.push_back(static_cast<int>(t.size()));
  bool ends = false;
  auto want = PromisedCells(mode, cells, count, first, &ends);
  EXPECT_FALSE(w.error) << w.message;
  EXPECT_EQ(w.cells, want);
  if (ends) {
    EXPECT_TRUE(w.stopped) << "playback stops after the promised titles";
  }
  for (size_t i = 0; i < w.cells.size() && i < want.size(); ++i) {
    const auto& c = w.cells[i];
    // The last cell entered may have been cut short by the walk's limit.
    if (i + 1 == w.cells.size() && !w.stopped) break;
    EXPECT_EQ(w.sectors[i],
              sectors[static_cast<size_t>(c.title - 1)][static_cast<size_t>(c.cell - 1)])
        << "cell " << c << ": every sector of the cell, no more";
  }
}

const char* const kPlayModes[] = {"next", "endless", "stop", "repeat"};

// Without the VOBU pointer update the NAV packs are the multiplexer's own: libdvdnav must
// still find every VOBU, stop at each cell's end and follow the play mode, with
// subtitles (their packs lengthen VOBUs) and without, one title of three chapters and
// three titles; ffmpeg reads the VOBs without an error.
TEST(Volume, WithoutThePointerUpdateLibdvdnavPlaysAsPromised) {
  const bool ffmpeg = RunCommand("ffmpeg -version") == 0;
  for (bool subtitles : {false, true}) {
    for (bool three_titles : {false, true}) {
      Volume v;
      // Six seconds: the first track spans a chunk of the multiplexer.
      std::string a = v.Track(6.0, 440), b = v.Track(2.0, 550), c = v.Track(1.3, 660);
      std::string captions =
          "@START\r\n@TIME 0.5\r\n@COLOR 2\r\n字幕のテスト\r\n@TIME 1.2\r\n"
          "@TIME 1.6\r\n@COLOR 3\r\nふたつめ\r\n@TIME 5.5\r\n@END\r\n";
      if (subtitles) {
        for (const std::string& t : {a, b, c})
          testing::WriteText(subtitle::CaptionFilePath(t), text::Utf8ToCp932(captions));
      }
      const std::string sep = three_titles ? " -t " : " ";
      const std::string inputs = Quote(a) + sep + Quote(b) + sep + Quote(c);
      for (const char* mode : kPlayModes) {
        SCOPED_TRACE(std::string(mode) + (subtitles ? " subtitles" : "") +
                     (three_titles ? " three titles" : " one title"));
        std::string err;
        ASSERT_EQ(v.Author(std::string("--no-vobu-pointers --play-mode ") + mode +
                               (subtitles ? " --subtitles " : " --no-subtitles ") + inputs,
                           &err),
                  0)
            << err;
        auto sectors = CellSectors(v.dir.path());
        ASSERT_EQ(sectors.size(), three_titles ? 3u : 1u);
        ExpectPromisedWalk(testing::Walk(v.VideoTs(), 8), mode, sectors, 8);
        if (HasFailure()) return;
      }
      if (!ffmpeg) continue;
      for (int t = 1; t <= (three_titles ? 3 : 1); ++t) {
        std::string vob = v.VideoTs() + "/VTS_0" + std::to_string(t) + "_1.VOB", out, err;
        EXPECT_EQ(RunCommand("ffmpeg -v error -i " + Quote(vob) + " -f null -", &out, &err), 0);
        EXPECT_EQ(err, "") << vob;
      }
    }
  }
}

// Without automatic play the first-play PGC holds the still of VIDEO_TS.VOB for ever:
// libdvdnav starts nothing by itself (it shows the still; skipped, playback stops) and
// has no reason to fall back on a menu PGC (which repeat mode lacks, and whose chain
// would start a title). A title the viewer picks with dvdnav_title_play plays as the
// play mode promises, every cell whole, to its promised end; ffmpeg reads the still.
TEST(Volume, WithoutAutoplayNothingStartsAndAPickedTitleCrashesNothing) {
  const bool ffmpeg = RunCommand("ffmpeg -version") == 0;
  Volume v;
  std::string a = v.Track(0.6, 440), b = v.Track(1.0, 550), c = v.Track(0.6, 660);
  for (bool three_titles : {true, false}) {
    const std::string sep = three_titles ? " -t " : " ";
    for (const char* mode : kPlayModes) {
      SCOPED_TRACE(std::string(mode) + (three_titles ? " three titles" : " one title"));
      std::string err;
      ASSERT_EQ(v.Author(std::string("--no-autoplay --play-mode ") + mode + " " + Quote(a) + sep +
                             Quote(b) + sep + Quote(c),
                         &err),
                0)
          << err;
      testing::Walked idle = testing::Walk(v.VideoTs(), 1);
      EXPECT_TRUE(idle.cells.empty()) << "nothing plays by itself";
      EXPECT_TRUE(idle.stopped) << idle.message;
      EXPECT_FALSE(idle.error) << idle.message;
      auto sectors = CellSectors(v.dir.path());
      ASSERT_EQ(sectors.size(), three_titles ? 3u : 1u);
      for (int title = 1; title <= static_cast<int>(sectors.size()); ++title) {
        SCOPED_TRACE(title);
        testing::Walked w = testing::Walk(v.VideoTs(), 7, title);
        ASSERT_FALSE(w.cells.empty()) << "the picked title plays";
        ExpectPromisedWalk(w, mode, sectors, 7, title);
        if (HasFailure()) return;
      }
      if (ffmpeg) {
        std::string out;
        EXPECT_EQ(
            RunCommand("ffmpeg -v error -i " + Quote(v.VideoTs() + "/VIDEO_TS.VOB") + " -f null -",
                       &out, &err),
            0);
        EXPECT_EQ(err, "");
      }
    }
  }
}

// ffmpeg's decode of a VOB's LPCM audio as interleaved 16-bit samples.
std::vector<int16_t> DecodeAudio(const std::string& vob) {
  TempDir tmp;
  std::string raw = tmp / "a.raw";
  if (RunCommand("ffmpeg -v error -y -i " + Quote(vob) + " -map 0:a -f s16le -c:a pcm_s16le " +
                 Quote(raw)) != 0)
    return {};
  auto bytes = testing::ReadBytes(raw);
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

void ExpectTrackThenSilence(const std::vector<int16_t>& got, const std::vector<int16_t>& want) {
  ASSERT_GE(got.size(), want.size());
  EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << "audio differs";
  // Only the digital silence of the last VOBU follows (under 0.9 s).
  EXPECT_LT(got.size() - want.size(), 48000u * 2);
  for (size_t i = want.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
}

TEST(Volume, FfmpegDecodesTheAudioBitForBit) {
  if (RunCommand("ffmpeg -version") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  Volume v;
  std::string a = v.Track(2.3, 1000);
  std::string b = v.Track(1.7, 1000, 44100);
  ASSERT_EQ(v.Author(Quote(a) + " -t " + Quote(b)), 0);
  ExpectTrackThenSilence(DecodeAudio(v.VideoTs() + "/VTS_01_1.VOB"), v.samples[0]);

  // A 44.1 kHz track plays as our converter's output.
  Context ctx;
  audio::LoadRateConvTables(ctx.rate_conv);
  TempDir tmp;
  ASSERT_EQ(audio::Resample441To48(ctx.converter(), b, tmp / "c.wav"), Code::Ok);
  auto conv = testing::ReadBytes(tmp / "c.wav");
  std::vector<int16_t> want((conv.size() - 44) / 2);
  std::memcpy(want.data(), conv.data() + 44, want.size() * 2);
  ExpectTrackThenSilence(DecodeAudio(v.VideoTs() + "/VTS_02_1.VOB"), want);
}

TEST(Volume, SubtitlesReachTheNavigationFilesAndTheVob) {
  Volume v;
  std::string a = v.Track(3.0, 440);
  std::string captions =
      "@START\r\n@TIME 0.5\r\n@COLOR 2\r\n字幕のテスト\r\n@TIME 1.5\r\n@DIFF 3\r\n@END\r\n";
  testing::WriteText(subtitle::CaptionFilePath(a), text::Utf8ToCp932(captions));
  std::string err;
  ASSERT_EQ(v.Author(Quote(a), &err), 0) << err;

  dvd_reader_t* dvd = DVDOpen(v.dir.path().c_str());
  ASSERT_NE(dvd, nullptr);
  ifo_handle_t* vts = ifoOpen(dvd, 1);
  ASSERT_NE(vts, nullptr);
  ASSERT_EQ(vts->vtsi_mat->nr_of_vts_subp_streams, 1);
  const subp_attr_t& sp = vts->vtsi_mat->vts_subp_attr[0];
  EXPECT_EQ(sp.lang_code >> 8, 'j');
  EXPECT_EQ(sp.lang_code & 0xFF, 'a');
  pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
  EXPECT_NE(pgc->subp_control[0] & 0x80000000u, 0u);  // stream 0 available
  bool palette = false;
  for (int i = 0; i < 16; ++i) palette = palette || pgc->palette[i] != 0;
  EXPECT_TRUE(palette);
  ifoClose(vts);
  DVDClose(dvd);

  if (RunCommand("ffprobe -version") != 0) GTEST_SKIP() << "ffprobe is not installed";
  std::string out;
  RunCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 " +
                 Quote(v.VideoTs() + "/VTS_01_1.VOB"),
             &out);
  EXPECT_NE(out.find("dvd_subtitle"), std::string::npos) << out;
}

// --subtitle-lang: libdvdread reads the code from the subpicture attributes, and the
// players list the subtitle track under it.
TEST(Volume, SubtitleLanguageReachesTheAttributesAndThePlayers) {
  Volume v;
  // mpv names a track's language only once it has read into the title: a longer track.
  std::string a = v.Track(15.0, 440);
  testing::WriteText(subtitle::CaptionFilePath(a), "@START\n@TIME 0.5\nHello\n@TIME 2\n");
  std::string err;
  ASSERT_EQ(v.Author("--subtitle-lang en " + Quote(a), &err), 0) << err;
  EXPECT_EQ(v.Author("--subtitle-lang xx " + Quote(a), &err), 2);
  EXPECT_NE(err.find("--subtitle-lang"), std::string::npos) << err;

  dvd_reader_t* dvd = DVDOpen(v.VideoTs().c_str());
  ASSERT_NE(dvd, nullptr);
  ifo_handle_t* vts = ifoOpen(dvd, 1);
  ASSERT_NE(vts, nullptr);
  ASSERT_EQ(vts->vtsi_mat->nr_of_vts_subp_streams, 1);
  const subp_attr_t& sp = vts->vtsi_mat->vts_subp_attr[0];
  EXPECT_EQ(sp.type, 1);  // language code present
  EXPECT_EQ(sp.lang_code >> 8, 'e');
  EXPECT_EQ(sp.lang_code & 0xFF, 'n');
  ifoClose(vts);
  DVDClose(dvd);

  std::string out;
  if (RunCommand("command -v mpv >/dev/null") == 0) {
    RunCommand("timeout 60 mpv --no-config --vo=null --ao=null --end=2 dvd:// --dvd-device=" +
                   Quote(v.VideoTs()),
               &out, &err);
    EXPECT_NE((out + err).find("--sid=1 --slang=en"), std::string::npos) << out << err;
  }
  if (RunCommand("command -v cvlc >/dev/null") == 0) {
    // VLC refuses to run as root: then it runs as nobody, over a volume it may read.
    std::string as;
    if (::geteuid() == 0) {
      RunCommand("chmod -R a+rX " + Quote(v.dir.path()));
      as = "setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp ";
    }
    // Its console answers "strack" once the title plays: asked once a second.
    RunCommand("{ (for i in $(seq 6); do sleep 1; echo strack; done; echo quit) | timeout 60 " +
                   as + "cvlc -I rc --vout=dummy --aout=dummy dvd://" + Quote(v.VideoTs()) + "; }",
               &out, &err);
    EXPECT_NE(out.find("Track 1 - [English]"), std::string::npos) << out << err;
  }
}

}  // namespace
}  // namespace brisalto
