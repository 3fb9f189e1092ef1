// brisalto-gui: the desktop program.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "brisalto_version.h"
#include "ui/application.h"
#include "ui/look.h"
#include "ui/qt_prompter.h"

namespace {

constexpr char kUsage[] =
    "usage: brisalto-gui [--no-logo] [FILE|FOLDER]...\n"
    "  FILE|FOLDER       WAVE files and folders, added as if dropped on the window\n"
    "  --no-logo         start without the two seconds of the logo (also BRISALTO_NO_LOGO=1)\n"
    "  --help            show this help and end\n"
    "  --version         show the version and end\n";

// --help and --version are answered before the application object exists: Qt aborts
// without a display, and neither needs one. Only the arguments before a "--" are options.
int AnswerWithoutWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("brisalto-gui %s\n", BRISALTO_VERSION);
      return 0;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = AnswerWithoutWindow(argc, argv); answered >= 0) return answered;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("brisalto"));
  QApplication::setDesktopFileName(QStringLiteral("brisalto-gui"));

  bool show_logo = qEnvironmentVariable("BRISALTO_NO_LOGO") != QLatin1String("1");
  std::vector<std::string> paths;
  bool options = true;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (options && args[i] == QLatin1String("--no-logo")) {
      show_logo = false;
    } else if (options && args[i] == QLatin1String("--")) {
      options = false;
    } else if (options && args[i].startsWith(QLatin1Char('-'))) {
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      // A file manager's %F: full paths; a terminal's names are taken from here.
      paths.push_back(QFile::encodeName(QFileInfo(args[i]).absoluteFilePath()).toStdString());
    }
  }

  brisalto::ui::SetUpLook(application);

  brisalto::ui::TMyApp app;
  std::string error;
  if (!app.Start(&error, show_logo)) {
    // Started from a desktop menu, nobody reads stderr: the reason also in a message box.
    std::fprintf(stderr, "brisalto-gui: %s\n", error.c_str());
    brisalto::ui::QtPrompter().Show(brisalto::platform::Caption::Error, error);
    return 1;
  }
  app.CatchStopSignals();
  app.Open(paths);
  return app.Run();
}
