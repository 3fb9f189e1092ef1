// The GUI tests' entry point: one application object for every test, offscreen unless
// the environment chose a platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/look.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  brisalto::ui::SetUpLook(application);
  // Windows close and open again from test to test; none of them ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
