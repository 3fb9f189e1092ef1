// The build: validates the project against the settings, prepares the output folder,
// estimates the volume, checks the caption files, then writes title set after title set
// (VOB files, VTS_tt_0.IFO/.BUP, VOBU pointers) and finally VIDEO_TS.IFO/.BUP.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/disc_menu.h"
#include "audio/import.h"
#include "ifo/title_set_info.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "subtitle/caption_packs.h"
#include "vob/caption_source.h"

namespace brisalto::app {

enum class BuildOutcome {
  Ignored,    // a build or an extraction was already running
  Stopped,    // refused before anything was written, or declined by the user
  Failed,     // ended with an error message
  Cancelled,  // the user cancelled
  Done,
};

// One chapter of a finished title: where it starts in the title and how long it plays,
// from the durations of its cells.
struct ChapterReport {
  int64_t start_ms = 0;
  int64_t duration_ms = 0;
};

// One title of a finished build, as the summary shows it.
struct TitleReport {
  int chapters = 0;
  std::array<uint8_t, 4> total_time{};  // BCD hours, minutes, seconds, frames
  double size_bytes = 0;
  std::vector<ChapterReport> chapter_times;
  std::vector<std::string> tracks;  // the title's WAVE files, in order
  std::vector<TrackNames> names;    // beside `tracks`: each track's names, when known
};

// What a build came to: its outcome and, when it is Done, the output folder and titles.
struct BuildReport {
  BuildOutcome outcome = BuildOutcome::Stopped;
  std::string output_folder;
  std::vector<TitleReport> titles;

  double total_bytes() const;
};

// Runs the build of the project into its OutputFolder, over its TemplatePath with
// SmpEnable = 1: both as the user gave them (the front end keeps them there), the output
// folder stored back with its trailing slash once it is taken. Every outcome is shown
// through `prompter`; progress goes to `progress`, whose close (or SIGINT) sets
// ctx.CancelRequested. Busy for its duration; Ignored while another job is busy.
BuildReport Author(Context& ctx, platform::Prompter& prompter, platform::Progress& progress);

// The size estimate of one track in sectors, for a file of `size` bytes (low 32 bits
// used) that is 48 kHz or not, with the template byte count b (0 without a template).
int64_t TrackEstimateSectors(uint64_t size, bool is_48k, bool template_used, int64_t b);
// The sectors of a track whose stream in `format` (not 16-bit 48 kHz) is `stream_bytes`.
int64_t FormatEstimateSectors(uint64_t stream_bytes, const LpcmFormat& format);
// The message for a gapless title longer than the schedule carries in `format`.
std::string GaplessTooLongText(const LpcmFormat& format, int exe_data_enable, text::Language lang);
// A gapless title in another format than 16-bit 48 kHz, track by track: its tracks share
// one source rate and their joined stream fits the schedule. False with `refusal` set.
struct FormatTitle {
  int rate = 0;
  uint64_t frames = 0;
  std::string refusal;
  bool Add(const std::string& path, const audio::FormatProbe& p, const LpcmFormat& format,
           int exe_data_enable, text::Language lang);
  // The joined stream of the tracks so far.
  uint64_t Bytes(const LpcmFormat& format) const;
};
// The schedule the titles of a build walk: the one in use for 16-bit 48 kHz, else the one
// generated for the chosen format with the same reach (made once, kept in `ctx`).
const vob::ScheduleData& ScheduleForTitles(Context& ctx);

// What one title set's step came to: done, a result code in `code` (the multiplexer's,
// the VOB writer's or one they pass on from the WAVE probe, the rate converter or the
// caption source; Cancelled also from the VOBU pointer update), or one of the title
// set's own failures, each with a message of its own.
enum class TitleFailure {
  None,
  Coded,
  VobCannotCreate,   // VTS_tt_1.VOB cannot be created
  InfoCannotCreate,  // VTS_tt_0.IFO or .BUP cannot be written
  PointersFailed,    // the VOBU pointer update failed
  MenuCannotCreate,  // the chapter menu (VTS_tt_0.VOB) cannot be made; DiscMenu says why
};
struct TitleResult {
  TitleFailure failure = TitleFailure::None;
  Code code = Code::Ok;

  static TitleResult Of(Code c) {
    return c == Code::Ok ? TitleResult{} : TitleResult{TitleFailure::Coded, c};
  }
  static TitleResult Of(TitleFailure f) { return {f, Code::Ok}; }
  bool ok() const { return failure == TitleFailure::None; }
};

// One title set in two halves (the driver runs them back to back; the fuzz harness checks
// the files between them): the VOB files, then the title's last cell, its information
// files and its VOBU pointers. ctx.build.cursor.TrackIndex is at the title's first track;
// `progress` shows the run; `ahead`, when given, holds the copies of converted tracks made
// ahead on converter threads.
TitleResult WriteTitleVobs(Context& ctx, int t, vob::CaptionSource& captions,
                           platform::Progress& progress, audio::ConversionPool* ahead = nullptr);
// With `menu`, the title set gets its chapter menu.
TitleResult FinishTitleSet(Context& ctx, int t, platform::Progress& progress,
                           DiscMenu* menu = nullptr);

// The information files of title t from the build state: VTS_tt_0.IFO and .BUP in the
// output folder, with the title's chapter count and VtsInfoBlockLen stored back for the
// video manager (also when the write fails).
ifo::InfoWrite WriteTitleSetInfo(Context& ctx, int t, const ifo::PictureSize& picture = {},
                                 const ifo::MenuPages* chapter_menu = nullptr);

// Each track's caption extras for a build: whether it is a part of its file, and with the
// now-playing setting its label ("NN. Title — Artist", numbered within its title).
std::vector<subtitle::CaptionPacks::TrackExtra> CaptionExtras(const AuthoringSettings& s,
                                                              const Project& project,
                                                              const TitleCounts& titles);

// Whether a gapless title's tracks, of `bytes_48k` and `bytes_441k` bytes in all (file
// sizes at each rate), fit the one walk of the schedule the title is multiplexed along:
// together at most the length one track may have (1230 s, 10,830 s with the extension
// schedule), judged on the file sizes as a single track's limit is.
bool GaplessTitleFits(uint64_t bytes_48k, uint64_t bytes_441k, int exe_data_enable);

// Whether a build with these settings runs the VOBU pointer update as a pass of its own
// after its titles. A title whose packs the schedule alone places gets its pointers as it
// is multiplexed; gapless titles, template titles and titles with subtitles leave them to
// the pass. (A track that ends short of its WAVE header's size does too, unforeseen.)
inline bool VobuPointerPassExpected(const AuthoringSettings& s) {
  return s.DC_VobuPointer == 1 && (s.Gapless || s.SmpEnable == 1 || s.CaptionMode == 1);
}

// Sector thresholds of the estimate.
constexpr int64_t kTitleSectorLimit = 4666154;      // 9 GB in one title
constexpr int64_t kVolumeSectorLimit = 1073741824;  // 2^30 sectors
constexpr int64_t kSingleLayerSectors = 2254438;    // 4.3 × 2^30 bytes

}  // namespace brisalto::app
