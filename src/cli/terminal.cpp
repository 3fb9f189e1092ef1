#include "cli/terminal.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>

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

namespace {
// The only process-wide datum of the layer: a latch written by the signal handler,
// which cannot reach any context object. It holds the number of the signal.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int signal) { g_interrupted = signal; }
}  // namespace

void TerminalPrompter::Show(Caption caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", CaptionText(caption), TerminalSafe(text).c_str());
  std::fflush(stderr);
}

bool TerminalPrompter::Ask(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", CaptionText(Caption::Confirm), TerminalSafe(text).c_str());
  if (yes_to_all_) {
    std::fprintf(stderr, "[y/N] y (--yes)\n");
    return true;
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDERR_FILENO)) {
    std::fprintf(stderr, "[y/N] n (no terminal; give --yes to answer Yes)\n");
    return false;
  }
  std::fprintf(stderr, "[y/N] ");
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
}

int TakeInterrupt() {
  const int signal = g_interrupted;
  g_interrupted = 0;
  return signal;
}

TerminalProgress::TerminalProgress(std::atomic<int>& cancel)
    : cancel_(cancel), tty_(::isatty(STDERR_FILENO) != 0) {}

TerminalProgress::~TerminalProgress() { Close(); }

void TerminalProgress::Open(const std::string& caption) {
  caption_ = caption;
  open_ = true;
  done_ = full_ = 0;
  last_ = {};
  Draw();
}

void TerminalProgress::SetCaption(const std::string& caption) {
  caption_ = caption;
  last_ = {};
  Draw();
}

void TerminalProgress::Report(uint64_t done, uint64_t full, BarColor) {
  done_ = done;
  full_ = full;
  auto now = std::chrono::steady_clock::now();
  if (now - last_ >= std::chrono::milliseconds(100)) {
    last_ = now;
    Draw();
  }
}

void TerminalProgress::Pump() {
  if (int signal = TakeInterrupt()) {
    cancel_ = 1;
    signal_ = signal;
  }
}

int TerminalProgress::CancelledExit() const { return 128 + (signal_ ? signal_ : SIGINT); }

void TerminalProgress::Close() {
  if (open_ && tty_) {
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
  }
  open_ = false;
}

void TerminalProgress::Draw() {
  if (!open_ || !tty_) return;
  const int width = 40;
  int filled = full_ ? static_cast<int>((done_ * width + full_ / 2) / full_) : 0;
  if (filled > width) filled = width;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(width - filled), '-');
  unsigned pct = full_ ? static_cast<unsigned>(done_ * 100 / full_) : 0;
  if (pct > 100) pct = 100;
  std::fprintf(stderr, "\r\033[K%s [%s] %3u%%", caption_.c_str(), bar.c_str(), pct);
  std::fflush(stderr);
}

}  // namespace brisalto::cli
