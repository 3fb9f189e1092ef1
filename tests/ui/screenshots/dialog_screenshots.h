// Screenshots of the settings dialog and the two extraction dialogs, for
// `brisalto-gui-screenshots DIR` and the help document: each drawn offscreen into a
// PNG file over sample files of its own.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "app/session.h"
#include "platform/prompter.h"

class QWidget;

namespace brisalto::ui {

// Writes them into `folder` (which exists), the dialogs over `parent` showing the
// session's settings; the session's settings are not changed. True when every file was
// written.
bool WriteDialogScreenshots(const QString& folder, app::Session& session,
                            platform::Prompter& prompter, QWidget* parent);

}  // namespace brisalto::ui
