/*
 * Starts real programs through RunProgram and checks what comes back: the lines of their standard
 * error, the exit status, why a start failed, and whether the run was cancelled. Lines arrive
 * through one callback while a second, optional one is called repeatedly during the run; the
 * cancel flag is shared with the caller and ends the program once it is set. The last test hands a
 * descriptor over to the child.
 */
#include "platform/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "support/test_support.h"

namespace brisalto::platform {
namespace {

TEST(RunProgram, ReportsLinesExitStatusAndStartFailures) {
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    bool started;
    int exit_status;
    std::vector<std::string> lines;
  } cases[] = {
      // A CR ends a line as LF does (progress counters); stdout is not read.
      {"lines",
       "sh",
       {"-c", "printf 'a\\rb\\n\\nc' >&2; echo out; exit 3"},
       true,
       3,
       {"a", "b", "c"}},
      {"arguments reach it unquoted",
       "sh",
       {"-c", "echo \"$1\" >&2", "sh", "a b;'$(x)"},
       true,
       0,
       {"a b;'$(x)"}},
      {"killed", "sh", {"-c", "kill -9 $$"}, true, -1, {}},
      {"missing", "no-such-program-here", {}, false, -1, {}},
  };
  std::atomic<int> cancel{0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    const ProgramRun r = RunProgram(
        c.program, c.args, [&](const std::string& l) { lines.push_back(l); }, nullptr, cancel);
    EXPECT_EQ(r.started, c.started);
    // -1 stands both for a program killed by a signal and for one that never started; the started
    // field tells them apart.
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_FALSE(r.cancelled);
    // For a, CR, b, two LFs and c, the empty line between b and c is not reported, while c is,
    // although no line end follows it.
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(r.start_errno, c.started ? 0 : ENOENT);
  }
}

TEST(RunProgram, CancelEndsTheProgram) {
  std::atomic<int> cancel{0};
  int polls = 0;
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun r = RunProgram(
      "sleep", {"30"}, [](const std::string&) {},
      [&] {
        // sleep prints nothing, so the callback has to be called without any output arriving; its
        // third call asks for the cancel.
        if (++polls == 3) cancel = 1;
      },
      cancel);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.exit_status, -1);
  // Far below the 30 seconds of the sleep, so the program was ended and not waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(RunProgram, PassesOneDescriptorAsThree) {
  testing::TempDir dir;
  const std::string path = dir / "out";
  // O_CLOEXEC closes this descriptor at exec, so the shell can write to /dev/fd/3 only because
  // RunProgram passes it on under that number.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  std::atomic<int> cancel{0};
  std::vector<std::string> lines;
  const ProgramRun r = RunProgram(
      "sh", {"-c", "echo written >/dev/fd/3; ls /proc/self/fd >&2"},
      [&](const std::string& l) { lines.push_back(l); }, nullptr, cancel, fd);
  ::close(fd);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(testing::ReadBytes(path).size(), 8u);  // "written\n"
  // 0, 1, 2, 3 and the one ls opens to list them: nothing else of ours.
  EXPECT_LE(lines.size(), 5u);
}

}  // namespace
}  // namespace brisalto::platform
