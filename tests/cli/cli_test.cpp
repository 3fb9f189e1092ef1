#include <gtest/gtest.h>

#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

std::string Cli(const TempDir& home) {
  return "BRISALTO_HOME=" + Quote(home.path()) + " " BRISALTO_CLI;
}

TEST(Cli, HelpVersionAndUsageErrors) {
  TempDir home;
  std::string out;
  EXPECT_EQ(RunCommand(Cli(home) + " --help", &out), 0);
  EXPECT_NE(out.find("brisalto settings"), std::string::npos);
  EXPECT_EQ(RunCommand(Cli(home) + " --version", &out), 0);
  EXPECT_NE(out.find("brisalto 2."), std::string::npos);
  EXPECT_EQ(RunCommand(Cli(home) + " no-such-command"), 2);
  EXPECT_EQ(RunCommand(Cli(home) + " settings --bogus"), 2);
}

TEST(Cli, SettingsResetWritesTheDefaults) {
  TempDir home;
  std::string out;
  EXPECT_EQ(RunCommand(Cli(home) + " settings", &out), 0);
  EXPECT_FALSE(testing::FileExists(home / "BRISALTO.DAT"));  // showing writes nothing
  EXPECT_NE(out.find("CapBackColor       15"), std::string::npos);
  EXPECT_EQ(RunCommand(Cli(home) + " settings --reset", &out), 0);
  EXPECT_EQ(testing::ReadBytes(home / "BRISALTO.DAT").size(), 1408u);
}

}  // namespace
}  // namespace brisalto
