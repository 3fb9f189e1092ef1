// Material longer than the built-in schedule covers: --long makes the extension schedule
// in memory and gives the volume the schedule file gives, and every refusal for length
// says so. The long WAVE files are sparse: a header and a length, zeros on reading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

std::string Cli(const TempDir& home) {
  return "BRISALTO_LANG=en BRISALTO_HOME=" + Quote(home.path()) + " " BRISALTO_CLI " ";
}

// A PCM WAVE of `seconds` at 48 kHz stereo with `bits` per sample, its data all zeros.
std::string SilentWave(const TempDir& dir, const std::string& name, double seconds,
                       uint16_t bits = 16) {
  const uint32_t align = 2u * bits / 8u;
  const auto data = static_cast<uint32_t>(seconds * 48000) * align;
  std::vector<uint8_t> h(44, 0);
  std::copy_n("RIFF", 4, h.begin());
  PutLe32(h.data(), 4, data + 36);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  PutLe32(h.data(), 16, 16);
  PutLe16(h.data(), 20, 1);
  PutLe16(h.data(), 22, 2);
  PutLe32(h.data(), 24, 48000);
  PutLe32(h.data(), 28, 48000 * align);
  PutLe16(h.data(), 32, static_cast<uint16_t>(align));
  PutLe16(h.data(), 34, bits);
  std::copy_n("data", 4, h.begin() + 36);
  PutLe32(h.data(), 40, data);
  const std::string path = dir / name;
  testing::WriteBytes(path, h);
  EXPECT_EQ(::truncate(path.c_str(), 44 + static_cast<off_t>(data)), 0);
  return path;
}

TEST(LongMaterial, LongGivesTheVolumeOfTheScheduleFileWithoutWritingIt) {
  TempDir home, work;
  const std::string wave = SilentWave(work, "concert.wav", 1231);
  std::string out, err;
  ASSERT_EQ(
      RunCommand(Cli(home) + "--yes -q author --long -o " + Quote(work / "a") + " " + Quote(wave),
                 &out, &err),
      0)
      << err;
  EXPECT_FALSE(std::filesystem::exists(home / "BRISALTO.EXT"));

  ASSERT_EQ(RunCommand(Cli(home) + "schedule --extended -o " + Quote(home / "BRISALTO.EXT")), 0);
  ASSERT_EQ(RunCommand(Cli(home) + "--yes -q author -o " + Quote(work / "b") + " " + Quote(wave),
                       &out, &err),
            0)
      << err;
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(work / "a")) {
    const std::string name = e.path().filename();
    EXPECT_EQ(RunCommand("cmp -s " + Quote(e.path()) + " " + Quote(work / "b/" + name)), 0) << name;
    ++files;
  }
  EXPECT_EQ(files, 5);  // VIDEO_TS.IFO/.BUP, VTS_01_0.IFO/.BUP, VTS_01_1.VOB
  std::filesystem::remove_all(work / "a");
  std::filesystem::remove_all(work / "b");
}

// A single track, an imported one (judged by its 48 kHz copy, not for its form) and a
// gapless title: each refusal for length names --long; with it the files pass.
TEST(LongMaterial, EveryLengthRefusalNamesLong) {
  TempDir home, work;
  const std::string single = SilentWave(work, "single.wav", 1231);
  const std::string deep = SilentWave(work, "deep.wav", 1231, 24);
  const std::string side_a = SilentWave(work, "a.wav", 660),
                    side_b = SilentWave(work, "b.wav", 660);
  struct Case {
    const char* what;
    std::string args;
    const char* refusal;
  };
  const Case cases[] = {
      {"single", Quote(single), "(a WAVE of 20 minutes or more)"},
      {"imported", "--import " + Quote(deep), "(a WAVE of 20 minutes or more)"},
      {"gapless", "--gapless " + Quote(side_a) + " " + Quote(side_b),
       "A gapless title is too long (its tracks together up to 20 min 30 s)."},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(
        RunCommand(Cli(home) + "--yes author -o " + Quote(work / "v") + " " + c.args, &out, &err),
        1)
        << c.what;
    EXPECT_NE(err.find(c.refusal), std::string::npos) << c.what << err;
    EXPECT_NE(err.find("hint: for tracks over 20 min 30 s, give --long"), std::string::npos)
        << c.what << err;
    EXPECT_EQ(err.find("--import takes it"), std::string::npos) << c.what << err;
  }
  // The files themselves pass with --long: the probe of every input comes before the
  // output folder, which then stops the run.
  testing::WriteBytes(work / "file", {1});
  for (const Case& c : {cases[0], cases[1]}) {
    std::string out, err;
    EXPECT_EQ(
        RunCommand(Cli(home) + "--yes author --long -o " + Quote(work / "file/v") + " " + c.args,
                   &out, &err),
        1)
        << c.what;
    EXPECT_NE(err.find("The output folder cannot be created."), std::string::npos) << c.what << err;
  }
}

}  // namespace
}  // namespace brisalto
