// Outside input that is not a regular file: a FIFO nobody writes to, or a device that
// never ends. Every kind of input ends the command with its message at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

struct SpecialCase {
  const char* what;
  // The arguments after "brisalto"; {fifo} is the FIFO's path, {wave} a good track,
  // {out} the output folder.
  std::string args;
  const char* fifo_name;
  int exit_code;
};

std::string Fill(std::string s, const std::string& key, const std::string& value) {
  for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
  return s;
}

TEST(SpecialInput, AFifoOfEveryKindEndsWithAMessage) {
  const SpecialCase cases[] = {
      {"WAVE input", "author --yes -o {out} {fifo}", "in.wav", 1},
      {"template", "author --yes -o {out} --template {fifo} {wave}", "VTS_01_1.VOB", 1},
      {"extraction source", "extract --yes -o {out} {fifo}", "VTS_01_1.VOB", 1},
      {"title set IFO", "extract --yes -o {out} --split chapters {fifo}", "VTS_01_0.IFO", 1},
      {"probe", "probe {fifo}", "in.wav", 1},
  };
  for (const SpecialCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home, work;
    ASSERT_EQ(::mkdir((work / "src").c_str(), 0755), 0);
    const std::string fifo = work / "src/" + c.fifo_name;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string wave = work / "a.wav";
    testing::WriteBytes(
        wave, testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.2, 0.25)));
    std::string args = Fill(c.args, "{fifo}", Quote(fifo));
    args = Fill(args, "{wave}", Quote(wave));
    args = Fill(args, "{out}", Quote(work / "out"));
    // A hang is cut by the timeout (exit 124), so it shows as a wrong exit status.
    const auto start = std::chrono::steady_clock::now();
    std::string out, err;
    const int rc = RunCommand(
        "BRISALTO_HOME=" + Quote(home.path()) + " timeout -s KILL 10 " + BRISALTO_CLI " " + args,
        &out, &err);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(rc, c.exit_code) << err;
    EXPECT_FALSE(err.empty() && out.empty());
    EXPECT_LT(elapsed, std::chrono::seconds(1));
  }
}

TEST(SpecialInput, AnEndlessDeviceAsCaptionFileIsNotRead) {
  // A caption file that cannot be opened means no subtitles: the build goes on.
  TempDir home, work;
  const std::string wave = work / "a.wav";
  testing::WriteBytes(wave,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.2, 0.25)));
  ASSERT_EQ(::symlink("/dev/zero", (work / "a.atr").c_str()), 0);
  std::string out, err;
  const int rc = RunCommand("BRISALTO_HOME=" + Quote(home.path()) + " timeout -s KILL 10 " +
                                BRISALTO_CLI " author --yes --subtitles -o " + Quote(work / "out") +
                                " " + Quote(wave),
                            &out, &err);
  EXPECT_EQ(rc, 0) << err;
  EXPECT_TRUE(testing::FileExists(work / "out/VIDEO_TS/VIDEO_TS.IFO") ||
              testing::FileExists(work / "out/VIDEO_TS.IFO"))
      << out;
}

}  // namespace
}  // namespace brisalto
