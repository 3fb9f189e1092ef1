// The command line against a real file system that fills up: a small tmpfs as the output
// folder. Both commands end with the write-error message and exit status 1, and what
// they wrote stays as far as it got. Needs the right to mount; skipped otherwise.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs.h"
#include "reliability_support.h"
#include "text/messages.h"

namespace brisalto::reliability {
namespace {

using testing::Quote;
using testing::RunCommand;

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = dir_.path() + "disk";
    ::mkdir(disk_.c_str(), 0755);
    ::mkdir((dir_.path() + "home").c_str(), 0700);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                   << "): the full file system is not tried";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
  }
  int Run(const std::string& args, std::string* err) {
    std::string out;
    return RunCommand("BRISALTO_LANG=ja BRISALTO_HOME=" + Quote(dir_.path() + "home") +
                          " " BRISALTO_CLI " " + args,
                      &out, err);
  }

  testing::TempDir dir_;
  std::string disk_;
  bool mounted_ = false;
};

TEST_F(FullDisk, AuthorEndsWithTheWriteError) {
  const std::string track = dir_.path() + "track.wav";
  testing::WriteBytes(track,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 3.0, 0.3)));
  std::string err;
  EXPECT_EQ(Run("author --yes -o " + Quote(disk_ + "/VIDEO_TS") + " " + Quote(track), &err), 1);
  EXPECT_NE(
      err.find("エラー: " + std::string(text::BuildResultMessage(16, text::Language::Japanese))),
      std::string::npos)
      << err;
  const auto vob = platform::FileSize(disk_ + "/VIDEO_TS/VTS_01_1.VOB");
  ASSERT_TRUE(vob.has_value());
  EXPECT_GT(*vob, 0u);
  EXPECT_LE(*vob, 256u * 1024);
  EXPECT_FALSE(platform::FileSize(disk_ + "/VIDEO_TS/VIDEO_TS.IFO").has_value());
}

TEST_F(FullDisk, ExtractEndsWithTheWriteError) {
  ExtractionBench source;
  source.MakeSource(1, 400);  // 800 KB of audio
  std::string err;
  EXPECT_EQ(
      Run("extract --yes -o " + Quote(disk_ + "/out") + " " + Quote(source.sources.InputFiles[0]),
          &err),
      1);
  EXPECT_NE(err.find("情報: " +
                     std::string(text::Text(text::Msg::TrackWriteError, text::Language::Japanese))),
            std::string::npos)
      << err;
  const auto track = platform::FileSize(disk_ + "/out/Track001.wav");
  ASSERT_TRUE(track.has_value());
  EXPECT_LE(*track, 256u * 1024);
}

// The shell's file size limit (ulimit -f) fails the write that
// passes it: each command ends with its write error, not killed by SIGXFSZ half way.
TEST(FileSizeLimit, EndsEachCommandWithItsWriteError) {
  testing::TempDir dir;
  ::mkdir((dir.path() + "home").c_str(), 0700);
  const std::string track = dir.path() + "track.wav";
  testing::WriteBytes(track,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 3.0, 0.3)));
  ExtractionBench source;
  source.MakeSource(1, 400);  // 800 KB of audio
  const std::string vob = Quote(source.sources.InputFiles[0]);
  struct Case {
    const char* what;
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"author", "author --yes -o " + Quote(dir.path() + "vts") + " " + Quote(track),
       "エラー: " + std::string(text::BuildResultMessage(16, text::Language::Japanese))},
      {"extract", "extract --yes -o " + Quote(dir.path() + "wav") + " " + vob,
       "情報: " + std::string(text::Text(text::Msg::TrackWriteError, text::Language::Japanese))},
      {"extract into FLAC",
       "extract --yes --format flac -o " + Quote(dir.path() + "flac") + " " + vob,
       "情報: " + std::string(text::Text(text::Msg::TrackWriteError, text::Language::Japanese))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out, err;
    const int rc =
        RunCommand("ulimit -f 8; BRISALTO_LANG=ja BRISALTO_HOME=" + Quote(dir.path() + "home") +
                       " " BRISALTO_CLI " " + c.args,
                   &out, &err);
    EXPECT_EQ(rc, 1) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace brisalto::reliability
