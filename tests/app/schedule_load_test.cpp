#include "app/schedule_load.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/context.h"
#include "app/settings_file.h"
#include "support/test_support.h"
#include "vob/schedule_data.h"
#include "vob/schedule_gen.h"

namespace brisalto::app {
namespace {

class ScheduleChoice : public ::testing::Test {
 protected:
  ScheduleChoice() { ctx.project.ProgramFolder = dir.path(); }
  std::string ExtPath() const { return dir / "BRISALTO.EXT"; }
  testing::TempDir dir;
  Context ctx;
};

TEST_F(ScheduleChoice, WithoutAFileTheBuiltInScheduleIsGenerated) {
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 0);
  EXPECT_EQ(ctx.schedule.bytes, vob::GenerateSchedule(vob::kBuiltInSchedule));
  EXPECT_EQ(ctx.schedule.bytes.size(), 1260590u);
}

TEST_F(ScheduleChoice, AnyByteReadMakesTheFileTheSchedule) {
  testing::WriteBytes(ExtPath(), {0x80});
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 1);
  EXPECT_EQ(ctx.schedule.bytes, std::vector<uint8_t>{0x80});
}

TEST_F(ScheduleChoice, AnEmptyFileOrAFolderLeavesTheBuiltInSchedule) {
  testing::WriteBytes(ExtPath(), {});
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 0);
  EXPECT_EQ(ctx.schedule.bytes.size(), 1260590u);

  std::filesystem::remove(ExtPath());
  std::filesystem::create_directory(ExtPath());
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 0);
  EXPECT_EQ(ctx.schedule.bytes.size(), 1260590u);
}

TEST_F(ScheduleChoice, AnOversizeFileIsTakenUpToTheBufferSize) {
  {
    std::ofstream f(ExtPath(), std::ios::binary);
    f.put('\x80');
    f.seekp(vob::kMaxScheduleFileBytes - 1);
    f.put('\x5A');  // the last byte that fits
    f.put('\xA5');  // one too many
  }
  std::filesystem::resize_file(ExtPath(), 12 * 1024 * 1024);  // sparse beyond
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 1);
  ASSERT_EQ(ctx.schedule.bytes.size(), vob::kMaxScheduleFileBytes);
  EXPECT_EQ(ctx.schedule.bytes.front(), 0x80);
  EXPECT_EQ(ctx.schedule.bytes.back(), 0x5A);
}

TEST_F(ScheduleChoice, AReadErrorIsNotTakenForTheEndOfTheFile) {
  testing::WriteBytes(ExtPath(), std::vector<uint8_t>(3 << 20, 0x80));
  ctx.io.InjectFault(platform::IoOp::Read, 2);  // after the first megabyte
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 0);
  EXPECT_EQ(ctx.schedule.bytes.size(), 1260590u);

  ctx.io.ClearFaults();
  ctx.io.InjectFault(platform::IoOp::Open, 1);
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 0);

  ctx.io.ClearFaults();
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 1);
  EXPECT_EQ(ctx.schedule.bytes.size(), 3u << 20);
}

TEST(StartUpSchedule, StartUpLoadsTheProgramFoldersScheduleFile) {
  testing::TempDir dir;
  const char* old = std::getenv("BRISALTO_HOME");
  std::string saved = old ? old : "";
  ::setenv("BRISALTO_HOME", dir.path().c_str(), 1);
  std::vector<uint8_t> ext = vob::GenerateSchedule({600 * vob::kAudioBytesPerSecond});
  testing::WriteBytes(dir / "BRISALTO.EXT", ext);
  Context with_file;
  std::string error;
  ASSERT_TRUE(StartUp(with_file, &error)) << error;
  EXPECT_EQ(with_file.ExeDataEnable(), 1);
  EXPECT_EQ(with_file.schedule.bytes, ext);

  std::filesystem::remove(dir / "BRISALTO.EXT");
  Context without;
  ASSERT_TRUE(StartUp(without, &error)) << error;
  EXPECT_EQ(without.ExeDataEnable(), 0);
  EXPECT_EQ(without.schedule.bytes.size(), 1260590u);
  if (old) {
    ::setenv("BRISALTO_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("BRISALTO_HOME");
  }
}

}  // namespace
}  // namespace brisalto::app
