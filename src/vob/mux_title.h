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

// Result codes of the multiplexers besides those passed on from the WAVE probe (10–14),
// the rate converter (1–7) and the caption source (30, 40).
constexpr Code kMuxOk = Code::Ok;
constexpr Code kMuxCannotCreate = Code::CannotCreate;  // the next VOB file cannot be created
constexpr Code kMuxWriteError = Code::WriteError;  // a write to (or the close of) a VOB file failed
constexpr Code kMuxTooLarge =
    Code::TooLarge;  // a tenth VOB file (or too many VOBUs) would be needed
constexpr Code kMuxTooManyCells = Code::TooManyCells;
constexpr Code kMuxCancelled = Code::Cancelled;

// One chunk of track audio: 511 LPCM packs of 2008 bytes.
constexpr int kChunkPacks = 511;
constexpr size_t kChunkBytes = 1026088;

// Multiplexes title `title` (0-based). Expects the cursor at the start of the title set
// (CurSector 0, VobFileNo 1, VobFile open on VTS_tt_1.VOB), the VOBU table, time map and
// the title's layout cleared, and cursor.TrackIndex at the title's first track. On
// success every track is written, VobFile is still open on the last file, the last cell
// is left open (cursor.LastNavSector and cursor.RunningTime close it),
// VobuSector[VobuCount] = CurSector and TrackIndex is past the title. Returns 0 or a
// result code; on failure VobFile stays open for the caller to close.
Code MuxTitle(const TitleJob& j, int title, CaptionSource& captions);

// Closes the full VOB file of title `title` (0-based) and opens the next one, both
// multiplexers' step at the file-size limit: 0, kMuxWriteError (the close failed),
// kMuxTooLarge (a tenth file) or kMuxCannotCreate.
Code OpenNextVobFile(const TitleJob& j, int title);

// Rewrites the NAV pack at title-set sector `sector`, already written to VOB file
// `file_no` of title `title` (0-based), with `nav`: both multiplexers' step without the
// VOBU pointer update once a VOBU is complete. The open file is left at its end.
// 0 or kMuxWriteError.
Code RewriteNavPack(const TitleJob& j, int title, const uint8_t* nav, int sector, int file_no);

}  // namespace brisalto::vob
