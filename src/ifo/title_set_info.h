// The title-set information file VTS_tt_0.IFO and its backup VTS_tt_0.BUP: one title,
// one PGC, no menus, derived from the title's layout, VOBU table and time map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "project/build_state.h"
#include "project/settings.h"

namespace brisalto::ifo {

// Result codes of the writers.
constexpr int kIfoOk = 0;
constexpr int kIfoFileFailed = 1;  // a file could not be created, written or closed

// The picture size of the title video; with a template, what the template probe found.
struct PictureSize {
  int width = 720;
  int height = 480;
};

// VTSI_MAT fields.
namespace vtsi {
constexpr size_t kIdentifier = 0x000;  // "DVDVIDEO-VTS"
constexpr size_t kLastSectorOfVts = 0x00C;
constexpr size_t kLastSectorOfIfo = 0x01C;
constexpr size_t kVersion = 0x020;
constexpr size_t kMatEndAddress = 0x080;
constexpr size_t kMenuVobsSector = 0x0C0;
constexpr size_t kTitleVobsSector = 0x0C4;
constexpr size_t kPttSrptSector = 0x0C8;
constexpr size_t kPgcitSector = 0x0CC;
constexpr size_t kMenuPgciUtSector = 0x0D0;
constexpr size_t kTmaptiSector = 0x0D4;
constexpr size_t kMenuCAdtSector = 0x0D8;
constexpr size_t kMenuVobuAdmapSector = 0x0DC;
constexpr size_t kCAdtSector = 0x0E0;
constexpr size_t kVobuAdmapSector = 0x0E4;
constexpr size_t kMenuVideoAttr = 0x100;
constexpr size_t kVideoAttr = 0x200;
constexpr size_t kNrOfAudioStreams = 0x202;
constexpr size_t kAudioAttr0 = 0x204;
constexpr size_t kNrOfSubpStreams = 0x254;
constexpr size_t kSubpAttr0 = 0x256;
// The bytes VIDEO_TS.IFO copies into its title-set attribute table.
constexpr size_t kAttributesStart = 0x100;
constexpr size_t kAttributesSize = 768;
}  // namespace vtsi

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
TitleSetPlan BuildTitleSetInfo(const AuthoringSettings& settings, const TitleLayout& layout,
                               const VobuTable& vobu, const TimeMap& tmap, bool last_title,
                               const PictureSize& picture = {});

// Writes `folder` + VTS_tt_0.IFO and the identical VTS_tt_0.BUP of title `title`
// (0-based). kIfoOk, or kIfoFileFailed when either file cannot be created or fully
// written.
int WriteTitleSetInfo(platform::Io& io, const std::string& folder, int title,
                      const TitleSetPlan& plan);

}  // namespace brisalto::ifo
