// Runs that end early: a stop request or a closed terminal cancels the build, which
// removes its temporary copy on the way out; a copy left by a killed run goes at the
// next start, while one another running copy holds stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace brisalto {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::TempDir;

std::vector<std::string> TempWaves(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("TMP", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// True when some process holds an advisory lock on the file.
bool HeldByAnother(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// `brisalto author` as a child process with BRISALTO_HOME = home and no terminal.
pid_t StartAuthor(const std::string& home, const std::string& out, const std::string& wave) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("BRISALTO_HOME", home.c_str(), 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execl(BRISALTO_CLI, BRISALTO_CLI, "author", "--yes", "-o", out.c_str(), wave.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

TEST(InterruptedRun, EachStopSignalCancelsTheConversionAndRemovesTheCopy) {
  TempDir work;
  const std::string wave = work / "long441.wav";
  testing::WriteBytes(wave,
                      testing::MakeWave(44100, 2, 16, testing::StereoSine(44100, 440, 180, 0.25)));
  // 128 and the signal's number, as a shell reports a process that signal ended.
  const struct {
    int signal;
    int exit;
  } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::strsignal(c.signal));
    TempDir home;
    const pid_t pid = StartAuthor(home.path(), work / ("out" + std::to_string(c.signal)), wave);
    ASSERT_GT(pid, 0);
    // The copy appears once the conversion starts; it is locked while it is written.
    std::string copy;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const auto names = TempWaves(home.path());
      if (!names.empty() && HeldByAnother(home / names[0])) {
        copy = names[0];
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(copy, "TMP1.WAV") << "no locked copy seen";
    ::kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), c.exit);
    EXPECT_TRUE(TempWaves(home.path()).empty());
  }
}

TEST(InterruptedRun, AStaleCopyGoesAtTheNextStartAndAHeldOneStays) {
  TempDir home, work;
  testing::WriteText(home / "TMP1.WAV", "left by a killed run");
  testing::WriteText(home / "TMP3.WAV", "in use");
  const int held = ::open((home / "TMP3.WAV").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  // Names the program never claims, and a link to a file elsewhere, are not its copies.
  testing::WriteText(work / "victim", "outside");
  fs::create_symlink(work / "victim", home / "TMP2.WAV");
  for (const char* other : {"TMP01.WAV", "tmp4.wav", "TMPX.WAV"})
    testing::WriteText(home / other, "x");

  const std::string cli = "BRISALTO_HOME=" + Quote(home.path()) + " " BRISALTO_CLI;
  ASSERT_EQ(testing::RunCommand(cli + " settings"), 0);
  EXPECT_EQ(TempWaves(home.path()),
            (std::vector<std::string>{"TMP01.WAV", "TMP2.WAV", "TMP3.WAV", "TMPX.WAV"}));
  EXPECT_TRUE(fs::exists(home / "tmp4.wav"));
  EXPECT_TRUE(fs::is_symlink(home / "TMP2.WAV"));
  EXPECT_EQ(testing::ReadBytes(work / "victim").size(), 7u);

  // A build beside the holder claims a number of its own and leaves the held copy.
  const std::string wave = work / "a441.wav";
  testing::WriteBytes(wave,
                      testing::MakeWave(44100, 2, 16, testing::StereoSine(44100, 440, 2, 0.25)));
  std::string err;
  EXPECT_EQ(testing::RunCommand(cli + " author --yes -o " + Quote(work / "out") + " " + Quote(wave),
                                nullptr, &err),
            0)
      << err;
  EXPECT_EQ(testing::ReadBytes(home / "TMP3.WAV").size(), 6u);
  EXPECT_TRUE(fs::exists(work / "out/VIDEO_TS.IFO"));
  ::close(held);
}

// A stop signal while `author` waits at its y/N question on a terminal is no answer: the
// run is cancelled with 128 and the signal's number, not declined (1), and the old
// output the question was about stays.
TEST(InterruptedRun, AStopSignalAtTheQuestionCancelsInsteadOfAnsweringNo) {
  TempDir work;
  const std::string wave = work / "short.wav";
  testing::WriteBytes(wave,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 1, 0.25)));
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(::strsignal(signal));
    TempDir home;
    const std::string out = work / ("out" + std::to_string(signal));
    fs::create_directories(out);
    const std::string old = out + "/VTS_01_1.VOB";
    testing::WriteBytes(old, std::vector<uint8_t>(2048, 0));
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("BRISALTO_HOME", home.path().c_str(), 1);
      ::execl(BRISALTO_CLI, BRISALTO_CLI, "author", "-o", out.c_str(), wave.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Waits for the question on the terminal.
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (shown.find("[y/N]") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd p = {master, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      shown.append(buf, static_cast<size_t>(n));
    }
    EXPECT_NE(shown.find("[y/N]"), std::string::npos) << shown;
    // Past the prompt's flush the program is in (or about to enter) its read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(master);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_TRUE(fs::exists(old));
  }
}

}  // namespace
}  // namespace brisalto
