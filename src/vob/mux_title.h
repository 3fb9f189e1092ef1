// The audio title multiplexer: turns the tracks of one title into VTS_tt_1.VOB,
// VTS_tt_2.VOB, … by walking the multiplex schedule, one NAV, picture or LPCM audio pack
// per entry, with subtitle packs inserted when a caption page falls due. Each track is one
// cell and one chapter; its clock starts again at 0 and its last VOBU is completed with
// silence. Fills the title layout, the VOBU table and the time map. When no VOBU pointer
// update will follow (DC_VobuPointer other than 1), each NAV pack also gets final values:
// its VOBU's end address and next VOBU once the VOBU is complete (none at the end of a
// cell), the previous VOBUs and backward distances, and none for anything further ahead.
//
// With the Gapless setting a title is instead one stream: its tracks' samples back to
// back, multiplexed along one walk of the schedule from its start, so one clock runs over
// the whole title (no SCR or PTS restart, the time map without discontinuities). Each
// track still opens a cell and a chapter, a seamless one without STC discontinuity, at
// the NAV pack of the VOBU that holds its first sample; only the title's last VOBU is
// completed with silence, and the rest of the VOBU of a track that ends in the VOBU it
// began in (the next track waits for the next VOBU so that it has a cell of its own).
// Each track's caption pages are timed from its first sample.
#pragma once

#include "text/result_code.h"
#include "vob/caption_source.h"
#include "vob/title_job.h"

namespace brisalto::vob {

// One chunk of track audio: 511 LPCM packs of 2008 bytes.
constexpr int kChunkPacks = 511;
constexpr size_t kChunkBytes = 1026088;

// Multiplexes title `title` (0-based) through j.writer. Expects the writer started on
// the title set (sector 0, VTS_tt_1.VOB open), the VOBU table, time map and the title's
// layout cleared, and cursor.TrackIndex at the title's first track. On success every
// track is written, the writer is still open on the last file, the last cell is left open
// (cursor.LastNavSector and cursor.RunningTime close it), VobuSector[VobuCount] is the
// writer's next sector and TrackIndex is past the title. Returns 0, a result code of its
// own (title_job.h), the writer's or one passed on; on failure the writer stays open for
// the caller to abandon.
Code MuxTitle(const TitleJob& j, int title, CaptionSource& captions);

}  // namespace brisalto::vob
