// The progress window and cooperative cancel. Long loops call Report() after each unit
// of work and Pump() once per block; implementations throttle their repaint, so a call
// per pack costs next to nothing. Cancelling (closing the window, SIGINT on a terminal)
// sets the cancel flag the Progress was made with; the loops poll that flag.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace brisalto::platform {

enum class BarColor { Blue, Cyan };

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void Open(const std::string& caption) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // done out of full, drawn in `color`.
  virtual void Report(uint64_t done, uint64_t full, BarColor color) = 0;
  // Lets waiting work through (window messages, a pending SIGINT).
  virtual void Pump() = 0;
  virtual void Close() = 0;
};

// Does nothing; for tests and non-interactive callers.
class NullProgress : public Progress {
 public:
  void Open(const std::string&) override {}
  void SetCaption(const std::string&) override {}
  void Report(uint64_t, uint64_t, BarColor) override {}
  void Pump() override {}
  void Close() override {}
};

// Sets `cancel` after `after` calls of Pump(); for tests of cancel at a chosen block.
class CancelAfterPumps : public NullProgress {
 public:
  CancelAfterPumps(std::atomic<int>& cancel, long after) : cancel_(cancel), left_(after) {}
  void Pump() override {
    if (left_ > 0 && --left_ == 0) cancel_ = 1;
  }

 private:
  std::atomic<int>& cancel_;
  long left_;
};

// The command line's progress: a one-line bar on stderr, only when stderr is a terminal,
// repainted at most ten times a second. SIGINT sets the cancel flag.
class TerminalProgress : public Progress {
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

}  // namespace brisalto::platform
