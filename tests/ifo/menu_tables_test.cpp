// The information files of a volume with a disc menu: the title set's menu domain (its
// PGCs, cells and VOBU map, the menu VOBs between the IFO and the title's VOB files), the
// video manager's title-menu pages after the chain, first play showing the title menu,
// and the titles returning to it where playback would stop.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ifo/fields.h"
#include "ifo/ifo_fixture.h"
#include "ifo/tables.h"
#include "ifo/title_set_info.h"
#include "ifo/video_manager_info.h"
#include "platform/endian.h"

namespace brisalto::ifo {
namespace {

using testing::FillTitle;
using testing::Ticks;
using testing::TrackShape;

// Three pages of 7, 7 and 5 sectors.
MenuPages ThreePages() {
  MenuPages p;
  p.sectors = {0, 7, 14, 19};
  return p;
}

// The PGC the search pointer `n` (from 0) of the PGCIT at `pgcit` points at.
const uint8_t* PgcOf(const std::vector<uint8_t>& f, size_t pgcit, int n) {
  return f.data() + pgcit +
         GetBe32(f.data(), pgcit + pgcit::kHeaderSize + pgci_srp::kSize * n + pgci_srp::kPgcStart);
}

// The first pre-command of a PGC.
std::vector<uint8_t> FirstPre(const uint8_t* pgc) {
  const uint8_t* t = pgc + GetBe16(pgc, pgc::kCommandTableOffset);
  return {t + cmdt::kHeaderSize, t + cmdt::kHeaderSize + cmdt::kCommandSize};
}

// The post-command of the title set's one title PGC.
std::vector<uint8_t> PostOf(const std::vector<uint8_t>& f) {
  const size_t pgcit = kSectorSize * GetBe32(f.data(), vtsi::kPgcitSector);
  const uint8_t* pgc = PgcOf(f, pgcit, 0);
  const uint8_t* t = pgc + GetBe16(pgc, pgc::kCommandTableOffset);
  const size_t at = cmdt::kHeaderSize + cmdt::kCommandSize * GetBe16(t, cmdt::kNrOfPre);
  return {t + at, t + at + cmdt::kCommandSize};
}

class MenuTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = std::make_unique<Context>();
    FillTitle(*ctx, 0, std::vector<TrackShape>(8, TrackShape{450, Ticks(0, 0, 15, 0)}));
  }
  TitleSetPlan Plan(const MenuPages* menu, bool last = true) {
    return BuildTitleSetInfo(ctx->authoring, ctx->build.layouts[0], ctx->build.vobu,
                             ctx->build.tmap, last, {}, menu);
  }
  std::unique_ptr<Context> ctx;
};

TEST_F(MenuTables, TheTitleSetsMenuDomainLiesBetweenItsIfoAndItsTitle) {
  const MenuPages pages = ThreePages();
  const TitleSetPlan plain = Plan(nullptr);
  const TitleSetPlan plan = Plan(&pages);
  const uint8_t* p = plan.bytes.data();
  const uint32_t info = static_cast<uint32_t>(plan.info_sectors);
  EXPECT_EQ(GetBe32(p, vtsi::kMenuVobsSector), info);
  EXPECT_EQ(GetBe32(p, vtsi::kTitleVobsSector), info + 19);
  EXPECT_EQ(GetBe32(p, vtsi::kLastSectorOfVts),
            GetBe32(plain.bytes.data(), vtsi::kLastSectorOfVts) + 19 +
                2 * (info - static_cast<uint32_t>(plain.info_sectors)));
  EXPECT_EQ(GetBe16(p, vtsi::kNrOfMenuSubpStreams), 1u);

  // The unit: three page PGCs, the first the root menu; each page one cell with an
  // endless still, button 1 selected on entry.
  const size_t ut = kSectorSize * GetBe32(p, vtsi::kMenuPgciUtSector);
  ASSERT_NE(ut, 0u);
  const uint8_t* lu = p + ut + pgci_ut::kHeaderSize;
  EXPECT_EQ(lu[pgci_lu::kMenuExistence], pgci_lu::kRootMenu);
  const size_t unit = ut + GetBe32(lu, pgci_lu::kUnitStart);
  // The pages, then the PGC the return key leads to, which jumps to the title menu.
  ASSERT_EQ(GetBe16(p, unit + pgcit::kNrOfPgcs), 4u);
  const Command back = cmd::JumpSsVmgmPgc(kTitleMenuPgc);
  EXPECT_EQ(FirstPre(PgcOf(plan.bytes, unit, 3)), std::vector<uint8_t>(back.begin(), back.end()));
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(p[unit + pgcit::kHeaderSize + pgci_srp::kSize * n],
              n == 0 ? pgci_srp::kEntryRootMenu : 0);
    const uint8_t* pgc = PgcOf(plan.bytes, unit, n);
    EXPECT_EQ(pgc[pgc::kNrOfCells], 1);
    EXPECT_EQ(FirstPre(pgc),
              std::vector<uint8_t>(cmd::kSelectButton1.begin(), cmd::kSelectButton1.end()));
    const uint8_t* cell = pgc + GetBe16(pgc, pgc::kCellPlaybackOffset);
    EXPECT_EQ(cell[cell_playback::kStillTime], cell_playback::kEndlessStill);
    EXPECT_EQ(GetBe32(cell, cell_playback::kFirstVobuStart), pages.sectors[n]);
    EXPECT_EQ(GetBe32(cell, cell_playback::kLastVobuEnd), pages.sectors[n + 1] - 1);
    EXPECT_EQ(GetBe32(pgc, pgc::kSubpictureControl), 0x80000000u);
    EXPECT_EQ(GetBe16(pgc, pgc::kGoUpPgc), 4u);
  }
  // Cell addresses: page n is VOB n + 1, cell 1.
  const size_t adt = kSectorSize * GetBe32(p, vtsi::kMenuCAdtSector);
  ASSERT_NE(adt, 0u);
  EXPECT_EQ(GetBe16(p, adt + c_adt::kNrOfVobIds), 3u);
  EXPECT_EQ(GetBe16(p, adt + c_adt::kHeaderSize + cell_address::kSize * 2), 3u);
  EXPECT_EQ(
      GetBe32(p, adt + c_adt::kHeaderSize + cell_address::kSize * 2 + cell_address::kLastSector),
      18u);
  const size_t admap = kSectorSize * GetBe32(p, vtsi::kMenuVobuAdmapSector);
  ASSERT_NE(admap, 0u);
  EXPECT_EQ(GetBe32(p, admap + vobu_admap::kEndAddress), 3u + 4 * 3);
}

TEST_F(MenuTables, WherePlaybackWouldStopATitleCallsTheTitleMenu) {
  const Command title_menu = cmd::CallVmgmPgc(kTitleMenuPgc);
  const struct {
    int mode;
    bool last;
    Command without, with;
  } cases[] = {
      {0, false, cmd::kCallVmgmPgc1, cmd::kCallVmgmPgc1}, {0, true, cmd::kExit, title_menu},
      {1, true, cmd::kCallVmgmPgc1, cmd::kCallVmgmPgc1},  {2, false, cmd::kExit, title_menu},
      {3, true, cmd::kJumpVtsPtt1, cmd::kJumpVtsPtt1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ctx->authoring.DC_TitleSeries = c.mode;
    for (bool menu : {false, true}) {
      ctx->authoring.Menu = menu;
      const Command& want = menu ? c.with : c.without;
      EXPECT_EQ(PostOf(Plan(nullptr, c.last).bytes),
                std::vector<uint8_t>(want.begin(), want.end()));
    }
  }
}

TEST_F(MenuTables, TheVideoManagerShowsTheTitleMenuFromFirstPlay) {
  ctx->build.titles.DC_TitleNum = 2;
  FillTitle(*ctx, 1, std::vector<TrackShape>(2, TrackShape{450, Ticks(0, 0, 15, 0)}));
  for (int t = 0; t < 2; ++t) ctx->build.layouts[t].VtsInfoBlockLen = 6;
  ctx->build.layouts[0].MenuSectors = 19;
  ctx->authoring.Menu = true;
  ctx->authoring.DC_VtsAtr = 0;
  const MenuPages pages = ThreePages();
  for (int autoplay : {1, 0}) {
    SCOPED_TRACE(autoplay);
    ctx->authoring.DC_FirstPlayPgc = autoplay;
    const std::vector<uint8_t> f =
        BuildVideoManagerInfo(ctx->authoring, ctx->build.titles, ctx->build.layouts, {}, &pages);
    const uint8_t* p = f.data();
    const uint32_t info = GetBe32(p, vmgi::kLastSectorOfIfo) + 1;
    EXPECT_EQ(GetBe32(p, vmgi::kMenuVobsSector), info);
    EXPECT_EQ(GetBe32(p, vmgi::kLastSectorOfVmg), 2 * info + 19 - 1);
    // First play: the title menu's first page.
    const Command jump = cmd::JumpSsVmgmPgc(kTitleMenuPgc);
    const uint8_t* fp = p + vmgi::kFirstPlayPgcStart;
    const uint8_t* fp_cmds = fp + GetBe16(fp, pgc::kCommandTableOffset);
    const size_t pre = GetBe16(fp_cmds, cmdt::kNrOfPre);
    EXPECT_EQ(std::vector<uint8_t>(fp_cmds + cmdt::kHeaderSize + 8 * (pre - 1),
                                   fp_cmds + cmdt::kHeaderSize + 8 * pre),
              std::vector<uint8_t>(jump.begin(), jump.end()));
    // The chain, then the three pages, the first the title menu.
    const size_t ut = kSectorSize * GetBe32(p, vmgi::kMenuPgciUtSector);
    const uint8_t* lu = p + ut + pgci_ut::kHeaderSize;
    EXPECT_EQ(lu[pgci_lu::kMenuExistence], pgci_lu::kTitleMenu);
    const size_t unit = ut + GetBe32(lu, pgci_lu::kUnitStart);
    ASSERT_EQ(GetBe16(p, unit + pgcit::kNrOfPgcs), 4u);
    EXPECT_EQ(p[unit + pgcit::kHeaderSize], 0);
    EXPECT_EQ(p[unit + pgcit::kHeaderSize + pgci_srp::kSize], pgci_srp::kEntryTitleMenu);
    EXPECT_EQ(FirstPre(PgcOf(f, unit, 0)),
              std::vector<uint8_t>(cmd::kGprm0IsSprm4.begin(), cmd::kGprm0IsSprm4.end()));
    // Title set 2 starts after title set 1's IFO, menu VOBs, title VOBs and BUP.
    const size_t tt = kSectorSize * GetBe32(p, vmgi::kTtSrptSector);
    const uint32_t ts1 = GetBe32(p, tt + tt_srpt::kHeaderSize + title_info::kTitleSetSector);
    const uint32_t ts2 =
        GetBe32(p, tt + tt_srpt::kHeaderSize + title_info::kSize + title_info::kTitleSetSector);
    EXPECT_EQ(ts1, 2 * info + 19);
    EXPECT_EQ(ts2 - ts1, 8u * 450 + 2 * 6 + 19);
  }
}

}  // namespace
}  // namespace brisalto::ifo
