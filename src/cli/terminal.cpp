#include "cli/terminal.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "text/messages.h"

namespace brisalto::cli {

using platform::CaptionText;

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, 0 when there is none.
size_t Utf8Length(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto tail = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return tail(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!tail(1) || !tail(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!tail(1) || !tail(2) || !tail(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;
    if (c == 0xF4 && b(1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

void AppendEscaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8Length(text.substr(i));
    if (n == 0 || (c < 0x20 && c != '\n') || c == 0x7F ||
        (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
      // A C1 control is escaped byte by byte, like any byte that is not UTF-8.
      const size_t bad = n == 0 ? 1 : n;
      for (size_t k = 0; k < bad; ++k) AppendEscaped(out, static_cast<unsigned char>(text[i + k]));
      i += bad;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string TerminalName(std::string_view name) {
  std::string out;
  for (char c : TerminalSafe(name)) {
    if (c == '\n')
      out += "\\x0a";
    else
      out += c;
  }
  return out;
}

std::string TerminalSafe(std::string_view text, const std::vector<std::string>& names) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // The first name at this place, the longest of those that start here.
    const std::string* at = nullptr;
    for (const std::string& n : names)
      if (!n.empty() && text.substr(i, n.size()) == n && (!at || n.size() > at->size())) at = &n;
    if (at) {
      out += TerminalName(*at);
      i += at->size();
      continue;
    }
    // Up to the next place a name with a line break could start.
    size_t next = text.size();
    for (const std::string& n : names)
      if (!n.empty()) next = std::min(next, text.find(n, i + 1));
    out += TerminalSafe(text.substr(i, next - i));
    i = next;
  }
  return out;
}

namespace {
// The only process-wide datum of the layer: a latch written by the signal handler,
// which cannot reach any context object. It holds the number of the signal.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int signal) { g_interrupted = signal; }
}  // namespace

void TerminalPrompter::AddName(const std::string& name) {
  if (name.find('\n') == std::string::npos) return;
  if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
}

void TerminalPrompter::Show(Caption caption, const std::string& text) {
  if (caption == Caption::Error) last_error_ = text;
  // -q drops the report of success only: the extraction ends with its failures under the
  // "情報" caption too, and those are errors.
  if (quiet_ && caption == Caption::Info && text == text::Text(text::Msg::Finished, lang_)) return;
  std::fprintf(stderr, "%s: %s\n", CaptionText(caption, lang_), TerminalSafe(text, names_).c_str());
  std::fflush(stderr);
}

bool TerminalPrompter::Ask(const std::string& text) {
  using text::Msg;
  if (yes_to_all_) {
    // Answered by --yes: with -q nothing needs to be seen.
    if (!quiet_) {
      std::fprintf(stderr, "%s: %s\n%s\n", CaptionText(Caption::Confirm, lang_),
                   TerminalSafe(text, names_).c_str(),
                   text::Text(Msg::CliAnsweredYes, lang_).data());
    }
    return true;
  }
  std::fprintf(stderr, "%s: %s\n", CaptionText(Caption::Confirm, lang_),
               TerminalSafe(text, names_).c_str());
  if (!::isatty(STDIN_FILENO) || !::isatty(STDERR_FILENO)) {
    std::fprintf(stderr, "%s\n", text::Text(Msg::CliAnsweredNoTerminal, lang_).data());
    return false;
  }
  std::fprintf(stderr, "%s", text::Text(Msg::CliAskPrompt, lang_).data());
  std::fflush(stderr);
  std::string answer;
  // The handler does not restart the read: a stop signal ends the wait. It is no answer:
  // the run is cancelled, not declined (the latch stays set for the progress to see).
  const bool read = g_interrupted == 0 && std::getline(std::cin, answer);
  if (g_interrupted != 0) {
    interrupted_ = g_interrupted;
    std::fputc('\n', stderr);
    return false;
  }
  if (!read) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

void InstallInterruptHandler() {
  struct sigaction sa = {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  // A closed terminal or a stop request ends the run as Ctrl-C does: through the cancel
  // flag, so that the run removes its temporary copies on the way out.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &sa, nullptr);
  // A file that reaches the size limit of the shell (ulimit -f) fails its write with
  // EFBIG and the run says so, where SIGXFSZ would kill it and leave the file half made.
  std::signal(SIGXFSZ, SIG_IGN);
}

int TakeInterrupt() {
  const int signal = g_interrupted;
  g_interrupted = 0;
  return signal;
}

namespace {

// "m:ss", or "h:mm:ss" from an hour on.
std::string ClockText(double seconds) {
  const long s = std::lround(std::max(0.0, seconds));
  char buf[32];
  if (s >= 3600) {
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  }
  return buf;
}

}  // namespace

void BuildBar::Open(const std::string& caption) {
  caption_ = caption;
  start_ = clock_();
  shown_ = 0;
  title_ = -1;
  titles_ = 0;
  phase_ = platform::Phase::Multiplex;
  mux_ = mux_title_start_ = pointer_done_ = pointer_title_share_ = 0;
  painted_ = false;
  Paint(true);
}

void BuildBar::SetCaption(const std::string& caption) {
  caption_ = caption;
  Paint(false);
}

void BuildBar::Stage(int title, int titles, platform::Phase phase) {
  if (phase_ == platform::Phase::VobuPointers) {
    // The title's pointer update is behind: its whole share is done.
    pointer_done_ += pointer_title_share_;
    pointer_title_share_ = 0;
  } else if (phase == platform::Phase::Multiplex && title_ >= 0 && title != title_) {
    // The title before got its pointers as it was multiplexed: no update pass, its share
    // is done too.
    pointer_done_ += std::max(0.0, mux_ - mux_title_start_);
  }
  title_ = title;
  titles_ = titles;
  phase_ = phase;
  if (phase == platform::Phase::Multiplex) {
    mux_title_start_ = mux_;
  } else {
    // The pointer update of a title weighs what its multiplex weighed.
    pointer_title_share_ = std::max(0.0, mux_ - mux_title_start_);
  }
  Update(shown_);
}

void BuildBar::Report(uint64_t done, uint64_t full) {
  const double fraction = full ? std::min(1.0, static_cast<double>(done) / full) : 0.0;
  const double mux_share = pointers_ ? 1 - kPointerShare : 1;
  double pointer_part = pointer_done_;
  if (phase_ == platform::Phase::Multiplex) {
    mux_ = std::max(mux_, fraction);
  } else {
    pointer_part += pointer_title_share_ * fraction;
  }
  Update(mux_ * mux_share + (pointers_ ? kPointerShare * pointer_part : 0));
}

void BuildBar::Update(double fraction) {
  // Never back: an estimate that was short, or a phase that restarts its own count,
  // holds the bar where it is.
  shown_ = std::clamp(fraction, shown_, 1.0);
  Paint(false);
}

std::string BuildBar::Line() const {
  using text::Fill;
  using text::Msg;
  constexpr int kWidth = 30;
  const int filled = std::clamp(static_cast<int>(shown_ * kWidth + 0.5), 0, kWidth);
  std::string line = caption_ + " [" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kWidth - filled), '-') + "] ";
  char pct[8];
  std::snprintf(pct, sizeof pct, "%3d%%", static_cast<int>(shown_ * 100));
  line += pct;
  if (title_ >= 0 && titles_ > 0) {
    line += "  " + Fill(Text(Msg::CliProgressTitle, lang_),
                        {std::to_string(title_ + 1), std::to_string(titles_)});
  }
  const double elapsed = std::chrono::duration<double>(clock_() - start_).count();
  const std::string left = shown_ > 0.001 ? ClockText(elapsed * (1 - shown_) / shown_) : "-:--";
  line += "  " + Fill(Text(Msg::CliProgressTime, lang_), {ClockText(elapsed), left});
  return line;
}

void BuildBar::Paint(bool force) {
  const auto now = clock_();
  if (!force && painted_ && now - last_paint_ < std::chrono::milliseconds(100)) return;
  last_paint_ = now;
  painted_ = true;
  paint_(Line());
}

TerminalProgress::TerminalProgress(std::atomic<int>& cancel, bool quiet, text::Language lang)
    : cancel_(cancel),
      shown_(!quiet && ::isatty(STDERR_FILENO) != 0),
      bar_([] { return std::chrono::steady_clock::now(); },
           [this](const std::string& line) {
             if (!open_ || !shown_) return;
             std::fprintf(stderr, "\r\033[K%s", line.c_str());
             std::fflush(stderr);
           },
           lang) {}

TerminalProgress::~TerminalProgress() { Close(); }

void TerminalProgress::Open(const std::string& caption) {
  open_ = true;
  bar_.Open(caption);
}

void TerminalProgress::SetCaption(const std::string& caption) { bar_.SetCaption(caption); }

void TerminalProgress::Report(uint64_t done, uint64_t full, BarColor) { bar_.Report(done, full); }

void TerminalProgress::Stage(int title, int titles, platform::Phase phase) {
  bar_.Stage(title, titles, phase);
}

void TerminalProgress::Pump() {
  if (int signal = TakeInterrupt()) {
    cancel_ = 1;
    signal_ = signal;
  }
}

int TerminalProgress::CancelledExit() const { return 128 + (signal_ ? signal_ : SIGINT); }

void TerminalProgress::Close() {
  if (open_ && shown_) {
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
  }
  open_ = false;
}

}  // namespace brisalto::cli
