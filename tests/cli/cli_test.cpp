#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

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

// A `settings` run beside a `settings --reset` reads the old file or the new one, never a
// half-written one that it would take for short and delete: the file is there, whole,
// after every round.
TEST(Cli, SettingsBesideAResetNeverLoseTheFile) {
  TempDir home;
  const std::string file = home / "BRISALTO.DAT";
  ASSERT_EQ(RunCommand(Cli(home) + " settings --reset"), 0);
  const std::string script = "lost=0; for i in $(seq 300); do " + Cli(home) +
                             " settings >/dev/null & " + Cli(home) +
                             " settings --reset >/dev/null & wait; [ \"$(wc -c <" + Quote(file) +
                             " 2>/dev/null)\" = 1408 ] || lost=$((lost+1)); done; echo $lost";
  std::string out, err;
  ASSERT_EQ(RunCommand(script, &out, &err), 0) << err;
  EXPECT_EQ(out, "0\n") << "rounds that lost the settings file";
}

TEST(Cli, AuthorStopsWhenTheSettingsCannotBeSaved) {
  TempDir home, work;
  const std::string wave = work / "a.wav";
  testing::WriteBytes(wave,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.2, 0.25)));
  const std::string author = Cli(home) + " author --yes --save-settings -o ";
  std::string out, err;

  EXPECT_EQ(RunCommand(author + Quote(work / "ok") + " " + Quote(wave), &out, &err), 0) << err;
  EXPECT_EQ(testing::ReadBytes(home / "BRISALTO.DAT").size(), 1408u);

  // A folder where the settings file belongs: the file cannot be written.
  std::remove((home / "BRISALTO.DAT").c_str());
  ASSERT_EQ(::mkdir((home / "BRISALTO.DAT").c_str(), 0755), 0);
  EXPECT_EQ(RunCommand(author + Quote(work / "no") + " " + Quote(wave), &out, &err), 1);
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
  EXPECT_FALSE(testing::FileExists(work / "no/VIDEO_TS.IFO"));
}

}  // namespace
}  // namespace brisalto
