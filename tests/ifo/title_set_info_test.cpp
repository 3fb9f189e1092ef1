/*
 * Writes title set information files from synthetic title layouts and checks the bytes read back
 * from disk. Most tests go through one path: fill the layout, VOBU table and time map, compute the
 * cell times, write the IFO and BUP, then follow the sector and byte offsets stored in the IFO to
 * the table under test. The layout and the authoring settings live in one context, so a test that
 * writes repeatedly changes a setting between writes and compares the results. Other tests cover
 * the rounding of cell times alone and the result when a file cannot be created or written.
 */
#include "ifo/title_set_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "app/author.h"
#include "ifo/fields.h"
#include "ifo/ifo_fixture.h"
#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto::ifo {
namespace {

using testing::FillTitle;
using testing::Ticks;
using testing::TrackShape;
using Bytes = std::vector<uint8_t>;

// Gives each test a fresh context that writes into its own temporary directory. The static helpers
// return pointers into the IFO's buffer or copies of parts of it; the pointers are valid only
// while that vector lives unchanged.
class TitleSetInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = std::make_unique<Context>();
    ctx->project.OutputFolder = dir.path();
    ctx->build.titles.DC_TitleNum = 1;
  }

  // Lays out title t from `cells`, runs the cell-time step and writes the files; returns
  // the IFO's bytes.
  Bytes Write(int t, const std::vector<TrackShape>& cells, const PictureSize& picture = {}) {
    // FillTitle clears the layout, the VOBU table and the time map first, so consecutive calls do
    // not accumulate. It must run before the cell times are computed, since they derive from the
    // durations it stores. Ids or flags set by hand before this call would be lost, which is why
    // some tests do these steps themselves.
    FillTitle(*ctx, t, cells);
    ctx->build.titles.DC_ListNum[t] = static_cast<int>(cells.size());
    ctx->build.titles.DC_ChapterNum[t] = static_cast<int>(cells.size());
    ComputeCellTimes(ctx->build.layouts[t]);
    // A fatal assertion is not possible here because the function returns a value.
    EXPECT_EQ(app::WriteTitleSetInfo(*ctx, t, picture), InfoWrite::Ok);
    return testing::ReadBytes(dir / VtsInfoFileName(t + 1, false));
  }

  // The MAT stores where each area starts as a big-endian sector number counted from the start of
  // the IFO, so sector 2 means byte 4096.
  static const uint8_t* Area(const Bytes& ifo, size_t sector_field) {
    return ifo.data() + GetBe32(ifo.data(), sector_field) * 2048;
  }
  // The PGC of the title's one search entry.
  static const uint8_t* Pgc(const Bytes& ifo) {
    // The search pointer's offset counts from the start of the PGC information table, not from the
    // start of the file.
    const uint8_t* pgcit = Area(ifo, vtsi::kPgcitSector);
    return pgcit + GetBe32(pgcit, pgcit::kHeaderSize + pgci_srp::kPgcStart);
  }
  // The command table's offset is relative to the PGC, so the PGC has to be located first.
  static const uint8_t* CommandTable(const Bytes& ifo) {
    return Pgc(ifo) + GetBe16(Pgc(ifo), pgc::kCommandTableOffset);
  }
  static Bytes At(const uint8_t* p, size_t off, size_t n) { return Bytes(p + off, p + off + n); }
  // Command `i` of the pre-commands, then the post-commands.
  static Bytes CommandAt(const Bytes& ifo, size_t i) {
    return At(CommandTable(ifo), cmdt::kHeaderSize + cmdt::kCommandSize * i, cmdt::kCommandSize);
  }
  // The post-commands directly follow the pre-commands, so the number of pre-commands is also the
  // index of the first post-command: with 3 pre-commands it is command 3.
  static Bytes PostCommand(const Bytes& ifo) {
    return CommandAt(ifo, GetBe16(CommandTable(ifo), cmdt::kNrOfPre));
  }

  testing::TempDir dir;
  std::unique_ptr<Context> ctx;
};

// At 90 sectors per VOBU these cells hold 10, 20 and 5 VOBUs. They start at sectors 0, 900 and
// 2700, and the title ends before sector 3150.
const std::vector<TrackShape> kThreeTracks = {
    {900, Ticks(0, 0, 30, 0)}, {1800, Ticks(0, 1, 0, 500)}, {450, Ticks(0, 0, 15, 250)}};

TEST_F(TitleSetInfo, ThreeTrackTitleHasTheChapterPgcAndAddressTables) {
  Bytes ifo = Write(0, kThreeTracks);
  ASSERT_EQ(ifo.size() % 2048, 0u);
  const uint8_t* m = ifo.data();
  EXPECT_EQ(Bytes(m, m + 12), Bytes({'D', 'V', 'D', 'V', 'I', 'D', 'E', 'O', '-', 'V', 'T', 'S'}));

  // Six areas of one sector each, except the VOBU map: 35 VOBUs fit one sector too.
  const int len = ctx->build.layouts[0].VtsInfoBlockLen;
  EXPECT_EQ(len, 6);
  EXPECT_EQ(ifo.size(), 6u * 2048);
  // The title set spans the IFO, the title's 3150 sectors and the BUP, and the field holds the
  // last sector rather than the count: 6 + 3150 + 6 - 1 = 3161.
  EXPECT_EQ(GetBe32(m, vtsi::kLastSectorOfVts), 3150u + 2 * 6 - 1);
  EXPECT_EQ(GetBe32(m, vtsi::kLastSectorOfIfo), 5u);
  EXPECT_EQ(GetBe16(m, vtsi::kVersion), 0x0011);
  EXPECT_EQ(GetBe32(m, vtsi::kMatEndAddress), 0x7FFu);
  // There is no menu here, so the title's VOBs begin right after the six sectors of the IFO.
  EXPECT_EQ(GetBe32(m, vtsi::kTitleVobsSector), 6u);
  for (auto [field, sector] : {std::pair{vtsi::kPttSrptSector, 1u},
                               {vtsi::kPgcitSector, 2u},
                               {vtsi::kTmaptiSector, 3u},
                               {vtsi::kCAdtSector, 4u},
                               {vtsi::kVobuAdmapSector, 5u}})
    EXPECT_EQ(GetBe32(m, field), sector) << field;
  EXPECT_EQ(At(m, vtsi::kMenuVideoAttr, 2), Bytes({0x43, 0x00}));
  EXPECT_EQ(At(m, vtsi::kVideoAttr, 2), Bytes({0x43, 0x00}));
  EXPECT_EQ(At(m, vtsi::kNrOfAudioStreams, 10),
            Bytes({0x00, 0x01, 0x80, 0x01, 'j', 'a', 0, 0, 0, 0}));

  const uint8_t* ptt = Area(ifo, vtsi::kPttSrptSector);
  EXPECT_EQ(GetBe16(ptt, ptt_srpt::kNrOfTitles), 1);
  // End addresses name the last byte of a table. An 8-byte header, one 4-byte title offset and
  // three 4-byte chapters make 24 bytes, hence 23.
  EXPECT_EQ(GetBe32(ptt, ptt_srpt::kEndAddress), 23u);
  EXPECT_EQ(GetBe32(ptt, ptt_srpt::kHeaderSize), 12u);  // title 1's chapters
  // Each chapter is a pair of 16-bit numbers, the PGC and the program within it: PGC 1 with
  // programs 1, 2 and 3.
  EXPECT_EQ(At(ptt, 12, 12), Bytes({0, 1, 0, 1, 0, 1, 0, 2, 0, 1, 0, 3}));
  EXPECT_EQ(ptt[24], 0);

  const uint8_t* pgcit = Area(ifo, vtsi::kPgcitSector);
  EXPECT_EQ(GetBe16(pgcit, pgcit::kNrOfPgcs), 1);
  // The 16 bytes before the PGC and its 364 bytes make 380, so the last byte is 379.
  EXPECT_EQ(GetBe32(pgcit, pgcit::kEndAddress), 379u);
  EXPECT_EQ(At(pgcit, pgcit::kHeaderSize, pgci_srp::kSize), Bytes({0x81, 0, 0, 0, 0, 0, 0, 16}));
  const uint8_t* g = Pgc(ifo);
  EXPECT_EQ(g[pgc::kNrOfPrograms], 3);
  EXPECT_EQ(g[pgc::kNrOfCells], 3);
  EXPECT_EQ(At(g, pgc::kPlaybackTime, 4),
            Bytes(ctx->build.layouts[0].TotalTime.begin(), ctx->build.layouts[0].TotalTime.end()));
  EXPECT_EQ(GetBe16(g, pgc::kAudioControl), 0x8000);
  EXPECT_EQ(GetBe16(g, pgc::kCommandTableOffset), 0xEC);
  // The PGC header takes 0xEC bytes and the command table 8 + 4 × 8 = 40, which puts the program
  // map at 276, or 0x114.
  EXPECT_EQ(GetBe16(g, pgc::kProgramMapOffset), 0x114);
  EXPECT_EQ(GetBe16(g, pgc::kCellPlaybackOffset), 280);
  EXPECT_EQ(GetBe16(g, pgc::kCellPositionOffset), 280 + 72);
  // Three pre-commands, one post-command, no cell commands, and 0x27 as the last byte of the
  // 40-byte table.
  EXPECT_EQ(At(g, 0xEC, cmdt::kHeaderSize), Bytes({0, 3, 0, 1, 0, 0, 0, 0x27}));
  EXPECT_EQ(At(g, 0x114, 4), Bytes({1, 2, 3, 0}));
  // The fourth entry is the end of the title, so starts[j + 1] - 1 is the last sector of cell j,
  // for the last cell too.
  const int starts[] = {0, 900, 2700, 3150};
  for (int j = 0; j < 3; ++j) {
    const uint8_t* e = g + 280 + cell_playback::kSize * j;
    EXPECT_EQ(e[cell_playback::kCategory], 0x02) << j;
    EXPECT_EQ(At(e, cell_playback::kPlaybackTime, 4),
              Bytes(ctx->build.layouts[0].cells[j].TimeBcd.begin(),
                    ctx->build.layouts[0].cells[j].TimeBcd.end()));
    EXPECT_EQ(GetBe32(e, cell_playback::kFirstVobuStart), static_cast<uint32_t>(starts[j]));
    EXPECT_EQ(GetBe32(e, cell_playback::kFirstIluEnd), 0u);
    // This is where the cell's last VOBU begins, not where it ends: for the first cell sector 810,
    // while the cell runs on to 899.
    EXPECT_EQ(GetBe32(e, cell_playback::kLastVobuStart),
              static_cast<uint32_t>(ctx->build.layouts[0].cells[j].EndIndex));
    EXPECT_EQ(GetBe32(e, cell_playback::kLastVobuEnd), static_cast<uint32_t>(starts[j + 1] - 1));
    // Built-in numbering, automatic: one VOB per cell.
    EXPECT_EQ(At(g, 280 + 72 + cell_position::kSize * j, cell_position::kSize),
              Bytes({0, static_cast<uint8_t>(j + 1), 0, 1}));
  }
  EXPECT_EQ(g[364], 0);  // the PGC is 276 + 4 + 84 bytes

  const uint8_t* tm = Area(ifo, vtsi::kTmaptiSector);
  const int entries = ctx->build.tmap.TmapCount;
  // The expected entries below come from the context, so without this check an empty time map
  // would pass the loop unnoticed.
  ASSERT_GT(entries, 10);
  EXPECT_EQ(GetBe16(tm, tmapti::kNrOfMaps), 1);
  // An 8-byte header, the 4-byte offset of the one map and the map's own 4-byte header precede the
  // entries; less one for the last byte, that leaves 15.
  EXPECT_EQ(GetBe32(tm, tmapti::kEndAddress), static_cast<uint32_t>(15 + 4 * entries));
  EXPECT_EQ(GetBe32(tm, tmapti::kHeaderSize), 12u);  // map 1
  const uint8_t* map = tm + 12;
  EXPECT_EQ(map[vts_tmap::kTimeUnit], 3);
  EXPECT_EQ(GetBe16(map, vts_tmap::kNrOfEntries), entries);
  for (int i = 0; i < entries; ++i)
    EXPECT_EQ(GetBe32(map, vts_tmap::kHeaderSize + vts_tmap::kEntrySize * i),
              ctx->build.tmap.entries[i]);

  const uint8_t* ca = Area(ifo, vtsi::kCAdtSector);
  EXPECT_EQ(GetBe16(ca, c_adt::kNrOfVobIds), 3);
  // Three 12-byte cell addresses follow the 8-byte header, so the last byte is 43.
  EXPECT_EQ(GetBe32(ca, c_adt::kEndAddress), 7u + 36);
  for (int j = 0; j < 3; ++j) {
    const uint8_t* e = ca + c_adt::kHeaderSize + cell_address::kSize * j;
    EXPECT_EQ(GetBe16(e, cell_address::kVobId), j + 1);
    EXPECT_EQ(e[cell_address::kCellId], 1);
    EXPECT_EQ(GetBe32(e, cell_address::kStartSector), static_cast<uint32_t>(starts[j]));
    EXPECT_EQ(GetBe32(e, cell_address::kLastSector), static_cast<uint32_t>(starts[j + 1] - 1));
  }

  const uint8_t* va = Area(ifo, vtsi::kVobuAdmapSector);
  const int vobus = ctx->build.vobu.VobuCount;
  EXPECT_EQ(vobus, 10 + 20 + 5);
  // A 4-byte header and 35 entries of 4 bytes end at byte 143.
  EXPECT_EQ(GetBe32(va, vobu_admap::kEndAddress), static_cast<uint32_t>(3 + 4 * vobus));
  for (int v = 0; v < vobus; ++v)
    EXPECT_EQ(GetBe32(va, vobu_admap::kHeaderSize + vobu_admap::kEntrySize * v),
              static_cast<uint32_t>(ctx->build.vobu.VobuSector[v]));

  // The backup has to match the IFO byte for byte.
  EXPECT_EQ(testing::ReadBytes(dir / "VTS_01_0.BUP"), ifo);
}

TEST_F(TitleSetInfo, AreasGrowBySectorsWithTheirTables) {
  // 200 cells of 10 VOBUs: the chapter table takes 812 bytes (1 sector), the PGC table
  // 16 + 276 + 200 + 5600 (3), the time map 16 + 4 × 1999 (4), the cell address table
  // 8 + 2400 (2) and the VOBU map 4 + 8000 (4).
  std::vector<TrackShape> cells(200, TrackShape{900, Ticks(0, 0, 30, 0)});
  Bytes ifo = Write(0, cells);
  const uint8_t* m = ifo.data();
  ASSERT_EQ(ctx->build.vobu.VobuCount, 2000);
  // Each 30-second cell is split into 10 VOBUs of 3 seconds, the unit of the time map; the map has
  // one entry fewer than there are VOBUs.
  ASSERT_EQ(ctx->build.tmap.TmapCount, 1999);
  // Each start is the one before plus the sectors of that table: 1, then 1 + 1 = 2, 2 + 3 = 5, 5 +
  // 4 = 9 and 9 + 2 = 11. The VOBU map's 4 sectors bring the file to 15.
  EXPECT_EQ(GetBe32(m, vtsi::kPttSrptSector), 1u);
  EXPECT_EQ(GetBe32(m, vtsi::kPgcitSector), 2u);
  EXPECT_EQ(GetBe32(m, vtsi::kTmaptiSector), 5u);
  EXPECT_EQ(GetBe32(m, vtsi::kCAdtSector), 9u);
  EXPECT_EQ(GetBe32(m, vtsi::kVobuAdmapSector), 11u);
  EXPECT_EQ(ctx->build.layouts[0].VtsInfoBlockLen, 11 + 4);
  EXPECT_EQ(ifo.size(), 15u * 2048);
  EXPECT_EQ(GetBe32(m, vtsi::kLastSectorOfIfo), 14u);
}

// The expected frame counts equal the milliseconds divided by 33 and rounded up: 980 gives 30, 500
// gives 16 and 999 gives 31. A cell keeps 30 or 31 frames without carrying into its seconds, while
// the total carries at 30. So 59 s 30 frames plus 16 frames totals 1 min 0 s 16 frames. The last
// byte holds the frames in BCD with the top two bits set, so 16 frames read 0xD6.
TEST(CellTimes, FramesRoundUpAndTheTotalCarriesThem) {
  struct Case {
    std::vector<int64_t> ticks;
    std::vector<Bytes> cells;
    Bytes total;
  } cases[] = {
      {{Ticks(0, 2, 3, 980)}, {{0x00, 0x02, 0x03, 0xF0}}, {0x00, 0x02, 0x04, 0xC0}},
      {{Ticks(0, 0, 0, 0)}, {{0x00, 0x00, 0x00, 0xC0}}, {0x00, 0x00, 0x00, 0xC0}},
      {{Ticks(0, 0, 0, 1)}, {{0x00, 0x00, 0x00, 0xC1}}, {0x00, 0x00, 0x00, 0xC1}},
      {{Ticks(0, 0, 59, 990), Ticks(0, 0, 0, 500)},
       {{0x00, 0x00, 0x59, 0xF0}, {0x00, 0x00, 0x00, 0xD6}},
       {0x00, 0x01, 0x00, 0xD6}},
      {{Ticks(0, 59, 30, 0), Ticks(0, 0, 45, 0), Ticks(1, 12, 0, 999)},
       {{0x00, 0x59, 0x30, 0xC0}, {0x00, 0x00, 0x45, 0xC0}, {0x01, 0x12, 0x00, 0xF1}},
       {0x02, 0x12, 0x16, 0xC1}},
  };
  for (const Case& c : cases) {
    auto ctx = std::make_unique<Context>();
    TitleLayout& L = ctx->build.layouts[3];
    L.PrgNum = static_cast<int>(c.ticks.size());
    // The cell count and each cell's time are the only inputs set here, so the step is exercised
    // without a VOBU table or time map.
    for (size_t j = 0; j < c.ticks.size(); ++j) L.cells[j].Time = CellTime::FromTicks(c.ticks[j]);
    ComputeCellTimes(ctx->build.layouts[3]);
    for (size_t j = 0; j < c.ticks.size(); ++j)
      EXPECT_EQ(Bytes(L.cells[j].TimeBcd.begin(), L.cells[j].TimeBcd.end()), c.cells[j]) << j;
    EXPECT_EQ(Bytes(L.TotalTime.begin(), L.TotalTime.end()), c.total) << c.ticks[0];
  }
}

// Mode 0 chains the titles: all but the last call back into the video manager and the last exits.
// Mode 1 calls after every title and mode 2 exits after every title. Mode 3 repeats the title, and
// 7 and -1 show that values outside the known modes do the same.
TEST_F(TitleSetInfo, PostCommandRealisesThePlayMode) {
  const Bytes call = {0x30, 0x08, 0x00, 0x01, 0x01, 0xC0, 0x00, 0x00};
  const Bytes exit = {0x30, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  const Bytes repeat = {0x30, 0x05, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
  struct Case {
    int series;
    std::vector<Bytes> posts;  // titles 1, 2, 3
  } cases[] = {
      {0, {call, call, exit}},       {1, {call, call, call}},       {2, {exit, exit, exit}},
      {3, {repeat, repeat, repeat}}, {7, {repeat, repeat, repeat}}, {-1, {repeat, repeat, repeat}},
  };
  // The title count decides which title is the last, so it must be set before writing; in mode 0
  // only title 3 of 3 exits.
  ctx->build.titles.DC_TitleNum = 3;
  for (const Case& c : cases) {
    ctx->authoring.DC_TitleSeries = c.series;
    for (int t = 0; t < 3; ++t)
      EXPECT_EQ(PostCommand(Write(t, kThreeTracks)), c.posts[t]) << c.series << " title " << t;
  }
  // A single title is the last one.
  ctx->build.titles.DC_TitleNum = 1;
  ctx->authoring.DC_TitleSeries = 0;
  EXPECT_EQ(PostCommand(Write(0, kThreeTracks)), exit);
}

TEST_F(TitleSetInfo, AspectChangesOnlyTheTitleVideoAttribute) {
  Bytes a = Write(0, kThreeTracks);
  ctx->authoring.DC_Aspect = 1;
  Bytes b = Write(0, kThreeTracks);
  // The size check is fatal because the loop indexes both buffers by the length of the first.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (i == vtsi::kVideoAttr) continue;
    ASSERT_EQ(a[i], b[i]) << i;
  }
  EXPECT_EQ(a[vtsi::kVideoAttr], 0x43);
  EXPECT_EQ(b[vtsi::kVideoAttr], 0x4E);
  EXPECT_EQ(b[vtsi::kMenuVideoAttr], 0x43);
}

TEST_F(TitleSetInfo, LpcmFormatChangesOnlyTheAudioAttribute) {
  const Bytes a = Write(0, kThreeTracks);
  // Against the default byte 0x01, 24-bit samples add 0x80 and 96 kHz adds 0x10, so both together
  // give 0x91.
  for (auto [choice, byte] : {std::pair{LpcmChoice::L24_48, 0x81},
                              {LpcmChoice::L16_96, 0x11},
                              {LpcmChoice::L24_96, 0x91}}) {
    ctx->authoring.Lpcm = choice;
    const Bytes b = Write(0, kThreeTracks);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
      if (i != vtsi::kAudioAttr0 + 1) {
        ASSERT_EQ(a[i], b[i]) << i;
      }
    EXPECT_EQ(b[vtsi::kAudioAttr0], 0x80);
    EXPECT_EQ(b[vtsi::kAudioAttr0 + 1], byte);
  }
}

// Subtitles are on only when the caption mode is 1 and SmpEnable is 0; the stream count, its
// attributes, the subpicture control and the palette all follow that one condition. CaptionInitOn
// affects just the second pre-command. Where no stream is selected, the gprm15 command fills that
// slot, so the table keeps three pre-commands and nothing after it moves.
TEST_F(TitleSetInfo, SubtitlesSetTheStreamPaletteAndFirstEntryCommand) {
  const Bytes set_stn = {0x51, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00};
  const Bytes gprm15 = {0x71, 0x00, 0x00, 0x0F, 0x00, 0x01, 0x00, 0x00};
  const Bytes colours = {0x00, 0x1D, 0x6B, 0xFF, 0x00, 0xE0, 0x80, 0x80,
                         0x00, 0xB3, 0x01, 0xAB, 0x00, 0x80, 0xDA, 0x80};
  Bytes black;
  for (int i = 0; i < 16; ++i) black.insert(black.end(), {0x00, 0x10, 0x80, 0x80});
  Bytes subtitle_palette = colours;
  // The palette has 16 entries of 4 bytes. The subtitle colours replace the first four, so the
  // copy of black skips its first 16 bytes.
  subtitle_palette.insert(subtitle_palette.end(), black.begin() + 16, black.end());

  struct Case {
    int caption_mode, init_on, smp;
    bool on;
    Bytes pre2;
  } cases[] = {
      {1, 1, 0, true, set_stn}, {1, 0, 0, true, gprm15},  {0, 1, 0, false, gprm15},
      {1, 1, 1, false, gprm15}, {2, 1, 0, false, gprm15},
  };
  for (const Case& c : cases) {
    ctx->authoring.CaptionMode = c.caption_mode;
    ctx->authoring.CaptionInitOn = c.init_on;
    ctx->authoring.SmpEnable = c.smp;
    Bytes ifo = Write(0, kThreeTracks);
    const uint8_t* g = Pgc(ifo);
    SCOPED_TRACE(c.caption_mode * 100 + c.init_on * 10 + c.smp);
    EXPECT_EQ(GetBe16(ifo.data(), vtsi::kNrOfSubpStreams), c.on ? 1 : 0);
    EXPECT_EQ(At(ifo.data(), vtsi::kSubpAttr0, 6),
              c.on ? Bytes({0x01, 0x00, 'j', 'a', 0, 0}) : Bytes(6, 0));
    EXPECT_EQ(GetBe32(g, pgc::kSubpictureControl), c.on ? 0x80000000u : 0u);
    EXPECT_EQ(At(g, pgc::kPalette, 64), c.on ? subtitle_palette : black);
    EXPECT_EQ(CommandAt(ifo, 0), Bytes({0x00, 0xB1, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x03}));
    // This slot alone depends on CaptionInitOn; the commands on either side of it are the same in
    // every case.
    EXPECT_EQ(CommandAt(ifo, 1), c.pre2);
    EXPECT_EQ(CommandAt(ifo, 2), gprm15);
  }
}

// The subtitle language setting gives the stream's language code; the audio stream stays
// "ja" and nothing else moves.
TEST_F(TitleSetInfo, SubtitleLanguageIsTheStreamsLanguageCode) {
  // The reference is written before the setting is touched, so it also pins down the default
  // language.
  const Bytes ja = Write(0, kThreeTracks);
  for (const auto& [setting, code] : {std::pair<std::string, std::string>{"en", "en"},
                                      {"ko", "ko"},
                                      {"ja", "ja"},
                                      {"xx", "ja"},
                                      {"", "ja"}}) {
    SCOPED_TRACE(setting);
    ctx->authoring.SubtitleLang = setting;
    Bytes ifo = Write(0, kThreeTracks);
    EXPECT_EQ(At(ifo.data(), vtsi::kSubpAttr0, 6), Bytes({0x01, 0x00, static_cast<uint8_t>(code[0]),
                                                          static_cast<uint8_t>(code[1]), 0, 0}));
    // Putting the two language bytes back to "ja" lets the whole file be compared with the
    // reference, which proves that no other byte changed. An unlisted code such as "xx" already
    // falls back to "ja".
    ifo[vtsi::kSubpAttr0 + 2] = 'j';
    ifo[vtsi::kSubpAttr0 + 3] = 'a';
    EXPECT_TRUE(ifo == ja);
  }
}

// The picture size counts only when SmpEnable is 1; the first case passes 352 with it off and
// still gets 0x00. Widths 720 and 704 also give 0x00 and the narrower ones 0x10. At width 352,
// height 240 gives 0x18, while 241 and 288 stay at 0x10.
TEST_F(TitleSetInfo, TemplatePictureWidthPicksTheResolutionCode) {
  struct Case {
    int smp, width, height;
    uint8_t code;
  } cases[] = {
      {0, 352, 480, 0x00}, {1, 720, 480, 0x00}, {1, 704, 480, 0x00}, {1, 360, 480, 0x10},
      {1, 352, 241, 0x10}, {1, 352, 240, 0x18}, {1, 352, 288, 0x10},
  };
  for (const Case& c : cases) {
    ctx->authoring.SmpEnable = c.smp;
    Bytes ifo = Write(0, kThreeTracks, PictureSize{c.width, c.height});
    EXPECT_EQ(ifo[vtsi::kVideoAttr + 1], c.code) << c.smp << " " << c.width << "x" << c.height;
    EXPECT_EQ(ifo[vtsi::kVideoAttr], 0x43);
  }
}

TEST_F(TitleSetInfo, CellPositionsAndCellAddressesCarryTheIdsTheCellsRecorded) {
  // Ids as the multiplexer recorded them, none of them what the cell's place would give.
  const std::vector<std::pair<int, int>> ids = {{3, 1}, {3, 2}, {4, 1}, {300, 255}};
  FillTitle(*ctx, 0, std::vector<TrackShape>(ids.size(), {450, Ticks(0, 0, 15, 0)}));
  TitleLayout& L = ctx->build.layouts[0];
  // This has to come after FillTitle, which numbers the cells itself and would overwrite these
  // ids.
  for (size_t j = 0; j < ids.size(); ++j) std::tie(L.cells[j].VobId, L.cells[j].CellId) = ids[j];
  ctx->build.titles.DC_ListNum[0] = ctx->build.titles.DC_ChapterNum[0] = 4;
  ComputeCellTimes(L);
  ASSERT_EQ(app::WriteTitleSetInfo(*ctx, 0), InfoWrite::Ok);
  Bytes ifo = testing::ReadBytes(dir / "VTS_01_0.IFO");

  const uint8_t* g = Pgc(ifo);
  const uint8_t* position = g + GetBe16(g, pgc::kCellPositionOffset);
  const uint8_t* adt = Area(ifo, vtsi::kCAdtSector);
  // written as the cell count whatever the numbering
  EXPECT_EQ(GetBe16(adt, c_adt::kNrOfVobIds), 4);
  for (size_t j = 0; j < ids.size(); ++j) {
    SCOPED_TRACE(j);
    const auto [vob, cell] = ids[j];
    // The VOB id takes two bytes, high byte first, and the cell id one: {300, 255} becomes 1, 44,
    // 0, 255.
    EXPECT_EQ(At(position, cell_position::kSize * j, cell_position::kSize),
              Bytes({static_cast<uint8_t>(vob >> 8), static_cast<uint8_t>(vob), 0,
                     static_cast<uint8_t>(cell)}));
    const uint8_t* e = adt + c_adt::kHeaderSize + cell_address::kSize * j;
    EXPECT_EQ(GetBe16(e, cell_address::kVobId), vob);
    EXPECT_EQ(e[cell_address::kCellId], cell);
  }
}

TEST_F(TitleSetInfo, TemplateChapterCellsMakeEveryChapterCountAgree) {
  // Two tracks whose template material flags three chapter starts among five cells.
  ctx->authoring.SmpEnable = 1;
  const std::vector<TrackShape> cells = {{450, Ticks(0, 0, 15, 0), 1, 2},
                                         {450, Ticks(0, 0, 15, 0), 0, 0},
                                         {450, Ticks(0, 0, 15, 0), 1, 1},
                                         {450, Ticks(0, 0, 15, 0), 1, 2},
                                         {450, Ticks(0, 0, 15, 0), 0, 1}};
  FillTitle(*ctx, 0, cells);
  ctx->build.titles.DC_ListNum[0] = 2;
  // Set to the track count on purpose: writing has to replace it with the 3 chapter starts flagged
  // in the cells.
  ctx->build.titles.DC_ChapterNum[0] = 2;
  ComputeCellTimes(ctx->build.layouts[0]);
  ASSERT_EQ(app::WriteTitleSetInfo(*ctx, 0), InfoWrite::Ok);
  Bytes ifo = testing::ReadBytes(dir / "VTS_01_0.IFO");

  EXPECT_EQ(ctx->build.titles.DC_ChapterNum[0], 3);
  const uint8_t* ptt = Area(ifo, vtsi::kPttSrptSector);
  EXPECT_EQ(GetBe32(ptt, ptt_srpt::kEndAddress), 4u + 7 + 12);
  // Three chapters fill 12 bytes, and the zeros behind them show that no entry was written for the
  // unflagged cells.
  EXPECT_EQ(At(ptt, 12, 16), Bytes({0, 1, 0, 1, 0, 1, 0, 2, 0, 1, 0, 3, 0, 0, 0, 0}));
  const uint8_t* g = Pgc(ifo);
  EXPECT_EQ(g[pgc::kNrOfPrograms], 3);
  EXPECT_EQ(g[pgc::kNrOfCells], 5);
  // Each program starts at a flagged cell, here cells 1, 3 and 4; cells 2 and 5 belong to the
  // program before them. A zero pads the map to an even length.
  EXPECT_EQ(At(g, 0x114, 4), Bytes({1, 3, 4, 0}));
  EXPECT_EQ(GetBe16(g, pgc::kCellPlaybackOffset), 276 + 4);
  // 16 bytes before the PGC, 276 up to the map, 4 for the padded map and 28 for each of the 5
  // cells (24 playback, 4 position) make 436, so the last byte is 435.
  EXPECT_EQ(GetBe32(Area(ifo, vtsi::kPgcitSector), pgcit::kEndAddress), 291u + 4 + 28 * 5);
  // The cell playback table right after the map is intact.
  const uint8_t categories[] = {0x02, 0x08, 0x0A, 0x02, 0x0A};
  for (int j = 0; j < 5; ++j) {
    const uint8_t* e = g + 280 + cell_playback::kSize * j;
    // The category follows the cell's time reset value and not its chapter flag: 2 gives 0x02, 0
    // gives 0x08 and 1 gives 0x0A, and the third and fifth cells agree although only the third
    // starts a chapter.
    EXPECT_EQ(e[cell_playback::kCategory], categories[j]) << j;
    EXPECT_EQ(GetBe32(e, cell_playback::kFirstVobuStart), static_cast<uint32_t>(450 * j)) << j;
  }
}

TEST_F(TitleSetInfo, FailedCreateOrWriteOfEitherFileFails) {
  using platform::IoOp;
  struct Case {
    IoOp op;
    long nth;
    platform::FaultKind kind;
  } cases[] = {
      {IoOp::Open, 1, platform::FaultKind::Eio},       // the IFO cannot be created
      {IoOp::Open, 2, platform::FaultKind::Eio},       // the BUP cannot be created
      {IoOp::Write, 1, platform::FaultKind::NoSpace},  // full disk on the IFO
      {IoOp::Write, 2, platform::FaultKind::Short},    // the BUP cut short
      {IoOp::Close, 1, platform::FaultKind::Eio},
  };
  // The layout is filled once and serves every case, as the faults affect only the file
  // operations.
  FillTitle(*ctx, 0, kThreeTracks);
  ComputeCellTimes(ctx->build.layouts[0]);
  for (const Case& c : cases) {
    // A fault left over from the previous case must not fire in this one.
    ctx->io.ClearFaults();
    ctx->io.InjectFault(c.op, c.nth, c.kind);
    // Cleared so that the 6 checked below must come from this call: the length is recorded even
    // when writing a file fails.
    ctx->build.layouts[0].VtsInfoBlockLen = 0;
    EXPECT_EQ(app::WriteTitleSetInfo(*ctx, 0), InfoWrite::FileFailed)
        << static_cast<int>(c.op) << c.nth;
    EXPECT_EQ(ctx->build.layouts[0].VtsInfoBlockLen, 6);
  }
  ctx->io.ClearFaults();
  // No fault is injected here; the folder was never created, so the failure comes from the file
  // system itself.
  ctx->project.OutputFolder = dir / "missing/";
  EXPECT_EQ(app::WriteTitleSetInfo(*ctx, 0), InfoWrite::FileFailed);
}

}  // namespace
}  // namespace brisalto::ifo
