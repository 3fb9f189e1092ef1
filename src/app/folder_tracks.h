// The tracks a folder gives, one rule for both front ends: a folder named on the command
// line, a folder dropped on the window or named on brisalto-gui's command line, and the
// input browser's file list. Its *.wav files (with import on, every file of a form import
// reads), in natural order (digit runs compared as numbers, then letters folded, as file
// managers show them), dot files left out: on Linux a dot file is the hidden file, and
// the "._name.wav" companions other systems leave on shared drives are no tracks.
#pragma once

#include <string>
#include <vector>

namespace brisalto::app {

// Whether `name`, a file of a folder, is one of its tracks by its name.
bool IsFolderTrackName(const std::string& name, bool import);

// Appends the full paths of the tracks of `folder` (with or without a trailing "/"):
// its regular files (links followed) whose names pass IsFolderTrackName, in natural
// order. False when the folder cannot be read.
bool FolderTracks(const std::string& folder, bool import, std::vector<std::string>& out);

}  // namespace brisalto::app
