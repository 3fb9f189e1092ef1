// The template-based multiplexer: every track of a title is laid over the template VOB
// from its first pack, VOBU by VOBU. The template's LPCM samples are replaced by the
// track's, its NAV packs renumbered for the new title set; video, subpictures and all
// timing stay as the template has them. The track ends with the template VOBU in which
// its audio ends.
#pragma once

#include <cstddef>
#include <string>

#include "vob/caption_source.h"
#include "vob/title_job.h"

namespace brisalto::vob {

// The window kept of the template stream, and the look-ahead a refill restores.
constexpr size_t kTemplateBufferBytes = 8388608;
constexpr size_t kTemplateLookAhead = 4194304;

// Result codes of the template's own (the others are the multiplexers' shared ones, the
// VOB writer's, the WAVE probe's 10–14 and the rate converter's 1–7).
constexpr Code kMuxTemplateCannotOpen = Code::TemplateCannotOpen;  // also a read error
constexpr Code kMuxTemplateNoLpcm = Code::TemplateNoLpcm;
constexpr Code kMuxTemplateBadFormat = Code::TemplateBadFormat;
constexpr Code kMuxTemplateTooShort = Code::TemplateTooShort;

constexpr int kMaxCells = 255;

// The template path that continues `path`: VTS_01_1.VOB → VTS_01_2.VOB. Only a name
// ending in ".VOB" (any case) with a digit 1–8 before it continues; "" otherwise.
std::string NextTemplatePath(const std::string& path);

// Multiplexes title `t` (the tracks from j.build.cursor.TrackIndex on) over the template
// j.project.TemplatePath, with the same contract as the audio title multiplexer: the
// writer started on the title set with VTS_tt_1.VOB open; on success every track
// written, VobuSector[VobuCount] the writer's next sector, the last cell left open
// (cursor.LastNavSector and cursor.RunningTime close it) and TrackIndex past the title.
// `captions` is asked to start every track (with a template it has nothing to show).
// Returns 0 or a result code; on failure the writer stays open for the caller to abandon.
Code MuxTitleFromTemplate(const TitleJob& j, int t, CaptionSource& captions);

}  // namespace brisalto::vob
