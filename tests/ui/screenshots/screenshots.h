// `brisalto-gui-screenshots DIR`: the main window with a project of three entries, each
// browser dialog, the settings and extraction dialogs, the progress window during a build
// of that project, the about box and the logo, drawn offscreen into PNG files, so that
// what a user would see can be looked at without a display.
#pragma once

#include <QPixmap>
#include <QString>
#include <string>
#include <vector>

#include "text/language.h"

class QWidget;

namespace brisalto::ui {

// The window as the user sees it. Offscreen: the window alone. On a real display (run
// with QT_QPA_PLATFORM=xcb under a window manager): the screen's pixels of the window
// with the frame and caption the manager drew, once it has framed the window; the frame
// is then checked to be as wide as the caption needs (TitleBarWidth with `buttons`), and
// a line "name frame-width needed" goes to stdout. False in `fits` when it is narrower.
QPixmap Capture(QWidget* window, const QString& name, int buttons, bool* fits);
// Whether the windows are on a real display, framed by a window manager.
bool OnRealDisplay();

// Writes the screenshots into `folder` (created when missing), working in a temporary
// program folder and a temporary music folder, with the window in `lang`; 0 when every
// file was written.
int WriteScreenshots(const std::string& folder, text::Language lang);

}  // namespace brisalto::ui
