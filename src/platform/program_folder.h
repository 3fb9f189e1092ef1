// The program folder: settings, BRISALTO.EXT, BRISALTO.OBJ, DEBUG.TXT, the temporary
// WAVE files. $BRISALTO_HOME, else $XDG_DATA_HOME/brisalto, else ~/.local/share/brisalto.
#pragma once

#include <string>

namespace brisalto::platform {

// The folder path, ending with "/", without creating it.
std::string ProgramFolderPath();
// Creates the folder (mode 0700, missing parents too) when it does not exist; false
// when it cannot be created.
bool EnsureProgramFolder(const std::string& folder);
// The user's home folder, ending with "/".
std::string HomeFolder();

}  // namespace brisalto::platform
