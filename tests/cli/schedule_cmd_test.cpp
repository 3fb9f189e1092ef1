#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"
#include "vob/schedule_data.h"
#include "vob/schedule_gen.h"

namespace brisalto {
namespace {

using testing::Quote;

int Cli(const testing::TempDir& home, const std::string& args, std::string* out = nullptr,
        std::string* err = nullptr) {
  return testing::RunCommand(
      "BRISALTO_HOME=" + Quote(home.path()) + " " + Quote(BRISALTO_CLI) + " " + args, out, err);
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

}  // namespace
}  // namespace brisalto
