/*
 * Starts a helper through posix_spawnp, reads its standard error through a pipe until the stream
 * ends, then reaps it and reports how it ended. The reading is a poll loop on the calling thread,
 * so on_line and between run there and hold it up while they work. A cancel seen in the loop sends
 * one SIGTERM, yet reading goes on to the end of the stream before waitpid.
 */
#include "platform/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace brisalto::platform {

namespace {

// Owns both ends; a closed end becomes -1, so an early CloseWrite and the destructor never close
// the same number twice.
class Pipe {
 public:
  Pipe() {
    if (::pipe2(fd_, O_CLOEXEC) != 0) fd_[0] = fd_[1] = -1;
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return fd_[0] >= 0; }
  int read_end() const { return fd_[0]; }
  int write_end() const { return fd_[1]; }
  void CloseRead() { Close(fd_[0]); }
  void CloseWrite() { Close(fd_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd_[2];
};

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::function<void(const std::string&)>& on_line,
                      const std::function<void()>& between, const std::atomic<int>& cancel,
                      int pass_fd) {
  ProgramRun run;
  Pipe err;
  if (!err.ok()) {
    run.start_errno = errno;
    return run;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Must precede the copy to descriptor 3: the pipe's write end may itself be 3 and would be
  // replaced.
  posix_spawn_file_actions_adddup2(&actions, err.write_end(), 2);
  // dup2 clears close-on-exec on the copy: descriptor 3 stays open across the exec.
  if (pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, pass_fd >= 0 ? 4 : 3);
#endif
  // Default signal dispositions and an empty mask: our SIGINT latch is not inherited.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  pid_t pid = -1;
  const int r = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // While this process held the write end, the read below would never return 0 and the loop would
  // not finish.
  err.CloseWrite();
  if (r != 0) {
    run.start_errno = r;
    return run;
  }
  run.started = true;

  std::string line;
  bool open = true;
  bool terminated = false;
  while (open) {
    if (cancel && !terminated) {
      ::kill(pid, SIGTERM);
      terminated = true;
      run.cancelled = true;
    }
    pollfd p{err.read_end(), POLLIN, 0};
    // The timeout brings the loop round to the cancel flag and between even when the program stays
    // silent.
    const int n = ::poll(&p, 1, 100);
    if (n < 0 && errno != EINTR) break;
    if (n > 0) {
      char buf[4096];
      const ssize_t got = ::read(err.read_end(), buf, sizeof buf);
      if (got < 0 && errno != EINTR && errno != EAGAIN) break;
      if (got == 0) open = false;
      for (ssize_t i = 0; i < got; ++i) {
        // Empty lines are dropped, so CR LF ends one line: "10%\r20%\r\n" gives "10%" and "20%".
        if (buf[i] == '\n' || buf[i] == '\r') {
          if (!line.empty()) on_line(line);
          line.clear();
        } else {
          line.push_back(buf[i]);
        }
      }
    }
    if (between) between();
  }
  // A failed read leaves the program without its reader: it is ended, not waited on.
  if (open && !terminated) ::kill(pid, SIGTERM);
  if (!line.empty()) on_line(line);
  err.CloseRead();
  int status = 0;
  // An interrupted wait is repeated; giving up would leave the status at 0, which reads as a
  // successful exit.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  // Also catches a flag set after the loop's last look, even when the program exited by itself.
  if (cancel) run.cancelled = true;
  return run;
}

}  // namespace brisalto::platform
