// Authoring from a fuzz target: WAVE tracks written into the scratch folder, then either
// the whole build or one title set run the way the build runs it, and the checks that
// hold for every outcome.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/author.h"
#include "app/context.h"
#include "platform/prompter.h"
#include "support/doubles.h"

namespace brisalto::fuzz {

struct TrackSetup {
  int tracks = 1;
  int titles = 1;               // each title gets `tracks` tracks
  uint32_t audio_bytes = 4016;  // per track
  bool rate441 = false;
  bool captions = false;  // a small caption file beside every track
};

// The process's one Context, set back for the next input to a fresh one's project,
// settings, schedule, flags, cursor and file layer. Its build tables (cells, VOBU table,
// time map) and the rate converter's tables stay, as they do in the program from one
// build to the next — each build clears what it writes. Allocating and zeroing the
// tables of a new Context for every input was a good part of each run.
Context& FreshContext();

// Sets up `ctx` in the scratch folder: program folder prog/, output folder out/, the
// tracks and the project, yes to every question; settings at their defaults.
void PrepareProject(Context& ctx, platform::ScriptedPrompter& prompter, const TrackSetup& setup);

// Runs the build and checks its outcome: Busy cleared, one final message, every VOB file
// a whole number of packs, the video manager written exactly when the build is done.
app::BuildOutcome BuildAndCheck(Context& ctx, platform::ScriptedPrompter& prompter);

// One title set as the build writes it: VTS_tt_m.VOB by the multiplexer of the
// settings, the last cell closed, VTS_tt_0.IFO and, when set, the VOBU pointers. 0, a
// multiplexer code, or -1 (VOB file), -2 (IFO), -3 (VOBU pointers). Captions come from
// the caption files when CaptionMode is 1 (drawn on a canvas kept for the process: a
// new one loads every font configuration again).
// `faults`: a call of the file layer may fail (a short write leaves part of a pack).
int RunOneTitle(Context& ctx, bool faults, int title = 0);

// Every title of the project as the build writes them (titles formed, estimate set,
// caption files checked first), then VIDEO_TS.IFO: 0, the first title's failure code,
// or -4 (VIDEO_TS files). The checks of CheckVobFiles on every title written.
int RunTitles(Context& ctx, bool faults);

// The whole-pack checks of a title set's VOB files (unless `faults`), and when the title
// was completed (`done`) that their sectors add up to the VOBU table's total.
void CheckVobFiles(const Context& ctx, int title, bool done, bool faults = false);

}  // namespace brisalto::fuzz
