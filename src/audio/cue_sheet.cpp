/*
 * Decodes a cue sheet's bytes to UTF-8, cuts the text into lines and words, and builds the files,
 * tracks and indexes from them in one pass. Each command applies to the latest FILE and TRACK
 * read, so the order of lines carries meaning, and the first line that breaks a rule ends the
 * parse with its number, text and reason. CueSheetLine decodes and splits the same way as
 * ParseCueSheet, so a line number means the same line in both. The lines are views into the
 * decoded string, which has to outlive them.
 */
#include "audio/cue_sheet.h"

#include <cstdio>

#include "text/sjis.h"
#include "text/utf8.h"

namespace brisalto::audio {

using text::Msg;

namespace {

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = text::Utf8SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Cannot fail, since each byte is a character of its own: 0xE9 becomes 0xC3 0xA9.
std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

// The guesses run from the strictest to the loosest. Latin-1 accepts whatever it is given, so it
// has to come last; plain ASCII already passes the UTF-8 test and comes back unchanged.
std::string GuessedUtf8(std::string_view bytes) {
  // Windows tools write UTF-16 with its byte-order mark.
  if (std::optional<std::string> utf16 = text::Utf16WithMarkToUtf8(bytes)) return *utf16;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (IsUtf8(bytes)) return std::string(bytes);
  bool ok = false;
  std::string sjis = text::Cp932ToUtf8(std::string(bytes), &ok);
  if (ok) return sjis;
  return Latin1ToUtf8(bytes);
}

namespace {

// A line's words: blank-separated, a double-quoted word taken whole (without its quotes).
// False for a quote that is never closed.
bool Words(std::string_view line, std::vector<std::string>& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    // A quote opens a quoted word only where a word starts; inside an unquoted word it is an
    // ordinary character. A pair of quotes with nothing between gives an empty word, so callers
    // can't take a word to be non-empty.
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      out.emplace_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    out.emplace_back(line.substr(i, end - i));
    i = end;
  }
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A run of 1 to 3 digits; -1 otherwise.
int Number(std::string_view s) {
  // Three digits at most keep the value within 999, so the sum below can't overflow.
  if (s.empty() || s.size() > 3) return -1;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "mm:ss:ff" in CD frames, or the reason it is none.
std::optional<Msg> ParseTime(std::string_view s, int64_t& frames) {
  const size_t a = s.find(':');
  const size_t b = a == std::string_view::npos ? a : s.find(':', a + 1);
  if (b == std::string_view::npos || s.find(':', b + 1) != std::string_view::npos)
    return Msg::CueBadTime;
  const int m = Number(s.substr(0, a));
  const int sec = Number(s.substr(a + 1, b - a - 1));
  const int f = Number(s.substr(b + 1));
  // Minutes may have three digits, seconds and frames no more than two.
  if (m < 0 || sec < 0 || f < 0 || b - a - 1 > 2 || s.size() - b - 1 > 2) return Msg::CueBadTime;
  if (sec >= 60) return Msg::CueSecondsTooLarge;
  if (f >= 75) return Msg::CueFramesTooLarge;
  // 75 frames make a second: "03:25:40" gives (3 * 60 + 25) * 75 + 40 = 15415.
  frames = (static_cast<int64_t>(m) * 60 + sec) * 75 + f;
  return std::nullopt;
}

// The lines of a sheet's text: they end in LF, CR LF, or CR alone (as old Mac programs
// wrote them).
std::vector<std::string_view> Lines(std::string_view body) {
  std::vector<std::string_view> lines;
  // With `<=`, text that ends in a line break yields a last empty line, and an empty text yields
  // one empty line.
  for (size_t at = 0; at <= body.size();) {
    size_t end = body.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = body.size();
    lines.push_back(body.substr(at, end - at));
    at = end + (body.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return lines;
}

// A line as a message shows it: at most 200 bytes, not cut inside a character.
std::string Shown(std::string_view line) {
  size_t n = 0;
  while (n < line.size()) {
    const size_t k = text::Utf8SequenceLength(line, n);
    if (k == 0 || n + k > 200) break;
    n += k;
  }
  return std::string(line.substr(0, n));
}

}  // namespace

std::string CueSheetLine(std::string_view bytes, int line) {
  const std::string body = GuessedUtf8(bytes);
  const std::vector<std::string_view> lines = Lines(body);
  if (line < 1 || static_cast<size_t>(line) > lines.size()) return {};
  return Shown(lines[static_cast<size_t>(line - 1)]);
}

const CueIndex& CueTrack::Index01() const {
  for (const CueIndex& i : indexes)
    if (i.number == 1) return i;
  return indexes.front();  // the parser gives no track without INDEX 01
}

const CueIndex* CueTrack::Pregap() const {
  for (const CueIndex& i : indexes)
    if (i.number == 0) return &i;
  return nullptr;
}

// The inverse of ParseTime, 4500 being the frames of a minute: 15415 gives 3, 205 % 60 = 25 and
// 40, so "03:25:40".
std::string CueTime(int64_t frames) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(frames / 4500),
                static_cast<long long>(frames / 75 % 60), static_cast<long long>(frames % 75));
  return buf;
}

std::optional<CueSheet> ParseCueSheet(std::string_view bytes, CueProblem& problem) {
  problem = CueProblem{};
  if (bytes.size() > kMaxCueSheetBytes) {
    problem.reason = Msg::CueSyntax;
    return std::nullopt;
  }
  const std::string body = GuessedUtf8(bytes);
  const std::vector<std::string_view> lines = Lines(body);
  CueSheet sheet;
  // Fails at line `n` (1-based; 0 for the sheet as a whole).
  auto fail_at = [&](int n, Msg reason, std::string field = {}) {
    problem.line = n;
    if (n > 0) problem.text = Shown(lines[static_cast<size_t>(n - 1)]);
    problem.reason = reason;
    problem.field = std::move(field);
    return std::nullopt;
  };
  auto has_index01 = [](const CueTrack& t) {
    for (const CueIndex& i : t.indexes)
      if (i.number == 1) return true;
    return false;
  };
  // The last index of each file so far: the indexes of one file rise through the sheet.
  std::vector<int64_t> last_in_file;
  // Tells a file's first index from the later ones. The stored 0 alone would not do, as a first
  // index at 00:00:00 would then count as not rising.
  bool have_index_in_file = false;
  std::vector<std::string> w;
  for (size_t k = 0; k < lines.size(); ++k) {
    const int line_no = static_cast<int>(k) + 1;
    auto fail = [&](Msg reason, std::string field = {}) {
      return fail_at(line_no, reason, std::move(field));
    };
    if (!Words(lines[k], w)) return fail(Msg::CueSyntax);
    if (w.empty()) continue;
    const std::string cmd = Upper(w[0]);
    // Looked up afresh on each line, because adding a track may move the vector's elements.
    CueTrack* track = sheet.tracks.empty() ? nullptr : &sheet.tracks.back();
    if (cmd == "REM" || cmd == "CATALOG" || cmd == "CDTEXTFILE" || cmd == "SONGWRITER" ||
        cmd == "ISRC" || cmd == "FLAGS" || cmd == "PREGAP" || cmd == "POSTGAP" ||
        cmd == "COMPOSER" || cmd == "ARRANGER" || cmd == "MESSAGE" || cmd == "UPC_EAN" ||
        cmd == "DISC_ID" || cmd == "GENRE" || cmd == "TOC_INFO1" || cmd == "TOC_INFO2" ||
        cmd == "SIZE_INFO") {
      continue;
    }
    if (cmd == "TITLE" || cmd == "PERFORMER") {
      if (w.size() < 2) return fail(Msg::CueSyntax);
      // Before the first TRACK these name the whole sheet, after it the latest track; a repeated
      // command replaces the earlier text.
      std::string& into = track ? (cmd == "TITLE" ? track->title : track->performer)
                                : (cmd == "TITLE" ? sheet.title : sheet.performer);
      into = w[1];
    } else if (cmd == "FILE") {
      if (w.size() < 2 || w[1].empty()) return fail(Msg::CueSyntax);
      // The current track stays open across a FILE, so its INDEX 00 may lie in one file and its
      // INDEX 01 in the next.
      sheet.files.push_back({w[1], line_no});
      last_in_file.push_back(0);
      have_index_in_file = false;
    } else if (cmd == "TRACK") {
      if (w.size() < 3) return fail(Msg::CueSyntax);
      if (sheet.files.empty()) return fail(Msg::CueTrackBeforeFile);
      // A track is known to be complete only when the next one starts, so the failure points at
      // the earlier TRACK line. The last track gets the same check after the loop.
      if (track && !has_index01(*track)) return fail_at(track->line, Msg::CueNoIndex01);
      const int n = Number(w[1]);
      // Numbers have to rise but may skip, and the first need not be 1.
      if (n < 1 || n > 99 || (track && n <= track->number)) return fail(Msg::CueTrackNumber, w[1]);
      if (Upper(w[2]) != "AUDIO") return fail(Msg::CueNotAudio, w[2]);
      CueTrack t;
      t.number = n;
      t.line = line_no;
      sheet.tracks.push_back(std::move(t));
    } else if (cmd == "INDEX") {
      if (w.size() < 3) return fail(Msg::CueSyntax);
      if (!track) return fail(Msg::CueIndexOutsideTrack);
      const int n = Number(w[1]);
      if (n < 0 || n > 99 || (!track->indexes.empty() && n <= track->indexes.back().number))
        return fail(Msg::CueIndexNumber, w[1]);
      int64_t frames = 0;
      if (std::optional<Msg> bad = ParseTime(w[2], frames)) return fail(*bad, w[2]);
      // Can't wrap below zero: an INDEX needs a track, and a TRACK is refused before the first
      // FILE.
      const size_t file = sheet.files.size() - 1;
      // The comparison carries on from track to track within one file, and an equal time is
      // refused too.
      if (have_index_in_file && frames <= last_in_file[file])
        return fail(Msg::CueIndexNotIncreasing);
      last_in_file[file] = frames;
      have_index_in_file = true;
      track->indexes.push_back({n, frames, file, line_no});
    } else {
      return fail(Msg::CueSyntax);
    }
  }
  if (sheet.tracks.empty()) return fail_at(0, Msg::CueNoTracks);
  if (!has_index01(sheet.tracks.back()))
    return fail_at(sheet.tracks.back().line, Msg::CueNoIndex01);
  return sheet;
}

}  // namespace brisalto::audio
