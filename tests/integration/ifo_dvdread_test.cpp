// The information files of a synthetic three-title volume, read back by libdvdread as a
// player would: title table, chapters, cells, sectors and playing times.
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/author.h"
#include "ifo/ifo_fixture.h"
#include "ifo/title_set_info.h"
#include "ifo/video_manager_info.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Ticks;
using testing::TrackShape;

// Track durations of the three titles; about 97 sectors per second, as the built-in
// multiplexer writes 48 kHz LPCM.
const std::vector<std::vector<int64_t>> kTitles = {
    {Ticks(0, 0, 30, 0), Ticks(0, 1, 0, 500), Ticks(0, 2, 3, 980)},
    {Ticks(0, 4, 0, 20)},
    {Ticks(0, 0, 10, 0), Ticks(0, 0, 20, 999)},
};

// 90000 ticks make one second, so 900000 ticks give 970 sectors. The division drops any fraction
// of a sector.
int SectorsOf(int64_t ticks) { return static_cast<int>(ticks * 97 / 90000); }

// Milliseconds of a DVD time code at 30 frames per second.
int64_t Millis(const dvd_time_t& t) {
  // Packed decimal has one digit per nibble: 0x59 reads as 5 * 10 + 9 = 59.
  auto bcd = [](uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); };
  // The top two bits of the frame byte hold the rate code and the low six the frame count in
  // packed decimal. A wrong rate fails the test, but the conversion still returns a value.
  EXPECT_EQ(t.frame_u >> 6, 3) << "30 frames per second";
  // The mask strips the rate bits before decoding. Part milliseconds are cut off, so frame 29
  // counts as 966.
  return ((bcd(t.hour) * 60 + bcd(t.minute)) * 60 + bcd(t.second)) * 1000LL +
         bcd(t.frame_u & 0x3F) * 1000LL / 30;
}

struct Logged {
  std::vector<std::string> problems;
};

// Logger callback for libdvdread. The library hands back as priv the pointer given to DVDOpen2,
// which must therefore be a Logged that outlives the reader.
void Log(void* priv, dvd_logger_level_t level, const char* fmt, va_list args) {
  if (level != DVD_LOGGER_LEVEL_ERROR && level != DVD_LOGGER_LEVEL_WARN) return;
  // vsnprintf cuts longer messages at 511 characters and still terminates them.
  char line[512];
  std::vsnprintf(line, sizeof line, fmt, args);
  std::string text = line;
  // What the library says about the machine rather than the files: no CSS library, and
  // no device behind a folder.
  for (const char* machine : {"Encrypted DVD support unavailable", "Couldn't find device name"})
    if (text.find(machine) != std::string::npos) return;
  static_cast<Logged*>(priv)->problems.push_back(text);
}

// Writes the whole volume anew for each test and keeps the layouts, VOBU tables and time map
// counts it was written from, so that a test can compare them with what libdvdread parses.
class DvdreadVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    // The trailing slash is needed because file names are appended to this string directly.
    volume = dir / "VIDEO_TS/";
    // A fatal failure here or further down ends SetUp, and googletest then skips the test body.
    ASSERT_EQ(::mkdir(volume.c_str(), 0700), 0);
    ctx = std::make_unique<Context>();
    ctx->project.OutputFolder = volume;
    ctx->build.titles.DC_TitleNum = static_cast<int>(kTitles.size());
    for (size_t t = 0; t < kTitles.size(); ++t) {
      std::vector<TrackShape> cells;
      // One cell per track, given as its length in sectors and its duration in ticks.
      for (int64_t ticks : kTitles[t]) cells.push_back({SectorsOf(ticks), ticks});
      const int ti = static_cast<int>(t);
      testing::FillTitle(*ctx, ti, cells);
      ctx->build.titles.DC_ListNum[t] = static_cast<int>(cells.size());
      ctx->build.titles.DC_ChapterNum[t] = static_cast<int>(cells.size());
      ifo::ComputeCellTimes(ctx->build.layouts[ti]);
      ASSERT_EQ(app::WriteTitleSetInfo(*ctx, ti), ifo::InfoWrite::Ok);
      // The title's VOB data as a sparse file of the right size.
      std::string vob = volume + VobFileName(ti + 1, 1);
      // truncate needs an existing file, so an empty one is created first.
      testing::WriteBytes(vob, {});
      // The entry after the last cell carries the title's total sector count as its StartIndex. A
      // total of 970 makes a file of 1986560 bytes. The int64_t factor keeps the product in 64
      // bits.
      ASSERT_EQ(::truncate(vob.c_str(),
                           int64_t{2048} * ctx->build.layouts[t].cells[cells.size()].StartIndex),
                0);
      // build.vobu and build.tmap are not indexed by title, so each round saves its own copy for
      // the comparison later.
      tables.push_back(ctx->build.vobu);
      tmaps.push_back(ctx->build.tmap.TmapCount);
    }
    // The manager is written from the titles and layouts of the whole volume, so this comes after
    // the loop has filled them.
    ASSERT_EQ(ifo::WriteVideoManagerInfo(ctx->io, ctx->project.OutputFolder, ctx->authoring,
                                         ctx->build.titles, ctx->build.layouts),
              ifo::InfoWrite::Ok);
  }

  testing::TempDir dir;
  std::string volume;
  std::unique_ptr<Context> ctx;
  std::vector<VobuTable> tables;
  std::vector<int> tmaps;
};

TEST_F(DvdreadVolume, OpensEveryInformationFileWithTheTitlesChaptersAndCells) {
  // A player may be pointed at the volume's root or straight at VIDEO_TS, and both must give the
  // same result. Each pass has its own log and reader.
  for (const std::string& path : {dir.path(), volume}) {
    SCOPED_TRACE(path);
    Logged log;
    dvd_logger_cb cb = {Log};
    dvd_reader_t* dvd = DVDOpen2(&log, &cb, path.c_str());
    ASSERT_NE(dvd, nullptr);

    // Number 0 opens the video manager; title sets count from 1.
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    ASSERT_NE(vmg, nullptr);
    ASSERT_NE(vmg->vmgi_mat, nullptr);
    EXPECT_EQ(vmg->vmgi_mat->vmg_nr_of_title_sets, 3);
    ASSERT_NE(vmg->tt_srpt, nullptr);
    ASSERT_EQ(vmg->tt_srpt->nr_of_srpts, 3);
    ASSERT_NE(vmg->first_play_pgc, nullptr);
    ASSERT_NE(vmg->first_play_pgc->command_tbl, nullptr);
    // GPRM15 cleared, GPRM13 counting, title 1.
    EXPECT_EQ(vmg->first_play_pgc->command_tbl->nr_of_pre, 3);
    ASSERT_NE(vmg->pgci_ut, nullptr);
    ASSERT_EQ(vmg->pgci_ut->nr_of_lus, 1);
    // The chain from title to title, and the title menu in front of it.
    ASSERT_EQ(vmg->pgci_ut->lu[0].pgcit->nr_of_pgci_srp, 2);
    EXPECT_EQ(vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].pgc->command_tbl->nr_of_pre, 6);
    EXPECT_EQ(vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].entry_id, 0);
    EXPECT_EQ(vmg->pgci_ut->lu[0].pgcit->pgci_srp[1].pgc->command_tbl->nr_of_pre, 4);
    EXPECT_EQ(vmg->pgci_ut->lu[0].pgcit->pgci_srp[1].entry_id, 0x82);
    ASSERT_NE(vmg->vts_atrt, nullptr);
    EXPECT_EQ(vmg->vts_atrt->nr_of_vtss, 3);

    // Running start of the next title set. A set of 1000 VOB sectors with information files of 5
    // sectors moves it from 10 to 1020.
    uint32_t title_set_start = 2 * 5;  // VIDEO_TS.IFO of 5 sectors and its backup
    for (int t = 0; t < 3; ++t) {
      SCOPED_TRACE(t + 1);
      const title_info_t& ti = vmg->tt_srpt->title[t];
      const size_t tracks = kTitles[t].size();
      EXPECT_EQ(ti.nr_of_ptts, tracks);
      EXPECT_EQ(ti.title_set_nr, t + 1);
      EXPECT_EQ(ti.vts_ttn, 1);
      EXPECT_EQ(ti.title_set_sector, title_set_start);

      ifo_handle_t* vts = ifoOpen(dvd, t + 1);
      ASSERT_NE(vts, nullptr);
      ASSERT_NE(vts->vtsi_mat, nullptr);
      const TitleLayout& L = ctx->build.layouts[t];
      const uint32_t title_sectors = static_cast<uint32_t>(L.cells[tracks].StartIndex);
      // The last-sector fields are inclusive and count from 0, hence the + 1 to get a length.
      EXPECT_EQ(vts->vtsi_mat->vtsi_last_sector + 1, static_cast<uint32_t>(L.VtsInfoBlockLen));
      // A title set is its information file, its VOBs and the backup copy, so the block length
      // counts twice.
      EXPECT_EQ(vts->vtsi_mat->vts_last_sector + 1, title_sectors + 2 * L.VtsInfoBlockLen);
      EXPECT_EQ(vts->vtsi_mat->nr_of_vts_audio_streams, 1);
      EXPECT_EQ(vts->vtsi_mat->vts_audio_attr[0].audio_format, 4);  // LPCM
      EXPECT_EQ(vts->vtsi_mat->vts_audio_attr[0].channels, 1);      // 2 channels
      EXPECT_EQ(vts->vtsi_mat->nr_of_vts_subp_streams, 1);
      title_set_start += title_sectors + 2 * L.VtsInfoBlockLen;

      ASSERT_NE(vts->vts_ptt_srpt, nullptr);
      ASSERT_EQ(vts->vts_ptt_srpt->nr_of_srpts, 1);
      ASSERT_EQ(vts->vts_ptt_srpt->title[0].nr_of_ptts, tracks);
      for (size_t k = 0; k < tracks; ++k) {
        // All chapters lie in the one program chain, chapter k + 1 being program k + 1.
        EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[k].pgcn, 1);
        EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[k].pgn, k + 1);
      }

      ASSERT_NE(vts->vts_pgcit, nullptr);
      ASSERT_EQ(vts->vts_pgcit->nr_of_pgci_srp, 1);
      const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
      ASSERT_NE(pgc, nullptr);
      EXPECT_EQ(pgc->nr_of_programs, tracks);
      ASSERT_EQ(pgc->nr_of_cells, tracks);
      ASSERT_NE(pgc->command_tbl, nullptr);
      EXPECT_EQ(pgc->command_tbl->nr_of_pre, 3);
      EXPECT_EQ(pgc->command_tbl->nr_of_post, 1);
      int64_t total = 0;
      for (size_t j = 0; j < tracks; ++j) {
        SCOPED_TRACE(j);
        const int64_t ms = kTitles[t][j] / 90;
        const cell_playback_t& cp = pgc->cell_playback[j];
        EXPECT_EQ(pgc->program_map[j], j + 1);
        EXPECT_EQ(cp.first_sector, static_cast<uint32_t>(L.cells[j].StartIndex));
        // Inclusive end, one before the next cell. For the last cell, j + 1 reaches the closing
        // entry that holds the title's total.
        EXPECT_EQ(cp.last_sector, static_cast<uint32_t>(L.cells[j + 1].StartIndex - 1));
        // EndIndex is the sector where the cell's last VOBU starts, not the cell's last sector.
        EXPECT_EQ(cp.last_vobu_start_sector, static_cast<uint32_t>(L.cells[j].EndIndex));
        EXPECT_LE(cp.last_vobu_start_sector, cp.last_sector);
        EXPECT_EQ(cp.stc_discontinuity, 1);
        // Frames round up: within one frame and a bit (up to 31 frames) above the time.
        EXPECT_GE(Millis(cp.playback_time), ms - 33);
        // For a track of 20999 ms the accepted range is 20966 to 21033.
        EXPECT_LE(Millis(cp.playback_time), ms + 34);
        // Every track is a VOB of its own with a single cell, so the VOB number rises while the
        // cell number stays 1.
        EXPECT_EQ(pgc->cell_position[j].vob_id_nr, j + 1);
        EXPECT_EQ(pgc->cell_position[j].cell_nr, 1);
        total += ms;
      }
      // Each cell may be off by about a frame, so the tolerance grows with the tracks: 102 ms for
      // three.
      EXPECT_NEAR(static_cast<double>(Millis(pgc->playback_time)), static_cast<double>(total),
                  34.0 * tracks);

      ASSERT_NE(vts->vts_c_adt, nullptr);
      EXPECT_EQ(vts->vts_c_adt->nr_of_vobs, tracks);
      EXPECT_EQ(vts->vts_c_adt->cell_adr_table[tracks - 1].last_sector, title_sectors - 1);
      ASSERT_NE(vts->vts_vobu_admap, nullptr);
      // last_byte is an inclusive offset counted from the table's start, behind which come a
      // 4-byte header and 4-byte entries. A value of 4003 means 1000 VOBUs.
      const size_t vobus = (vts->vts_vobu_admap->last_byte + 1 - 4) / 4;
      // Fatal on a mismatch, because the loop below indexes both tables up to this count.
      ASSERT_EQ(vobus, static_cast<size_t>(tables[t].VobuCount));
      for (size_t v = 0; v < vobus; ++v)
        ASSERT_EQ(vts->vts_vobu_admap->vobu_start_sectors[v],
                  static_cast<uint32_t>(tables[t].VobuSector[v]));
      ASSERT_NE(vts->vts_tmapt, nullptr);
      ASSERT_EQ(vts->vts_tmapt->nr_of_tmaps, 1);
      // The time map has one entry for every 3 seconds of playback.
      EXPECT_EQ(vts->vts_tmapt->tmap[0].tmu, 3);
      EXPECT_EQ(vts->vts_tmapt->tmap[0].nr_of_entries, tmaps[t]);
      ifoClose(vts);

      dvd_file_t* vob = DVDOpenFile(dvd, t + 1, DVD_READ_TITLE_VOBS);
      ASSERT_NE(vob, nullptr);
      // DVDFileSize counts blocks of 2048 bytes. Only the size is compared, so the sparse file
      // needs no real contents.
      EXPECT_EQ(DVDFileSize(vob), static_cast<ssize_t>(title_sectors));
      DVDCloseFile(vob);
    }
    // The handle goes before the reader it was opened from.
    ifoClose(vmg);
    DVDClose(dvd);
    // Checked after DVDClose, so that warnings and errors logged while closing count too.
    for (const std::string& p : log.problems) ADD_FAILURE() << "libdvdread: " << p;
  }
}

}  // namespace
}  // namespace brisalto
