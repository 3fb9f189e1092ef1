// brisalto-gui: the desktop program. `--screenshot DIR` draws its windows offscreen into
// PNG files instead of running.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "ui/application.h"
#include "ui/look.h"
#include "ui/qt_prompter.h"
#include "ui/screenshots.h"

namespace {

constexpr char kUsage[] =
    "usage: brisalto-gui [--screenshot DIR]\n"
    "  --screenshot DIR  draw the main window and the browser dialogs offscreen into DIR\n";

}  // namespace

int main(int argc, char** argv) {
  // Offscreen must be chosen before the application object exists.
  bool screenshot = false;
  for (int i = 1; i < argc; ++i)
    screenshot = screenshot || std::strcmp(argv[i], "--screenshot") == 0;
  if (screenshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("brisalto"));
  QApplication::setDesktopFileName(QStringLiteral("brisalto-gui"));

  std::string screenshot_dir;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size()) {
      screenshot_dir = args[++i].toStdString();
    } else if (args[i] == QLatin1String("--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

  brisalto::ui::SetUpLook(application);
  if (!screenshot_dir.empty()) return brisalto::ui::WriteScreenshots(screenshot_dir);

  brisalto::ui::TMyApp app;
  std::string error;
  if (!app.Start(&error)) {
    // Started from a desktop menu, nobody reads stderr: the reason also in a message box.
    std::fprintf(stderr, "brisalto-gui: %s\n", error.c_str());
    brisalto::ui::QtPrompter().Show(brisalto::platform::Caption::Error, error);
    return 1;
  }
  return app.Run();
}
