// The template-based multiplexer: every track of a title is laid over the template VOB
// from its first pack, VOBU by VOBU. The template's LPCM samples are replaced by the
// track's, its NAV packs renumbered for the new title set; video, subpictures and all
// timing stay as the template has them. The track ends with the template VOBU in which
// its audio ends.
#pragma once

#include <cstddef>
#include <string>

#include "project/context.h"

namespace brisalto::vob {

// The window kept of the template stream, and the look-ahead a refill restores.
constexpr size_t kTemplateBufferBytes = 8388608;
constexpr size_t kTemplateLookAhead = 4194304;

// Result codes of the multiplexer itself (the others come from the WAVE probe 10–14 and
// the rate converter 1–7).
constexpr int kMuxCannotCreate = 15;
constexpr int kMuxWriteError = 16;
constexpr int kMuxTooLarge = 17;
constexpr int kMuxTooManyCells = 18;
constexpr int kMuxTemplateCannotOpen = 20;
constexpr int kMuxTemplateNoLpcm = 22;
constexpr int kMuxTemplateBadFormat = 23;
constexpr int kMuxTemplateTooShort = 24;
constexpr int kMuxCancelled = 100;

constexpr int kMaxCells = 255;
constexpr int kMaxVobFiles = 9;

// The template path that continues `path`: VTS_01_1.VOB → VTS_01_2.VOB. Only a name
// ending in ".VOB" (any case) with a digit 1–8 before it continues; "" otherwise.
std::string NextTemplatePath(const std::string& path);

// Multiplexes title `t` (the tracks from ctx.cursor.TrackIndex on) over the template
// ctx.project.TemplatePath. Expects the cursor at the start of the title with
// VTS_tt_1.VOB open. Returns 0 or a result code. On success every track is written,
// VobuSector[VobuCount] holds the title's sector count, and the last cell is left
// open for the driver with its Time and EndIndex as they stand at the end.
int MuxTitleFromTemplate(Context& ctx, int t);

}  // namespace brisalto::vob
