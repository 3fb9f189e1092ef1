/*
 * Draws the settings dialog and the extraction dialogs into PNG files, the latter over a temporary
 * disc folder of empty files. The dialogs get local copies of the session's settings, and each
 * goes through Shoot, which shows, captures and closes it. Failures gather in two flags, so one
 * bad picture does not stop the rest.
 */
#include "screenshots/dialog_screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "screenshots/screenshots.h"
#include "ui/extraction_dialogs.h"
#include "ui/setting_dialog.h"

namespace brisalto::ui {

namespace {

bool Touch(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly);
}

// Capture only ever clears *fits, when a frame on a real display is narrower than its title needs,
// so one flag serves several calls.
bool Shoot(QDialog& dialog, const QString& path, bool* fits) {
  dialog.show();
  const bool ok = Capture(&dialog, QFileInfo(path).fileName(), 1, fits).save(path, "PNG");
  if (!ok)
    std::fprintf(stderr, "brisalto-gui-screenshots: cannot write %s\n",
                 QFile::encodeName(path).constData());
  dialog.close();
  return ok;
}

}  // namespace

bool WriteDialogScreenshots(const QString& folder, app::Session& session,
                            platform::Prompter& prompter, QWidget* parent) {
  QTemporaryDir temp;
  if (!temp.isValid()) return false;
  // A disc copied to the disk, and a recording's VRO file beside its title sets.
  const QString disc = temp.path() + "/DVD/VIDEO_TS/";
  if (!QDir().mkpath(disc)) return false;
  for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_01_2.VOB",
                           "VTS_02_0.IFO", "VTS_02_1.VOB", "VR_MOVIE.VRO"})
    if (!Touch(disc + name)) return false;

  bool ok = true;
  bool fits = true;
  {
    AuthoringSettings settings = session.authoring();
    SettingDialog d(settings, session.program_folder(), prompter, parent);
    // Shoot stands before && so that it runs even when ok is already false.
    ok = Shoot(d, folder + "/setting_dialog.png", &fits) && ok;
  }
  ExtractionSettings extraction = session.extraction();
  extraction.SourceFolder = QFile::encodeName(disc).toStdString();
  for (const auto& [mode, name] :
       {std::pair{kSplitChapters, "/ext_path_select_dialog.png"},
        std::pair{kSplitSilence, "/ext_path_select_dialog_silence.png"}}) {
    extraction.SplitMode = mode;
    ExtPathSelectDialog d(extraction, session.io(), session.program_folder(), prompter, parent);
    ok = Shoot(d, folder + name, &fits) && ok;
  }
  {
    // SplitMode is still kSplitSilence here, from the loop's last pass.
    ExtDetailDialog d(extraction, prompter.language(), parent);
    ok = Shoot(d, folder + "/ext_detail_dialog.png", &fits) && ok;
  }
  // A cut title gives false even with every file written.
  return ok && fits;
}

}  // namespace brisalto::ui
