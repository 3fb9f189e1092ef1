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

TEST(Cli, FileNamesReachTheTerminalEscaped) {
  TempDir home, work;
  // An escape sequence, a carriage return and a C1 control in UTF-8 in one file name.
  const std::string name = work /
                           "a\x1b]0;x\x07\r\xc2\x9b"
                           "31m\xe6\x9b\xb2.wav";
  testing::WriteText(name, "not a WAVE file");
  std::string out, err;
  EXPECT_EQ(RunCommand(Cli(home) + " probe " + Quote(name), &out, &err), 1);
  for (char c : out + err) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 0x20 || b == '\n') << "byte " << int{b} << " in " << out;
  }
  EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos) << out;
  EXPECT_NE(out.find("a\\x1b]0;x\\x07\\x0d\\xc2\\x9b31m\xe6\x9b\xb2.wav"), std::string::npos)
      << out;

  // The same in the command's own messages: an unknown option as typed.
  EXPECT_EQ(RunCommand(Cli(home) + " author " + Quote("--\x1b[2J"), &out, &err), 2);
  EXPECT_NE(err.find("'--\\x1b[2J'"), std::string::npos) << err;
}

TEST(Cli, NoTemplateOverridesAStoredTemplateForOneRun) {
  TempDir home, work;
  const std::string wave = work / "a.wav";
  testing::WriteBytes(wave,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.2, 0.25)));
  std::string out, err;
  // Stored: use a template, which is missing; every build with the stored settings fails.
  EXPECT_EQ(RunCommand(Cli(home) + " author --yes --save-settings --template " +
                           Quote(work / "gone/VTS_01_1.VOB") + " -o " + Quote(work / "a") + " " +
                           Quote(wave),
                       &out, &err),
            1);
  EXPECT_EQ(RunCommand(Cli(home) + " author --yes -o " + Quote(work / "b") + " " + Quote(wave),
                       &out, &err),
            1);
  EXPECT_EQ(RunCommand(Cli(home) + " author --yes --no-template -o " + Quote(work / "c") + " " +
                           Quote(wave),
                       &out, &err),
            0)
      << err;
  EXPECT_TRUE(testing::FileExists(work / "c/VIDEO_TS.IFO"));
}

}  // namespace
}  // namespace brisalto
