#include "ifo/video_manager_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/author.h"
#include "ifo/fields.h"
#include "ifo/ifo_fixture.h"
#include "ifo/title_set_info.h"
#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto::ifo {
namespace {

using testing::FillTitle;
using testing::Ticks;
using testing::TrackShape;
using Bytes = std::vector<uint8_t>;

// Copies n bytes from p + off so that a whole field compares, and prints on failure, as one value.
// There is no bounds check: the caller has to know that the range lies inside the buffer.
Bytes At(const uint8_t* p, size_t off, size_t n) { return Bytes(p + off, p + off + n); }

class VideoManagerInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = std::make_unique<Context>();
    ctx->project.OutputFolder = dir.path();
  }

  // Writes the title sets of `tracks_per_title` tracks (each 450 sectors, 15 s), as the
  // build does, leaving the VMG to write.
  void WriteTitleSets(const std::vector<int>& tracks_per_title) {
    ctx->build.titles.DC_TitleNum = static_cast<int>(tracks_per_title.size());
    for (size_t t = 0; t < tracks_per_title.size(); ++t) {
      std::vector<TrackShape> cells(tracks_per_title[t], TrackShape{450, Ticks(0, 0, 15, 0)});
      FillTitle(*ctx, static_cast<int>(t), cells);
      ctx->build.titles.DC_ListNum[t] = tracks_per_title[t];
      ctx->build.titles.DC_ChapterNum[t] = tracks_per_title[t];
      ComputeCellTimes(ctx->build.layouts[t]);
      ASSERT_EQ(app::WriteTitleSetInfo(*ctx, static_cast<int>(t)), InfoWrite::Ok);
    }
  }

  Bytes Write() {
    EXPECT_EQ(WriteVideoManagerInfo(ctx->io, ctx->project.OutputFolder, ctx->authoring,
                                    ctx->build.titles, ctx->build.layouts),
              InfoWrite::Ok);
    return testing::ReadBytes(dir / "VIDEO_TS.IFO");
  }

  // The language unit of the menu PGCs, PGC `k` (from 1) of it and its category byte.
  static const uint8_t* MenuUnit(const Bytes& ifo) {
    const uint8_t* ut = ifo.data() + GetBe32(ifo.data(), vmgi::kMenuPgciUtSector) * 2048;
    return ut + GetBe32(ut, pgci_ut::kHeaderSize + pgci_lu::kUnitStart);
  }
  static const uint8_t* MenuPgc(const Bytes& ifo, int k) {
    const uint8_t* unit = MenuUnit(ifo);
    return unit +
           GetBe32(unit, pgcit::kHeaderSize + pgci_srp::kSize * (k - 1) + pgci_srp::kPgcStart);
  }
  static uint8_t MenuCategory(const Bytes& ifo, int k) {
    return MenuUnit(ifo)[pgcit::kHeaderSize + pgci_srp::kSize * (k - 1) + pgci_srp::kCategory];
  }
  // The pre-commands of a PGC, and of the menu PGC `k`.
  static std::vector<Bytes> Commands(const uint8_t* g) {
    const uint8_t* table = g + GetBe16(g, pgc::kCommandTableOffset);
    std::vector<Bytes> out;
    int n = GetBe16(table, cmdt::kNrOfPre);
    for (int i = 0; i < n; ++i)
      out.push_back(At(table, cmdt::kHeaderSize + cmdt::kCommandSize * i, cmdt::kCommandSize));
    return out;
  }
  static std::vector<Bytes> MenuCommands(const Bytes& ifo, int k = 1) {
    return Commands(MenuPgc(ifo, k));
  }

  testing::TempDir dir;
  std::unique_ptr<Context> ctx;
};

const Bytes kJumpTt1 = {0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
const Bytes kGprm0IsSprm4 = {0x61, 0x00, 0x00, 0x00, 0x00, 0x84, 0x00, 0x00};
const Bytes kGprm15Is0 = {0x71, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00};
const Bytes kGprm13CountsFrom0 = {0x53, 0x00, 0x00, 0x00, 0x00, 0x8D, 0x00, 0x00};

TEST_F(VideoManagerInfo, DefaultsForOneTitle) {
  WriteTitleSets({3});
  Bytes ifo = Write();
  ASSERT_EQ(ifo.size(), 4u * 2048);
  const uint8_t* m = ifo.data();
  EXPECT_EQ(At(m, 0, 12), Bytes({'D', 'V', 'D', 'V', 'I', 'D', 'E', 'O', '-', 'V', 'M', 'G'}));
  EXPECT_EQ(GetBe32(m, vmgi::kLastSectorOfVmg), 7u);
  EXPECT_EQ(GetBe32(m, vmgi::kLastSectorOfIfo), 3u);
  EXPECT_EQ(GetBe16(m, vmgi::kVersion), 0x0010);
  EXPECT_EQ(At(m, vmgi::kCategory, 4), Bytes({0x00, 0xFD, 0x00, 0x00}));
  EXPECT_EQ(At(m, vmgi::kNrOfVolumes, 5), Bytes({0, 1, 0, 1, 1}));
  EXPECT_EQ(GetBe16(m, vmgi::kNrOfTitleSets), 1);
  EXPECT_EQ(At(m, vmgi::kProviderId, 17), Bytes({'B', 'R', 'I', 'S', '_', 'A', 'L', 'T', 'O', '/',
                                                 'V', 'A', 'N', 'T', 'O', 'R', 0}));
  EXPECT_EQ(GetBe32(m, vmgi::kMatEndAddress), 0x0503u);
  EXPECT_EQ(GetBe32(m, vmgi::kFirstPlayPgc), 0x0400u);
  EXPECT_EQ(GetBe32(m, vmgi::kTtSrptSector), 1u);
  EXPECT_EQ(GetBe32(m, vmgi::kMenuPgciUtSector), 2u);
  EXPECT_EQ(GetBe32(m, vmgi::kVtsAtrtSector), 3u);
  EXPECT_EQ(At(m, vmgi::kMenuVideoAttr, 12),
            Bytes({0x43, 0x00, 0x00, 0x01, 0x00, 0xC1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(GetBe16(m, vmgi::kNrOfMenuSubpStreams), 1);

  // First play: clear GPRM15, play title 1; only go-up allowed.
  const uint8_t* fp = m + 0x400;
  EXPECT_EQ(At(fp, pgc::kProhibitedOps, 4), Bytes({0x01, 0xFF, 0xFF, 0xEF}));
  EXPECT_EQ(GetBe16(fp, pgc::kCommandTableOffset), 0xEC);
  EXPECT_EQ(At(fp, 0xEC, cmdt::kHeaderSize), Bytes({0, 2, 0, 0, 0, 0, 0, 23}));
  EXPECT_EQ(At(fp, 0xF4, 8), Bytes({0x71, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(At(fp, 0xFC, 8), kJumpTt1);
  EXPECT_EQ(fp[0x104], 0);

  const uint8_t* tt = m + 2048;
  EXPECT_EQ(GetBe16(tt, tt_srpt::kNrOfTitles), 1);
  EXPECT_EQ(GetBe32(tt, tt_srpt::kEndAddress), 19u);
  EXPECT_EQ(At(tt, tt_srpt::kHeaderSize, title_info::kSize),
            Bytes({0x14, 1, 0, 3, 0, 0, 1, 1, 0, 0, 0, 8}));

  const uint8_t* ut = m + 2 * 2048;
  EXPECT_EQ(At(ut, 0, 16), Bytes({0, 1, 0, 0, 0, 0, 0x01, 0x23, 'j', 'a', 0, 0x80, 0, 0, 0, 16}));
  EXPECT_EQ(At(ut, 16, 16), Bytes({0, 1, 0, 0, 0, 0, 0x01, 0x13, 0x82, 0, 0, 0, 0, 0, 0, 16}));
  const uint8_t* menu = ut + 32;
  EXPECT_EQ(At(menu, pgc::kPlaybackTime, 4), Bytes({0, 0, 0, 0xC0}));
  EXPECT_EQ(GetBe16(menu, pgc::kCommandTableOffset), 0xEC);
  EXPECT_EQ(At(menu, pgc::kProgramMapOffset, 6), Bytes(6, 0));  // no cells
  EXPECT_EQ(At(menu, 0xEC, cmdt::kHeaderSize), Bytes({0, 2, 0, 0, 0, 0, 0, 23}));
  EXPECT_EQ(MenuCommands(ifo), (std::vector<Bytes>{kGprm0IsSprm4, kJumpTt1}));

  // The title-set attributes are the 768 bytes from 0x100 of VTS_01_0.IFO.
  const uint8_t* at = m + 3 * 2048;
  EXPECT_EQ(At(at, 0, 12), Bytes({0, 1, 0, 0, 0, 0, 0x03, 0x13, 0, 0, 0, 12}));
  EXPECT_EQ(At(at, 12, 8), Bytes({0, 0, 0x03, 0x07, 0, 0, 0, 0}));
  Bytes vts = testing::ReadBytes(dir / "VTS_01_0.IFO");
  EXPECT_EQ(At(at, 20, 768), At(vts.data(), vtsi::kAttributesStart, 768));
  EXPECT_EQ(at[20 + vtsi::kVideoAttr - vtsi::kAttributesStart], 0x43);  // the title video arrived

  EXPECT_EQ(testing::ReadBytes(dir / "VIDEO_TS.BUP"), ifo);
}

TEST_F(VideoManagerInfo, ThreeTitlesChainAndAccumulateStartSectors) {
  WriteTitleSets({3, 1, 2});
  // Sizes that round both ways: 100.5 sectors go up, 50 and a half minus a byte down.
  ctx->build.layouts[0].TotalSize = 2048.0 * 100 + 1024;
  ctx->build.layouts[1].TotalSize = 2048.0 * 50 + 1023;
  Bytes ifo = Write();
  const uint8_t* m = ifo.data();
  // 8 + 780 × 3 bytes of attributes: 2 sectors, N = 5.
  ASSERT_EQ(ifo.size(), 5u * 2048);
  EXPECT_EQ(GetBe32(m, vmgi::kLastSectorOfVmg), 9u);
  EXPECT_EQ(GetBe16(m, vmgi::kNrOfTitleSets), 3);

  const uint8_t* tt = m + 2048;
  EXPECT_EQ(GetBe32(tt, tt_srpt::kEndAddress), 43u);
  const int len[3] = {ctx->build.layouts[0].VtsInfoBlockLen, ctx->build.layouts[1].VtsInfoBlockLen,
                      ctx->build.layouts[2].VtsInfoBlockLen};
  const uint32_t starts[3] = {10, 10 + 101 + 2u * len[0],
                              10 + 101 + 2u * len[0] + 50 + 2u * len[1]};
  const int chapters[3] = {3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    const uint8_t* e = tt + tt_srpt::kHeaderSize + title_info::kSize * i;
    EXPECT_EQ(At(e, 0, 8), Bytes({0x14, 1, 0, static_cast<uint8_t>(chapters[i]), 0, 0,
                                  static_cast<uint8_t>(i + 1), 1}));
    EXPECT_EQ(GetBe32(e, title_info::kTitleSetSector), starts[i]) << i;
  }

  // With the top-menu key going to the next title, two PGCs: the chain, PGC 1, which
  // the title sets call (236 + 8 + 16 × 3 bytes), and in front of it the title menu, the
  // guard (236 + 8 + 4 × 8 bytes): before any title it plays title 1, within the first
  // second after first play it resumes, later it links to the chain. First play starts
  // GPRM13 counting seconds before it jumps to title 1.
  const uint8_t* ut = m + 2 * 2048;
  EXPECT_EQ(GetBe16(ut + 16, pgcit::kNrOfPgcs), 2);
  EXPECT_EQ(GetBe32(ut + 16, pgcit::kEndAddress), 24u + 292 + 276 - 1);
  EXPECT_EQ(GetBe32(ut, pgci_ut::kEndAddress), 16u + 24 + 292 + 276 - 1);
  EXPECT_EQ(ut[pgci_ut::kHeaderSize + pgci_lu::kMenuExistence], 0x80);
  EXPECT_EQ(MenuCategory(ifo, 1), 0x00);
  EXPECT_EQ(MenuCategory(ifo, 2), 0x82);
  EXPECT_EQ(MenuPgc(ifo, 1), ut + 40);
  EXPECT_EQ(GetBe16(ut + 40 + 0xEC, cmdt::kEndAddress), 16 * 3 + 7);
  EXPECT_EQ(MenuCommands(ifo, 2), (std::vector<Bytes>{
                                      {0x00, 0xB1, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x03},
                                      kJumpTt1,
                                      {0x20, 0xF1, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x10},
                                      {0x20, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
                                  }));
  EXPECT_EQ(Commands(m + 0x400), (std::vector<Bytes>{kGprm15Is0, kGprm13CountsFrom0, kJumpTt1}));
  EXPECT_EQ(GetBe32(m, vmgi::kMatEndAddress), 0x400u + 0xEC + 8 + 3 * 8 - 1);
  EXPECT_EQ(MenuCommands(ifo), (std::vector<Bytes>{kGprm0IsSprm4,
                                                   {0x71, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00},
                                                   {0x30, 0x22, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01},
                                                   {0x71, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00},
                                                   {0x30, 0x22, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01},
                                                   kJumpTt1}));

  const uint8_t* at = m + 3 * 2048;
  EXPECT_EQ(GetBe32(at, vts_atrt::kEndAddress), 780u * 3 + 7);
  for (int i = 0; i < 3; ++i) {
    uint32_t off = GetBe32(at, vts_atrt::kHeaderSize + vts_atrt::kOffsetSize * i);
    EXPECT_EQ(off, 12u + 776 * i + 8);
    Bytes vts = testing::ReadBytes(dir / VtsInfoFileName(i + 1, false));
    EXPECT_EQ(At(at, off + vts_attributes::kAttributes, 768),
              At(vts.data(), vtsi::kAttributesStart, 768))
        << i;
  }
}

TEST_F(VideoManagerInfo, RepeatWithinTitleHasNoMenuPgc) {
  WriteTitleSets({2});
  for (int series : {3, 9}) {
    ctx->authoring.DC_TitleSeries = series;
    Bytes ifo = Write();
    const uint8_t* m = ifo.data();
    ASSERT_EQ(ifo.size(), 3u * 2048) << series;
    EXPECT_EQ(GetBe32(m, vmgi::kLastSectorOfVmg), 5u);
    EXPECT_EQ(GetBe32(m, vmgi::kLastSectorOfIfo), 2u);
    EXPECT_EQ(GetBe32(m, vmgi::kMenuPgciUtSector), 0u);
    EXPECT_EQ(m[vmgi::kMenuPgciUtSector + 3], 0);
    EXPECT_EQ(GetBe32(m, vmgi::kVtsAtrtSector), 2u);
    EXPECT_EQ(GetBe16(m + 2 * 2048, vts_atrt::kNrOfTitleSets), 1);  // VTS_ATRT in sector 2
    EXPECT_EQ(GetBe32(m + 2048 + tt_srpt::kHeaderSize, title_info::kTitleSetSector), 6u);
  }
}

TEST_F(VideoManagerInfo, SettingsReachTheirFields) {
  WriteTitleSets({1});
  // No automatic play: a first-play PGC of commands alone, which jumps to the endless
  // still of VIDEO_TS.VOB (4 sectors, between the IFO and the BUP), a PGC of the menu unit
  // after the chain, so nothing starts by itself and a picked title plays; the menu cell
  // table and VOBU map come last, the title sets start after the VOB.
  ctx->authoring.DC_FirstPlayPgc = 1;
  const Bytes with = Write();
  ctx->authoring.DC_FirstPlayPgc = 0;
  for (int captions : {0, 1}) {
    SCOPED_TRACE(captions);
    ctx->authoring.CaptionMode = captions;
    Bytes ifo = Write();
    const uint8_t* m = ifo.data();
    const uint32_t n = GetBe32(m, vmgi::kLastSectorOfIfo) + 1;
    EXPECT_EQ(n, GetBe32(with.data(), vmgi::kLastSectorOfIfo) + 3);
    EXPECT_EQ(ifo.size(), n * 2048);
    EXPECT_EQ(GetBe32(m, vmgi::kLastSectorOfVmg), 2 * n + 4 - 1);
    EXPECT_EQ(GetBe32(m, vmgi::kMenuVobsSector), n);
    EXPECT_EQ(GetBe32(m, vmgi::kMenuCAdtSector), n - 2);
    EXPECT_EQ(GetBe32(m, vmgi::kMenuVobuAdmapSector), n - 1);
    EXPECT_EQ(At(m, (n - 2) * 2048, 20),
              Bytes({0, 1, 0, 0, 0, 0, 0, 19, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(At(m, (n - 1) * 2048, 8), Bytes({0, 0, 0, 7, 0, 0, 0, 0}));
    EXPECT_EQ(GetBe32(m + 2048 + tt_srpt::kHeaderSize, title_info::kTitleSetSector), 2 * n + 4)
        << "title set 1 after the VOB";

    // First play: no programs, no cells, only go-up allowed; JumpSS to menu PGC 2.
    EXPECT_EQ(GetBe32(m, vmgi::kFirstPlayPgc), 0x400u);
    const uint8_t* fp = m + 0x400;
    EXPECT_EQ(At(fp, 0, 4), Bytes(4, 0));
    EXPECT_EQ(At(fp, pgc::kProhibitedOps, 4), Bytes({0x01, 0xFF, 0xFF, 0xEF}));
    EXPECT_EQ(At(fp, pgc::kProgramMapOffset, 6), Bytes(6, 0));
    const Bytes jump_still = {0x30, 0x06, 0x00, 0x02, 0x00, 0xC0, 0x00, 0x00};
    const std::vector<Bytes> first_play =
        captions ? std::vector<Bytes>{kGprm15Is0, jump_still} : std::vector<Bytes>{jump_still};
    EXPECT_EQ(Commands(fp), first_play);
    EXPECT_EQ(GetBe32(m, vmgi::kMatEndAddress), 0x400u + 0xEC + 8 + (captions ? 16 : 8) - 1);

    // The still: one program of one cell held for ever, no commands; title play and the
    // title menu permitted (the menu key goes to the next title: from here title 1).
    EXPECT_EQ(MenuCategory(ifo, 1), 0x82);
    EXPECT_EQ(MenuCategory(ifo, 2), 0x00);
    const uint8_t* g = MenuPgc(ifo, 2);
    EXPECT_EQ(At(g, 0, 8), Bytes({0, 0, 1, 1, 0, 0, 0, 0xC1}));
    EXPECT_EQ(At(g, pgc::kProhibitedOps, 4), Bytes({0x01, 0xFF, 0xFB, 0xE0}));
    EXPECT_EQ(At(g, pgc::kCommandTableOffset, 8), Bytes({0, 0, 0, 0xEC, 0, 0xEE, 0x01, 0x06}));
    EXPECT_EQ(At(g, 0xEC, 26), Bytes({1, 0, 0x02, 0, 0xFF, 0, 0, 0, 0, 0xC1, 0, 0, 0,
                                      0, 0, 0,    0, 0,    0, 0, 0, 0, 0,    0, 0, 3}));
    EXPECT_EQ(At(g, 0x106, 4), Bytes({0, 1, 0, 1}));
  }
  // Without the menu key's title menu the still keeps the menu call prohibited; with each
  // title repeating itself the still is the unit's only PGC.
  ctx->authoring.DC_NoMenuMode = 0;
  EXPECT_EQ(At(MenuPgc(Write(), 2), pgc::kProhibitedOps, 4), Bytes({0x01, 0xFF, 0xFF, 0xE0}));
  ctx->authoring.DC_NoMenuMode = 1;
  ctx->authoring.DC_TitleSeries = 3;
  {
    const Bytes ifo = Write();
    EXPECT_EQ(GetBe16(MenuUnit(ifo), pgcit::kNrOfPgcs), 1);
    EXPECT_EQ(ifo[GetBe32(ifo.data(), vmgi::kMenuPgciUtSector) * 2048 + pgci_ut::kHeaderSize +
                  pgci_lu::kMenuExistence],
              0x00);
    EXPECT_EQ(Commands(ifo.data() + 0x400).back(),
              Bytes({0x30, 0x06, 0x00, 0x01, 0x00, 0xC0, 0x00, 0x00}));
    EXPECT_EQ(At(MenuPgc(ifo, 1), pgc::kProhibitedOps, 4), Bytes({0x01, 0xFF, 0xFF, 0xE0}));
  }
  ctx->authoring.DC_TitleSeries = 0;
  ctx->authoring.CaptionMode = 1;
  Bytes ifo;

  // Subtitles switched on with a template are not in use: one first-play command.
  ctx->authoring.DC_FirstPlayPgc = 1;
  ctx->authoring.SmpEnable = 1;
  ifo = Write();
  EXPECT_EQ(GetBe32(ifo.data(), vmgi::kMatEndAddress), 0x04FBu);
  EXPECT_EQ(At(ifo.data(), 0x400 + 0xEC, 16),
            Bytes({0, 1, 0, 0, 0, 0, 0, 15, 0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}));
  ctx->authoring.SmpEnable = 0;
  ctx->authoring.CaptionMode = 0;
  ifo = Write();
  EXPECT_EQ(GetBe32(ifo.data(), vmgi::kMatEndAddress), 0x04FBu);

  // All regions; the menu key not declared; no attribute table.
  ctx->authoring.DC_Region = 1;
  ctx->authoring.DC_NoMenuMode = 0;
  ctx->authoring.DC_VtsAtr = 0;
  ifo = Write();
  ASSERT_EQ(ifo.size(), 3u * 2048);
  EXPECT_EQ(ifo[vmgi::kRegionMask], 0x00);
  EXPECT_EQ(GetBe32(ifo.data(), vmgi::kVtsAtrtSector), 0u);
  const uint8_t* ut = ifo.data() + 2 * 2048;
  EXPECT_EQ(ut[pgci_ut::kHeaderSize + pgci_lu::kMenuExistence], 0x00);
  EXPECT_EQ(At(ut + 16, pgcit::kHeaderSize + pgci_srp::kCategory, 4), Bytes(4, 0));
  EXPECT_EQ(GetBe32(ifo.data() + 2048 + tt_srpt::kHeaderSize, title_info::kTitleSetSector), 6u);
}

TEST_F(VideoManagerInfo, UnreadableTitleSetFailsAndWritesNothing) {
  WriteTitleSets({1, 1});
  ASSERT_EQ(::remove((dir / "VTS_02_0.IFO").c_str()), 0);
  EXPECT_EQ(WriteVideoManagerInfo(ctx->io, ctx->project.OutputFolder, ctx->authoring,
                                  ctx->build.titles, ctx->build.layouts),
            InfoWrite::FileFailed);
  EXPECT_FALSE(testing::FileExists(dir / "VIDEO_TS.IFO"));
  EXPECT_FALSE(testing::FileExists(dir / "VIDEO_TS.BUP"));

  // A read error is not taken for a short file.
  WriteTitleSets({1, 1});
  ctx->io.InjectFault(platform::IoOp::Read, 2);
  EXPECT_EQ(WriteVideoManagerInfo(ctx->io, ctx->project.OutputFolder, ctx->authoring,
                                  ctx->build.titles, ctx->build.layouts),
            InfoWrite::FileFailed);
  EXPECT_FALSE(testing::FileExists(dir / "VIDEO_TS.IFO"));

  // A title set's file shorter than the attributes leaves the rest 0.
  testing::WriteBytes(dir / "VTS_02_0.IFO", Bytes(0x100 + 10, 0xAB));
  Bytes ifo = Write();
  const uint8_t* atrt = ifo.data() + 3 * 2048;
  const uint8_t* record = atrt + GetBe32(atrt, vts_atrt::kHeaderSize + vts_atrt::kOffsetSize * 1) +
                          vts_attributes::kAttributes;
  EXPECT_EQ(At(record, 0, 10), Bytes(10, 0xAB));
  EXPECT_EQ(At(record, 10, 758), Bytes(758, 0));

  // Without the attribute table the files are not needed.
  ASSERT_EQ(::remove((dir / "VTS_01_0.IFO").c_str()), 0);
  ctx->authoring.DC_VtsAtr = 0;
  EXPECT_EQ(WriteVideoManagerInfo(ctx->io, ctx->project.OutputFolder, ctx->authoring,
                                  ctx->build.titles, ctx->build.layouts),
            InfoWrite::Ok);
}

TEST_F(VideoManagerInfo, FailedCreateOrWriteFails) {
  WriteTitleSets({1});
  ctx->authoring.DC_VtsAtr = 0;
  for (auto [op, nth] : {std::pair{platform::IoOp::Open, 1L},
                         {platform::IoOp::Open, 2L},
                         {platform::IoOp::Write, 1L},
                         {platform::IoOp::Write, 2L},
                         {platform::IoOp::Close, 2L}}) {
    ctx->io.ClearFaults();
    ctx->io.InjectFault(op, nth, platform::FaultKind::NoSpace);
    EXPECT_EQ(WriteVideoManagerInfo(ctx->io, ctx->project.OutputFolder, ctx->authoring,
                                    ctx->build.titles, ctx->build.layouts),
              InfoWrite::FileFailed)
        << static_cast<int>(op) << nth;
  }
}

}  // namespace
}  // namespace brisalto::ifo
