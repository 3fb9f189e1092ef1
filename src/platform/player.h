// The program that plays a track: the default when none is stored (the first usual audio
// player on PATH, else the desktop's opener), the check that a chosen player is not this
// program itself, and the player's argument vector.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brisalto::platform {

// The usual audio players with a window of their own, most wanted first; the desktop's
// opener after them.
inline constexpr std::string_view kUsualPlayers[] = {"vlc", "celluloid", "totem",  "audacious",
                                                     "mpv", "smplayer",  "parole", "qmmp"};
inline constexpr std::string_view kDesktopOpener = "xdg-open";

// The full path of the executable regular file `name` in the first folder of the
// colon-separated `search_path` that holds one (empty folders mean the current folder, as
// for execvp); empty when there is none. A `name` with a "/" is returned as it is when
// it names an executable regular file.
std::string FindProgram(const std::string& name, const std::string& search_path);

// The player used when none is stored: the first of kUsualPlayers found in `search_path`,
// else xdg-open found there, else "/usr/bin/xdg-open".
std::string DefaultPlayer(const std::string& search_path);
// The same with the process's PATH.
std::string DefaultPlayer();

// True when `player` (looked up in `search_path` when it has no "/") resolves, through
// every symbolic link, to this running program or to a program named brisalto-gui or
// brisalto: playing a track with it would only open the authoring program once more.
bool IsThisProgram(const std::string& player, const std::string& search_path);
bool IsThisProgram(const std::string& player);

// The arguments after argv[0] that play `track` with `player`: the track alone, except
// for mpv, which without a terminal plays with no window to stop it unless asked for its
// window mode (as its own desktop entry does).
std::vector<std::string> PlayerArguments(const std::string& player, const std::string& track);

}  // namespace brisalto::platform
