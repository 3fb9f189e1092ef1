#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <filesystem>

#include "support/test_support.h"
#include "vob/template_builder.h"
#include "vob/template_probe.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

// These tests pin the command line's English texts.
std::string Cli(const TempDir& home) {
  return "BRISALTO_LANG=en BRISALTO_HOME=" + Quote(home.path()) + " " BRISALTO_CLI;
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

  // A template path the settings file cannot hold: "use template" stored with another
  // path would send the next build to another file. The old file stays as it was.
  ASSERT_EQ(::rmdir((home / "BRISALTO.DAT").c_str()), 0);
  EXPECT_EQ(RunCommand(author + Quote(work / "ok") + " " + Quote(wave), &out, &err), 0) << err;
  const std::vector<uint8_t> old = testing::ReadBytes(home / "BRISALTO.DAT");
  const std::string tpl = work / (std::string(250, 't') + "/VTS_01_1.VOB");
  EXPECT_EQ(
      RunCommand(author + Quote(work / "long") + " --template " + Quote(tpl) + " " + Quote(wave),
                 &out, &err),
      1);
  EXPECT_NE(err.find("the settings were not saved: TemplatePath does not fit"), std::string::npos)
      << err;
  EXPECT_EQ(testing::ReadBytes(home / "BRISALTO.DAT"), old);
  EXPECT_FALSE(testing::FileExists(work / "long/VIDEO_TS.IFO"));
}

// `root` + folders of 100 bytes + `tail`: `bytes` long in all.
std::string LongPath(const std::string& root, const std::string& tail, size_t bytes) {
  std::string p = root;
  while (p.size() + tail.size() < bytes) p += p.size() % 101 == 0 ? '/' : 'p';
  return p + tail;
}

// Paths of 300 bytes build, named whole: the file at the template's first 259 bytes is
// never read as the template nor touched. A path too long for the platform is a usage
// error, before anything is made.
TEST(Cli, AuthorTakesLongPathsWhole) {
  TempDir home, work;
  const std::string wave = LongPath(work / "in", "/a.wav", 300);
  const std::string tpl = LongPath(work / "tpl", "/VTS_01_1.VOB", 300);
  const std::string out = LongPath(work / "out", "", 300);
  ASSERT_TRUE(wave.size() == 300 && tpl.size() == 300 && out.size() == 300);
  std::filesystem::create_directories(std::filesystem::path(wave).parent_path());
  std::filesystem::create_directories(std::filesystem::path(tpl).parent_path());
  testing::WriteBytes(wave,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.5, 0.25)));
  vob::testing::TemplateBuilder b;
  for (uint32_t n = 0; b.bytes.size() < vob::kTemplateProbeBytes; ++n) {
    b.Nav(n);
    b.Video(28);
    for (int i = 0; i < 8; ++i) b.Lpcm();
  }
  testing::WriteBytes(tpl, b.bytes);
  const std::string cut = tpl.substr(0, 259);
  ASSERT_NE(cut.back(), '/');
  testing::WriteText(cut, "not a template");
  const std::string author = Cli(home) + " author --yes ";
  std::string out_text, err;
  ASSERT_EQ(
      RunCommand(author + "--template " + Quote(tpl) + " -o " + Quote(out) + " " + Quote(wave),
                 &out_text, &err),
      0)
      << err;
  EXPECT_TRUE(testing::FileExists(out + "/VTS_01_1.VOB"));
  EXPECT_FALSE(testing::FileExists(out.substr(0, 259)));
  const std::vector<uint8_t> cut_bytes = testing::ReadBytes(cut);
  EXPECT_EQ(std::string(cut_bytes.begin(), cut_bytes.end()), "not a template");

  std::string deep = work / "deep";
  while (deep.size() <= PATH_MAX) deep += "/" + std::string(200, 'd');
  const std::string too_long[] = {
      author + "-o " + Quote(work / "o1") + " " + Quote(deep + "/a.wav"),
      author + "--template " + Quote(deep + "/VTS_01_1.VOB") + " -o " + Quote(work / "o2") + " " +
          Quote(wave),
      author + "-o " + Quote(deep) + " " + Quote(wave),
      Cli(home) + " extract --yes -o " + Quote(deep) + " " + Quote(out + "/VTS_01_1.VOB"),
      Cli(home) + " extract --yes -o " + Quote(work / "o3") + " " + Quote(deep + "/VTS_01_1.VOB"),
  };
  for (const std::string& command : too_long) {
    SCOPED_TRACE(command.substr(0, 120));
    EXPECT_EQ(RunCommand(command, &out_text, &err), 2);
    EXPECT_NE(err.find("too long"), std::string::npos) << err;
  }
  EXPECT_FALSE(testing::FileExists(work / "deep"));
  for (const char* o : {"o1", "o2", "o3"}) EXPECT_FALSE(testing::FileExists(work / o)) << o;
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

  // A line break in a name cannot start a line of its own: in the probe's report and in
  // the messages of a build about it; the messages' own line breaks stay.
  const std::string broken = work / "a\nfake: done.wav";
  testing::WriteText(broken, "not a WAVE file");
  EXPECT_EQ(RunCommand(Cli(home) + " probe " + Quote(broken), &out, &err), 1);
  EXPECT_NE(out.find("a\\x0afake: done.wav\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\nfake"), std::string::npos) << out;
  EXPECT_EQ(RunCommand(Cli(home) + " author --yes -o " + Quote(work / "o") + " " + Quote(broken),
                       &out, &err),
            1);
  EXPECT_NE(err.find("a\\x0afake: done.wav\": an error occurred while reading it.\nReading"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("\nfake"), std::string::npos) << err;

  // A stored path holding an escape sequence or a line break, listed by `settings`.
  const std::string odd = work / "out\x1b[2J\nx";
  EXPECT_EQ(RunCommand(Cli(home) + " author --yes --save-settings -o " + Quote(odd) + " " +
                           Quote(work / "none.wav"),
                       &out, &err),
            1);
  testing::WriteBytes(work / "t.wav",
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.1, 0.2)));
  ASSERT_EQ(RunCommand(Cli(home) + " author --yes --save-settings -o " + Quote(odd) + " " +
                           Quote(work / "t.wav"),
                       &out, &err),
            0)
      << err;
  ASSERT_EQ(RunCommand(Cli(home) + " settings", &out, &err), 0) << err;
  EXPECT_NE(out.find("OutputFolder       " + (work / "out\\x1b[2J\\x0ax/")), std::string::npos)
      << out;
  for (char c : out) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 0x20 || b == '\n') << "byte " << int{b} << " in " << out;
  }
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

// A volume without the title-set attribute table opens in no player built on libdvdread:
// the build says so when it makes one, and only then; the help names it too.
TEST(Cli, AVolumeWithoutTitleSetAttributesIsBuiltWithAWarning) {
  TempDir home, work;
  const std::string wave = work / "a.wav";
  testing::WriteBytes(wave,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.2, 0.25)));
  const std::string warning =
      "brisalto: warning: a volume without the title-set attributes in the video manager does "
      "not open in players built on libdvdread (VLC, mpv, Kodi)";
  struct Case {
    const char* option;
    bool warned;
  } cases[] = {{"--no-vts-attributes", true}, {"--vts-attributes", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::string out, err;
    EXPECT_EQ(RunCommand(Cli(home) + " author --yes " + c.option + " -o " + Quote(work / c.option) +
                             " " + Quote(wave),
                         &out, &err),
              0)
        << err;
    EXPECT_EQ(err.find(warning) != std::string::npos, c.warned) << err;
  }
  std::string help;
  EXPECT_EQ(RunCommand(Cli(home) + " author --help", &help), 0);
  EXPECT_NE(help.find("players built on libdvdread refuse a volume without them"),
            std::string::npos)
      << help;
}

}  // namespace
}  // namespace brisalto
