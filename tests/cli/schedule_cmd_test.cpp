#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"
#include "vob/schedule_data.h"
#include "vob/schedule_gen.h"

namespace brisalto {
namespace {

using testing::Quote;

int Cli(const testing::TempDir& home, const std::string& args, std::string* out = nullptr,
        std::string* err = nullptr) {
  // The command line's English texts are the ones pinned here.
  return testing::RunCommand("BRISALTO_LANG=en BRISALTO_HOME=" + Quote(home.path()) + " " +
                                 Quote(BRISALTO_CLI) + " " + args,
                             out, err);
}

TEST(ScheduleCommand, WritesTheBuiltInAndTheExtendedSchedule) {
  testing::TempDir home;
  std::string out;
  ASSERT_EQ(Cli(home, "schedule -o " + Quote(home / "builtin.ext"), &out), 0);
  EXPECT_EQ(testing::ReadBytes(home / "builtin.ext"), vob::GenerateSchedule(vob::kBuiltInSchedule));
  EXPECT_NE(out.find("1260590 bytes, 1453 VOBUs"), std::string::npos) << out;

  ASSERT_EQ(Cli(home, "schedule --extended -o " + Quote(home / "BRISALTO.EXT")), 0);
  std::vector<uint8_t> ext = testing::ReadBytes(home / "BRISALTO.EXT");
  EXPECT_EQ(ext, vob::GenerateSchedule(vob::kExtendedSchedule));
  EXPECT_LT(ext.size(), vob::kMaxScheduleFileBytes);
}

TEST(ScheduleCommand, UsageErrorsAndAnUnwritableFile) {
  testing::TempDir home;
  std::string err;
  EXPECT_EQ(Cli(home, "schedule", nullptr, &err), 2);
  EXPECT_EQ(Cli(home, "schedule -o", nullptr, &err), 2);
  EXPECT_EQ(Cli(home, "schedule --long -o x", nullptr, &err), 2);
  EXPECT_EQ(Cli(home, "schedule -o " + Quote(home / "no/such/folder/x.ext"), nullptr, &err), 1);
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
}

// A write that stops half-way (here a file size limit, as a full disk would) leaves the
// schedule that was there as it was: never a partial one under the name, which would lift
// the track length limit with too short a schedule.
TEST(ScheduleCommand, AFailedWriteKeepsTheOldFile) {
  testing::TempDir home, work;
  const std::string file = work / "BRISALTO.EXT";
  ASSERT_EQ(Cli(home, "schedule -o " + Quote(file)), 0);
  const std::vector<uint8_t> old = testing::ReadBytes(file);
  std::string err;
  // 1 MB at most per file; the extended schedule is about 10 MB.
  EXPECT_EQ(testing::RunCommand("trap '' XFSZ; ulimit -f 2048; BRISALTO_LANG=en BRISALTO_HOME=" +
                                    Quote(home.path()) + " " + Quote(BRISALTO_CLI) +
                                    " schedule --extended -o " + Quote(file),
                                nullptr, &err),
            1);
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
  EXPECT_EQ(testing::ReadBytes(file), old);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(work.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "a temporary file was left";
}

// A zero-filled BRISALTO.EXT is not the schedule: the command line says so in one line
// and a short track gets a short VOB, not one of 256 MB. The generated extension schedule
// is taken without a word.
TEST(ScheduleCommand, AnUnsoundScheduleFileIsRefusedWithOneLine) {
  testing::TempDir home, work;
  const std::string wave = work / "a.wav";
  testing::WriteBytes(wave,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.5, 0.25)));
  testing::WriteBytes(home / "BRISALTO.EXT", std::vector<uint8_t>(10 << 20, 0));
  std::string out, err;
  ASSERT_EQ(
      Cli(home, "author --yes -o " + Quote(work / "VIDEO_TS") + " " + Quote(wave), &out, &err), 0)
      << err;
  const std::string line =
      "brisalto: BRISALTO.EXT is not used (no first NAV pack with SCR 0 at byte 0); the built-in "
      "schedule applies\n";
  EXPECT_EQ(err.substr(0, line.size()), line) << err;
  EXPECT_LT(testing::ReadBytes(work / "VIDEO_TS/VTS_01_1.VOB").size(), 1u << 20);

  ASSERT_EQ(Cli(home, "schedule --extended -o " + Quote(home / "BRISALTO.EXT")), 0);
  ASSERT_EQ(Cli(home, "settings", &out, &err), 0);
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace brisalto
