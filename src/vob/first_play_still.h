// VIDEO_TS.VOB of a volume without automatic play: one VOBU, a NAV pack and the three
// packs of the black still picture, no audio. It is the one cell of the first-play PGC,
// shown with an endless still: the player has something to show and waits, starting
// nothing, until the viewer picks a title; skipping the still ends the PGC and so
// playback.
#pragma once

#include <array>
#include <string>

#include "platform/file.h"
#include "vob/pack.h"

namespace brisalto::vob {

constexpr int kFirstPlayStillSectors = 4;

// The four packs: NAV pack (sector 0 of the video manager's menu VOBs, VOB 1, cell 1, its
// own cell's end) and the picture packs of StillPicturePacks.
std::array<Pack, kFirstPlayStillSectors> FirstPlayStillPacks();

// Writes `folder` + "VIDEO_TS.VOB"; false when it cannot be created or fully written.
bool WriteFirstPlayStill(platform::Io& io, const std::string& folder);

}  // namespace brisalto::vob
