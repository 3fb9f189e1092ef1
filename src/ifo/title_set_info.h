// The title-set information file VTS_tt_0.IFO and its backup VTS_tt_0.BUP: one title,
// one PGC, no menus, derived from the title's layout, VOBU table and time map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ifo/tables.h"
#include "platform/file.h"
#include "project/build_state.h"
#include "project/settings.h"

namespace brisalto::ifo {

// What writing an information file and its backup came to.
enum class InfoWrite {
  Ok,
  FileFailed,  // a file could not be created, written or closed (or one it copies read)
};

// The picture size of the title video; with a template, what the template probe found.
struct PictureSize {
  int width = 720;
  int height = 480;
};

// Fills TimeBcd of every cell of the title and its TotalTime.
void ComputeCellTimes(TitleLayout& layout);

// What the title-set information of one title came to: the number of programs (the
// cells flagged as chapter starts, so the chapter table, the program map and the video
// manager's title table agree), the file's size in sectors, and its bytes.
struct TitleSetPlan {
  int chapters = 0;      // DC_ChapterNum of the title
  int info_sectors = 0;  // VtsInfoBlockLen
  std::vector<uint8_t> bytes;
};

// VTS_tt_0.IFO of one title from its layout, VOBU table and time map; `last_title` picks
// the post command of the play mode. `picture` matters only with SmpEnable = 1.
// With `chapter_menu` the title set has a menu domain of its pages (VTS_tt_0.VOB, between
// the IFO and the title's VOB files), page 1 the root menu.
TitleSetPlan BuildTitleSetInfo(const AuthoringSettings& settings, const TitleLayout& layout,
                               const VobuTable& vobu, const TimeMap& tmap, bool last_title,
                               const PictureSize& picture = {},
                               const MenuPages* chapter_menu = nullptr);

// The video manager's menu PGC of the title menu's first page, which a title set calls
// where playback would stop when the disc has a menu.
constexpr uint8_t kTitleMenuPgcOfVmgm = 2;

// Writes `folder` + VTS_tt_0.IFO and the identical VTS_tt_0.BUP of title `title`
// (0-based). Ok, or FileFailed when either file cannot be created or fully written.
InfoWrite WriteTitleSetInfo(platform::Io& io, const std::string& folder, int title,
                            const TitleSetPlan& plan);

}  // namespace brisalto::ifo
