// The application object: start-up builds the main window over a started session, and
// the settings file is written once when the program is told it is ending.
#include "ui/application.h"

#include <QMetaObject>
#include <cstdlib>

#include "ui/gui_fixture.h"

namespace brisalto::ui::testing {
namespace {

TEST(TMyAppTest, SettingsAreWrittenOnceWhenTheProgramEnds) {
  TempDir temp;
  ::setenv("BRISALTO_HOME", (temp.path() + "home").c_str(), 1);
  {
    TMyApp app;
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

}  // namespace
}  // namespace brisalto::ui::testing
