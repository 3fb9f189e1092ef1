/*
 * Runs the built command-line program's extract subcommand through a shell and judges it from
 * outside, by exit status, printed messages and the files it leaves. The fixture prepares a small
 * two-cell source and an empty home folder under a temporary directory, and each test adds the
 * extra inputs it needs before starting a run. Expected statuses are 0 for a finished extraction,
 * 1 for one that was declined or failed, and 2 for unusable arguments or sources. Tests that make
 * several runs share the output folder, so what one run leaves there affects the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/context.h"
#include "app/settings_file.h"
#include "extract/engine.h"
#include "pack_builder.h"
#include "platform/endian.h"
#include "support/test_support.h"
#include "vtsi_builder.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::TempDir;

namespace fs = std::filesystem;

class ExtractCommand : public ::testing::Test {
 protected:
  ExtractCommand() {
    // Only the home folder is created; the output folder is left out, so a plain run has to make
    // it itself.
    fs::create_directory(home);
    // Two cells of LPCM.
    testing::Sectors s;
    // The clock values rise by 147 per pack (1000, 1147, 1294, 1441), so the second NAV pack shows
    // no time jump. The silence-mode run below relies on this to get one track.
    s.push_back(testing::NavPack(1000));
    s.push_back(testing::LpcmPack(1147, testing::PackSamples(-1, 0)));
    s.push_back(testing::NavPack(1294));
    s.push_back(testing::LpcmPack(1441, testing::PackSamples(-1, 5000)));
    testing::WriteSectors(vob, s);
  }
  int Run(const std::string& args, std::string* err = nullptr, const std::string& cwd = "") {
    // The language is pinned because the tests compare Japanese text, and the home folder keeps a
    // user's own settings out. The arguments are pasted in unquoted, so callers must quote any
    // path themselves.
    std::string cmd = "BRISALTO_LANG=ja BRISALTO_HOME=" + Quote(home) + " " + Quote(BRISALTO_CLI) +
                      " extract " + args;
    // The directory change happens in the child shell, so the test process keeps its own, and a
    // failed cd stops the program from starting.
    if (!cwd.empty()) cmd = "cd " + Quote(cwd) + " && " + cmd;
    return testing::RunCommand(cmd, nullptr, err);
  }
  uint32_t Rate(unsigned track) {
    auto b = testing::ReadBytes(out + extract::TrackFileName(track));
    // Offset 24 of a WAVE header holds the sample rate. A file too short for a header gives 0,
    // which matches no expected rate.
    return b.size() >= 44 ? GetLe32(b.data(), 24) : 0;
  }

  // Must stay the first member: the paths below are built from it during initialisation. Their
  // folder strings end in a slash so that file names can be appended directly.
  TempDir dir;
  std::string home = dir / "home/";
  std::string out = dir / "out/";
  std::string vob = dir / "VTS_01_1.VOB";
};

TEST_F(ExtractCommand, UsageErrors) {
  // VTS_01_1.VOB exists in the working directory, so the cases naming it fail on their options,
  // not on a missing source.
  const char* cases[] = {
      "",
      "-o OUT",
      "VTS_01_1.VOB",
      "-o",
      "-o OUT --split frames VTS_01_1.VOB",
      "-o OUT --silence-level 7 VTS_01_1.VOB",
      "-o OUT --silence-time 10 VTS_01_1.VOB",
      "-o OUT --min-interval 4 VTS_01_1.VOB",
      "-o OUT --min-interval VTS_01_1.VOB",
      "-o OUT --bogus VTS_01_1.VOB",
      "-o OUT --split chapters A.IFO B.IFO",
      "-o OUT missing.VOB",
      "-o OUT .",
  };
  for (const char* args : cases) {
    std::string err;
    EXPECT_EQ(Run(args, &err, dir.path()), 2) << args;
    EXPECT_NE(err.find("brisalto: "), std::string::npos) << args;
  }
}

TEST_F(ExtractCommand, ExtractsCellsWithRelativePaths) {
  std::string err;
  EXPECT_EQ(Run("-o out --split=cells VTS_01_1.VOB", &err, dir.path()), 0) << err;
  EXPECT_NE(err.find("情報: 正常終了しました."), std::string::npos) << err;
  EXPECT_EQ(Rate(1), 48000u);
  EXPECT_EQ(Rate(2), 48000u);
  EXPECT_FALSE(testing::FileExists(out + "Track003.wav"));
}

TEST_F(ExtractCommand, StoredSettingsAreTheDefaultsAndOptionsOverrideThem) {
  Context ctx;
  ctx.project.ProgramFolder = home;
  app::SetDefaults(ctx, dir.path());
  ctx.extraction.Downsample441 = 1;
  ctx.extraction.SplitMode = kSplitSilence;
  ASSERT_TRUE(app::WriteSettingsFile(ctx, app::SettingsFilePath(home), dir.path()));

  // Silence mode: the first NAV pack splits, the second follows it by one pack: one track.
  EXPECT_EQ(Run("-o " + Quote(out) + " " + Quote(vob)), 0);
  // No option was given, so the 44100 rate and the single track can only come from the stored
  // settings.
  EXPECT_EQ(Rate(1), 44100u);
  EXPECT_FALSE(testing::FileExists(out + "Track002.wav"));

  std::string err;
  // The first run left Track001.wav behind, so --yes is needed to get past the deletion question.
  EXPECT_EQ(Run("--yes --no-downsample --split cells -o " + Quote(out) + " " + Quote(vob), &err),
            0);
  EXPECT_NE(err.find("確認: 出力先フォルダに『Track???.wav』が既に存在します."), std::string::npos);
  EXPECT_EQ(Rate(1), 48000u);
  EXPECT_EQ(Rate(2), 48000u);
  // Nothing was stored.
  Context again;
  app::ReadSettingsFile(again, app::SettingsFilePath(home));
  EXPECT_EQ(again.extraction.Downsample441, 1);
}

TEST_F(ExtractCommand, DeclinedOrFailedRunsExitWithOne) {
  fs::create_directory(out);
  testing::WriteText(out + "Track001.wav", "old");
  std::string err;
  // Without a terminal the question is answered No.
  EXPECT_EQ(Run("-o " + Quote(out) + " " + Quote(vob), &err), 1);
  EXPECT_EQ(testing::ReadBytes(out + "Track001.wav").size(), 3u);

  // A cell without LPCM asks whether to go on; No is declined, not cancelled.
  testing::WriteSectors(dir / "GAP.VOB",
                        {testing::NavPack(0), testing::LpcmPack(147, testing::PackSamples(-1, 0)),
                         testing::NavPack(294), testing::NavPack(441),
                         testing::LpcmPack(588, testing::PackSamples(-1, 0))});
  const std::string gap = dir / "gap/";
  EXPECT_EQ(Run("-o " + Quote(gap) + " " + Quote(dir / "GAP.VOB"), &err), 1);
  EXPECT_NE(err.find("確認: 抽出不可能な音声を検出しました."), std::string::npos) << err;
  EXPECT_NE(err.find("情報: 音声抽出を中止しました."), std::string::npos) << err;
  // Clears the declined run's leftovers, so the next --yes has only the gap question to answer.
  fs::remove_all(gap);
  EXPECT_EQ(Run("--yes -o " + Quote(gap) + " " + Quote(dir / "GAP.VOB"), &err), 0) << err;

  testing::WriteSectors(dir / "AC3.VOB", {testing::NavPack(0), testing::Ac3Pack(147)});
  EXPECT_EQ(Run("--yes -o " + Quote(out) + " " + Quote(dir / "AC3.VOB"), &err), 1);
  EXPECT_NE(err.find("情報: 抽出可能な音声はありません."), std::string::npos) << err;

  // The identifier is that of a disc's manager file, not a title set. The path itself is valid, so
  // the run fails with 1 rather than 2.
  testing::WriteBytes(dir / "VTS_01_0.IFO", testing::MakeVtsi({}, 1, "DVDVIDEO-VMG"));
  EXPECT_EQ(
      Run("--yes --split chapters -o " + Quote(out) + " " + Quote(dir / "VTS_01_0.IFO"), &err), 1);
  EXPECT_NE(err.find("エラー: VTSIファイルの形式が異常です."), std::string::npos) << err;
}

// A source that is one of the old tracks the run deletes first, by its name or through a
// link: refused before anything is deleted, every file kept.
TEST_F(ExtractCommand, ASourceAmongTheOldTracksIsRefusedAndKept) {
  const std::vector<uint8_t> bytes = testing::ReadBytes(vob);
  struct Case {
    const char* what;
    // The source is what the command line names; the entry is the name in the output folder that
    // must survive. They differ for the two links.
    std::string source, entry;
    std::function<void()> make;
  } cases[] = {
      {"a VOB named like a track", out + "Track001.wav", out + "Track001.wav",
       [&] { fs::copy_file(vob, out + "Track001.wav"); }},
      {"a hard link named like a track", vob, out + "track002.WAV",
       [&] { fs::create_hard_link(vob, out + "track002.WAV"); }},
      {"a symbolic link named like a track", vob, out + "Track1000.wav",
       [&] { fs::create_symlink(vob, out + "Track1000.wav"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::create_directory(out);
    c.make();
    std::string err;
    EXPECT_EQ(Run("--yes --split cells -o " + Quote(out) + " " + Quote(c.source), &err), 1);
    EXPECT_NE(err.find("エラー: " + c.source + " は出力先フォルダの古い出力として削除される"),
              std::string::npos)
        << err;
    // Even with --yes the question is normally printed, so its absence shows the refusal came
    // first.
    EXPECT_EQ(err.find("確認:"), std::string::npos) << err;
    // Checks the entry itself; a plain exists() would follow the symbolic link to its target.
    EXPECT_TRUE(fs::exists(fs::symlink_status(c.entry)));
    EXPECT_EQ(testing::ReadBytes(c.source), bytes);
  }
}

TEST_F(ExtractCommand, ChapterModeReadsTheIfoAndTheVobsBesideIt) {
  // Chapters start at sectors 0 and 2 (the two NAV packs), listed by one program each.
  testing::WriteBytes(dir / "VTS_01_0.IFO", testing::MakeVtsi({testing::Chain{{1, 2}, {0, 2}}}));
  std::string err;
  EXPECT_EQ(Run("--split chapters -o " + Quote(out) + " " + Quote(dir / "VTS_01_0.IFO"), &err), 0)
      << err;
  EXPECT_EQ(Rate(1), 48000u);
  EXPECT_EQ(Rate(2), 48000u);
}

// A folder holding title sets (names in any case) is a whole disc: each title set into a
// folder of its own by chapters, the tracks listed. --split chapters given a VOB says
// what it takes; a folder of no disc is no source.
TEST_F(ExtractCommand, AWholeDiscFolderAndWhatChaptersNeed) {
  const std::string disc = dir / "disc/";
  fs::create_directory(disc);
  fs::copy_file(vob, disc + "vts_01_1.vob");
  testing::WriteBytes(disc + "vts_01_0.ifo", testing::MakeVtsi({testing::Chain{{1, 2}, {0, 2}}}));
  std::string text, err;
  // Called directly because Run fixes the language to Japanese and discards standard output, where
  // the track list goes.
  ASSERT_EQ(
      testing::RunCommand("BRISALTO_LANG=en BRISALTO_HOME=" + Quote(home) + " " +
                              Quote(BRISALTO_CLI) + " extract -o " + Quote(out) + " " + Quote(disc),
                          &text, &err),
      0)
      << err;
  // Searching backwards from position 0 makes this a starts-with test. One pack is 502 stereo
  // frames, about 10 ms at 48 kHz, so the seconds stay at zero.
  EXPECT_EQ(text.rfind("  Title01/Track001.wav  00:00:00.", 0), 0u) << text;
  EXPECT_NE(text.find("\n  Title01/Track002.wav  00:00:00."), std::string::npos) << text;
  EXPECT_EQ(err, "Information: Finished successfully.\n");
  const auto b = testing::ReadBytes(out + "Title01/Track002.wav");
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(GetLe32(b.data(), 24), 48000u);

  EXPECT_EQ(Run("--split chapters -o " + Quote(out) + " " + Quote(vob), &err), 2);
  EXPECT_NE(err.find("VTS_nn_0.IFO"), std::string::npos) << err;
  EXPECT_NE(err.find(vob), std::string::npos) << err;
  fs::create_directory(dir / "plain");
  EXPECT_EQ(Run("-o " + Quote(out) + " " + Quote(dir / "plain"), &err), 2);
  EXPECT_NE(err.find("ファイルではありません"), std::string::npos) << err;
}

}  // namespace
}  // namespace brisalto
