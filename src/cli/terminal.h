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

 private:
  bool yes_to_all_;
};

// The command line's progress: a one-line bar on stderr, only when stderr is a terminal,
// repainted at most ten times a second. SIGINT sets the cancel flag.
class TerminalProgress : public platform::Progress {
 public:
  explicit TerminalProgress(std::atomic<int>& cancel);
  ~TerminalProgress() override;
  void Open(const std::string& caption) override;
  void SetCaption(const std::string& caption) override;
  void Report(uint64_t done, uint64_t full, BarColor color) override;
  void Pump() override;
  void Close() override;

 private:
  void Draw();
  std::atomic<int>& cancel_;
  bool tty_;
  bool open_ = false;
  std::string caption_;
  uint64_t done_ = 0, full_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

// Installs the SIGINT handler that TerminalProgress reads; returns true once a SIGINT
// arrived since the last call.
void InstallInterruptHandler();
bool TakeInterrupt();

}  // namespace brisalto::cli
