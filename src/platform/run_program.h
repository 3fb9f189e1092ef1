// Running a helper program to its end (the image writer): an argument vector, never a
// shell, its standard error read line by line while it runs, and a cancel flag that
// ends it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace brisalto::platform {

struct ProgramRun {
  bool started = false;  // false: the program could not be found or executed
  int start_errno = 0;   // why, when not started
  bool cancelled = false;
  int exit_status = -1;  // the exit status when it exited; -1 when a signal ended it
};

// Runs `program` (a name without "/" is looked up in PATH) with `args` after argv[0],
// its standard input from /dev/null, its standard output discarded, and every line of
// its standard error (a CR ends a line too, as progress counters write them) given to
// `on_line`. Between lines, at least every 100 ms, `between` runs; when `cancel` is set the
// program is sent SIGTERM and waited for. `pass_fd`, unless -1, becomes the program's
// descriptor 3 (so that it can write a file this process created, as "/dev/fd/3"); no
// other descriptor of ours reaches it. Returns when the program has ended.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::function<void(const std::string&)>& on_line,
                      const std::function<void()>& between, const std::atomic<int>& cancel,
                      int pass_fd = -1);

}  // namespace brisalto::platform
