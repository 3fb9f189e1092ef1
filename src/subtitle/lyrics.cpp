#include "subtitle/lyrics.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <vector>

#include "text/messages.h"
#include "text/sjis.h"
#include "text/utf8.h"

namespace brisalto::subtitle {

namespace {

using text::Msg;

constexpr uint8_t kUnsungColour = 1;
constexpr int64_t kTicksPerMs = 90;
// Every timed line becomes a page or joins the lines of one, so more timed lines than this
// can never be laid out; refusing them at once keeps a file of stamps on stamps (every
// line stamp times every word stamp) from growing without bound.
constexpr size_t kMaxLyricsEvents = 4 * (kMaxCaptionPages + kMaxCaptionLines);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}
std::string_view TrimStart(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// A run of 1 to `most` digits at the start of `s`, taken off it.
std::optional<int64_t> Digits(std::string_view& s, size_t most) {
  size_t n = 0;
  int64_t v = 0;
  while (n < s.size() && n < most && IsDigit(s[n])) v = v * 10 + (s[n++] - '0');
  if (n == 0) return std::nullopt;
  s.remove_prefix(n);
  return v;
}

// "mm:ss", "mm:ss.x" … "mm:ss.xxx" (also with ":" before the fraction), in milliseconds;
// the whole text must be the time.
std::optional<int64_t> LrcTime(std::string_view s) {
  const auto minutes = Digits(s, 4);
  if (!minutes || s.empty() || s[0] != ':') return std::nullopt;
  s.remove_prefix(1);
  const size_t before = s.size();
  const auto seconds = Digits(s, 2);
  if (!seconds || before - s.size() != 2 || *seconds >= 60) return std::nullopt;
  int64_t ms = (*minutes * 60 + *seconds) * 1000;
  if (!s.empty() && (s[0] == '.' || s[0] == ':')) {
    s.remove_prefix(1);
    const size_t digits = s.size();
    const auto fraction = Digits(s, 3);
    if (!fraction) return std::nullopt;
    const size_t n = digits - s.size();
    ms += *fraction * (n == 1 ? 100 : n == 2 ? 10 : 1);
  }
  if (!s.empty()) return std::nullopt;
  return ms;
}

// "HH:MM:SS,mmm" (or with "."), in milliseconds.
std::optional<int64_t> SrtTime(std::string_view s) {
  s = TrimEnd(TrimStart(s));
  const auto h = Digits(s, 3);
  if (!h || s.empty() || s[0] != ':') return std::nullopt;
  s.remove_prefix(1);
  const auto m = Digits(s, 2);
  if (!m || *m >= 60 || s.empty() || s[0] != ':') return std::nullopt;
  s.remove_prefix(1);
  const auto sec = Digits(s, 2);
  if (!sec || *sec >= 60 || s.empty() || (s[0] != ',' && s[0] != '.')) return std::nullopt;
  s.remove_prefix(1);
  const size_t digits = s.size();
  const auto ms = Digits(s, 3);
  if (!ms || digits - s.size() != 3 || !s.empty()) return std::nullopt;
  return ((*h * 60 + *m) * 60 + *sec) * 1000 + *ms;
}

// One timed line of lyrics before the pages are laid out.
struct Event {
  int64_t ms = 0;
  std::vector<std::string> lines;  // none: the page clears the picture
  std::vector<size_t> sung;        // per line: bytes in the sung colour
  long long source_line = 0;
  bool clears = false;  // an SRT cue's end
};

// A line of enhanced LRC: its text without the word stamps, and each word stamp's time
// and the byte offset of the word it starts.
struct Words {
  std::string text;
  std::vector<std::pair<int64_t, size_t>> stamps;
};

std::optional<Words> SplitWords(std::string_view s) {
  Words w;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '<') {
      const size_t close = s.find('>', i);
      if (close != std::string_view::npos) {
        if (const auto t = LrcTime(s.substr(i + 1, close - i - 1))) {
          w.stamps.push_back({*t, w.text.size()});
          i = close + 1;
          continue;
        }
        if (i + 1 < s.size() && IsDigit(s[i + 1])) return std::nullopt;  // a broken stamp
      }
    }
    w.text.push_back(s[i++]);
  }
  return w;
}

class Builder {
 public:
  Builder(const LyricsLayout& layout, const std::string& path, CaptionState& state)
      : layout_(layout), state_(state) {
    state_.result.Clear();
    state_.result.Utf8 = true;
    state_.result.Lyrics = true;
    state_.error.Clear();
    state_.error.Path = path;
  }

  int Fail(long long line, std::string_view text, Msg reason) {
    CaptionError& e = state_.error;
    e.LineNumber = line;
    e.LineCopy = Utf8LineCopy(std::string(text));
    e.Utf8 = true;
    e.ReasonId = reason;
    e.ReasonFields.clear();
    e.Reason = std::string(text::Text(reason, text::Language::Japanese));
    return kCaptionsFailed;
  }

  // Lays the events out as pages, in time order: events at one time share a page, and a
  // page closer than 0.25 s to the one before waits until 0.25 s after it.
  int Pages(std::vector<Event>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.ms < b.ms; });
    CaptionPages& out = state_.result;
    int64_t last_ms = -1;
    uint32_t last_ticks = 0;
    for (const Event& e : events) {
      // Clearing a picture that is already clear adds nothing.
      if (e.clears && !out.pages.empty() && out.pages.back().LineCount == 0) continue;
      const bool same_time = !out.pages.empty() && e.ms == last_ms && !e.clears;
      if (same_time && out.pages.back().LineCount > 0 && !HasSung(e)) {
        if (!AddLines(e, out.pages.back())) return kCaptionsFailed;
        Place(out.pages.back());
        continue;
      }
      if (out.PageCount() >= kMaxCaptionPages)
        return Fail(e.source_line, e.lines.empty() ? "" : e.lines[0], Msg::CapTooManyPages);
      const int64_t ticks64 = std::max<int64_t>(0, e.ms) * kTicksPerMs;
      if (ticks64 > kMaxPageTime) return Fail(e.source_line, "", Msg::CapBadTime);
      uint32_t ticks = static_cast<uint32_t>(ticks64);
      if (!out.pages.empty() && ticks < last_ticks + kMinPageInterval)
        ticks = last_ticks + kMinPageInterval;
      CaptionPage page;
      page.Time = ticks;
      page.FontFace = layout_.font;
      page.FontSize = layout_.size;
      page.LineSpacing = kLyricsLineSpacing;
      page.FirstLine = static_cast<int>(out.lines.size());
      page.Centred = layout_.place != LyricsLayout::Place::At;
      out.pages.push_back(page);
      if (!AddLines(e, out.pages.back())) return kCaptionsFailed;
      Place(out.pages.back());
      last_ms = e.ms;
      last_ticks = ticks;
    }
    return kCaptionsOk;
  }

 private:
  static bool HasSung(const Event& e) {
    return std::any_of(e.sung.begin(), e.sung.end(), [](size_t n) { return n > 0; });
  }

  bool AddLines(const Event& e, CaptionPage& page) {
    CaptionPages& out = state_.result;
    for (size_t i = 0; i < e.lines.size(); ++i) {
      if (out.lines.size() >= kMaxCaptionLines) {
        Fail(e.source_line, e.lines[i], Msg::CapTooManyLines);
        return false;
      }
      if (text::DisplayWidth(e.lines[i]) > kCaptionLineBytes) {
        Fail(e.source_line, e.lines[i], Msg::CapLineTooLong);
        return false;
      }
      CaptionLine line{e.lines[i], kUnsungColour, e.source_line};
      line.Sung = i < e.sung.size() ? e.sung[i] : 0;
      out.lines.push_back(line);
      ++page.LineCount;
    }
    return true;
  }

  // The page's corner: the block of its lines at the bottom, middle or top of the
  // title-safe area (centred across by the renderer), or where the layout says.
  void Place(CaptionPage& page) const {
    const int n = std::max(page.LineCount, 1);
    const int block = n * layout_.size + (n - 1) * kLyricsLineSpacing;
    page.X = kSafeLeft;
    switch (layout_.place) {
      case LyricsLayout::Place::Bottom:
        page.Y = std::max(0, kSafeBottom - block);
        break;
      case LyricsLayout::Place::Middle:
        page.Y = std::max(0, (kSafeTop + kSafeBottom - block) / 2);
        break;
      case LyricsLayout::Place::Top:
        page.Y = kSafeTop;
        break;
      case LyricsLayout::Place::At:
        page.X = layout_.x;
        page.Y = layout_.y;
        break;
    }
  }

  const LyricsLayout& layout_;
  CaptionState& state_;
};

std::vector<std::string_view> Lines(const std::string& text) {
  std::vector<std::string_view> out;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    out.push_back(TrimEnd(rest.substr(0, nl)));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return out;
}

int ParseLrc(const std::string& text, Builder& b, std::vector<Event>& events) {
  const std::vector<std::string_view> lines = Lines(text);
  int64_t offset_ms = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    const long long number = static_cast<long long>(n) + 1;
    std::string_view rest = TrimStart(lines[n]);
    std::vector<int64_t> stamps;
    while (!rest.empty() && rest[0] == '[') {
      const size_t close = rest.find(']');
      if (close == std::string_view::npos) return b.Fail(number, lines[n], Msg::LyrBadStamp);
      const std::string_view tag = rest.substr(1, close - 1);
      if (!tag.empty() && IsDigit(tag[0])) {
        const auto t = LrcTime(tag);
        if (!t) return b.Fail(number, lines[n], Msg::LyrBadStamp);
        stamps.push_back(*t);
      } else if (!tag.empty() && IsAlpha(tag[0]) && tag.find(':') != std::string_view::npos) {
        // A metadata tag ("[ar:…]", "[ti:…]"); only the offset counts.
        const size_t colon = tag.find(':');
        std::string name(tag.substr(0, colon));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "offset") {
          std::string_view v = TrimEnd(TrimStart(tag.substr(colon + 1)));
          bool negative = false;
          if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
            negative = v[0] == '-';
            v.remove_prefix(1);
          }
          int64_t ms = 0;
          const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), ms);
          if (ec != std::errc() || end != v.data() + v.size() || v.empty() || ms > 3600000)
            return b.Fail(number, lines[n], Msg::LyrBadStamp);
          offset_ms = negative ? -ms : ms;
        }
      } else {
        return b.Fail(number, lines[n], Msg::LyrBadStamp);
      }
      rest = TrimStart(rest.substr(close + 1));
    }
    if (stamps.empty()) continue;  // notes and metadata lines
    const std::optional<Words> words = SplitWords(rest);
    if (!words) return b.Fail(number, lines[n], Msg::LyrBadStamp);
    const std::string line = std::string(TrimEnd(words->text));
    const size_t per_stamp = 1 + (line.empty() ? 0 : words->stamps.size());
    if (stamps.size() * per_stamp > kMaxLyricsEvents - events.size())
      return b.Fail(number, lines[n], Msg::CapTooManyPages);
    for (int64_t t : stamps) {
      Event e;
      e.ms = t;
      e.source_line = number;
      if (!line.empty()) {
        e.lines = {line};
        e.sung = {0};
      }
      // A first word stamp at the line's own time shows the line with that word sung.
      if (words->stamps.empty() || line.empty() || words->stamps[0].first > stamps[0])
        events.push_back(e);
      // Karaoke: at each word's stamp the words up to the next stamp turn to colour 2.
      // The word stamps are times of their own; with several line stamps they repeat
      // relative to the first.
      for (size_t k = 0; k < words->stamps.size() && !line.empty(); ++k) {
        Event w;
        w.ms = words->stamps[k].first + (t - stamps[0]);
        w.source_line = number;
        w.lines = {line};
        const size_t end = k + 1 < words->stamps.size() ? words->stamps[k + 1].second : line.size();
        w.sung = {std::min(end, line.size())};
        events.push_back(w);
      }
    }
  }
  // A positive offset shows the lyrics earlier.
  for (Event& e : events) e.ms -= offset_ms;
  return kCaptionsOk;
}

// Removes the markup an SRT cue's text may carry ("<i>", "</b>", "<font …>", "{\an8}").
std::string CueText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const char open = s[i];
    const char close = open == '<' ? '>' : open == '{' ? '}' : 0;
    if (close) {
      const size_t end = s.find(close, i);
      const bool tag = end != std::string_view::npos &&
                       (open == '<' ? (end > i + 1 && (IsAlpha(s[i + 1]) || s[i + 1] == '/'))
                                    : (end > i + 1 && s[i + 1] == '\\'));
      if (tag) {
        i = end + 1;
        continue;
      }
    }
    out.push_back(s[i++]);
  }
  return std::string(TrimEnd(out));
}

// The latest end of any run of cues (sorted by start), each answer in constant time.
class LatestEnds {
 public:
  explicit LatestEnds(const std::vector<std::pair<int64_t, int64_t>>& cues) {
    levels_.emplace_back();
    for (const auto& c : cues) levels_[0].push_back(c.second);
    for (size_t width = 2; width <= cues.size(); width *= 2) {
      const std::vector<int64_t>& below = levels_.back();
      std::vector<int64_t> level(cues.size() - width + 1);
      for (size_t i = 0; i < level.size(); ++i) level[i] = std::max(below[i], below[i + width / 2]);
      levels_.push_back(std::move(level));
    }
  }
  // The latest end of cues [from, to); INT64_MIN for none.
  int64_t Over(size_t from, size_t to) const {
    if (from >= to) return INT64_MIN;
    size_t k = 0;
    while (size_t{2} << k <= to - from) ++k;
    return std::max(levels_[k][from], levels_[k][to - (size_t{1} << k)]);
  }

 private:
  std::vector<std::vector<int64_t>> levels_;  // level k: the latest of 2^k cues from each
};

int ParseSrt(const std::string& text, Builder& b, std::vector<Event>& events) {
  const std::vector<std::string_view> lines = Lines(text);
  size_t n = 0;
  while (n < lines.size()) {
    if (TrimStart(lines[n]).empty()) {
      ++n;
      continue;
    }
    // The cue's number (optional), then its time line.
    std::string_view first = TrimStart(lines[n]);
    if (first.find("-->") == std::string_view::npos) {
      if (!std::all_of(first.begin(), first.end(), IsDigit))
        return b.Fail(static_cast<long long>(n) + 1, lines[n], Msg::LyrBadCueTime);
      ++n;
      if (n >= lines.size()) break;
    }
    const long long number = static_cast<long long>(n) + 1;
    const std::string_view timing = lines[n];
    const size_t arrow = timing.find("-->");
    if (arrow == std::string_view::npos) return b.Fail(number, timing, Msg::LyrBadCueTime);
    // Anything after the end time (position hints) is left out.
    std::string_view end_text = TrimStart(timing.substr(arrow + 3));
    end_text = end_text.substr(0, end_text.find(' '));
    const auto start = SrtTime(timing.substr(0, arrow));
    const auto end = SrtTime(end_text);
    if (!start || !end || *end < *start) return b.Fail(number, timing, Msg::LyrBadCueTime);
    if (events.size() + 2 > kMaxLyricsEvents) return b.Fail(number, timing, Msg::CapTooManyPages);
    Event e;
    e.ms = *start;
    e.source_line = number + 1;
    for (++n; n < lines.size() && !TrimStart(lines[n]).empty(); ++n) {
      e.lines.push_back(CueText(lines[n]));
      e.sung.push_back(0);
    }
    events.push_back(e);
    Event clear;
    clear.ms = *end;
    clear.source_line = number;
    clear.clears = true;
    events.push_back(clear);
  }
  // An end time clears nothing when another cue starts at it or within 0.25 s after it
  // (that cue takes the picture over), or when a cue that started later is still shown.
  // Events come in pairs, a cue's start then its end; the cues sorted by start answer
  // both questions with a search, the second through the latest end of a run of them.
  std::vector<std::pair<int64_t, int64_t>> cues;  // start, end
  for (size_t j = 0; j + 1 < events.size(); j += 2)
    cues.push_back({events[j].ms, events[j + 1].ms});
  std::sort(cues.begin(), cues.end());
  const LatestEnds latest(cues);
  const auto first_from = [&](int64_t t) {  // the first cue starting at t or later
    return static_cast<size_t>(
        std::lower_bound(cues.begin(), cues.end(), std::pair<int64_t, int64_t>{t, INT64_MIN}) -
        cues.begin());
  };
  std::vector<Event> kept;
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.clears) {
      const int64_t start = events[i - 1].ms;  // its cue, the event before it
      const int64_t takeover = e.ms + kMinPageInterval / kTicksPerMs;
      // Cues starting within [end, end + 0.25 s], its own left out (it starts there only
      // when it lasts no time at all).
      size_t starting = first_from(takeover + 1) - first_from(e.ms);
      if (start >= e.ms && start <= takeover) --starting;
      // Cues starting after it and before its end that last beyond it.
      const bool outlasted = latest.Over(first_from(start + 1), first_from(e.ms)) > e.ms;
      if (starting > 0 || outlasted) continue;
    }
    kept.push_back(e);
  }
  events = std::move(kept);
  return kCaptionsOk;
}

}  // namespace

bool ParseLyricsPosition(std::string_view text, LyricsLayout& layout) {
  if (text == "bottom") {
    layout.place = LyricsLayout::Place::Bottom;
  } else if (text == "middle") {
    layout.place = LyricsLayout::Place::Middle;
  } else if (text == "top") {
    layout.place = LyricsLayout::Place::Top;
  } else {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    int x = -1, y = -1;
    const std::string_view xs = text.substr(0, comma), ys = text.substr(comma + 1);
    const auto rx = std::from_chars(xs.data(), xs.data() + xs.size(), x);
    const auto ry = std::from_chars(ys.data(), ys.data() + ys.size(), y);
    if (rx.ec != std::errc() || rx.ptr != xs.data() + xs.size() || ry.ec != std::errc() ||
        ry.ptr != ys.data() + ys.size() || x < 0 || x > 719 || y < 0 || y > 479)
      return false;
    layout.place = LyricsLayout::Place::At;
    layout.x = x;
    layout.y = y;
  }
  return true;
}

std::string LyricsText(std::string_view bytes) {
  if (std::optional<std::string> utf16 = text::Utf16WithMarkToUtf8(bytes)) return *utf16;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = text::Utf8SequenceLength(bytes, i);
    if (n == 0) return text::Cp932ToUtf8(std::string(bytes));
    i += n;
  }
  return std::string(bytes);
}

int ParseLyrics(std::string_view bytes, LyricsFormat format, const LyricsLayout& layout,
                const std::string& path, CaptionState& state) {
  Builder b(layout, path, state);
  std::vector<Event> events;
  const std::string text = LyricsText(bytes);
  const int parsed =
      format == LyricsFormat::Lrc ? ParseLrc(text, b, events) : ParseSrt(text, b, events);
  if (parsed != kCaptionsOk) return parsed;
  const int laid_out = b.Pages(events);
  if (laid_out == kCaptionsOk) state.error.Clear();
  return laid_out;
}

std::string FindLyricsFile(const std::string& track_path, LyricsFormat& format) {
  if (auto lrc = FindSidecar(track_path, ".lrc")) {
    format = LyricsFormat::Lrc;
    return *lrc;
  }
  if (auto srt = FindSidecar(track_path, ".srt")) {
    format = LyricsFormat::Srt;
    return *srt;
  }
  return "";
}

}  // namespace brisalto::subtitle
