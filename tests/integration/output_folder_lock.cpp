// One build or extraction per output folder at a time: a build waiting at its question
// about the old output holds the folder, a second build or an extraction into it is
// refused with a message, a build into another folder runs beside it, and the first
// build's volume is whole when it goes on.
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/test_support.h"
#include "text/messages.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

// A build on a terminal of its own (the question needs one), stopped at its first
// question until Answer().
class HeldBuild {
 public:
  HeldBuild(const std::string& home, const std::string& out, const std::string& wave) {
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      ::setenv("BRISALTO_HOME", home.c_str(), 1);
      ::setenv("BRISALTO_LANG", "ja", 1);
      ::execl(BRISALTO_CLI, BRISALTO_CLI, "author", "-o", out.c_str(), wave.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~HeldBuild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  bool started() const { return pid_ > 0; }
  // Reads the terminal until `text` has appeared (or ten seconds have passed).
  bool WaitFor(const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[512];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      seen_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  // Answers the question and waits for the exit status.
  int Answer(const std::string& line) {
    if (::write(master_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return -1;
    WaitFor("\x01");  // drain what it prints until it closes the terminal
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& seen() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string seen_;
};

TEST(OutputFolderLock, OneRunPerFolderAndOthersBesideIt) {
  TempDir home, work;
  const std::string wave = work / "a.wav";
  testing::WriteBytes(wave,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 1.0, 0.3)));
  const std::string cli = "BRISALTO_LANG=ja BRISALTO_HOME=" + Quote(home.path()) + " " BRISALTO_CLI;
  const std::string shared = work / "shared/VIDEO_TS";
  const std::string other = work / "other/VIDEO_TS";
  std::string err;
  // Old output in the shared folder makes the first build ask before deleting it.
  ASSERT_EQ(
      RunCommand(cli + " author --yes -o " + Quote(shared) + " " + Quote(wave), nullptr, &err), 0)
      << err;

  HeldBuild first(home.path(), shared, wave);
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(first.WaitFor("[y/N]")) << first.seen();

  const std::string busy(text::Text(text::Msg::OutputFolderBusy, text::Language::Japanese));
  EXPECT_EQ(
      RunCommand(cli + " author --yes -o " + Quote(shared) + " " + Quote(wave), nullptr, &err), 1);
  EXPECT_NE(err.find(busy), std::string::npos) << err;
  // The same folder spelt another way is the same folder.
  EXPECT_EQ(RunCommand(cli + " author --yes -o " + Quote(work / "shared/../shared/VIDEO_TS/") +
                           " " + Quote(wave),
                       nullptr, &err),
            1);
  EXPECT_NE(err.find(busy), std::string::npos) << err;
  EXPECT_EQ(
      RunCommand(cli + " extract --yes -o " + Quote(shared) + " " + Quote(shared + "/VTS_01_1.VOB"),
                 nullptr, &err),
      1);
  EXPECT_NE(err.find(busy), std::string::npos) << err;
  // Another folder, with the same program folder, is not held up.
  EXPECT_EQ(RunCommand(cli + " author --yes -o " + Quote(other) + " " + Quote(wave), nullptr, &err),
            0)
      << err;

  EXPECT_EQ(first.Answer("y\n"), 0) << first.seen();
  for (const std::string& folder : {shared, other}) {
    dvd_reader_t* dvd = DVDOpen((folder + "/..").c_str());
    ASSERT_NE(dvd, nullptr) << folder;
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    ASSERT_NE(vmg, nullptr) << folder;
    EXPECT_EQ(vmg->tt_srpt->nr_of_srpts, 1);
    ifo_handle_t* vts = ifoOpen(dvd, 1);
    EXPECT_NE(vts, nullptr) << folder;
    if (vts) ifoClose(vts);
    ifoClose(vmg);
    DVDClose(dvd);
  }
  // Once the build is over the folder is free again.
  EXPECT_EQ(
      RunCommand(cli + " author --yes -o " + Quote(shared) + " " + Quote(wave), nullptr, &err), 0)
      << err;
}

}  // namespace
}  // namespace brisalto
