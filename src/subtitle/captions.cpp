#include "subtitle/captions.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/file.h"
#include "platform/fs.h"
#include "subtitle/caption_text.h"
#include "subtitle/lyrics.h"
#include "text/messages.h"
#include "text/sjis.h"
#include "text/utf8.h"

namespace brisalto::subtitle {

namespace {

// The reason of a caption error with its fields filled in.
std::string ReasonText(const CaptionError& e, text::Language lang) {
  const std::string_view fmt = text::Text(e.ReasonId, lang);
  switch (e.ReasonFields.size()) {
    case 0:
      return std::string(fmt);
    case 1:
      return text::Fill(fmt, {e.ReasonFields[0]});
    default:
      return text::Fill(fmt, {e.ReasonFields[0], e.ReasonFields[1]});
  }
}

}  // namespace

namespace {

using text::Msg;

// "…" in Shift-JIS, appended to the error report's line copy when it was cut.
constexpr std::string_view kEllipsis = "\x81\x63";

// Argument separators: runs of these split tokens. The font name is split without the
// space, so a name may contain spaces.
constexpr std::string_view kSeparators = "=, \t";
constexpr std::string_view kNameSeparators = "=,\t";

// Seconds and time adjustments are kept exactly, in units of 10^-12 s, so that times
// written 0.25 s apart are 22,500 ticks apart after truncation.
constexpr int64_t kPicosPerSecond = 1000000000000LL;
constexpr int kFractionDigits = 12;
// Whole seconds beyond this read as this; every such time is far beyond the limit.
constexpr int64_t kMaxWholeSeconds = 1000000;
// Integers beyond this read as this; every such value is out of range.
constexpr int64_t kMaxInteger = 1000000000;

// Bytes held in memory; with `fails_at_end` the read after the last byte is a read error
// (the point at which reading the file failed).
class BufferSource : public CaptionInput {
 public:
  explicit BufferSource(std::span<const uint8_t> bytes, bool fails_at_end = false)
      : bytes_(bytes), fails_at_end_(fails_at_end) {}
  long long Read(uint8_t* buf, size_t n) override {
    size_t k = std::min(n, bytes_.size() - pos_);
    if (k == 0 && fails_at_end_) return -1;
    std::copy_n(bytes_.data() + pos_, k, buf);
    pos_ += k;
    return static_cast<long long>(k);
  }

 private:
  std::span<const uint8_t> bytes_;
  bool fails_at_end_;
  size_t pos_ = 0;
};

class FileSource : public CaptionInput {
 public:
  explicit FileSource(platform::File& file) : file_(file) {}
  long long Read(uint8_t* buf, size_t n) override { return file_.Read(buf, n); }

 private:
  platform::File& file_;
};

// `first` to its end (or its read error), then `second`.
class ChainSource : public CaptionInput {
 public:
  ChainSource(CaptionInput& first, CaptionInput& second) : first_(first), second_(second) {}
  long long Read(uint8_t* buf, size_t n) override {
    if (!first_done_) {
      const long long r = first_.Read(buf, n);
      if (r != 0) return r;
      first_done_ = true;
    }
    return second_.Read(buf, n);
  }

 private:
  CaptionInput& first_;
  CaptionInput& second_;
  bool first_done_ = false;
};

// Reads the caption file as text: CR LF is one line break, a line longer than 254 bytes
// comes in pieces of 254 bytes, each piece a line of its own, and a Ctrl-Z ends the
// file (old editors append one; nothing after it is read).
class LineReader {
 public:
  // TooLarge: the file goes on past kMaxCaptionFileBytes; `line` holds what was read of
  // the line that crosses it.
  enum class Status { Line, End, Error, TooLarge };

  // `piece`: the longest line read whole; longer lines come in pieces of this many bytes.
  explicit LineReader(CaptionInput& source, size_t piece = kLinePieceBytes)
      : source_(source), piece_(piece) {}

  // The next line without its line break.
  Status Next(std::string& line) {
    line.clear();
    for (;;) {
      int c = Get();
      if (c == kError) return Status::Error;
      if (c == kTooLarge) return Status::TooLarge;
      if (c == kEnd) return line.empty() ? Status::End : Status::Line;
      if (c == '\n') return Status::Line;
      line.push_back(static_cast<char>(c));
      if (line.size() == piece_) {
        // A line of exactly 254 bytes ends here with its line break; a longer one
        // continues in the next piece.
        int d = Get();
        if (d == kError) return Status::Error;
        if (d == kTooLarge) return Status::TooLarge;
        if (d != '\n' && d != kEnd) Unget(d);
        return Status::Line;
      }
    }
  }

 private:
  static constexpr int kEnd = -1;
  static constexpr int kError = -2;
  static constexpr int kTooLarge = -3;
  static constexpr uint8_t kCtrlZ = 0x1A;

  // The next byte, with CR LF turned into LF.
  int Get() {
    int c = Raw();
    if (c != '\r') return c;
    int d = Raw();
    if (d == '\n' || d == kError || d == kTooLarge) return d;
    if (d != kEnd) Unget(d);
    return '\r';
  }

  int Raw() {
    if (pushed_count_ > 0) return pushed_[--pushed_count_];
    if (pos_ == len_) {
      if (failed_) return kError;
      if (ended_) return kEnd;
      if (taken_ >= kMaxCaptionFileBytes) {
        // One byte past the bound tells a file of exactly that size from a larger one.
        uint8_t more;
        const long long r = source_.Read(&more, 1);
        if (r < 0) {
          failed_ = true;
          return kError;
        }
        if (r == 0 || more == kCtrlZ) {
          ended_ = true;
          return kEnd;
        }
        return kTooLarge;
      }
      long long r = source_.Read(buf_, static_cast<size_t>(std::min<uint64_t>(
                                           sizeof buf_, kMaxCaptionFileBytes - taken_)));
      if (r < 0) {
        failed_ = true;
        return kError;
      }
      if (r == 0) {
        ended_ = true;
        return kEnd;
      }
      pos_ = 0;
      len_ = static_cast<size_t>(std::min<long long>(r, sizeof buf_));
      taken_ += len_;
    }
    if (buf_[pos_] == kCtrlZ) {
      pos_ = len_;
      ended_ = true;
      return kEnd;
    }
    return buf_[pos_++];
  }

  // Two bytes can be given back: a lone CR and the byte after it, when the CR ends a
  // 254-byte piece.
  void Unget(int c) { pushed_[pushed_count_++] = c; }

  CaptionInput& source_;
  size_t piece_;
  uint8_t buf_[65536];
  size_t pos_ = 0;
  size_t len_ = 0;
  uint64_t taken_ = 0;  // bytes read from the source
  int pushed_[2] = {kEnd, kEnd};
  int pushed_count_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// Tokens of a statement's argument text, taken one by one; leading separators are
// skipped and a token ends at the first separator after it, which is consumed.
class Tokens {
 public:
  explicit Tokens(std::string_view s) : s_(s) {}

  std::optional<std::string_view> Next(std::string_view separators = kSeparators) {
    while (pos_ < s_.size() && separators.find(s_[pos_]) != std::string_view::npos) ++pos_;
    if (pos_ >= s_.size()) return std::nullopt;
    size_t start = pos_;
    while (pos_ < s_.size() && separators.find(s_[pos_]) == std::string_view::npos) ++pos_;
    std::string_view token = s_.substr(start, pos_ - start);
    if (pos_ < s_.size()) ++pos_;
    return token;
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal integer from the token's leading characters (blanks, a sign, digits); a
// token without digits reads as 0.
int64_t ReadInteger(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && IsBlank(t[i])) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int64_t v = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) v = std::min(kMaxInteger, v * 10 + (t[i] - '0'));
  return negative ? -v : v;
}

// A decimal fraction in seconds from the token's leading characters, in 10^-12 s.
// Digits beyond the twelfth after the point are dropped.
int64_t ReadSeconds(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && IsBlank(t[i])) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int64_t whole = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i)
    whole = std::min(kMaxWholeSeconds, whole * 10 + (t[i] - '0'));
  int64_t fraction = 0;
  int digits = 0;
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && IsDigit(t[i]); ++i) {
      if (digits < kFractionDigits) {
        fraction = fraction * 10 + (t[i] - '0');
        ++digits;
      }
    }
  }
  for (; digits < kFractionDigits; ++digits) fraction *= 10;
  int64_t v = whole * kPicosPerSecond + fraction;
  return negative ? -v : v;
}

// The page time in 90 kHz ticks of a time in 10^-12 s that is not negative, the
// fraction of a tick dropped.
int64_t PicosToTicks(int64_t picos) {
  return picos / kPicosPerSecond * kTicksPerSecond +
         picos % kPicosPerSecond * kTicksPerSecond / kPicosPerSecond;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// The bytes of the longest run of whole characters of `s` within `limit` bytes.
size_t Utf8PrefixLength(const std::string& s, size_t limit) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t n = std::max<size_t>(1, text::Utf8SequenceLength(s, i));
    if (i + n > limit) break;
    i += n;
  }
  return i;
}

class Parser {
 public:
  Parser(CaptionState& state, const std::string& path, bool utf8 = false)
      : state_(state), out_(state.result), utf8_(utf8) {
    out_.Clear();
    out_.Utf8 = utf8;
    state_.error.Clear();
    path_ = path;
  }

  int Run(CaptionInput& source) {
    int result = Parse(source);
    if (!out_.pages.empty()) {
      // The canvas starts with a Shift-JIS face; a Unicode face it cannot name stays out.
      bool ok = true;
      std::string face = out_.pages.back().FontFace;
      if (utf8_) face = text::Utf8ToCp932(face, &ok);
      if (ok) state_.CurrentFontFace = face;
      state_.CurrentFontSize = out_.pages.back().FontSize;
    }
    return result;
  }

 private:
  enum class Step { Continue, End, Fail };

  int Parse(CaptionInput& source) {
    // A Unicode file's lines are read whole: a piece could cut a character in two.
    LineReader reader(source, utf8_ ? SIZE_MAX : kLinePieceBytes);
    std::string line;
    std::string first_line;  // shown when no "@START" line follows
    bool started = false;
    for (;;) {
      LineReader::Status status = reader.Next(line);
      if (status == LineReader::Status::End) break;
      if (line_number_ < LLONG_MAX) ++line_number_;
      if (status == LineReader::Status::Error) {
        line.clear();
        return Fail(line, Msg::InputReadError);
      }
      if (status == LineReader::Status::TooLarge) return Fail(line, Msg::CapTooManyLines);
      if (!started) {
        if (line_number_ == 1) first_line = line;
        started = StartsWith(line, "@START");
        continue;
      }
      Step step = Line(line);
      if (step == Step::End) break;
      if (step == Step::Fail) return kCaptionsFailed;
    }
    // The report names line 1, so it shows line 1 as read (empty only for an empty file).
    if (!started) {
      line_number_ = 1;
      return Fail(first_line, Msg::CapNoStart);
    }
    return kCaptionsOk;
  }

  Step Line(std::string& line) {
    const size_t raw_length = line.size();
    const bool lone_at = line == "@";
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (lone_at || StartsWith(line, "@@")) return Step::Continue;
    if (StartsWith(line, "@")) return Statement(line);
    return TextLine(line, raw_length);
  }

  Step Statement(const std::string& line) {
    std::string_view l = line;
    struct Keyword {
      std::string_view word;
      Step (Parser::*handler)(const std::string&, Tokens&);
    };
    static constexpr Keyword kKeywords[] = {
        {"@TIME", &Parser::Time},   {"@FONT", &Parser::Font}, {"@POS", &Parser::Pos},
        {"@COLOR", &Parser::Color}, {"@DIFF", &Parser::Diff}, {"@ADJUST", &Parser::Adjust},
        {"@END", &Parser::End},
    };
    for (const Keyword& k : kKeywords) {
      if (StartsWith(l, k.word)) {
        Tokens tokens(l.substr(k.word.size()));
        return (this->*k.handler)(line, tokens);
      }
    }
    return FailStep(line, Msg::CapNotReserved);
  }

  Step Time(const std::string& line, Tokens& tokens) {
    if (out_.PageCount() >= kMaxCaptionPages) return FailStep(line, Msg::CapTooManyPages);
    CaptionPage page;
    if (!out_.pages.empty()) {
      const CaptionPage& prev = out_.pages.back();
      CopyLook(prev, page);
      page.FirstLine = prev.FirstLine + prev.LineCount;
    }
    out_.pages.push_back(page);

    std::optional<std::string_view> t = tokens.Next();
    if (!t || t->empty()) return FailStep(line, Msg::CapNoTime);
    int64_t picos = ReadSeconds(*t) + adjustment_;
    if (picos < 0) picos = 0;
    int64_t ticks = PicosToTicks(picos);
    if (ticks > kMaxPageTime) return FailStep(line, Msg::CapBadTime);
    const uint32_t time = static_cast<uint32_t>(ticks);
    if (out_.pages.size() > 1) {
      uint32_t prev = out_.pages[out_.pages.size() - 2].Time;
      if (time < prev) return FailStep(line, Msg::CapTimeNotAscending);
      if (time - prev < kMinPageInterval) return FailStep(line, Msg::CapTimeTooClose);
    }
    out_.pages.back().Time = time;
    return Step::Continue;
  }

  Step Font(const std::string& line, Tokens& tokens) {
    if (out_.pages.empty()) return FailStep(line, Msg::CapTimeFirst);
    CaptionPage& page = out_.pages.back();
    std::optional<std::string_view> name = tokens.Next(kNameSeparators);
    if (!name || name->empty()) return FailStep(line, Msg::CapNoFontName);
    if (name->size() < 2 || name->front() != '"' || name->back() != '"') {
      return FailStep(line, Msg::CapFontNameNotQuoted);
    }
    // The face field holds 127 bytes: a longer name is cut before the character that
    // would not fit.
    std::string face(name->substr(1, name->size() - 2));
    face.resize(utf8_ ? Utf8PrefixLength(face, kFontFaceBytes)
                      : text::SjisPrefixLength(face, kFontFaceBytes));
    page.FontFace = face;

    std::optional<std::string_view> size = tokens.Next();
    if (!size || size->empty()) return FailStep(line, Msg::CapNoFontSize);
    int64_t v = ReadInteger(*size);
    if (v < 10 || v > 72) return FailStep(line, Msg::CapBadFontSize);
    page.FontSize = static_cast<int>(v);
    page.LineSpacing = 0;

    std::optional<std::string_view> spacing = tokens.Next();
    if (!spacing) return Step::Continue;
    v = ReadInteger(*spacing);
    if (v < 0 || v > 72) return FailStep(line, Msg::CapBadLineSpacing);
    page.LineSpacing = static_cast<int>(v);
    page.Bold = 0;

    std::optional<std::string_view> bold = tokens.Next();
    if (!bold) return Step::Continue;
    v = ReadInteger(*bold);
    if (v < 0 || v > 1) return FailStep(line, Msg::CapBadBold);
    page.Bold = static_cast<int>(v);
    return Step::Continue;
  }

  Step Pos(const std::string& line, Tokens& tokens) {
    if (out_.pages.empty()) return FailStep(line, Msg::CapTimeFirst);
    CaptionPage& page = out_.pages.back();
    std::optional<std::string_view> x = tokens.Next();
    if (!x || x->empty()) return FailStep(line, Msg::CapNoPosX);
    int64_t v = ReadInteger(*x);
    if (v < 0 || v > 719) return FailStep(line, Msg::CapBadPosX);
    page.X = static_cast<int>(v);
    std::optional<std::string_view> y = tokens.Next();
    if (!y || y->empty()) return FailStep(line, Msg::CapNoPosY);
    v = ReadInteger(*y);
    if (v < 0 || v > 479) return FailStep(line, Msg::CapBadPosY);
    page.Y = static_cast<int>(v);
    return Step::Continue;
  }

  Step Color(const std::string& line, Tokens& tokens) {
    std::optional<std::string_view> n = tokens.Next();
    if (!n || n->empty()) return FailStep(line, Msg::CapNoColor);
    int64_t v = ReadInteger(*n);
    if (v < kMinColor || v > kMaxColor) return FailStep(line, Msg::CapBadColor);
    color_ = static_cast<uint8_t>(v);
    return Step::Continue;
  }

  Step Diff(const std::string& line, Tokens& tokens) {
    if (out_.pages.empty()) return FailStep(line, Msg::CapTimeFirst);
    if (out_.pages.size() == 1) return FailStep(line, Msg::CapDiffOnFirstPage);
    CaptionPage& page = out_.pages.back();
    if (page.Diff) return FailStep(line, Msg::CapDiffTwice);
    if (page.LineCount > 0) return FailStep(line, Msg::CapDiffAfterText);
    const CaptionPage prev = out_.pages[out_.pages.size() - 2];
    if (out_.lines.size() + static_cast<size_t>(prev.LineCount) >= kMaxCaptionLines) {
      return FailStep(line, Msg::CapTooManyLines);
    }
    std::optional<std::string_view> n = tokens.Next();
    if (!n || n->empty()) return FailStep(line, Msg::CapNoColor);

    CopyLook(prev, page);
    page.Diff = true;
    for (int k = 0; k < prev.LineCount; ++k) {
      out_.lines.push_back(out_.lines[static_cast<size_t>(prev.FirstLine + k)]);
    }
    page.LineCount = prev.LineCount;
    // The k-th number recolours the k-th copied line; numbers beyond the lines are
    // ignored.
    for (int k = 0; n && k < page.LineCount; ++k, n = tokens.Next()) {
      int64_t v = ReadInteger(*n);
      if (v < kMinColor || v > kMaxColor) return FailStep(line, Msg::CapBadDiffColor);
      out_.lines[static_cast<size_t>(page.FirstLine + k)].Color = static_cast<uint8_t>(v);
    }
    return Step::Continue;
  }

  Step Adjust(const std::string& line, Tokens& tokens) {
    std::optional<std::string_view> s = tokens.Next();
    if (!s || s->empty()) return FailStep(line, Msg::CapNoAdjust);
    int64_t v = ReadSeconds(*s);
    if (v < -100 * kPicosPerSecond || v > 100 * kPicosPerSecond) {
      return FailStep(line, Msg::CapBadAdjust);
    }
    adjustment_ = v;
    return Step::Continue;
  }

  Step End(const std::string&, Tokens&) { return Step::End; }

  Step TextLine(const std::string& line, size_t raw_length) {
    if (!out_.pages.empty() && out_.pages.back().Diff) {
      return FailStep(line, Msg::CapTextOnDiffPage);
    }
    if (out_.pages.empty()) return FailStep(line, Msg::CapNoTimeForText);
    if (out_.lines.size() >= kMaxCaptionLines) return FailStep(line, Msg::CapTooManyLines);
    // A Unicode line is measured in columns, a wide character two, as Shift-JIS bytes
    // measure Japanese text; the trailing spaces count here too.
    const size_t length =
        utf8_ ? text::DisplayWidth(line) + (raw_length - line.size()) : raw_length;
    if (length > kCaptionLineBytes) return FailStep(line, Msg::CapLineTooLong);
    out_.lines.push_back(CaptionLine{line, color_, line_number_});
    ++out_.pages.back().LineCount;
    return Step::Continue;
  }

  static void CopyLook(const CaptionPage& from, CaptionPage& to) {
    to.FontFace = from.FontFace;
    to.FontSize = from.FontSize;
    to.LineSpacing = from.LineSpacing;
    to.Bold = from.Bold;
    to.X = from.X;
    to.Y = from.Y;
  }

  Step FailStep(const std::string& line, Msg reason) {
    Fail(line, reason);
    return Step::Fail;
  }

  int Fail(const std::string& line, Msg reason, std::vector<std::string> fields = {}) {
    CaptionError& e = state_.error;
    e.Path = path_;
    e.LineNumber = line_number_;
    e.LineCopy = utf8_ ? Utf8LineCopy(line) : CopyForReport(line);
    e.Utf8 = utf8_;
    e.ReasonId = reason;
    e.ReasonFields = std::move(fields);
    e.Reason = ReasonText(e, text::Language::Japanese);
    return kCaptionsFailed;
  }

  // The line's first 80 bytes, a double-byte character never split (so up to 81
  // bytes), then "…" when 80 bytes were reached.
  static std::string CopyForReport(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && i < kErrorCopyBytes) {
      bool pair = text::IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size();
      i += pair ? 2 : 1;
    }
    std::string copy = line.substr(0, i);
    if (i >= kErrorCopyBytes) copy += kEllipsis;
    return copy;
  }

  CaptionState& state_;
  CaptionPages& out_;
  bool utf8_ = false;
  std::string path_;
  long long line_number_ = 0;
  uint8_t color_ = 1;
  int64_t adjustment_ = 0;  // 10^-12 s
};

// The fields of the caption error for a character of a UTF-8 caption file that Shift-JIS
// cannot hold: the character and its code point.
std::vector<std::string> NotShiftJisFields(const std::string& utf8_char) {
  uint32_t code = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(utf8_char.data());
  const size_t n = utf8_char.size();
  if (n == 1) code = b[0];
  if (n >= 2) code = b[0] & (0xFF >> (n + 1));
  for (size_t i = 1; i < n; ++i) code = (code << 6) | (b[i] & 0x3F);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%04X", code);
  return {utf8_char, hex};
}

}  // namespace

std::string Utf8LineCopy(const std::string& line) {
  size_t i = 0, columns = 0;
  while (i < line.size() && columns < kErrorCopyBytes) {
    const size_t n = std::max<size_t>(1, text::Utf8SequenceLength(line, i));
    columns += text::DisplayWidth(std::string_view(line).substr(i, n));
    i += n;
  }
  std::string copy = line.substr(0, i);
  if (columns >= kErrorCopyBytes) copy += "\u2026";
  return copy;
}

std::string SidecarPath(const std::string& track_path, std::string_view extension) {
  size_t slash = track_path.rfind('/');
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = track_path.rfind('.');
  if (dot == std::string::npos || dot < name_start) return track_path + std::string(extension);
  return track_path.substr(0, dot) + std::string(extension);
}

std::string CaptionFilePath(const std::string& track_path) {
  return SidecarPath(track_path, ".atr");
}

std::optional<std::string> FindSidecar(const std::string& track_path, std::string_view extension) {
  const std::string exact = SidecarPath(track_path, extension);
  if (platform::FileSize(exact)) return exact;
  // Only the extension's case folds: the name before it must match byte for byte.
  const std::string folder = platform::DirName(exact);
  const std::string name = platform::BaseName(exact);
  const size_t stem = name.size() - (extension.size() - 1);  // up to and including the "."
  std::vector<platform::DirEntry> entries;
  if (!platform::ListFolder(folder.empty() ? "." : folder, "*" + std::string(extension),
                            platform::kListFiles | platform::kListHidden, entries))
    return std::nullopt;
  // Entries come sorted by byte value, so of several spellings the first is taken.
  for (const platform::DirEntry& e : entries) {
    if (e.name.size() != name.size() || e.name.compare(0, stem, name, 0, stem) != 0) continue;
    bool same = true;
    for (size_t i = stem; i < name.size(); ++i)
      same = same && std::tolower(static_cast<unsigned char>(e.name[i])) == name[i];
    if (same) return folder + e.name;
  }
  return std::nullopt;
}

std::string FindCaptionFile(const std::string& track_path) {
  return FindSidecar(track_path, ".atr").value_or(CaptionFilePath(track_path));
}

int ParseCaptionInput(CaptionInput& source, const std::string& path, CaptionState& state) {
  return Parser(state, path).Run(source);
}

int ParseCaptionBytes(std::span<const uint8_t> bytes, const std::string& path,
                      CaptionState& state) {
  BufferSource source(bytes);
  return ParseCaptionInput(source, path, state);
}

int ParseUnicodeCaptionBytes(std::span<const uint8_t> bytes, const std::string& path,
                             CaptionState& state) {
  BufferSource source(bytes);
  return Parser(state, path, true).Run(source);
}

void SetPageFont(platform::TextCanvas& canvas, const CaptionPages& pages, int page) {
  if (page < 0 || page >= pages.PageCount()) return;
  const CaptionPage& p = pages.pages[static_cast<size_t>(page)];
  std::u32string chars;
  for (const CaptionLine& line : pages.LinesOf(page)) chars += text::Utf8ToUtf32(line.Text);
  canvas.SetFontFor(p.FontFace, p.FontSize, chars);
}

int CheckCaptionGlyphs(platform::TextCanvas& fonts, CaptionState& state) {
  const CaptionPages& pages = state.result;
  for (int p = 0; p < pages.PageCount(); ++p) {
    // A "@DIFF" page draws the page before's lines in its font: checked there.
    if (pages.pages[static_cast<size_t>(p)].Diff) continue;
    SetPageFont(fonts, pages, p);
    for (const CaptionLine& line : pages.LinesOf(p)) {
      const std::u32string chars = text::Utf8ToUtf32(line.Text);
      for (char32_t c : chars) {
        if (fonts.CanDraw(c)) continue;
        CaptionError& e = state.error;
        const std::string path = e.Path;
        e.Clear();
        e.Path = path;
        e.LineNumber = line.SourceLine;
        e.LineCopy = Utf8LineCopy(line.Text);
        e.Utf8 = true;
        e.ReasonId = Msg::CapNoFont;
        e.ReasonFields = NotShiftJisFields(text::Utf32ToUtf8(c));
        e.Reason = ReasonText(e, text::Language::Japanese);
        return kCaptionsFailed;
      }
    }
  }
  return kCaptionsOk;
}

namespace {

// Every character of a Unicode result checked against the installed fonts.
int CheckFonts(const std::string& path, CaptionState& state) {
  if (!state.fonts) state.fonts = std::make_shared<platform::TextCanvas>();
  // Without the font libraries no page has text; nothing to refuse.
  if (!state.fonts->Ready()) return kCaptionsOk;
  state.error.Path = path;
  const int drawable = CheckCaptionGlyphs(*state.fonts, state);
  if (drawable == kCaptionsOk) state.error.Clear();
  return drawable;
}

// Reads from `file` until its end, a read error, or `limit` bytes held (it may hold a
// little more: whole chunks are appended).
enum class HeadRead { Whole, Partial, Failed };
HeadRead ReadHead(platform::File& file, size_t limit, std::string& bytes) {
  while (bytes.size() < limit) {
    uint8_t chunk[65536];
    const long long r = file.Read(chunk, sizeof chunk);
    if (r < 0) return HeadRead::Failed;
    if (r == 0) return HeadRead::Whole;
    bytes.append(reinterpret_cast<const char*>(chunk),
                 static_cast<size_t>(std::min<long long>(r, sizeof chunk)));
  }
  return HeadRead::Partial;
}

// A lyrics file read whole (it is held to the bound of a caption file) and laid out in
// the lyrics font, size and position of the settings.
int ParseLyricsFile(platform::Io& io, const AuthoringSettings& settings, const std::string& path,
                    LyricsFormat format, CaptionState& state) {
  const auto fail = [&](Msg reason) {
    state.error.Path = path;
    state.error.LineNumber = 1;
    state.error.ReasonId = reason;
    state.error.Reason = std::string(text::Text(reason, text::Language::Japanese));
    state.error.Utf8 = true;
    return kCaptionsFailed;
  };
  platform::File file;
  if (!file.Open(io, path, platform::OpenMode::Read)) return kCaptionsOk;
  std::string bytes;
  const HeadRead read = ReadHead(file, kWholeCaptionFileBytes, bytes);
  file.Close();
  if (read == HeadRead::Failed) return fail(Msg::InputReadError);
  if (read == HeadRead::Partial) return fail(Msg::CapTooManyLines);
  LyricsLayout layout;
  layout.font = settings.LyricsFont;
  layout.size = settings.LyricsSize;
  ParseLyricsPosition(settings.LyricsPosition, layout);
  const int result = ParseLyrics(bytes, format, layout, path, state);
  if (result != kCaptionsOk) return result;
  return CheckFonts(path, state);
}

}  // namespace

std::string CaptionSourceFile(const std::string& track_path) {
  if (auto atr = FindSidecar(track_path, ".atr")) return *atr;
  LyricsFormat format = LyricsFormat::Lrc;
  const std::string lyrics = FindLyricsFile(track_path, format);
  return lyrics.empty() ? CaptionFilePath(track_path) : lyrics;
}

int ParseCaptions(platform::Io& io, const AuthoringSettings& settings,
                  const std::string& track_path, CaptionState& state) {
  state.result.Clear();
  state.error.Clear();
  if (settings.CaptionMode != 1 || settings.SmpEnable != 0) return kCaptionsOk;
  const std::optional<std::string> atr = FindSidecar(track_path, ".atr");
  if (!atr) {
    LyricsFormat format = LyricsFormat::Lrc;
    const std::string lyrics = FindLyricsFile(track_path, format);
    if (!lyrics.empty()) return ParseLyricsFile(io, settings, lyrics, format, state);
  }
  const std::string path = atr.value_or(CaptionFilePath(track_path));
  platform::File file;
  // A caption file that cannot be opened means the track has no subtitles.
  if (!file.Open(io, path, platform::OpenMode::Read)) return kCaptionsOk;
  // The whole file first: whether it is UTF-8 is a question about all of its bytes. A
  // file beyond kWholeCaptionFileBytes is past the bound of a caption file: it is read
  // as Shift-JIS, as it comes, up to the line that crosses the bound.
  std::string bytes;
  const HeadRead read = ReadHead(file, kWholeCaptionFileBytes, bytes);
  const bool read_failed = read == HeadRead::Failed;
  const bool whole = read == HeadRead::Whole;
  const auto as_span = [](const std::string& b) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(b.data()), b.size());
  };
  if (!whole) {
    // The parser meets a read error where reading stopped, as it would have reading the
    // file itself; a large file goes on from the file after the bytes held.
    BufferSource held(as_span(bytes), read_failed);
    FileSource rest(file);
    ChainSource source(held, rest);
    const int result = ParseCaptionInput(source, path, state);
    file.Close();  // read only: nothing to lose on a failing close
    return result;
  }
  file.Close();
  const CaptionText text = ToCaptionText(bytes);
  if (text.bad_line == 0) return ParseCaptionBytes(as_span(text.sjis), path, state);
  // UTF-8 that Shift-JIS cannot hold: read and drawn as Unicode, every character checked
  // against the installed fonts before anything is written.
  std::string_view unicode = bytes;
  if (unicode.substr(0, 3) == "\xEF\xBB\xBF") unicode.remove_prefix(3);
  const int result = ParseUnicodeCaptionBytes(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(unicode.data()), unicode.size()),
      path, state);
  if (result != kCaptionsOk) return result;
  return CheckFonts(path, state);
}

std::string CaptionErrorMessage(const CaptionError& error, text::Language lang) {
  const std::string line_number = std::to_string(error.LineNumber);
  const std::string line = error.Utf8 ? error.LineCopy : text::Cp932ToUtf8(error.LineCopy);
  return text::Fill(text::BuildResultMessage(Code::CaptionInvalid, lang),
                    {error.Path, line_number, line, ReasonText(error, lang)});
}

std::string NowPlayingLabel(int number, const TrackNames& names, const std::string& path) {
  char head[16];
  std::snprintf(head, sizeof head, "%02d. ", number);
  std::string title = names.title;
  if (title.empty()) {
    title = path.substr(path.rfind('/') + 1);
    if (const size_t dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.resize(dot);
  }
  std::string label = head + title;
  if (!names.artist.empty()) label += " — " + names.artist;
  return label;
}

void NowPlayingPages(const std::string& label, CaptionPages& pages) {
  pages.Clear();
  pages.Utf8 = true;
  // The label cut, never inside a character, where it would leave the safe area.
  std::string line;
  size_t columns = 0;
  for (char32_t c : text::Utf8ToUtf32(label)) {
    const size_t w = static_cast<size_t>(text::DisplayWidth(c));
    if (columns + w > kNowPlayingColumns - 1) {
      line += "…";
      break;
    }
    if (c < 0x20) continue;
    line += text::Utf32ToUtf8(c);
    columns += w;
  }
  CaptionPage shown;
  shown.Time = 0;
  shown.FontFace = "sans-serif";
  shown.FontSize = kNowPlayingSize;
  shown.X = kSafeLeft;
  shown.Y = kSafeBottom - kNowPlayingSize;
  shown.Centred = true;
  shown.FirstLine = 0;
  shown.LineCount = 1;
  pages.pages.push_back(shown);
  pages.lines.push_back(CaptionLine{line, 1, 0});
  CaptionPage cleared = shown;
  cleared.Time = kNowPlayingTicks;
  cleared.FirstLine = 1;
  cleared.LineCount = 0;
  pages.pages.push_back(cleared);
}

int CheckAllCaptions(platform::Io& io, const AuthoringSettings& settings, const Project& project,
                     const TitleCounts& titles, int& index, CaptionState& state,
                     text::Language lang, std::string& message) {
  const std::vector<std::string>& tracks = project.SRC_SrcFName;
  index = 0;
  for (int t = 0; t < titles.DC_TitleNum && t < kTitleSlots; ++t) {
    for (int k = 0; k < titles.DC_ListNum[static_cast<size_t>(t)]; ++k) {
      if (index < 0 || static_cast<size_t>(index) >= tracks.size()) break;
      // A cue sheet's track is a part of its file: the file's caption file is not its own.
      if (project.Span(static_cast<size_t>(index)).Whole() &&
          ParseCaptions(io, settings, tracks[static_cast<size_t>(index)], state) != kCaptionsOk) {
        message = CaptionErrorMessage(state.error, lang);
        return ToInt(Code::CaptionInvalid);
      }
      ++index;
    }
  }
  index = 0;
  return 0;
}

}  // namespace brisalto::subtitle
