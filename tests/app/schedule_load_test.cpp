#include "app/schedule_load.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/context.h"
#include "app/settings_file.h"
#include "support/test_support.h"
#include "vob/schedule.h"
#include "vob/schedule_data.h"
#include "vob/schedule_gen.h"

namespace brisalto::app {
namespace {

// The schedule in use, as bytes.
std::vector<uint8_t> InUse(const Context& c) {
  // Copied out, so a comparison does not depend on the Context's own storage staying in place.
  const auto b = c.schedule.Bytes();
  return {b.begin(), b.end()};
}

const std::vector<uint8_t>& ExtendedSchedule() {
  // Generated once, on first use, and shared by the tests. It is const for that reason; a test
  // that needs a damaged schedule changes a copy.
  static const std::vector<uint8_t> bytes = vob::GenerateSchedule(vob::kExtendedSchedule);
  return bytes;
}

class ScheduleChoice : public ::testing::Test {
 protected:
  // ChooseSchedule looks for the file in ProgramFolder, so this has to be set before a test calls
  // it. ExtPath names the file in the same folder.
  ScheduleChoice() { ctx.project.ProgramFolder = dir.path(); }
  std::string ExtPath() const { return dir / "BRISALTO.EXT"; }
  testing::TempDir dir;
  Context ctx;
};

TEST_F(ScheduleChoice, WithoutAFileTheBuiltInScheduleIsGenerated) {
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 0);
  EXPECT_EQ(InUse(ctx), vob::GenerateSchedule(vob::kBuiltInSchedule));
  EXPECT_EQ(ctx.schedule.Bytes().size(), 1260590u);
}

// The generated extension schedule is the schedule; a file that does not follow the
// schedule rules is not: a zero-filled one, one cut short or lengthened, one with a
// damaged entry, one for too little audio. The built-in schedule stands then, and the
// reason names what is wrong.
TEST_F(ScheduleChoice, OnlyASoundScheduleFileIsTaken) {
  const std::vector<uint8_t>& good = ExtendedSchedule();
  testing::WriteBytes(ExtPath(), good);
  ctx.language = text::Language::English;  // the reasons below, as the command line words them
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 1);
  EXPECT_EQ(InUse(ctx), good);
  EXPECT_EQ(ctx.schedule.FileRefused, "");

  auto damaged = [&](size_t offset, uint8_t x) {
    std::vector<uint8_t> b = good;
    b.at(offset) ^= x;
    return b;
  };
  // Offsets: the first audio entry follows the first NAV entry and three whole packs.
  const size_t first_audio = vob::kFirstNavEntry + 3 * vob::kPackEntry;
  const size_t second_nav = first_audio + 87 * vob::kAudioEntry;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"zero-filled", std::vector<uint8_t>(good.size(), 0), "no first NAV pack"},
      {"one byte", {0x80}, "cut short"},
      {"cut", std::vector<uint8_t>(good.begin(), good.end() - 3), "cut short"},
      {"one more byte", good, "cut short"},
      {"short of audio", vob::GenerateSchedule({600 * vob::kAudioBytesPerSecond}), "600 s only"},
      {"no VOBU more", vob::GenerateSchedule({vob::kExtendedSchedule.audio_bytes}),
       "no VOBU after"},
      {"audio PTS", damaged(first_audio + 500 * vob::kAudioEntry + 7, 0x02), "audio PTS"},
      {"SCR step", damaged(first_audio + 900 * vob::kAudioEntry + 1, 0x40), "SCR"},
      {"SCR extension", damaged(first_audio + 900 * vob::kAudioEntry + 3, 0x10), "SCR"},
      {"picture pack", damaged(vob::kFirstNavEntry + vob::kPackEntry + 7, 0x01), "picture pack"},
      {"vobu_ea", damaged(second_nav + 23, 0x01), "vobu_ea"},
      {"vobu_s_ptm", damaged(second_nav + 7, 0x01), "start or end time"},
      {"c_eltm", damaged(second_nav + 15, 0x01), "elapsed time"},
      {"nv_pck_scr", damaged(second_nav + 19, 0x01), "own SCR"},
      {"audio as a NAV", damaged(first_audio + 40 * vob::kAudioEntry, 0x80), ""},
  };
  cases[3].bytes.push_back(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(ExtPath(), c.bytes);
    ChooseSchedule(ctx);
    EXPECT_EQ(ctx.ExeDataEnable(), 0);
    EXPECT_EQ(ctx.schedule.Bytes().size(), 1260590u);
    EXPECT_NE(ctx.schedule.FileRefused.find(c.reason), std::string::npos)
        << ctx.schedule.FileRefused;
    EXPECT_EQ(ctx.schedule.FileRefused.find('\n'), std::string::npos);
  }
}

TEST_F(ScheduleChoice, AnEmptyFileOrAFolderLeavesTheBuiltInSchedule) {
  testing::WriteBytes(ExtPath(), {});
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 0);
  EXPECT_EQ(ctx.schedule.Bytes().size(), 1260590u);

  // The empty file has to go first, because a folder cannot be created under a name that a file
  // still holds.
  std::filesystem::remove(ExtPath());
  std::filesystem::create_directory(ExtPath());
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 0);
  EXPECT_EQ(ctx.schedule.Bytes().size(), 1260590u);
}

TEST_F(ScheduleChoice, AnOversizeFileIsReadUpToTheBufferSize) {
  {
    std::ofstream f(ExtPath(), std::ios::binary);
    f.put('\x80');
    // Puts 0x5A at the last index that is read and 0xA5 right after it, so the last byte read
    // shows exactly where reading stopped.
    f.seekp(vob::kMaxScheduleFileBytes - 1);
    f.put('\x5A');  // the last byte that fits
    f.put('\xA5');  // one too many
  }
  // The block above closes the stream first; otherwise bytes still in its buffer could reach the
  // file after the resize.
  std::filesystem::resize_file(ExtPath(), 12 * 1024 * 1024);  // sparse beyond
  std::vector<uint8_t> read;
  // Too much data is not a read error: the call succeeds and delivers the part that fits.
  ASSERT_TRUE(ReadScheduleFile(ctx.io, ExtPath(), read));
  ASSERT_EQ(read.size(), vob::kMaxScheduleFileBytes);
  EXPECT_EQ(read.front(), 0x80);
  EXPECT_EQ(read.back(), 0x5A);
}

TEST_F(ScheduleChoice, AReadErrorIsNotTakenForTheEndOfTheFile) {
  testing::WriteBytes(ExtPath(), ExtendedSchedule());
  ctx.io.InjectFault(platform::IoOp::Read, 2);  // after the first megabyte
  // The part read before the fault has to be dropped. Taking the error for the end of the file
  // would pass a shortened schedule on to the checks.
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 0);
  EXPECT_EQ(ctx.schedule.Bytes().size(), 1260590u);

  ctx.io.ClearFaults();
  ctx.io.InjectFault(platform::IoOp::Open, 1);
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 0);

  ctx.io.ClearFaults();
  // The same file without a fault is accepted, so the refusals above came from the faults alone.
  ChooseSchedule(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 1);
  EXPECT_EQ(InUse(ctx), ExtendedSchedule());
}

// The long-tracks setting makes the extension schedule in memory when no file was taken
// (the bytes the file would hold) and leaves a file's schedule alone; turned off, the
// generated one gives way to the built-in schedule again.
TEST_F(ScheduleChoice, TheLongTracksSettingGeneratesTheExtensionSchedule) {
  ChooseSchedule(ctx);
  ctx.authoring.LongTracks = true;
  UseLongTracksSetting(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 1);
  EXPECT_EQ(InUse(ctx), ExtendedSchedule());
  EXPECT_FALSE(std::filesystem::exists(ExtPath()));
  UseLongTracksSetting(ctx);  // nothing changes
  EXPECT_EQ(ctx.ExeDataEnable(), 1);
  ctx.authoring.LongTracks = false;
  UseLongTracksSetting(ctx);
  EXPECT_EQ(ctx.ExeDataEnable(), 0);
  EXPECT_EQ(InUse(ctx), vob::GenerateSchedule(vob::kBuiltInSchedule));

  // A file's schedule stands with the setting on and off.
  testing::WriteBytes(ExtPath(), ExtendedSchedule());
  ChooseSchedule(ctx);
  for (bool on : {true, false}) {
    ctx.authoring.LongTracks = on;
    UseLongTracksSetting(ctx);
    EXPECT_EQ(ctx.ExeDataEnable(), 1) << on;
    EXPECT_EQ(InUse(ctx), ExtendedSchedule()) << on;
  }
}

TEST(StartUpSchedule, StartUpLoadsTheProgramFoldersScheduleFile) {
  testing::TempDir dir;
  const char* old = std::getenv("BRISALTO_HOME");
  // Copied because setenv may invalidate the pointer that getenv returned. Afterwards old serves
  // only to tell whether the variable was set.
  std::string saved = old ? old : "";
  ::setenv("BRISALTO_HOME", dir.path().c_str(), 1);
  const std::vector<uint8_t>& ext = ExtendedSchedule();
  testing::WriteBytes(dir / "BRISALTO.EXT", ext);
  Context with_file;
  std::string error;
  ASSERT_TRUE(StartUp(with_file, &error)) << error;
  EXPECT_EQ(with_file.ExeDataEnable(), 1);
  EXPECT_EQ(InUse(with_file), ext);

  std::filesystem::remove(dir / "BRISALTO.EXT");
  // A fresh Context, so nothing from the first start can be carried over.
  Context without;
  ASSERT_TRUE(StartUp(without, &error)) << error;
  EXPECT_EQ(without.ExeDataEnable(), 0);
  EXPECT_EQ(without.schedule.Bytes().size(), 1260590u);
  // A variable that was not set before is removed rather than left with a value, so later tests in
  // the same process find the environment as it was.
  if (old) {
    ::setenv("BRISALTO_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("BRISALTO_HOME");
  }
}

}  // namespace
}  // namespace brisalto::app
