// brisalto-gui-screenshots DIR: draws the window and every dialog offscreen into PNG files
// in DIR, for the tests and the pictures of the help document. Built beside the tests and
// never installed.
#include <QApplication>
#include <cstdio>
#include <optional>

#include "screenshots/screenshots.h"
#include "ui/look.h"

int main(int argc, char** argv) {
  // The window as it was made, in Japanese, unless English is asked for.
  const std::optional<brisalto::text::Language> lang =
      argc == 3 ? brisalto::text::ParseLanguage(argv[2]) : brisalto::text::Language::Japanese;
  if ((argc != 2 && argc != 3) || !lang) {
    std::fputs("usage: brisalto-gui-screenshots DIR [ja|en]\n", stderr);
    return 2;
  }
  // Offscreen must be chosen before the application object exists.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("brisalto"));
  brisalto::ui::SetUpLook(application);
  return brisalto::ui::WriteScreenshots(argv[1], *lang);
}
