// The command line as users type it: help on stdout for every sub-command, global
// options before the sub-command, the language choice, -q, and the hints after a
// refused WAVE file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cli/cli.h"
#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

// The locale of the test's own environment does not reach the program: only `env` does.
std::string Cli(const TempDir& home, const std::string& env = "") {
  return "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG -u BRISALTO_LANG " + env +
         " BRISALTO_HOME=" + Quote(home.path()) + " " BRISALTO_CLI " ";
}

constexpr char kJapanese[] = "LANG=ja_JP.UTF-8";

std::string Wave(const TempDir& dir, const std::string& name, uint16_t channels = 2) {
  auto bytes = testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.2, 0.25));
  PutLe16(bytes.data(), 22, channels);
  testing::WriteBytes(dir / name, bytes);
  return dir / name;
}

// Every sub-command's help, both ways of asking, in both languages: stdout, exit 0, each
// option of its table listed, and the defaults those of the stored settings.
TEST(CommandLine, HelpOfEverySubCommandListsItsOptions) {
  TempDir home;
  for (const cli::Command& c : cli::Commands()) {
    for (const char* lang : {"ja", "en"}) {
      std::string by_flag, by_help, err;
      const std::string base = Cli(home, std::string("BRISALTO_LANG=") + lang);
      ASSERT_EQ(RunCommand(base + c.name + " --help", &by_flag, &err), 0) << c.name << err;
      ASSERT_EQ(RunCommand(base + "help " + c.name, &by_help), 0) << c.name;
      EXPECT_EQ(by_flag, by_help) << c.name;
      EXPECT_EQ(err, "");
      EXPECT_NE(by_flag.find(std::string("brisalto ") + c.synopsis), std::string::npos);
      for (const cli::OptionRow& o : c.options())
        EXPECT_NE(by_flag.find(std::string(o.name)), std::string::npos) << c.name << " " << o.name;
      EXPECT_NE(by_flag.find("--lang=ja|en"), std::string::npos);
    }
  }
  std::string out;
  ASSERT_EQ(RunCommand(Cli(home, "BRISALTO_LANG=en") + "settings --reset", &out), 0);
  ASSERT_EQ(RunCommand(Cli(home, "BRISALTO_LANG=en") + "author --help", &out), 0);
  EXPECT_NE(out.find("--play-mode=next|endless|stop|repeat\n"
                     "                              what follows the end of a title (default: "
                     "next)"),
            std::string::npos)
      << out;
  // A stored setting is the default the help names.
  TempDir work;
  ASSERT_EQ(RunCommand(Cli(home) +
                       "author --yes --save-settings --play-mode=endless "
                       "--no-autoplay --region all -o " +
                       Quote(work / "v") + " " + Quote(Wave(work, "a.wav"))),
            0);
  ASSERT_EQ(RunCommand(Cli(home, "BRISALTO_LANG=en") + "help author", &out), 0);
  EXPECT_NE(out.find("(default: endless)"), std::string::npos) << out;
  EXPECT_NE(out.find("(default: --no-autoplay)"), std::string::npos) << out;
  EXPECT_NE(out.find("(default: all)"), std::string::npos) << out;
  ASSERT_EQ(RunCommand(Cli(home) + "help", &out), 0);
  EXPECT_EQ(RunCommand(Cli(home) + "help nosuch"), 2);
}

TEST(CommandLine, GlobalOptionsBeforeTheSubCommandAndTheLanguage) {
  TempDir home, work;
  const std::string wave = Wave(work, "a.wav");
  const std::string out_dir = Quote(work / "VIDEO_TS");
  std::string out, err;
  // The second run finds the first one's files: --yes before "author" answers the question.
  ASSERT_EQ(RunCommand(Cli(home) + "--yes --lang=en author -o" + out_dir + " " + Quote(wave)), 0);
  ASSERT_EQ(RunCommand(Cli(home) + "--yes --lang en author -o " + out_dir + " " + Quote(wave), &out,
                       &err),
            0)
      << err;
  EXPECT_NE(err.find("Confirm: The output folder already holds"), std::string::npos) << err;
  EXPECT_NE(err.find("[y/N] y (--yes)\nInformation: Finished successfully.\n"), std::string::npos)
      << err;
  EXPECT_NE(
      out.find("  play mode next, autoplay on, region 2 only (Japan, Europe, the Middle East, "
               "South Africa, Egypt): --region all plays everywhere\n"),
      std::string::npos)
      << out;

  struct Case {
    std::string env, args, error_line;
  } cases[] = {
      // The locales of containers, CI machines and servers speak English, as every
      // program's untranslated messages do; only a Japanese locale gives Japanese.
      {"", "", "Error: "},
      {"LANG=C", "", "Error: "},
      {"LANG=C.UTF-8", "", "Error: "},
      {"LANG=POSIX", "", "Error: "},
      {"LC_ALL=C LANG=ja_JP.UTF-8", "", "Error: "},
      {"LANG=ja_JP.UTF-8", "", "エラー: "},
      {"LANG=C.UTF-8 LC_MESSAGES=ja_JP.UTF-8", "", "エラー: "},
      {"LANG=en_US.UTF-8", "", "Error: "},
      {"LANG=ja_JP.UTF-8 BRISALTO_LANG=en", "", "Error: "},
      {"LANG=en_US.UTF-8 BRISALTO_LANG=en", "--lang ja", "エラー: "},  // --lang is strongest
      {"LANG=en_US.UTF-8", "-q --lang=ja", "エラー: "},
  };
  const std::string mono = Wave(work, "m.wav", 1);
  for (const Case& c : cases) {
    EXPECT_EQ(RunCommand(Cli(home, c.env) + c.args + " author -o " + out_dir + " " + Quote(mono),
                         &out, &err),
              1);
    EXPECT_EQ(err.rfind(c.error_line, 0), 0u) << c.env << " " << c.args << ": " << err;
  }
}

TEST(CommandLine, QuietLeavesOnlyErrors) {
  TempDir home, work;
  const std::string wave = Wave(work, "a.wav");
  std::string out, err;
  for (int run = 0; run < 2; ++run) {  // the second run also answers the delete question
    ASSERT_EQ(RunCommand(Cli(home, kJapanese) + "author -q --yes -o " + Quote(work / "v") + " " +
                             Quote(wave),
                         &out, &err),
              0);
    EXPECT_EQ(out + err, "");
  }
  ASSERT_EQ(RunCommand(Cli(home) + "-q schedule -o " + Quote(work / "s.ext"), &out, &err), 0);
  EXPECT_EQ(out + err, "");
  EXPECT_EQ(RunCommand(Cli(home, kJapanese) + "-q author -o " + Quote(work / "v") + " " +
                           Quote(Wave(work, "m.wav", 1)),
                       &out, &err),
            1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err.rfind("エラー: ", 0), 0u) << err;
  // An extraction that finds nothing ends with its message under "情報": still a failure.
  testing::WriteBytes(work / "x.vob", std::vector<uint8_t>(4096, 0));
  EXPECT_EQ(RunCommand(Cli(home, kJapanese) + "-q extract -o " + Quote(work / "t") + " " +
                           Quote(work / "x.vob"),
                       &out, &err),
            1);
  EXPECT_EQ(err, "情報: 抽出可能な音声はありません.\n");
}

// The 20.5-minute limit names the command that lifts it, with the real program folder;
// a refused file says what is wrong with it (in the run's language); an output folder
// under a file says so.
TEST(CommandLine, HintsAfterTheFixedMessage) {
  TempDir home, work;
  const std::string wave = Wave(work, "long.wav");
  ASSERT_EQ(::truncate(wave.c_str(), 1231 * 192000), 0);
  std::string out, err;
  EXPECT_EQ(RunCommand(Cli(home, "BRISALTO_LANG=en") + "author -o " + Quote(work / "v") + " " +
                           Quote(wave),
                       &out, &err),
            1);
  EXPECT_NE(err.find("(a WAVE of 20 minutes or more).\nReading the files stops.\n"
                     "hint: for tracks over 20 min 30 s, give --long (or write the extended "
                     "schedule once: brisalto schedule --extended -o \"" +
                     home.path() + "BRISALTO.EXT\")\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(
      RunCommand(Cli(home, "BRISALTO_LANG=en") + "probe " + Quote(Wave(work, "m.wav", 1)), &out),
      1);
  EXPECT_NE(out.find("  hint      reason: mono; --import takes it\n"), std::string::npos) << out;

  EXPECT_EQ(RunCommand(Cli(home, kJapanese) + "author -o " + Quote(work / "v") + " " +
                           Quote(Wave(work, "m.wav", 1)),
                       &out, &err),
            1);
  EXPECT_NE(err.find("\nヒント: 理由: モノラル (--import で取り込めます)\n"), std::string::npos)
      << err;

  testing::WriteBytes(work / "file", {1});
  EXPECT_EQ(RunCommand(Cli(home, "BRISALTO_LANG=en") + "author -o " + Quote(work / "file/v") + " " +
                           Quote(Wave(work, "a.wav")),
                       &out, &err),
            1);
  EXPECT_NE(err.find("Error: The output folder cannot be created.\nhint: " + work.path() +
                     "file is not a folder\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(RunCommand(Cli(home, kJapanese) + "extract -o " + Quote(work / "file/v") + " " +
                           Quote(work / "a.wav"),
                       &out, &err),
            1);
  EXPECT_EQ(err, "エラー: 出力先フォルダが作成できません.\nヒント: " + work.path() +
                     "file はフォルダではありません\n");
}

// Kana, kanji and the full-width and half-width forms: UTF-8 lead bytes E3 to E9, and EF
// followed by BC to BE.
bool HasJapanese(const std::string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const auto n = static_cast<unsigned char>(s[i + 1]);
    if ((c >= 0xE3 && c <= 0xE9) || (c == 0xEF && n >= 0xBC && n <= 0xBE)) return true;
  }
  return false;
}

// The messages that once came in Japanese whatever the language: the message field of
// `probe --json` and the reason a schedule file is refused, in each language whole.
TEST(CommandLine, JsonMessagesAndScheduleReasonsInTheRunsLanguage) {
  TempDir home, work;
  const std::string mono = Wave(work, "m.wav", 1);
  testing::WriteBytes(home / "BRISALTO.EXT", std::vector<uint8_t>(4096, 0));
  for (const char* lang : {"en", "ja"}) {
    SCOPED_TRACE(lang);
    const bool english = std::string(lang) == "en";
    std::string out, err;
    EXPECT_EQ(RunCommand(Cli(home) + "--lang " + lang + " probe --json " + Quote(mono), &out, &err),
              1);
    const size_t at = out.find("\"message\": \"");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string message = out.substr(at, out.find('\n', at) - at);
    EXPECT_EQ(HasJapanese(message), !english) << message;
    const std::string refused = err.substr(0, err.find('\n'));
    EXPECT_NE(refused.find("BRISALTO.EXT"), std::string::npos) << err;
    EXPECT_EQ(HasJapanese(refused), !english) << refused;
    // No English words inside the Japanese line.
    if (!english) {
      EXPECT_EQ(refused.find("byte"), std::string::npos) << refused;
    }
    // The build's document says what region 2 means, in the run's language.
    ASSERT_EQ(RunCommand(Cli(home) + "--lang " + lang + " author --yes --json -o " +
                             Quote(work / (std::string(lang) + "/VIDEO_TS")) + " " +
                             Quote(Wave(work, "a.wav")),
                         &out, &err),
              0)
        << err;
    EXPECT_NE(
        out.find(english ? "\"region_note\": \"region 2 only (Japan, Europe, the Middle East, "
                           "South Africa, Egypt): --region all plays everywhere\""
                         : "\"region_note\": \"リージョン2のみ（日本、"),
        std::string::npos)
        << out;
  }
}

// A folder's refused file gets the reason a file named alone gets; a folder of files only
// --import takes names them and the option.
TEST(CommandLine, FolderInputsSayWhyTheyAreRefused) {
  TempDir home, work;
  std::filesystem::create_directories(work / "album");
  Wave(work, "album/01.wav");
  Wave(work, "album/02.wav", 1);
  std::string out, err;
  EXPECT_EQ(RunCommand(Cli(home, "BRISALTO_LANG=en") + "author -o " + Quote(work / "v") + " " +
                           Quote(work / "album"),
                       &out, &err),
            1);
  EXPECT_NE(err.find(work / "album/02.wav"), std::string::npos) << err;
  EXPECT_NE(err.find("\nhint: reason: mono; --import takes it\n"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(work / "v"));

  std::filesystem::create_directories(work / "flac");
  for (const char* name : {"01.flac", "02.flac", "03.flac", "04.flac"})
    testing::WriteText(work / "flac/" + name, "fLaC");
  EXPECT_EQ(RunCommand(Cli(home, "BRISALTO_LANG=en") + "author -o " + Quote(work / "v") + " " +
                           Quote(work / "flac"),
                       &out, &err),
            2);
  EXPECT_NE(err.find("no *.wav files in " + work / "flac"), std::string::npos) << err;
  EXPECT_NE(err.find("hint: " + work / "flac" +
                     " holds 4 file(s) that --import takes (01.flac, 02.flac, 03.flac, …): give "
                     "--import\n"),
            std::string::npos)
      << err;
}

}  // namespace
}  // namespace brisalto
