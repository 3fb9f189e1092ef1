// brisalto-gui-screenshots DIR: draws the window and every dialog offscreen into PNG files
// in DIR, for the tests and the pictures of the help document. Built beside the tests and
// never installed.
#include <QApplication>
#include <cstdio>

#include "screenshots/screenshots.h"
#include "ui/look.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: brisalto-gui-screenshots DIR\n", stderr);
    return 2;
  }
  // Offscreen must be chosen before the application object exists.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("brisalto"));
  brisalto::ui::SetUpLook(application);
  return brisalto::ui::WriteScreenshots(argv[1]);
}
