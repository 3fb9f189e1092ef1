// The command line's adapters of the platform interfaces: messages and questions on
// the terminal, the progress bar on stderr, and the SIGINT latch that cancels a job.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/progress.h"
#include "platform/prompter.h"

namespace brisalto::cli {

using platform::BarColor;
using platform::Caption;

// `text` as it may reach a terminal: control characters (C0 but the line break, DEL, C1
// in UTF-8) and bytes that are not UTF-8 are shown as \xNN, so a file name cannot carry
// an escape sequence to the terminal.
std::string TerminalSafe(std::string_view text);

// The command line's prompter: messages go to stderr as "caption: text"; a question is
// answered on the terminal (y/N), Yes with --yes, and No when there is no terminal.
class TerminalPrompter : public platform::Prompter {
 public:
  explicit TerminalPrompter(bool yes_to_all) : yes_to_all_(yes_to_all) {}
  void Show(Caption caption, const std::string& text) override;
  bool Ask(const std::string& text) override;
  // The signal that arrived while a question waited for its answer, or 0. Ask returns
  // false then; the run ends with 128 and this number, as a cancelled one does.
  int interrupted() const { return interrupted_; }

 private:
  bool yes_to_all_;
  int interrupted_ = 0;
};

// The command line's progress: a one-line bar on stderr, only when stderr is a terminal,
// repainted at most ten times a second. SIGINT, SIGTERM and SIGHUP set the cancel flag.
class TerminalProgress : public platform::Progress {
 public:
  explicit TerminalProgress(std::atomic<int>& cancel);
  ~TerminalProgress() override;
  void Open(const std::string& caption) override;
  void SetCaption(const std::string& caption) override;
  void Report(uint64_t done, uint64_t full, BarColor color) override;
  void Pump() override;
  void Close() override;
  // The exit status of a cancelled run: 128 and the number of the signal that cancelled
  // it (130 SIGINT, 143 SIGTERM, 129 SIGHUP), as a shell reports a process that signal
  // ended; 130 when no signal did.
  int CancelledExit() const;

 private:
  void Draw();
  std::atomic<int>& cancel_;
  int signal_ = 0;  // the signal that set the cancel flag
  bool tty_;
  bool open_ = false;
  std::string caption_;
  uint64_t done_ = 0, full_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

// Installs the SIGINT, SIGTERM and SIGHUP handler that TerminalProgress reads;
// TakeInterrupt returns the number of the signal that arrived since the last call, or 0.
void InstallInterruptHandler();
int TakeInterrupt();

}  // namespace brisalto::cli
