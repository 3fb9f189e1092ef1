// The command line's adapters of the platform interfaces: messages and questions on
// the terminal, the progress bar on stderr, and the SIGINT latch that cancels a job.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/progress.h"
#include "platform/prompter.h"
#include "text/language.h"

namespace brisalto::cli {

using platform::BarColor;
using platform::Caption;

// `text` as it may reach a terminal: control characters (C0 but the line break, DEL, C1
// in UTF-8) and bytes that are not UTF-8 are shown as \xNN, so a file name cannot carry
// an escape sequence to the terminal.
std::string TerminalSafe(std::string_view text);
// A name (a path, a stored setting) as it may reach a terminal: as TerminalSafe, and a
// line break shown as \x0a too, so that a name cannot begin a line of its own.
std::string TerminalName(std::string_view name);
// `text` as TerminalSafe shows it, with every line break inside one of `names` (a name the
// text may hold: a path the run was given) shown as \x0a; the text's own line breaks stay.
std::string TerminalSafe(std::string_view text, const std::vector<std::string>& names);

// The command line's prompter: messages go to stderr as "caption: text"; a question is
// answered on the terminal (y/N), Yes with --yes, and No when there is no terminal.
// With -q (`quiet`) the report of success and the questions --yes answers are not shown.
class TerminalPrompter : public platform::Prompter {
 public:
  TerminalPrompter(bool yes_to_all, bool quiet, text::Language lang)
      : yes_to_all_(yes_to_all), quiet_(quiet), lang_(lang) {}
  void Show(Caption caption, const std::string& text) override;
  bool Ask(const std::string& text) override;
  text::Language language() const override { return lang_; }
  // A name the messages may hold (a path of the run): a line break in it reaches the
  // terminal as \x0a. Names without one need not be given.
  void AddName(const std::string& name);
  // The text of the last error shown, for the hint that may follow it.
  const std::string& last_error() const { return last_error_; }
  // The signal that arrived while a question waited for its answer, or 0. Ask returns
  // false then; the run ends with 128 and this number, as a cancelled one does.
  int interrupted() const { return interrupted_; }

 private:
  std::string last_error_;
  std::vector<std::string> names_;  // the names with a line break, longest first
  int interrupted_ = 0;
  bool yes_to_all_;
  bool quiet_;
  text::Language lang_;
};

// One bar for a whole build: the multiplex of every title and the VOBU pointer updates
// in one scale that never goes back, with the title, the percentage, the time spent and
// the time that remains. Repainted at most ten times a second through `paint`, which
// gets the whole line. Qt-free and clock-injected, so tests drive it.
class BuildBar {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Painter = std::function<void(const std::string& line)>;
  BuildBar(Clock clock, Painter paint, text::Language lang)
      : clock_(std::move(clock)), paint_(std::move(paint)), lang_(lang) {}

  // The share of the bar the VOBU pointer updates take when the build makes them.
  static constexpr double kPointerShare = 0.1;

  void Open(const std::string& caption);
  void SetCaption(const std::string& caption);
  void ExpectPointerUpdates(bool on) { pointers_ = on; }
  void Stage(int title, int titles, platform::Phase phase);
  void Report(uint64_t done, uint64_t full);
  // The fraction of the whole job the bar shows (0 to 1).
  double shown() const { return shown_; }
  // The line as it is painted now.
  std::string Line() const;

 private:
  void Update(double fraction);
  void Paint(bool force);

  Clock clock_;
  Painter paint_;
  text::Language lang_;
  std::string caption_;
  std::chrono::steady_clock::time_point start_{}, last_paint_{};
  bool painted_ = false;
  double shown_ = 0;
  // The build's place: the title and its phase, the multiplex fraction where the
  // title's multiplex began and ended, and the pointer part already done.
  int title_ = -1, titles_ = 0;
  platform::Phase phase_ = platform::Phase::Multiplex;
  bool pointers_ = false;  // the bar keeps a share for the pointer updates
  double mux_ = 0, mux_title_start_ = 0, pointer_done_ = 0, pointer_title_share_ = 0;
};

// The command line's progress: the BuildBar on stderr, only when stderr is a terminal
// and -q was not given. SIGINT, SIGTERM and SIGHUP set the cancel flag.
class TerminalProgress : public platform::Progress {
 public:
  TerminalProgress(std::atomic<int>& cancel, bool quiet, text::Language lang);
  // The build to come updates the VOBU pointers of each title (they get their share of
  // the bar from the start, so that the bar never has to go back for them).
  void ExpectPointerUpdates(bool on) { bar_.ExpectPointerUpdates(on); }
  ~TerminalProgress() override;
  void Open(const std::string& caption) override;
  void SetCaption(const std::string& caption) override;
  void Report(uint64_t done, uint64_t full, BarColor color) override;
  void Stage(int title, int titles, platform::Phase phase) override;
  void Pump() override;
  void Close() override;
  // The exit status of a cancelled run: 128 and the number of the signal that cancelled
  // it (130 SIGINT, 143 SIGTERM, 129 SIGHUP), as a shell reports a process that signal
  // ended; 130 when no signal did.
  int CancelledExit() const;

 private:
  std::atomic<int>& cancel_;
  int signal_ = 0;  // the signal that set the cancel flag
  bool shown_;      // stderr is a terminal and -q was not given
  bool open_ = false;
  BuildBar bar_;
};

// Installs the SIGINT, SIGTERM and SIGHUP handler that TerminalProgress reads;
// TakeInterrupt returns the number of the signal that arrived since the last call, or 0.
void InstallInterruptHandler();
int TakeInterrupt();

}  // namespace brisalto::cli
