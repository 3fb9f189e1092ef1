// The settings file reader on a file written from the input: a file it does not take
// is deleted, a file it takes gives values that are written back and read again
// unchanged, and whatever values it took the navigation files and the diagnostics
// report of a one-cell title are made from them. Option byte [0]: an I/O fault (0 none,
// else call b / 5 + 1 of kind b % 5 fails). The rest is the file.
#include <cstdlib>

#include "app/context.h"
#include "app/debug_dump.h"
#include "app/settings_file.h"
#include "ifo/title_set_info.h"
#include "ifo/video_manager_info.h"
#include "platform/fs.h"
#include "support/fuzz_support.h"

using namespace brisalto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  fuzz::Options opt(data, size);
  const uint8_t fault = opt.Byte();
  const std::span<const uint8_t> file = opt.Rest();
  const std::string home = scratch.Folder("home");
  const std::string path = scratch / "BRISALTO.DAT";
  fuzz::WriteFile(path, file);

  // Kept across inputs: a Context is large to set up.
  static Context* ctx = new Context;
  ctx->io = platform::Io{};
  ctx->project.ProgramFolder = scratch.path();
  app::SetDefaults(*ctx, home);
  if (fault != 0)
    ctx->io.InjectFault(static_cast<platform::IoOp>(fault % 5), fault / 5 + 1,
                        static_cast<platform::FaultKind>(fault % 3));

  const app::SettingsRead r = app::ReadSettingsFile(*ctx, path);
  const bool whole = file.size() >= app::kSettingsFileSize &&
                     std::equal(app::kSettingsTag, app::kSettingsTag + 16, file.begin());
  if (fault == 0) {
    if ((r == app::SettingsRead::Loaded) != whole) abort();
    if (r == app::SettingsRead::Missing) abort();
  }
  if ((r == app::SettingsRead::Deleted) == platform::FileSize(path).has_value()) abort();
  (void)app::SettingsList(*ctx);

  // What was read survives a write and a read.
  ctx->io = platform::Io{};
  const std::string copy = scratch / "COPY.DAT";
  if (!app::WriteSettingsFile(*ctx, copy, home)) abort();
  static Context* again = new Context;
  again->io = platform::Io{};
  again->project.ProgramFolder = scratch.path();
  app::SetDefaults(*again, home);
  if (app::ReadSettingsFile(*again, copy) != app::SettingsRead::Loaded) abort();
  if (app::SettingsList(*again) != app::SettingsList(*ctx)) abort();

  // The stored values at work: a title of one cell of one VOBU.
  ctx->build.titles = TitleCounts{};
  ctx->build.titles.DC_TitleNum = 1;
  ctx->build.titles.DC_ListNum[0] = ctx->build.titles.DC_ChapterNum[0] = 1;
  TitleLayout& layout = ctx->build.layouts[0];
  layout.Clear();
  layout.PrgNum = 1;
  layout.cells[0].PrgChapterFlg = 1;
  layout.cells[0].PrgTimeReset = 2;
  layout.cells[0].VobId = layout.cells[0].CellId = 1;
  layout.cells[0].PackEndIndex = 99;
  layout.cells[0].Time.seconds = 1;
  layout.cells[1].StartIndex = 100;
  ctx->build.vobu.Clear();
  ctx->build.vobu.VobuCount = 1;
  ctx->build.vobu.VobuSector[1] = 100;
  ctx->build.vobu.VobuFileNo[0] = 1;
  ctx->build.vobu.VobuCellNo[0] = 1;
  ctx->build.tmap.Clear();
  ifo::ComputeCellTimes(ctx->build.layouts[0]);
  const ifo::TitleSetPlan plan =
      ifo::BuildTitleSetInfo(ctx->authoring, ctx->build.layouts[0], ctx->build.vobu,
                             ctx->build.tmap, ctx->build.titles.DC_TitleNum == 1);
  ctx->build.titles.DC_ChapterNum[0] = plan.chapters;
  ctx->build.layouts[0].VtsInfoBlockLen = plan.info_sectors;
  const std::vector<uint8_t> vmg =
      ifo::BuildVideoManagerInfo(ctx->authoring, ctx->build.titles, ctx->build.layouts, {});
  if (vmg.empty() || vmg.size() % ifo::kSectorSize != 0) abort();
  (void)app::FormatDebugDump(*ctx);
  return 0;
}
