// Volumes authored with `brisalto author --template`, judged by libdvdread, libdvdnav,
// ffmpeg and `brisalto extract`. The templates are made without this program: ffmpeg's
// moving test picture at 352 × 240 with LPCM, authored by dvdauthor into one PGC of three
// cells — two cells of one program stream (a chapter at 4 s, the clock going on) and a
// second program stream whose clock starts again at 0; and the same picture multiplexed
// by mplex, whose program streams carry VOBUs without any LPCM.
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "integration/dvd_template.h"
#include "integration/play_order.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::MakeDvdauthorTemplate;
using testing::PlayedCell;
using testing::Quote;
using testing::ReadBytes;
using testing::RunCommand;
using testing::TempDir;

// Tracks of distinct tones, written as 48 kHz WAVE files.
struct Tracks {
  explicit Tracks(const TempDir& dir) : dir_(dir) {}
  std::string Add(double seconds, double freq) {
    const std::string path = dir_ / ("track" + std::to_string(paths.size() + 1) + ".wav");
    std::vector<uint8_t> wav =
        testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, freq, seconds, 0.4));
    testing::WriteBytes(path, wav);
    data.emplace_back(wav.begin() + 44, wav.end());
    paths.push_back(path);
    return Quote(path);
  }
  const TempDir& dir_;
  std::vector<std::string> paths;
  std::vector<std::vector<uint8_t>> data;  // the sample bytes of each track
};

int Author(const TempDir& home, const std::string& video_ts, const std::string& args,
           std::string* err) {
  return RunCommand("BRISALTO_LANG=ja BRISALTO_HOME=" + Quote(home.path()) +
                        " " BRISALTO_CLI " author --yes -o " + Quote(video_ts) + " " + args,
                    nullptr, err);
}

// Extracts title `title` of `video_ts` by chapters and checks that each track comes
// back bit for bit, followed only by the zeros that complete its last template VOBU.
void ExpectChaptersGiveTheTracksBack(const TempDir& home, const std::string& video_ts, int title,
                                     const std::vector<const std::vector<uint8_t>*>& tracks) {
  SCOPED_TRACE("title " + std::to_string(title));
  TempDir out;
  std::string err;
  ASSERT_EQ(
      RunCommand("BRISALTO_HOME=" + Quote(home.path()) +
                     " " BRISALTO_CLI " extract --yes --split chapters -o " + Quote(out.path()) +
                     " " + Quote(video_ts + "/VTS_0" + std::to_string(title) + "_0.IFO"),
                 nullptr, &err),
      0)
      << err;
  for (size_t i = 0; i < tracks.size() + 1; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Track%03zu.wav", i + 1);
    if (i == tracks.size()) {
      EXPECT_FALSE(testing::FileExists(out / name)) << name;
      break;
    }
    const std::vector<uint8_t> wav = ReadBytes(out / name);
    const std::vector<uint8_t>& want = *tracks[i];
    ASSERT_GE(wav.size(), 44 + want.size()) << name;
    EXPECT_TRUE(std::equal(want.begin(), want.end(), wav.begin() + 44)) << name;
    EXPECT_TRUE(std::all_of(wav.begin() + 44 + static_cast<long>(want.size()), wav.end(),
                            [](uint8_t b) { return b == 0; }))
        << name << ": only zeros after the track";
  }
}

// The VOBUs of a VOB file (NAV pack to NAV pack) and whether each carries LPCM.
std::vector<bool> VobusWithLpcm(const std::vector<uint8_t>& vob) {
  std::vector<bool> out;
  for (size_t at = 0; at + 2048 <= vob.size(); at += 2048) {
    const uint8_t* p = vob.data() + at;
    if (p[14] == 0 && p[15] == 0 && p[16] == 1 && p[17] == 0xBB) {
      out.push_back(false);
    } else if (!out.empty() && p[14] == 0 && p[15] == 0 && p[16] == 1 && p[17] == 0xBD &&
               23u + p[22] < 2048 && (p[23 + p[22]] & 0xF0) == 0xA0) {
      out.back() = true;
    }
  }
  return out;
}

// A cell of a PGC as libdvdread reads it.
struct CellView {
  bool seamless, stc_discontinuity;
  int vob_id, cell_id;
  uint32_t first_sector;
  bool operator==(const CellView&) const = default;
};

std::ostream& operator<<(std::ostream& os, const CellView& c) {
  return os << "{seamless " << c.seamless << ", stc " << c.stc_discontinuity << ", vob " << c.vob_id
            << ", cell " << c.cell_id << "}";
}

// vobu_vob_idn and vobu_c_idn of a NAV pack.
std::pair<int, int> NavIds(const uint8_t* nav) {
  return {(nav[0x41F] << 8) | nav[0x420], nav[0x422]};
}

std::vector<CellView> Cells(const pgc_t* pgc) {
  std::vector<CellView> out;
  for (int i = 0; i < pgc->nr_of_cells; ++i) {
    const cell_playback_t& p = pgc->cell_playback[i];
    const cell_position_t& q = pgc->cell_position[i];
    out.push_back(
        {p.seamless_play != 0, p.stc_discontinuity != 0, q.vob_id_nr, q.cell_nr, p.first_sector});
  }
  return out;
}

class DvdauthorTemplate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    home_ = new TempDir;
    tracks_ = new Tracks(*dir_);
    const std::string failed =
        MakeDvdauthorTemplate(dir_->path(), "352x240", {{8, "0,4"}, {6, ""}});
    ASSERT_EQ(failed, "");
    // Title 1: a track that reaches into all three template cells, then a short one;
    // title 2: a track over the first two cells, then a short one.
    std::string a = tracks_->Add(9, 500), b = tracks_->Add(3, 700);
    std::string c = tracks_->Add(6, 900), d = tracks_->Add(2, 1100);
    std::string err;
    ASSERT_EQ(Author(*home_, VideoTs(),
                     "--template " + Quote(*dir_ / "dvd/VIDEO_TS/VTS_01_1.VOB") + " " + a + " " +
                         b + " -t " + c + " " + d,
                     &err),
              0)
        << err;
  }
  static void TearDownTestSuite() {
    delete tracks_;
    delete home_;
    delete dir_;
  }
  void SetUp() override {
    if (dir_ == nullptr || !std::filesystem::exists(VideoTs() + "/VIDEO_TS.IFO"))
      GTEST_FAIL() << "no volume was authored";
  }

  static std::string VideoTs() { return *dir_ / "out/VIDEO_TS"; }
  static std::string Vob(int title) {
    return VideoTs() + "/VTS_0" + std::to_string(title) + "_1.VOB";
  }

  static TempDir* dir_;
  static TempDir* home_;
  static Tracks* tracks_;
};

TempDir* DvdauthorTemplate::dir_ = nullptr;
TempDir* DvdauthorTemplate::home_ = nullptr;
Tracks* DvdauthorTemplate::tracks_ = nullptr;

TEST_F(DvdauthorTemplate, LibdvdreadSeesThePictureSizeOneChapterPerTrackAndTheTemplateCells) {
  dvd_reader_t* dvd = DVDOpen((*dir_ / "out").c_str());
  ASSERT_NE(dvd, nullptr);
  ifo_handle_t* vmg = ifoOpen(dvd, 0);
  ASSERT_NE(vmg, nullptr);
  ASSERT_EQ(vmg->tt_srpt->nr_of_srpts, 2);
  ASSERT_NE(vmg->vts_atrt, nullptr);

  // Template cells: [0 s, 4 s) and [4 s, 8 s) of the first stream (one clock), then the
  // second stream (its clock from 0). A track starts a cell with a chapter at the
  // template's first pack, continues seamlessly into the next template cell, and across
  // the clock restart with a seamless cell that has a discontinuity.
  const CellView chapter{false, true, 0, 0, 0}, seamless{true, false, 0, 0, 0},
      restart{true, true, 0, 0, 0};
  auto ids = [](CellView c, int vob, int cell) {
    c.vob_id = vob;
    c.cell_id = cell;
    return c;
  };
  const std::vector<CellView> expected[2] = {
      {ids(chapter, 1, 1), ids(seamless, 1, 2), ids(restart, 2, 1), ids(chapter, 3, 1)},
      {ids(chapter, 1, 1), ids(seamless, 1, 2), ids(chapter, 2, 1)},
  };
  const int second_track_cell[2] = {4, 3};

  // The picture attributes, 352 × 240 included, as dvdauthor gave them to the template.
  dvd_reader_t* template_dvd = DVDOpen((*dir_ / "dvd").c_str());
  ASSERT_NE(template_dvd, nullptr);
  ifo_handle_t* template_vts = ifoOpen(template_dvd, 1);
  ASSERT_NE(template_vts, nullptr);
  const video_attr_t picture = template_vts->vtsi_mat->vts_video_attr;
  ifoClose(template_vts);
  DVDClose(template_dvd);
  ASSERT_NE(picture.picture_size, 0) << "not the 720 × 480 of a volume without template";
  auto same_picture = [&](const video_attr_t& a) {
    return std::memcmp(&a, &picture, sizeof a) == 0;
  };

  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t + 1);
    EXPECT_EQ(vmg->tt_srpt->title[t].nr_of_ptts, 2);
    EXPECT_TRUE(same_picture(vmg->vts_atrt->vts[t].vtstt_vobs_video_attr));
    ifo_handle_t* vts = ifoOpen(dvd, t + 1);
    ASSERT_NE(vts, nullptr);
    EXPECT_TRUE(same_picture(vts->vtsi_mat->vts_video_attr));
    EXPECT_EQ(vts->vts_ptt_srpt->title[0].nr_of_ptts, 2);
    const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
    ASSERT_EQ(pgc->nr_of_programs, 2);
    EXPECT_EQ(pgc->program_map[0], 1);
    EXPECT_EQ(pgc->program_map[1], second_track_cell[t]);

    std::vector<CellView> cells = Cells(pgc);
    ASSERT_EQ(cells.size(), expected[t].size());
    // The NAV pack that starts each cell carries the same VOB and cell id.
    const std::vector<uint8_t> vob = ReadBytes(Vob(t + 1));
    for (size_t i = 0; i < cells.size(); ++i) {
      CellView want = expected[t][i];
      want.first_sector = cells[i].first_sector;
      EXPECT_EQ(cells[i], want) << "cell " << i + 1;
      const size_t at = static_cast<size_t>(cells[i].first_sector) * 2048;
      ASSERT_LE(at + 2048, vob.size());
      EXPECT_EQ(NavIds(vob.data() + at), std::make_pair(cells[i].vob_id, cells[i].cell_id))
          << "cell " << i + 1;
    }
    ifoClose(vts);
  }
  ifoClose(vmg);
  DVDClose(dvd);
}

TEST_F(DvdauthorTemplate, EveryVobuPointsAtItsNeighboursAsVideoVobus) {
  // The template has video in every VOBU: the next and previous video VOBU of every NAV
  // pack are its next and previous VOBU.
  for (int t = 1; t <= 2; ++t) {
    const std::vector<uint8_t> vob = ReadBytes(Vob(t));
    int navs = 0;
    for (size_t at = 0; at + 2048 <= vob.size(); at += 2048) {
      const uint8_t* p = vob.data() + at;
      if (p[14] != 0 || p[15] != 0 || p[16] != 1 || p[17] != 0xBB) continue;
      auto be32 = [&](size_t o) {
        return static_cast<uint32_t>(p[o] << 24 | p[o + 1] << 16 | p[o + 2] << 8 | p[o + 3]);
      };
      const uint32_t next = be32(0x541), prev = be32(0x545);
      EXPECT_EQ(be32(0x4F1), next == 0x3FFFFFFF ? 0xBFFFFFFF : next) << t << " @" << at / 2048;
      EXPECT_EQ(be32(0x595), prev == 0x3FFFFFFF ? 0xBFFFFFFF : prev) << t << " @" << at / 2048;
      ++navs;
    }
    EXPECT_GT(navs, 10) << t;
  }
}

TEST_F(DvdauthorTemplate, FfmpegDecodesMovingPicturesAndTheTracksBitForBit) {
  for (int t = 1; t <= 2; ++t) {
    SCOPED_TRACE(t);
    const std::vector<uint8_t>& first = tracks_->data[2 * (t - 1)];
    const std::vector<uint8_t>& second = tracks_->data[2 * (t - 1) + 1];
    TempDir work;
    std::string err;

    // The audio: the two tracks in order, each followed by the silence that completes
    // its last template VOBU.
    const std::string raw = work / "audio.raw";
    ASSERT_EQ(RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + Quote(Vob(t)) +
                             " -map 0:a:0 -c:a pcm_s16le -f s16le " + Quote(raw),
                         nullptr, &err),
              0)
        << err;
    const std::vector<uint8_t> pcm = ReadBytes(raw);
    ASSERT_GT(pcm.size(), first.size() + second.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), pcm.begin())) << "first track";
    auto at = std::search(pcm.begin() + static_cast<long>(first.size()), pcm.end(), second.begin(),
                          second.begin() + 4096);
    ASSERT_NE(at, pcm.end()) << "second track";
    EXPECT_TRUE(std::all_of(pcm.begin() + static_cast<long>(first.size()), at,
                            [](uint8_t b) { return b == 0; }));
    ASSERT_GE(pcm.end() - at, static_cast<long>(second.size()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), at)) << "second track";
    EXPECT_TRUE(std::all_of(at + static_cast<long>(second.size()), pcm.end(),
                            [](uint8_t b) { return b == 0; }));

    // The video: frames over both tracks, none black, the picture moving.
    const std::string gray = work / "video.gray";
    ASSERT_EQ(RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + Quote(Vob(t)) +
                             " -map 0:v:0 -fps_mode passthrough -vf scale=88:60 -pix_fmt gray"
                             " -f rawvideo " +
                             Quote(gray),
                         nullptr, &err),
              0)
        << err;
    const std::vector<uint8_t> frames = ReadBytes(gray);
    const size_t frame = 88 * 60;
    const size_t count = frames.size() / frame;
    const double seconds = static_cast<double>(first.size() + second.size()) / 192000.0;
    EXPECT_GE(static_cast<double>(count), seconds * 29.97 * 0.95);
    size_t bright = 0, moved = 0;
    for (size_t f = 0; f < count; ++f) {
      const uint8_t* p = frames.data() + f * frame;
      double sum = 0;
      for (size_t i = 0; i < frame; ++i) sum += p[i];
      bright += sum / frame > 40;
      if (f > 0) moved += !std::equal(p, p + frame, p - frame);
    }
    EXPECT_EQ(bright, count) << "no black frames";
    EXPECT_GE(moved, count * 9 / 10) << "the picture moves";
  }
}

TEST_F(DvdauthorTemplate, ExtractionByChaptersGivesEveryTrackBackBitForBit) {
  const auto& d = tracks_->data;
  ExpectChaptersGiveTheTracksBack(*home_, VideoTs(), 1, {&d[0], &d[1]});
  ExpectChaptersGiveTheTracksBack(*home_, VideoTs(), 2, {&d[2], &d[3]});
}

TEST_F(DvdauthorTemplate, TheOtherCellNumberingsAgreeBetweenIfoAndNavPacks) {
  struct Case {
    const char* option;
    std::vector<std::pair<int, int>> ids;  // VOB id, cell id of each cell
  } cases[] = {
      {"vob", {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"cell", {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    TempDir out;
    std::string err;
    ASSERT_EQ(Author(*home_, out / "VIDEO_TS",
                     std::string("--cell-ids ") + c.option + " --template " +
                         Quote(*dir_ / "dvd/VIDEO_TS/VTS_01_1.VOB") + " " +
                         Quote(tracks_->paths[0]) + " " + Quote(tracks_->paths[1]),
                     &err),
              0)
        << err;
    dvd_reader_t* dvd = DVDOpen(out.path().c_str());
    ASSERT_NE(dvd, nullptr);
    ifo_handle_t* vts = ifoOpen(dvd, 1);
    ASSERT_NE(vts, nullptr);
    const std::vector<CellView> cells = Cells(vts->vts_pgcit->pgci_srp[0].pgc);
    ifoClose(vts);
    DVDClose(dvd);
    const std::vector<uint8_t> vob = ReadBytes(out / "VIDEO_TS/VTS_01_1.VOB");
    ASSERT_EQ(cells.size(), c.ids.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(std::make_pair(cells[i].vob_id, cells[i].cell_id), c.ids[i]) << "cell " << i + 1;
      const size_t at = static_cast<size_t>(cells[i].first_sector) * 2048;
      ASSERT_LE(at + 2048, vob.size());
      EXPECT_EQ(NavIds(vob.data() + at), c.ids[i]) << "cell " << i + 1;
    }
  }
}

TEST_F(DvdauthorTemplate, LibdvdnavPlaysTheTitlesInOrder) {
  std::vector<PlayedCell> played;
  testing::Play(VideoTs(), [&](const PlayedCell& c) {
    played.push_back(c);
    return played.size() < 20;
  });
  const std::vector<PlayedCell> expected = {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 2, 4},
                                            {2, 1, 1}, {2, 1, 2}, {2, 2, 3}};
  EXPECT_EQ(played, expected);
}

// Without the VOBU pointer update the NAV packs keep no pointer into the template's
// layout: libdvdnav, from first play, plays every cell whole, no sector more, and stops
// after the last title.
TEST_F(DvdauthorTemplate, WithoutThePointerUpdateLibdvdnavPlaysEveryCellWhole) {
  TempDir out;
  std::string err;
  ASSERT_EQ(Author(*home_, out / "VIDEO_TS",
                   "--no-vobu-pointers --template " + Quote(*dir_ / "dvd/VIDEO_TS/VTS_01_1.VOB") +
                       " " + Quote(tracks_->paths[0]) + " " + Quote(tracks_->paths[1]) + " -t " +
                       Quote(tracks_->paths[2]) + " " + Quote(tracks_->paths[3]),
                   &err),
            0)
      << err;
  // The sectors of every cell, as the title-set files state them.
  std::vector<std::vector<long>> sectors;
  dvd_reader_t* dvd = DVDOpen(out.path().c_str());
  ASSERT_NE(dvd, nullptr);
  for (int t = 1; t <= 2; ++t) {
    ifo_handle_t* vts = ifoOpen(dvd, t);
    ASSERT_NE(vts, nullptr);
    const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
    sectors.emplace_back();
    for (int c = 0; c < pgc->nr_of_cells; ++c)
      sectors.back().push_back(static_cast<long>(pgc->cell_playback[c].last_sector -
                                                 pgc->cell_playback[c].first_sector + 1));
    ifoClose(vts);
  }
  DVDClose(dvd);

  const testing::Walked w = testing::Walk(out / "VIDEO_TS", 20);
  EXPECT_FALSE(w.error) << w.message;
  EXPECT_TRUE(w.stopped);
  const std::vector<PlayedCell> expected = {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 2, 4},
                                            {2, 1, 1}, {2, 1, 2}, {2, 2, 3}};
  ASSERT_EQ(w.cells, expected);
  for (size_t i = 0; i < w.cells.size(); ++i) {
    const PlayedCell& c = w.cells[i];
    EXPECT_EQ(w.sectors[i],
              sectors[static_cast<size_t>(c.title - 1)][static_cast<size_t>(c.cell - 1)])
        << "cell " << c << ": every sector of the cell, no more";
  }
}

// A template multiplexed by mplex: it sends the audio ahead, so the VOBUs after the first
// ones of each program stream carry no LPCM. Those VOBUs are copied without track audio
// and the track goes on in the next VOBU that has LPCM.
TEST(MplexTemplate, BuildsAndEveryTrackComesBackBitForBit) {
  TempDir dir, home;
  Tracks tracks(dir);
  const std::string failed = MakeDvdauthorTemplate(dir.path(), "352x240", {{24, ""}, {8, ""}},
                                                   testing::TemplateMuxer::Mplex);
  ASSERT_EQ(failed, "");
  const std::string tpl = dir / "dvd/VIDEO_TS/VTS_01_1.VOB";
  const std::vector<bool> lpcm = VobusWithLpcm(ReadBytes(tpl));
  ASSERT_GT(lpcm.size(), 40u);
  ASSERT_TRUE(lpcm[0] || lpcm[1]);
  const size_t silent_mid =
      static_cast<size_t>(std::count(lpcm.begin() + 2, lpcm.end() - 1, false));
  ASSERT_GT(silent_mid, 1u) << "the template has VOBUs without LPCM in its middle";

  // Title 1: a track over the silent VOBUs at the start of both program streams, then a
  // short one that has them at its start again; title 2: one over the whole template.
  const std::string a = tracks.Add(26, 500), b = tracks.Add(2, 700), c = tracks.Add(30, 900);
  std::string err;
  ASSERT_EQ(Author(home, dir / "out/VIDEO_TS",
                   "--template " + Quote(tpl) + " " + a + " " + b + " -t " + c, &err),
            0)
      << err;
  const std::string video_ts = dir / "out/VIDEO_TS";
  const std::vector<bool> out_lpcm = VobusWithLpcm(ReadBytes(video_ts + "/VTS_01_1.VOB"));
  EXPECT_GT(std::count(out_lpcm.begin(), out_lpcm.end(), false), 2)
      << "the VOBUs without LPCM are copied";

  const auto& d = tracks.data;
  ExpectChaptersGiveTheTracksBack(home, video_ts, 1, {&d[0], &d[1]});
  ExpectChaptersGiveTheTracksBack(home, video_ts, 2, {&d[2]});

  // ffmpeg reads the same audio from the VOB file.
  TempDir work;
  const std::string raw = work / "audio.raw";
  ASSERT_EQ(RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y -i " +
                           Quote(video_ts + "/VTS_02_1.VOB") +
                           " -map 0:a:0 -c:a pcm_s16le -f s16le " + Quote(raw),
                       nullptr, &err),
            0)
      << err;
  const std::vector<uint8_t> pcm = ReadBytes(raw);
  ASSERT_GE(pcm.size(), d[2].size());
  EXPECT_TRUE(std::equal(d[2].begin(), d[2].end(), pcm.begin()));

  // A track longer than the template ends with the template.
  const std::string long_track = tracks.Add(40, 300);
  EXPECT_EQ(
      Author(home, dir / "long/VIDEO_TS", "--template " + Quote(tpl) + " " + long_track, &err), 1)
      << err;
  EXPECT_NE(err.find("雛形ファイルの長さが足りません"), std::string::npos) << err;
}

// A volume of this program's own, without a template, as the template: its NAV packs
// mark the first VOBU of each of its three tracks as a chapter start, so each new track
// gets a chapter at each marked template cell its audio reaches.
TEST(OwnTemplate, GivesOneChapterPerMarkedCell) {
  TempDir dir, home;
  Tracks tracks(dir);
  std::string err;
  std::string own = tracks.Add(15, 300) + " " + tracks.Add(15, 400) + " " + tracks.Add(15, 500);
  ASSERT_EQ(Author(home, dir / "own/VIDEO_TS", own, &err), 0) << err;

  // Template cells of about 15.7 s: a 40 s track reaches all three, a 20 s track two.
  std::string tracks_args = tracks.Add(40, 600) + " " + tracks.Add(20, 700);
  ASSERT_EQ(
      Author(home, dir / "out/VIDEO_TS",
             "--template " + Quote(dir / "own/VIDEO_TS/VTS_01_1.VOB") + " " + tracks_args, &err),
      0)
      << err;

  dvd_reader_t* dvd = DVDOpen((dir / "own").c_str());
  ASSERT_NE(dvd, nullptr);
  ifo_handle_t* vts = ifoOpen(dvd, 1);
  ASSERT_NE(vts, nullptr);
  EXPECT_EQ(vts->vts_pgcit->pgci_srp[0].pgc->nr_of_cells, 3) << "the template's cells";
  ifoClose(vts);
  DVDClose(dvd);

  dvd = DVDOpen((dir / "out").c_str());
  ASSERT_NE(dvd, nullptr);
  ifo_handle_t* vmg = ifoOpen(dvd, 0);
  ASSERT_NE(vmg, nullptr);
  EXPECT_EQ(vmg->tt_srpt->title[0].nr_of_ptts, 5);
  ifoClose(vmg);
  vts = ifoOpen(dvd, 1);
  ASSERT_NE(vts, nullptr);
  EXPECT_EQ(vts->vts_ptt_srpt->title[0].nr_of_ptts, 5);
  const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
  ASSERT_EQ(pgc->nr_of_cells, 5);
  ASSERT_EQ(pgc->nr_of_programs, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(pgc->program_map[k], k + 1);
    EXPECT_TRUE(pgc->cell_playback[k].stc_discontinuity) << k;
    EXPECT_FALSE(pgc->cell_playback[k].seamless_play) << k;
  }
  ifoClose(vts);
  DVDClose(dvd);

  // Played through, the chapters come one after the other.
  std::vector<int> chapters;
  testing::Play(dir / "out/VIDEO_TS", [&](const PlayedCell& c) {
    chapters.push_back(c.chapter);
    return chapters.size() < 10;
  });
  EXPECT_EQ(chapters, (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace brisalto
