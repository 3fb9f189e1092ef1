// The video-manager information file VIDEO_TS.IFO and its backup VIDEO_TS.BUP: the title
// table, the first-play PGC, the menu PGC that carries playback from title to title, and
// the title-set attribute table copied from every VTS_tt_0.IFO.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ifo/fields.h"
#include "ifo/tables.h"
#include "ifo/title_set_info.h"
#include "platform/file.h"

namespace brisalto::ifo {

// Without automatic play (DC_FirstPlayPgc 0) the first-play PGC shows one cell with an
// endless still: VIDEO_TS.VOB, one VOBU of this many sectors (the NAV pack and the still
// picture), written beside VIDEO_TS.IFO by the build driver. The video manager then also
// has the menu cell address table and VOBU address map, and every title set starts
// after the VOB.
constexpr uint32_t kFirstPlayStillSectors = 4;

// With a title menu: its first page's PGC in the video manager's menu unit (PGC 1 is the
// chain that carries playback from title to title).
constexpr uint8_t kTitleMenuPgc = kTitleMenuPgcOfVmgm;

// The titles the video manager lists: DC_TitleNum, within the layouts and the 99 titles.
int VideoManagerTitles(const TitleCounts& titles, const std::vector<TitleLayout>& layouts);

// The bytes of a title set's VTS_tt_0.IFO that its record in the attribute table holds.
using TitleSetAttributes = std::array<uint8_t, vtsi::kAttributesSize>;

// The attribute bytes of title sets 1 .. `count` from their VTS_tt_0.IFO in `folder`; the
// bytes a short file lacks are 0. False (and `out` empty) when a file cannot be opened,
// positioned or read.
bool ReadTitleSetAttributes(platform::Io& io, const std::string& folder, int count,
                            std::vector<TitleSetAttributes>& out);

// The bytes of VIDEO_TS.IFO from the titles and layouts of the build and, with the
// attribute table, the title sets' attribute bytes (a title set without them gets zeros).
// With `title_menu`, its pages are VIDEO_TS.VOB and first play shows the first.
std::vector<uint8_t> BuildVideoManagerInfo(const AuthoringSettings& s, const TitleCounts& titles,
                                           const std::vector<TitleLayout>& layouts,
                                           const std::vector<TitleSetAttributes>& attributes,
                                           const MenuPages* title_menu = nullptr);

// Writes `folder` + VIDEO_TS.IFO and the identical VIDEO_TS.BUP. Ok, or FileFailed when a
// VTS_tt_0.IFO the attribute table copies cannot be read (then nothing is written) or
// either file cannot be created or fully written.
InfoWrite WriteVideoManagerInfo(platform::Io& io, const std::string& folder,
                                const AuthoringSettings& s, const TitleCounts& titles,
                                const std::vector<TitleLayout>& layouts,
                                const MenuPages* title_menu = nullptr);

}  // namespace brisalto::ifo
