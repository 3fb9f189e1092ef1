#include "ui/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace brisalto::ui {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The only process-wide datum of the window: the pipe the handler writes to, which it
// cannot reach through any object.
volatile std::sig_atomic_t g_stop_pipe = -1;

void OnStopSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (g_stop_pipe >= 0) {
    // A full pipe already holds enough to stop the run.
    [[maybe_unused]] const ssize_t n = ::write(g_stop_pipe, &number, 1);
  }
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(read_fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &StopSignals::Drain);
  g_stop_pipe = write_fd_;
  struct sigaction sa = {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  // Reads and waits of the event loop go on after the handler.
  sa.sa_flags = SA_RESTART;
  for (int signal : kStopSignals) sigaction(signal, &sa, nullptr);
  // A file past the size limit (ulimit -f) fails its write, told as a write error, where
  // SIGXFSZ would end the window without a word.
  std::signal(SIGXFSZ, SIG_IGN);
}

StopSignals::~StopSignals() {
  if (read_fd_ < 0) return;
  if (g_stop_pipe == write_fd_) {
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int signal : kStopSignals) sigaction(signal, &sa, nullptr);
    g_stop_pipe = -1;
  }
  notifier_.reset();
  ::close(read_fd_);
  ::close(write_fd_);
}

void StopSignals::Drain() {
  unsigned char numbers[64];
  for (;;) {
    const ssize_t n = ::read(read_fd_, numbers, sizeof numbers);
    if (n <= 0) return;  // empty (EAGAIN) or closed
    for (ssize_t i = 0; i < n; ++i) Q_EMIT Arrived(numbers[i]);
  }
}

}  // namespace brisalto::ui
