// The progress window and cooperative cancel. Long loops call Report() after each unit
// of work and Pump() once per block; implementations throttle their repaint, so a call
// per pack costs next to nothing. Cancelling (closing the window, SIGINT on a terminal)
// sets the cancel flag the Progress was made with; the loops poll that flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace brisalto::platform {

enum class BarColor { Blue, Cyan };

// The part of a build that the reports after a Stage call measure: the multiplex of a
// title (its sectors within the whole build's estimate) or that title's VOBU pointer
// update (its VOBUs).
enum class Phase { Multiplex, VobuPointers };

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void Open(const std::string& caption) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // done out of full, drawn in `color`.
  virtual void Report(uint64_t done, uint64_t full, BarColor color) = 0;
  // The build is at `phase` of title `title` (0-based) of `titles`; a progress that shows
  // one bar for the whole build places the reports after it with this.
  virtual void Stage(int /*title*/, int /*titles*/, Phase /*phase*/) {}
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

}  // namespace brisalto::platform
