// `brisalto-gui-screenshots DIR`: the main window with a project of three entries, each
// browser dialog, the settings and extraction dialogs, the progress window during a build
// of that project, the about box and the logo, drawn offscreen into PNG files, so that
// what a user would see can be looked at without a display.
#pragma once

#include <string>
#include <vector>

namespace brisalto::ui {

// Writes the screenshots into `folder` (created when missing), working in a temporary
// program folder and a temporary music folder; 0 when every file was written.
int WriteScreenshots(const std::string& folder);

}  // namespace brisalto::ui
