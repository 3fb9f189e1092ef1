// A 180-minute 48 kHz track authored with the extension schedule through the command
// line: the VOB split into files of 524,287 sectors, the VOBU pointers of every NAV pack
// across the files, and the peak resident size of the run against a 10-minute one (it
// must stay flat). The track is sparse: silence with a short tone every ten minutes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "platform/fs.h"
#include "support/test_support.h"
#include "vob/pack.h"

extern char** environ;

namespace brisalto {
namespace {

constexpr uint64_t kBytesPerSecond = 192000;
constexpr uint64_t kFileSectors = 524287;

// A WAVE file of `seconds` at 48 kHz: holes of silence, a 1-second tone every 600 s.
void SparseTrack(const std::string& path, uint64_t seconds) {
  const uint64_t data = seconds * kBytesPerSecond;
  std::vector<uint8_t> head = testing::MakeWave(48000, 2, 16, {});
  PutLe32(head.data(), 4, static_cast<uint32_t>(data + 36));
  PutLe32(head.data(), 40, static_cast<uint32_t>(data));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  const std::vector<int16_t> tone = testing::StereoSine(48000, 1000, 1.0, 0.25);
  for (uint64_t at = 0; at < seconds; at += 600) {
    const off_t offset = static_cast<off_t>(44 + at * kBytesPerSecond);
    ASSERT_EQ(::pwrite(fd, tone.data(), tone.size() * 2, offset),
              static_cast<ssize_t>(tone.size() * 2));
  }
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(44 + data)), 0);
  ::close(fd);
}

// Runs the command line with BRISALTO_HOME = home; its exit status and peak resident
// size in kB.
int RunCli(const std::string& home, std::vector<std::string> args, long& max_rss_kb) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("BRISALTO_HOME=", 0) != 0) env_strings.push_back(*e);
  env_strings.push_back("BRISALTO_HOME=" + home);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), BRISALTO_CLI);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawn(&pid, BRISALTO_CLI, &actions, nullptr, argv.data(), envp.data()) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return -1;
  max_rss_kb = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Nav {
  uint64_t sector;  // in the title set, across its files
  std::vector<uint8_t> pack;
};

TEST(LongTitle, HundredAndEightyMinutesSplitIntoGigabyteFilesWithFlatMemory) {
  testing::TempDir home, work;
  long rss = 0;
  ASSERT_EQ(RunCli(home.path(), {"schedule", "--extended", "-o", home / "BRISALTO.EXT"}, rss), 0);

  // The reference: ten minutes.
  SparseTrack(work / "short.wav", 600);
  long short_rss = 0;
  ASSERT_EQ(RunCli(home.path(), {"author", "--yes", "-o", work / "SHORT_TS", work / "short.wav"},
                   short_rss),
            0);

  SparseTrack(work / "long.wav", 180 * 60);
  long long_rss = 0;
  ASSERT_EQ(RunCli(home.path(), {"author", "--yes", "-o", work / "VIDEO_TS", work / "long.wav"},
                   long_rss),
            0);
  std::printf("peak resident size: 10 minutes %ld kB, 180 minutes %ld kB\n", short_rss, long_rss);
  RecordProperty("peak_rss_kb_10min", std::to_string(short_rss));
  RecordProperty("peak_rss_kb_180min", std::to_string(long_rss));
  EXPECT_LT(long_rss, short_rss + 16 * 1024) << "memory grows with the length of the track";

  // The files: each full one exactly 524,287 sectors, the last one the rest.
  const std::string ts = work / "VIDEO_TS/";
  std::vector<uint64_t> files;
  for (int m = 1; m <= 9; ++m) {
    auto size = platform::FileSize(ts + "VTS_01_" + std::to_string(m) + ".VOB");
    if (!size) break;
    ASSERT_EQ(*size % 2048, 0u);
    files.push_back(*size / 2048);
  }
  ASSERT_GE(files.size(), 2u) << "a 180-minute title fills more than one file";
  for (size_t i = 0; i + 1 < files.size(); ++i) EXPECT_EQ(files[i], kFileSectors) << i + 1;
  EXPECT_GT(files.back(), 0u);
  EXPECT_LE(files.back(), kFileSectors);
  uint64_t total = 0;
  for (uint64_t f : files) total += f;
  const double seconds = 180 * 60;
  EXPECT_GT(total * 2048.0, seconds * kBytesPerSecond);

  // Every NAV pack, following vobu_ea from the first: its own sector numbers, and every
  // pointer of its VOBU search information on another NAV pack, across the files.
  std::vector<int> fds;
  for (size_t m = 0; m < files.size(); ++m)
    fds.push_back(::open((ts + "VTS_01_" + std::to_string(m + 1) + ".VOB").c_str(), O_RDONLY));
  auto read_pack = [&](uint64_t s, std::vector<uint8_t>& p) {
    p.resize(2048);
    const size_t m = s / kFileSectors;
    return m < fds.size() &&
           ::pread(fds[m], p.data(), 2048, static_cast<off_t>((s % kFileSectors) * 2048)) == 2048;
  };
  std::vector<Nav> navs;
  std::set<uint64_t> nav_sectors;
  for (uint64_t s = 0; s < total;) {
    Nav n{s, {}};
    ASSERT_TRUE(read_pack(s, n.pack)) << s;
    ASSERT_EQ(GetBe32(n.pack.data(), 14), 0x000001BBu) << "no NAV pack at sector " << s;
    EXPECT_EQ(GetBe32(n.pack.data(), vob::nav::kPciLbn), s);
    EXPECT_EQ(GetBe32(n.pack.data(), vob::nav::kDsiLbn), s);
    const uint32_t ea = GetBe32(n.pack.data(), vob::nav::kVobuEa);
    nav_sectors.insert(s);
    navs.push_back(std::move(n));
    s += uint64_t{ea} + 1;
    ASSERT_LE(s, total);
  }
  for (int fd : fds) ::close(fd);
  EXPECT_GT(navs.size(), 12000u);
  bool crossed = false;
  for (size_t v = 0; v < navs.size(); ++v) {
    const uint8_t* p = navs[v].pack.data();
    const uint64_t s = navs[v].sector;
    const uint32_t next = GetBe32(p, 0x541), prev = GetBe32(p, 0x545);
    if (v + 1 < navs.size()) {
      EXPECT_EQ(next, 0x80000000u | static_cast<uint32_t>(navs[v + 1].sector - s)) << s;
      if (s / kFileSectors != navs[v + 1].sector / kFileSectors) crossed = true;
    } else {
      EXPECT_EQ(next, 0x3FFFFFFFu);
    }
    if (v > 0) {
      EXPECT_EQ(prev, 0x80000000u | static_cast<uint32_t>(s - navs[v - 1].sector)) << s;
    }
    for (int k = 0; k < 19; ++k) {
      const uint32_t fwd = GetBe32(p, 0x53D - 4 * k), bwd = GetBe32(p, 0x549 + 4 * k);
      if ((fwd & 0x3FFFFFFF) != 0x3FFFFFFF) {
        EXPECT_TRUE(nav_sectors.count(s + (fwd & 0x3FFFFFFF))) << s << " forward " << k;
      }
      if ((bwd & 0x3FFFFFFF) != 0x3FFFFFFF) {
        EXPECT_TRUE(nav_sectors.count(s - (bwd & 0x3FFFFFFF))) << s << " backward " << k;
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_TRUE(crossed) << "no VOBU pointer crosses a file boundary";
  std::printf("%zu VOB files, %llu sectors, %zu VOBUs\n", files.size(),
              static_cast<unsigned long long>(total), navs.size());
}

// A 44.1 kHz track at the extension schedule's limit (10,830 s of 44.1 kHz audio in the
// file, header included): its 48 kHz copy, 44 bytes of file over the 48 kHz limit, builds.
TEST(LongTitle, A44kTrackAtTheExtensionLimitBuilds) {
  testing::TempDir home, work;
  long rss = 0;
  ASSERT_EQ(RunCli(home.path(), {"schedule", "--extended", "-o", home / "BRISALTO.EXT"}, rss), 0);
  const uint64_t size = 10830 * 176400;
  const std::string track = work / "long.wav";
  std::vector<uint8_t> head = testing::MakeWave(44100, 2, 16, {});
  PutLe32(head.data(), 4, static_cast<uint32_t>(size - 8));
  PutLe32(head.data(), 40, static_cast<uint32_t>(size - 44));
  testing::WriteBytes(track, head);
  ASSERT_EQ(::truncate(track.c_str(), static_cast<off_t>(size)), 0);
  ASSERT_EQ(RunCli(home.path(),
                   {"author", "--yes", "--no-subtitles", "-o", work / "VIDEO_TS", track}, rss),
            0);
  uint64_t total = 0;
  for (int m = 1; m <= 9; ++m)
    total +=
        platform::FileSize(work / ("VIDEO_TS/VTS_01_" + std::to_string(m) + ".VOB")).value_or(0);
  EXPECT_GE(total / 2048 * 2008, 10830 * kBytesPerSecond) << "every byte of the copy";
  EXPECT_FALSE(platform::FileSize(home / "TMP1.WAV")) << "the copy is removed";
}

}  // namespace
}  // namespace brisalto
