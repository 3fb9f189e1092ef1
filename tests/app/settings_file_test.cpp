#include "app/settings_file.h"

#include <gtest/gtest.h>

#include "app/context.h"
#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto::app {
namespace {

using testing::TempDir;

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
  EXPECT_EQ(f.ctx.InputFolder, f.dir.path());
  EXPECT_EQ(f.ctx.extraction.SourceFolder, f.dir.path());
  EXPECT_EQ(f.ctx.authoring.PlayerPath, "/usr/bin/xdg-open");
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
  EXPECT_EQ(SettingsList(g.ctx).size(), 25u);
}

TEST(Settings, ShortFileIsDeletedButItsCompleteFieldsStay) {
  Fixture f;
  f.ctx.authoring.CapBackColor = 4;
  f.ctx.extraction.MinIntervalIndex = 2;
  ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
  auto bytes = testing::ReadBytes(f.path);
  bytes.resize(1407);  // 1387 block bytes: every setting is still complete
  testing::WriteBytes(f.path, bytes);
  Fixture g;
  EXPECT_EQ(ReadSettingsFile(g.ctx, f.path), SettingsRead::Deleted);
  EXPECT_FALSE(testing::FileExists(f.path));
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
  EXPECT_EQ(g.ctx.authoring.DC_Aspect, 0);
}

TEST(Settings, PathTooLongForItsFieldIsNotStored) {
  Fixture f;
  f.ctx.project.TemplatePath = "/" + std::string(259, 'a');
  ASSERT_TRUE(WriteSettingsFile(f.ctx, f.path, f.home));
  Fixture g;
  g.ctx.project.TemplatePath = "changed";
  ReadSettingsFile(g.ctx, f.path);
  EXPECT_EQ(g.ctx.project.TemplatePath, "/home/u/SAMPLE/VTS_01_1.VOB");
}

TEST(Settings, FailedWriteLeavesNoFile) {
  for (auto op : {platform::IoOp::Write, platform::IoOp::Close}) {
    Fixture f;
    f.ctx.io.InjectFault(op, op == platform::IoOp::Write ? 3 : 1, platform::FaultKind::NoSpace);
    EXPECT_FALSE(WriteSettingsFile(f.ctx, f.path, f.home));
    EXPECT_FALSE(testing::FileExists(f.path));
  }
}

}  // namespace
}  // namespace brisalto::app
