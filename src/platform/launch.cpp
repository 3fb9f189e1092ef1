#include "platform/launch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace brisalto::platform {

namespace {

// The spawn attributes and file actions, made before the fork so that the intermediate
// child does nothing but spawn and exit.
class SpawnSetup {
 public:
  SpawnSetup() {
    ok_ = posix_spawnattr_init(&attr_) == 0;
    if (!ok_) return;
    actions_ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    ok_ = actions_ok_;
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    // Its own session: a Ctrl+C on the terminal of the command line or the end of this
    // process does not reach the player.
    flags |= POSIX_SPAWN_SETSID;
#endif
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ok_ = ok_ && posix_spawnattr_setflags(&attr_, flags) == 0 &&
          posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
          posix_spawnattr_setsigdefault(&attr_, &all) == 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing of ours stays open in the player (output folder locks, the settings file).
    ok_ = ok_ && posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
#endif
  }
  ~SpawnSetup() {
    if (actions_ok_) posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  bool ok() const { return ok_; }
  const posix_spawnattr_t* attr() const { return &attr_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
  bool actions_ok_ = false;
};

}  // namespace

bool StartDetached(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty()) return false;
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  SpawnSetup setup;
  if (!setup.ok()) return false;

  const pid_t middle = ::fork();
  if (middle < 0) return false;
  if (middle == 0) {
    // The intermediate child: starts the program and leaves it to init at once. Its exit
    // status tells whether the program could be started (posix_spawn reports a failed
    // exec).
    pid_t program_pid;
    const int r =
        posix_spawnp(&program_pid, argv[0], setup.actions(), setup.attr(), argv.data(), environ);
    ::_exit(r == 0 ? 0 : 127);
  }
  int status = 0;
  pid_t w;
  do {
    w = ::waitpid(middle, &status, 0);
  } while (w < 0 && errno == EINTR);
  return w == middle && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace brisalto::platform
