// The video-manager information file VIDEO_TS.IFO and its backup VIDEO_TS.BUP: the title
// table, the first-play PGC, the menu PGC that carries playback from title to title, and
// the title-set attribute table copied from every VTS_tt_0.IFO.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ifo/title_set_info.h"
#include "platform/file.h"

namespace brisalto::ifo {

// VMGI_MAT fields.
namespace vmgi {
constexpr size_t kIdentifier = 0x000;  // "DVDVIDEO-VMG"
constexpr size_t kLastSectorOfVmg = 0x00C;
constexpr size_t kLastSectorOfIfo = 0x01C;
constexpr size_t kVersion = 0x020;
constexpr size_t kCategory = 0x022;  // the region mask is its second byte, 0x023
constexpr size_t kRegionMask = 0x023;
constexpr size_t kNrOfVolumes = 0x026;
constexpr size_t kVolumeNumber = 0x028;
constexpr size_t kSide = 0x02A;
constexpr size_t kNrOfTitleSets = 0x03E;
constexpr size_t kProviderId = 0x040;
constexpr size_t kMatEndAddress = 0x080;
constexpr size_t kFirstPlayPgc = 0x084;
constexpr size_t kMenuVobsSector = 0x0C0;
constexpr size_t kTtSrptSector = 0x0C4;
constexpr size_t kMenuPgciUtSector = 0x0C8;
constexpr size_t kParentalSector = 0x0CC;
constexpr size_t kVtsAtrtSector = 0x0D0;
constexpr size_t kMenuCAdtSector = 0x0D8;
constexpr size_t kMenuVobuAdmapSector = 0x0DC;
constexpr size_t kMenuVideoAttr = 0x100;
constexpr size_t kNrOfMenuAudioStreams = 0x102;
constexpr size_t kMenuAudioAttr0 = 0x104;
constexpr size_t kNrOfMenuSubpStreams = 0x154;
constexpr size_t kFirstPlayPgcStart = 0x400;
}  // namespace vmgi

// Without automatic play (DC_FirstPlayPgc 0) the first-play PGC shows one cell with an
// endless still: VIDEO_TS.VOB, one VOBU of this many sectors (the NAV pack and the still
// picture), written beside VIDEO_TS.IFO by the build driver. The video manager then also
// has the menu cell address table and VOBU address map, and every title set starts
// after the VOB.
constexpr uint32_t kFirstPlayStillSectors = 4;

// The bytes of VIDEO_TS.IFO into `out`, from the titles and layouts of the build and the
// VTS_tt_0.IFO files already in `folder`. kIfoOk, or kIfoFileFailed when a VTS_tt_0.IFO
// cannot be opened, positioned or read for the title-set attribute table.
int BuildVideoManagerInfo(platform::Io& io, const std::string& folder, const AuthoringSettings& s,
                          const TitleCounts& titles, const std::vector<TitleLayout>& layouts,
                          std::vector<uint8_t>& out);

// Writes `folder` + VIDEO_TS.IFO and the identical VIDEO_TS.BUP. kIfoOk, or
// kIfoFileFailed when a VTS_tt_0.IFO cannot be read (then nothing is written) or either
// file cannot be created or fully written.
int WriteVideoManagerInfo(platform::Io& io, const std::string& folder, const AuthoringSettings& s,
                          const TitleCounts& titles, const std::vector<TitleLayout>& layouts);

}  // namespace brisalto::ifo
