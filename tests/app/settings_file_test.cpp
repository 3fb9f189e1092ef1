#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/context.h"
#include "platform/endian.h"
#include "platform/player.h"
#include "support/test_support.h"

namespace brisalto::app {
namespace {

using testing::TempDir;

// Counts the direct entries of a folder, whatever their names and including links, so a temporary
// file left behind by a save shows up as one too many.
size_t EntryCount(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// ProgramFolder has to be set before SetDefaults, which takes the input and source folders from
// it. The home folder is only text for building default paths and does not have to exist. Each
// Fixture has its own folder, so a second one starts with defaults and no file.
struct Fixture {
  TempDir dir;
  Context ctx;
  std::string home = "/home/u/";
  std::string path;
  Fixture() {
    ctx.project.ProgramFolder = dir.path();
    SetDefaults(ctx, home);
    path = SettingsFilePath(dir.path());
  }
};

TEST(Settings, DefaultsFollowTheLinuxMapping) {
  Fixture f;
  EXPECT_EQ(f.ctx.project.TemplatePath, "/home/u/SAMPLE/VTS_01_1.VOB");
  EXPECT_EQ(f.ctx.project.OutputFolder, "/home/u/VIDEO_TS/");
  // The browsers for music and discs open in the home folder, not the program folder.
  EXPECT_EQ(f.ctx.InputFolder, "/home/u/");
  EXPECT_EQ(f.ctx.extraction.SourceFolder, "/home/u/");
  EXPECT_EQ(f.ctx.authoring.PlayerPath, platform::DefaultPlayer());
  EXPECT_EQ(f.ctx.authoring.DC_CellIdCnt, 2);
  EXPECT_EQ(f.ctx.authoring.CapBackColor, 15);
  EXPECT_EQ(f.ctx.extraction.SilenceLevelIndex, 3);
}

TEST(Settings, FileRoundTripsAtTheListedOffsets) {
  Fixture f;
  f.ctx.project.OutputFolder = "/media/out/";
  f.ctx.authoring.DC_TitleSeries = 7;  // out of range values are kept as they are
  f.ctx.extraction.MinIntervalIndex = 3;
  ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
  auto bytes = testing::ReadBytes(f.path);
  ASSERT_EQ(bytes.size(), kSettingsFileSize);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "BRISALTO_0201HST");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[544])), "/media/out/");
  EXPECT_EQ(GetLe32(bytes.data(), 1324 + 4 * 1), 7u);
  EXPECT_EQ(GetLe32(bytes.data(), 1324 + 4 * 19), 3u);

  Fixture g;
  ReadSettingsFile(g.ctx, f.path);
  EXPECT_EQ(g.ctx.project.OutputFolder, "/media/out/");
  EXPECT_EQ(g.ctx.authoring.DC_TitleSeries, 7);
  EXPECT_EQ(g.ctx.extraction.MinIntervalIndex, 3);
  EXPECT_EQ(SettingsList(g.ctx).size(), 33u);
}

TEST(Settings, OptionFlagWordAtOffset16) {
  struct Case {
    bool import, gapless, long_tracks;
    LpcmChoice lpcm;
    bool pictures;
    uint32_t word;
  };
  constexpr LpcmChoice k1648 = LpcmChoice::L16_48;
  for (Case c :
       {Case{false, false, false, k1648, false, 0u}, Case{true, false, false, k1648, false, 1u},
        Case{false, true, false, k1648, false, 2u}, Case{true, true, false, k1648, false, 3u},
        Case{false, false, true, k1648, false, 4u}, Case{true, true, true, k1648, false, 7u},
        Case{false, false, false, LpcmChoice::L24_48, false, 8u},
        Case{false, false, false, LpcmChoice::L16_96, false, 16u},
        Case{true, false, false, LpcmChoice::L24_96, false, 25u},
        Case{false, false, false, k1648, true, 32u},
        // 20 bits: the 24-bit neighbour with bit 6.
        Case{false, false, false, LpcmChoice::L20_48, false, 72u},
        Case{false, true, false, LpcmChoice::L20_96, false, 90u},
        Case{true, true, true, LpcmChoice::L24_96, true, 63u}}) {
    Fixture f;
    f.ctx.authoring.Import = c.import;
    f.ctx.authoring.Gapless = c.gapless;
    f.ctx.authoring.LongTracks = c.long_tracks;
    f.ctx.authoring.Lpcm = c.lpcm;
    f.ctx.authoring.Pictures = c.pictures;
    ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
    auto bytes = testing::ReadBytes(f.path);
    EXPECT_EQ(GetLe32(bytes.data(), 16), c.word);
    Fixture g;
    g.ctx.authoring.Import = !c.import;
    g.ctx.authoring.Gapless = !c.gapless;
    g.ctx.authoring.LongTracks = !c.long_tracks;
    g.ctx.authoring.Pictures = !c.pictures;
    ASSERT_EQ(ReadSettingsFile(g.ctx, f.path), SettingsRead::Loaded);
    EXPECT_EQ(g.ctx.authoring.Import, c.import);
    EXPECT_EQ(g.ctx.authoring.Gapless, c.gapless);
    EXPECT_EQ(g.ctx.authoring.LongTracks, c.long_tracks);
    EXPECT_EQ(g.ctx.authoring.Lpcm, c.lpcm);
    EXPECT_EQ(g.ctx.authoring.Pictures, c.pictures);
  }
  // A file of an older build holds zeros there; bits we do not know are dropped.
  Fixture f;
  ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
  auto bytes = testing::ReadBytes(f.path);
  PutLe32(bytes.data(), 16, 0xFFFFFFC0u & ~settings_flags::kMenu & ~settings_flags::kNowPlaying);
  testing::WriteBytes(f.path, bytes);
  Fixture g;
  g.ctx.authoring.Import = true;
  ASSERT_EQ(ReadSettingsFile(g.ctx, f.path), SettingsRead::Loaded);
  EXPECT_FALSE(g.ctx.authoring.Import);
  EXPECT_FALSE(g.ctx.authoring.Gapless);
  ASSERT_TRUE(WriteSettingsFile(g.ctx, f.path, f.home));
  EXPECT_EQ(GetLe32(testing::ReadBytes(f.path).data(), 16), 0u);
}

// The disc menu is bit 7 of the flag word, on its own and beside the others.
TEST(Settings, MenuFlagIsBit7) {
  for (const bool pictures : {false, true}) {
    Fixture f;
    f.ctx.authoring.Menu = true;
    f.ctx.authoring.Pictures = pictures;
    ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
    EXPECT_EQ(GetLe32(testing::ReadBytes(f.path).data(), 16), pictures ? 0xA0u : 0x80u);
    Fixture g;
    ASSERT_EQ(ReadSettingsFile(g.ctx, f.path), SettingsRead::Loaded);
    EXPECT_TRUE(g.ctx.authoring.Menu);
    EXPECT_EQ(g.ctx.authoring.Pictures, pictures);
  }
}

// The now-playing page is bit 9 of the flag word, beside the menu's bit 7.
TEST(Settings, NowPlayingFlagIsBit9) {
  Fixture f;
  f.ctx.authoring.NowPlaying = true;
  f.ctx.authoring.Menu = true;
  ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
  EXPECT_EQ(GetLe32(testing::ReadBytes(f.path).data(), 16), 0x280u);
  Fixture g;
  ASSERT_EQ(ReadSettingsFile(g.ctx, f.path), SettingsRead::Loaded);
  EXPECT_TRUE(g.ctx.authoring.NowPlaying);
  EXPECT_TRUE(g.ctx.authoring.Menu);
}

// The subtitle language sits in the two bytes after the flag word: zeros for "ja", as every
// older file has them, so a file with the default language is the same bytes as before.
TEST(Settings, SubtitleLanguageAfterTheFlagWord) {
  struct Case {
    std::string stored;    // the two bytes at offset 20
    std::string language;  // what a read gives
  };
  for (const Case& c : {Case{std::string(2, '\0'), "ja"}, Case{"en", "en"}, Case{"ko", "ko"},
                        Case{"EN", "ja"}, Case{"zz", "ja"}, Case{std::string("e\0", 2), "ja"}}) {
    SCOPED_TRACE(c.stored);
    Fixture f;
    ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
    auto bytes = testing::ReadBytes(f.path);
    EXPECT_EQ(bytes[20], 0);
    EXPECT_EQ(bytes[21], 0);
    std::copy(c.stored.begin(), c.stored.end(), bytes.begin() + 20);
    testing::WriteBytes(f.path, bytes);
    Fixture g;
    g.ctx.authoring.SubtitleLang = "fr";
    ASSERT_EQ(ReadSettingsFile(g.ctx, f.path), SettingsRead::Loaded);
    EXPECT_EQ(g.ctx.authoring.SubtitleLang, c.language);
    ASSERT_TRUE(WriteSettingsFile(g.ctx, f.path, f.home));
    const auto again = testing::ReadBytes(f.path);
    const std::string written(again.begin() + 20, again.begin() + 22);
    EXPECT_EQ(written, c.language == "ja" ? std::string(2, '\0') : c.language);
    EXPECT_EQ(GetLe32(again.data(), 16), 0u);
    EXPECT_EQ(again[22], 0);
  }
}

TEST(Settings, ShortFileIsDeletedButItsCompleteFieldsStay) {
  Fixture f;
  f.ctx.authoring.CapBackColor = 4;
  f.ctx.extraction.MinIntervalIndex = 2;
  ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
  auto bytes = testing::ReadBytes(f.path);
  // The block starts after the 16-byte tag and the 4-byte option word, so 1407 - 20 = 1387. The
  // integer at index 19 ends at 1324 + 4 * 20 = 1404, just inside the cut.
  bytes.resize(1407);  // 1387 block bytes: every setting is still complete
  testing::WriteBytes(f.path, bytes);
  Fixture g;
  EXPECT_EQ(ReadSettingsFile(g.ctx, f.path), SettingsRead::Deleted);
  EXPECT_FALSE(testing::FileExists(f.path));
  // The default is 15, so 4 can only have come from the file that was then deleted.
  EXPECT_EQ(g.ctx.authoring.CapBackColor, 4);
  EXPECT_EQ(g.ctx.extraction.MinIntervalIndex, 2);
}

TEST(Settings, WrongTagIsDeletedAndDefaultsStand) {
  Fixture f;
  f.ctx.authoring.DC_Aspect = 1;
  ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
  auto bytes = testing::ReadBytes(f.path);
  bytes[12] = '3';  // BRISALTO_0301HST
  testing::WriteBytes(f.path, bytes);
  Fixture g;
  EXPECT_EQ(ReadSettingsFile(g.ctx, f.path), SettingsRead::Deleted);
  EXPECT_FALSE(testing::FileExists(f.path));
  // Unlike a short file, a file with a wrong tag contributes nothing: the stored 1 is ignored
  // although its length is right.
  EXPECT_EQ(g.ctx.authoring.DC_Aspect, 0);
}

// A path that does not fit its field is not stored in another's place: nothing is
// written, the old file stays byte for byte, and the setting is named.
TEST(Settings, PathTooLongForItsFieldKeepsTheOldFile) {
  Fixture f;
  f.ctx.authoring.SmpEnable = 1;
  f.ctx.project.TemplatePath = "/media/t/VTS_01_1.VOB";
  ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
  const std::vector<uint8_t> old = testing::ReadBytes(f.path);
  EXPECT_EQ(UnstorableSetting(f.ctx).first, "");
  for (const std::string& bad : {"/" + std::string(259, 'a'), std::string("/a\0b", 4)}) {
    f.ctx.project.TemplatePath = bad;
    f.ctx.authoring.DC_Region = 1;
    EXPECT_EQ(UnstorableSetting(f.ctx), std::make_pair(std::string("TemplatePath"), bad));
    EXPECT_FALSE(WriteSettingsFile(f.ctx, f.path, f.home));
    EXPECT_EQ(testing::ReadBytes(f.path), old);
  }
  // 259 bytes fit with the terminating zero.
  f.ctx.project.TemplatePath = "/" + std::string(258, 'a');
  ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
  Fixture g;
  ReadSettingsFile(g.ctx, f.path);
  EXPECT_EQ(g.ctx.project.TemplatePath, f.ctx.project.TemplatePath);
}

// A write that fails at the open, the write or the close (a full disk, a short write)
// leaves the settings file as it was, byte for byte, or leaves none where there was none,
// and no temporary beside it.
TEST(Settings, FailedWriteKeepsTheOldFile) {
  struct Case {
    platform::IoOp op;
    platform::FaultKind kind;
  };
  const Case cases[] = {{platform::IoOp::Open, platform::FaultKind::Eio},
                        {platform::IoOp::Write, platform::FaultKind::NoSpace},
                        {platform::IoOp::Write, platform::FaultKind::Short},
                        {platform::IoOp::Close, platform::FaultKind::Eio}};
  for (bool had_file : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(c.op) << " kind "
                                        << static_cast<int>(c.kind) << " old file " << had_file);
      // A new fixture for each case gives it an empty folder and an Io without a fault left over
      // from the case before.
      Fixture f;
      std::vector<uint8_t> old;
      if (had_file) {
        f.ctx.authoring.DC_Region = 7;
        ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
        old = testing::ReadBytes(f.path);
        ASSERT_EQ(old.size(), kSettingsFileSize);
      }
      // Differs from the 7 saved before, so a write that got through would change the bytes
      // compared below.
      f.ctx.authoring.DC_Region = 3;
      // Set only after the first save, which has to succeed. The fault hits one call of the given
      // operation.
      f.ctx.io.InjectFault(c.op, 1, c.kind);
      EXPECT_FALSE(WriteSettingsFile(f.ctx, f.path, f.home));
      EXPECT_EQ(testing::FileExists(f.path), had_file);
      if (had_file) {
        EXPECT_EQ(testing::ReadBytes(f.path), old);
      }
      // A leftover temporary would make this 2 with an old file, or 1 without one.
      EXPECT_EQ(EntryCount(f.dir.path()), had_file ? 1u : 0u);
    }
  }
}

// The new file takes the old one's place with its permissions. A symbolic link at the
// settings name is neither written through nor replaced: the save fails.
TEST(Settings, TheNewFileTakesTheOldOnesPlace) {
  Fixture f;
  ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
  // Narrower than the usual mode of a new file, so finding 0600 after the second save shows that
  // the permissions were carried over.
  ASSERT_EQ(::chmod(f.path.c_str(), 0600), 0);
  ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
  struct stat st;
  ASSERT_EQ(::stat(f.path.c_str(), &st), 0);
  // The mask removes the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // symlink fails if the name is already taken, so the settings file has to go first.
  ASSERT_EQ(::unlink(f.path.c_str()), 0);

  const std::string victim = f.dir / "victim";
  testing::WriteText(victim, "keep");
  ASSERT_EQ(::symlink(victim.c_str(), f.path.c_str()), 0);
  EXPECT_FALSE(WriteSettingsFile(f.ctx, f.path, f.home));
  // The two entries are the link's target and the link itself, so the refused save left no
  // temporary.
  EXPECT_EQ(EntryCount(f.dir.path()), 2u);
  const std::vector<uint8_t> kept = testing::ReadBytes(victim);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
}

}  // namespace
}  // namespace brisalto::app
