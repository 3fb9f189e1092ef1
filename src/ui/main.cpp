// brisalto-gui: the desktop program.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisalto_version.h"
#include "ui/application.h"
#include "ui/look.h"
#include "ui/qt_prompter.h"
#include "ui/window_language.h"

namespace {

// Goes to stdout with exit status 0 when asked for, and to stderr with status 2 when an option is
// not understood.
constexpr char kUsage[] =
    "usage: brisalto-gui [--no-logo] [--lang ja|en] [FILE|FOLDER]...\n"
    "  FILE|FOLDER       WAVE files and folders, added as if dropped on the window\n"
    "  --no-logo         start without the two seconds of the logo (also BRISALTO_NO_LOGO=1)\n"
    "  --lang ja|en      the window's language (else BRISALTO_LANG, else the locale:\n"
    "                    Japanese for ja*, English for every other locale)\n"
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
  // Not an exit status: main() takes a negative result as "nothing answered" and goes on to start
  // the program.
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = AnswerWithoutWindow(argc, argv); answered >= 0) return answered;
  // The constructor takes Qt's own options, such as -platform, out of the arguments, so the loop
  // below doesn't refuse them as unknown.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("brisalto"));
  QApplication::setDesktopFileName(QStringLiteral("brisalto-gui"));

  // Only the exact value 1 suppresses the logo; --no-logo can turn it off as well, but no option
  // turns it back on.
  bool show_logo = qEnvironmentVariable("BRISALTO_NO_LOGO") != QLatin1String("1");
  std::optional<brisalto::text::Language> lang;
  std::vector<std::string> paths;
  bool options = true;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (options && args[i] == QLatin1String("--no-logo")) {
      show_logo = false;
    } else if (options && (args[i] == QLatin1String("--lang") ||
                           args[i].startsWith(QLatin1String("--lang=")))) {
      // "--lang en" takes the following argument and steps i past it, so that "en" isn't read as a
      // path; "--lang=en" drops its first 7 characters, which leaves "en". When the option is
      // repeated, the last one counts.
      const QString value = args[i] == QLatin1String("--lang")
                                ? (i + 1 < args.size() ? args[++i] : QString())
                                : args[i].mid(7);
      lang = brisalto::text::ParseLanguage(value.toStdString());
      if (!lang) {
        std::fputs(kUsage, stderr);
        return 2;
      }
    } else if (options && args[i] == QLatin1String("--")) {
      // From here on each argument is a path, even one with a leading dash such as "-take1.wav".
      options = false;
    } else if (options && args[i].startsWith(QLatin1Char('-'))) {
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      // A file manager's %F: full paths; a terminal's names are taken from here.
      paths.push_back(QFile::encodeName(QFileInfo(args[i]).absoluteFilePath()).toStdString());
    }
  }

  // Comes before any window is created, the error message box included, so that all of them start
  // with the program's font and style.
  brisalto::ui::SetUpLook(application);

  const brisalto::text::Language language = brisalto::ui::ChooseWindowLanguage(lang);
  brisalto::ui::TMyApp app(language);
  std::string error;
  // On failure the reason is left in error and the exit status is 1, distinct from the 2 of a
  // wrong command line.
  if (!app.Start(&error, show_logo)) {
    // Started from a desktop menu, nobody reads stderr: the reason also in a message box.
    std::fprintf(stderr, "brisalto-gui: %s\n", error.c_str());
    brisalto::ui::QtPrompter(language).Show(brisalto::platform::Caption::Error, error);
    return 1;
  }
  app.CatchStopSignals();
  // Reached only after a successful Start(); the paths are handed over before Run(), whose result
  // becomes the exit status.
  app.Open(paths);
  return app.Run();
}
