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
