// The application object: start-up builds the main window over a started session, and
// the settings file is written once when the program is told it is ending; a stop signal
// cancels the running build and ends the program.
#include "ui/application.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMetaObject>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "brisalto_version.h"
#include "support/test_support.h"
#include "ui/gui_fixture.h"
#include "ui/progress_dialog.h"

namespace brisalto::ui::testing {
namespace {

TEST(TMyAppTest, SettingsAreWrittenOnceWhenTheProgramEnds) {
  TempDir temp;
  ::setenv("BRISALTO_HOME", (temp.path() + "home").c_str(), 1);
  {
    TMyApp app(text::Language::Japanese);
    std::string error;
    ASSERT_TRUE(app.Start(&error, false)) << error;
    ASSERT_NE(app.frame(), nullptr);
    EXPECT_TRUE(app.frame()->dialog()->lists().View().folder_lines.empty());
    const std::string settings = app.session().SettingsPath();
    EXPECT_FALSE(brisalto::testing::FileExists(settings));

    app.session().input_folder() = temp.path();
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    ASSERT_TRUE(brisalto::testing::FileExists(settings));

    // The next start reads what this run wrote.
    app::Session next;
    ASSERT_TRUE(next.Start(&error)) << error;
    EXPECT_EQ(next.input_folder(), temp.path());

    // Told again (the session ended first, then the loop): written only the once.
    std::remove(settings.c_str());
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    EXPECT_FALSE(brisalto::testing::FileExists(settings));
  }
  ::unsetenv("BRISALTO_HOME");
}

bool HasTempCopy(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind("TMP", 0) == 0) return true;
  return false;
}

// SIGTERM, SIGHUP or SIGINT in the middle of a 44.1 kHz track's conversion: the build is
// cancelled as its Cancel button does (its temporary copy removed, no message box left for
// nobody to close) and the program ends with 128 and the signal's number. With no job
// running the program ends at once.
TEST(TMyAppTest, AStopSignalCancelsTheRunningBuildAndEndsTheProgram) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, 0}) {
    SCOPED_TRACE(signal ? ::strsignal(signal) : "no build running");
    TempDir temp;
    ::setenv("BRISALTO_HOME", (temp.path() + "home").c_str(), 1);
    const std::string track = temp.path() + "long.wav";
    brisalto::testing::WriteBytes(
        track, brisalto::testing::MakeWave(44100, 2, 16,
                                           brisalto::testing::StereoSine(44100, 440, 20, 0.3)));
    std::filesystem::create_directories(temp.path() + "disc/VIDEO_TS");
    {
      TMyApp app(text::Language::Japanese);
      std::string error;
      ASSERT_TRUE(app.Start(&error, false)) << error;
      app.CatchStopSignals();
      bool quit = false;
      app.SetQuit([&] { quit = true; });
      if (signal == 0) {
        ::raise(SIGTERM);
        QElapsedTimer waited;
        waited.start();
        while (!quit && waited.elapsed() < 5000) QApplication::processEvents();
        EXPECT_TRUE(quit);
        EXPECT_EQ(app.Run(), 128 + SIGTERM);
        continue;
      }
      app.frame()->dialog()->Drop({track});
      FindControl<QLineEdit>(app.frame()->dialog(), 113)
          ->setText(QString::fromStdString(temp.path() + "disc/VIDEO_TS"));
      const std::string program = app.session().program_folder();
      bool raised = false, copy_seen = false;
      app.frame()->dialog()->SetProgressHook([&](QtProgress& progress) {
        progress.SetPumpInterval(std::chrono::milliseconds(0));
        progress.SetPumpHook([&] {
          if (raised || !HasTempCopy(program)) return;
          copy_seen = raised = true;
          ::raise(signal);
        });
      });
      ClickControl(app.frame()->dialog(), 112);
      ASSERT_TRUE(copy_seen);
      EXPECT_FALSE(app.session().busy());
      EXPECT_FALSE(HasTempCopy(program)) << "the copy goes with the cancelled build";
      EXPECT_FALSE(brisalto::testing::FileExists(temp.path() + "disc/VIDEO_TS/VIDEO_TS.IFO"));
      QElapsedTimer waited;
      waited.start();
      while (!quit && waited.elapsed() < 5000) QApplication::processEvents();
      EXPECT_TRUE(quit);
      EXPECT_EQ(app.stop_signal(), signal);
      EXPECT_EQ(app.Run(), 128 + signal);
    }
  }
  ::unsetenv("BRISALTO_HOME");
}

}  // namespace
}  // namespace brisalto::ui::testing

namespace brisalto::ui::testing {
namespace {

TEST(BrisaltoGuiProgram, HelpAndVersionNeedNoDisplay) {
  // No X or Wayland display and no platform plug-in chosen: the application object could
  // not be made, and these two never make it.
  const std::string no_display = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
  const std::string program = brisalto::testing::Quote(BRISALTO_GUI_PROGRAM);
  const struct {
    const char* args;
    int status;
    const char* out_starts;
  } cases[] = {
      {"--help", 0, "usage: brisalto-gui"},
      {"-h", 0, "usage: brisalto-gui"},
      {"--version", 0, "brisalto-gui " BRISALTO_VERSION "\n"},
      {"a.wav --version", 0, "brisalto-gui "},
  };
  for (const auto& c : cases) {
    std::string out, err;
    EXPECT_EQ(brisalto::testing::RunCommand(no_display + program + " " + c.args, &out, &err),
              c.status)
        << c.args << ": " << err;
    EXPECT_EQ(out.rfind(c.out_starts, 0), 0u) << c.args << ": " << out;
    EXPECT_TRUE(err.empty()) << c.args << ": " << err;
  }
}

}  // namespace
}  // namespace brisalto::ui::testing
