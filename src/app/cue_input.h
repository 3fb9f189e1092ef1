// A cue sheet as an input of a build: one folder entry whose tracks are the sheet's
// tracks, each the part of its file from its INDEX 01 to the next track's (the pre-gap,
// INDEX 00, stays with the track before it), named by the sheet's TITLE and PERFORMER.
#pragma once

#include <string>
#include <vector>

#include "platform/file.h"
#include "project/project.h"
#include "text/language.h"

namespace brisalto::app {

// Whether a file name ends in ".cue", ignoring case (dot files are none).
bool IsCueName(const std::string& name);

// The cue sheets of `folder` (its regular files with IsCueName), full paths in natural
// order.
std::vector<std::string> FolderCueSheets(const std::string& folder);

struct CueEntry {
  std::vector<std::string> paths;  // each track's file, as its real path
  std::vector<TrackPart> parts;    // beside `paths`
};

// Reads the cue sheet at `path` and resolves its files: each must lie in the sheet's own
// folder (or below it), reached neither through ".." nor through a link that leads out; be
// a WAVE file, or with `import` any file import reads; and hold audio past every index
// the sheet gives in it. Every track is then probed as the build probes it. False with the
// whole refusal in `message` (the sheet, the line, its text and the reason).
bool ReadCueEntry(platform::Io& io, int exe_data_enable, bool import, const std::string& path,
                  text::Language lang, CueEntry& out, std::string& message);

}  // namespace brisalto::app
