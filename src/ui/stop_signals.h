// SIGTERM, SIGHUP and SIGINT for the desktop program. A signal handler may do almost
// nothing, so it only writes the signal's number into a pipe; the event loop (also the
// one a running build or extraction pumps) reads it and reports each signal as Arrived.
#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace brisalto::ui {

class StopSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; a second object in the same process takes them over. While
  // installed, the three signals no longer end the process.
  StopSignals();
  // Restores the default dispositions.
  ~StopSignals() override;
  bool installed() const { return read_fd_ >= 0; }

 Q_SIGNALS:
  void Arrived(int signal);

 private:
  void Drain();

  int read_fd_ = -1, write_fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace brisalto::ui
