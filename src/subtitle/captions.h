// Caption files: the Shift-JIS text file beside a track (same path, extension ".atr")
// that lists the subtitle pages of the track, and the parser that turns it into page
// records for the renderer and the multiplexer.
//
// A caption file is ignored up to and including its first line beginning with
// "@START". After that every line is a statement ("@TIME", "@FONT", "@POS", "@COLOR",
// "@DIFF", "@ADJUST", "@END"), a comment ("@" alone or "@@…") or a text line of the
// current page. All text stays in Shift-JIS bytes; limits count those bytes. A UTF-8 file
// whose text Shift-JIS cannot hold is read as Unicode: the same statements, UTF-8 text,
// limits counted in columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/text_canvas.h"
#include "project/project.h"
#include "project/settings.h"
#include "text/messages.h"

namespace brisalto::subtitle {

constexpr int kMaxCaptionPages = 500;      // per track
constexpr int kMaxCaptionLines = 5000;     // per track, all pages together
constexpr size_t kFontFaceBytes = 127;     // longest font face kept
constexpr size_t kCaptionLineBytes = 144;  // 72 full-width characters
constexpr size_t kLinePieceBytes = 254;    // longer file lines are read in pieces of this
constexpr size_t kErrorCopyBytes = 80;     // bytes of the offending line in the error report
// The most of a caption file that is read. 500 pages of 5000 lines take well under a
// megabyte; a larger file is refused as too much caption data at the line that crosses
// this, so a huge or growing file cannot hold the build up.
constexpr uint64_t kMaxCaptionFileBytes = 4u << 20;
constexpr uint32_t kMaxPageTime = 2268000000u;  // 7 hours of 90 kHz ticks
constexpr uint32_t kMinPageInterval = 22500;    // 0.25 s
constexpr uint32_t kTicksPerSecond = 90000;
// A caption file up to this size is read whole, to tell UTF-8 from Shift-JIS: every file
// the bound lets through (and the byte that tells it from a larger one). A larger one is
// read as Shift-JIS, as it comes, and meets the bound.
constexpr size_t kWholeCaptionFileBytes = kMaxCaptionFileBytes + 1;

// "ＭＳ 明朝" in Shift-JIS: the font face of a track's first page until "@FONT" says
// otherwise.
inline constexpr char kDefaultFontFace[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
constexpr int kDefaultFontSize = 32;
constexpr int kDefaultX = 40;
constexpr int kDefaultY = 30;

// Colour numbers of a caption line; the renderer maps them to key colours and
// subpicture codes 1–3.
constexpr uint8_t kMinColor = 1;
constexpr uint8_t kMaxColor = 3;

struct CaptionLine {
  std::string Text;          // Shift-JIS bytes, at most 144, trailing spaces removed; may be empty
                             // (UTF-8 of at most 144 columns in a Unicode caption file)
  uint8_t Color = 1;         // 1–3
  long long SourceLine = 0;  // the file's line it was read from (copies keep it)
  // Karaoke (lyrics, Unicode): the first Sung bytes are drawn in colour 2, the rest in
  // Color.
  size_t Sung = 0;
};

// One page: shown from `Time` on, its lines drawn top-down from (X, Y), each line
// FontSize + LineSpacing pixels below the one before.
struct CaptionPage {
  uint32_t Time = 0;                        // 90 kHz ticks from the start of the track
  std::string FontFace = kDefaultFontFace;  // Shift-JIS bytes, at most 127
  int FontSize = kDefaultFontSize;  // character height in pixels, 10–72 (width half of it)
  int LineSpacing = 0;              // extra pixels between two lines, 0–72
  int Bold = 0;                     // 1 = each line drawn again one pixel to the right
  int X = kDefaultX;                // 0–719, top-left corner of the first line
  int Y = kDefaultY;                // 0–479
  int FirstLine = 0;                // index of the page's first line in `lines`
  int LineCount = 0;
  bool Diff = false;  // the page repeats the previous page's lines ("@DIFF")
  // Lyrics pages (Unicode): each line centred across the picture instead of starting at X.
  bool Centred = false;
};

// The parsed pages of one track. Page p owns lines FirstLine .. FirstLine + LineCount - 1;
// page p's FirstLine is page p - 1's FirstLine plus its LineCount.
struct CaptionPages {
  std::vector<CaptionPage> pages;  // at most 500
  std::vector<CaptionLine> lines;  // at most 5000
  int NextPage = 0;                // the page to show next; the multiplexer advances it
  // The file was UTF-8 with text Shift-JIS cannot hold: line texts and font faces are
  // UTF-8 and are drawn as Unicode, each character by any installed font that has it.
  bool Utf8 = false;
  // The pages come from a lyrics file (".lrc", ".srt"): a page the track does not reach is
  // said in the build's final message.
  bool Lyrics = false;

  int PageCount() const { return static_cast<int>(pages.size()); }
  // The lines of page `page`; none for an index outside the pages.
  std::span<const CaptionLine> LinesOf(int page) const {
    if (page < 0 || page >= PageCount()) return {};
    const CaptionPage& p = pages[static_cast<size_t>(page)];
    return std::span<const CaptionLine>(lines).subspan(static_cast<size_t>(p.FirstLine),
                                                       static_cast<size_t>(p.LineCount));
  }
  void Clear() {
    pages.clear();
    lines.clear();
    NextPage = 0;
    Utf8 = false;
    Lyrics = false;
  }
};

// What the parser leaves when it fails: the four values of the build's caption message.
struct CaptionError {
  std::string Path;          // the caption file's path
  long long LineNumber = 0;  // 1 = the file's first line, lines before "@START" included
  std::string LineCopy;      // Shift-JIS: the line's first 80 bytes (81 when a double-byte
                             // character straddles byte 80), then "…" when 80 were copied;
                             // empty when "@START" is missing
  std::string Reason;        // the message text (UTF-8, from text/messages.h), in Japanese
  text::Msg ReasonId = text::Msg::CapNoStart;  // the same message, for either language
  std::vector<std::string> ReasonFields;       // its %s fields, in order
  bool Utf8 = false;                           // LineCopy is UTF-8 (a Unicode caption file)

  void Clear() { *this = CaptionError(); }
};

// Parser state kept by its owner across tracks (and builds): the result of the last
// call, its error report, and the font face and height of the page set up last, which
// the caption canvas starts with.
struct CaptionState {
  CaptionPages result;
  CaptionError error;
  std::string CurrentFontFace = kDefaultFontFace;  // Shift-JIS
  int CurrentFontSize = kDefaultFontSize;
  // The fonts a Unicode caption file is checked against (every character must be
  // drawable), made for the first such file.
  std::shared_ptr<platform::TextCanvas> fonts;
};

constexpr int kCaptionsOk = 0;      // parsed, or nothing to parse
constexpr int kCaptionsFailed = 1;  // error report filled

// The caption file of a track: the track's path with its extension (the part after
// the last "." of the file name) replaced by ".atr", or ".atr" appended.
std::string CaptionFilePath(const std::string& track_path);

// The caption file a track is read from: CaptionFilePath when that name exists, else
// the same name with its extension in any case ("SONG.ATR" beside "SONG.wav",
// "song.Atr" beside "song.wav"; the name before the extension is never folded); of
// several such names, the first in byte order, so upper-case letters before lower-case
// ones ("SONG.ATR" before "SONG.Atr" before "SONG.atR"). CaptionFilePath when none
// exists.
std::string FindCaptionFile(const std::string& track_path);

// The track's path with its extension replaced by `extension` (".lrc"), or it appended.
std::string SidecarPath(const std::string& track_path, std::string_view extension);
// That file when it exists, with its extension in any case as FindCaptionFile takes it.
std::optional<std::string> FindSidecar(const std::string& track_path, std::string_view extension);

// The error report's copy of a UTF-8 line: the characters up to 80 columns, a character
// never split, then "…" when 80 were reached.
std::string Utf8LineCopy(const std::string& line);

// The file a track's subtitles come from: its caption file when there is one, else its
// lyrics file (".lrc", then ".srt"), else the caption file's name.
std::string CaptionSourceFile(const std::string& track_path);

// The now-playing page of a track without caption pages of its own: shown from the
// track's start for kNowPlayingTicks, then cleared.
constexpr uint32_t kNowPlayingTicks = 5 * kTicksPerSecond;
constexpr int kNowPlayingSize = 28;
constexpr size_t kNowPlayingColumns = 40;  // what fits across the title-safe area
// "NN. Title — Artist" for the track numbered `number` in its title: its title (else its
// file's name without the extension) and its artist when known.
std::string NowPlayingLabel(int number, const TrackNames& names, const std::string& path);
// Replaces `pages` by the now-playing pages of `label` (UTF-8, cut with "…" at
// kNowPlayingColumns): one line centred at the bottom of the title-safe area, then a clear.
void NowPlayingPages(const std::string& label, CaptionPages& pages);

// Where the parser takes the file's bytes from, in chunks.
class CaptionInput {
 public:
  virtual ~CaptionInput() = default;
  // Up to n bytes into buf; 0 at the end of the data, -1 on a read error.
  virtual long long Read(uint8_t* buf, size_t n) = 0;
};

// Parses a caption file from `source`; `path` only names it in the error report.
// Starts from scratch: the previous result and error are cleared.
int ParseCaptionInput(CaptionInput& source, const std::string& path, CaptionState& state);

// Parses caption file bytes held in memory (no file involved).
int ParseCaptionBytes(std::span<const uint8_t> bytes, const std::string& path, CaptionState& state);

// Parses the bytes of a Unicode caption file (UTF-8, no byte-order mark): the same
// statements, with text lines of at most 144 columns (a wide character counts 2) and no
// 254-byte pieces. The result is marked Utf8.
int ParseUnicodeCaptionBytes(std::span<const uint8_t> bytes, const std::string& path,
                             CaptionState& state);

// Of a Unicode result: fails, naming the line and the character, at the first character
// that neither its page's font nor any other installed font can draw.
int CheckCaptionGlyphs(platform::TextCanvas& fonts, CaptionState& state);

// The font a Unicode page is drawn with: its face, chosen for the characters of its lines.
void SetPageFont(platform::TextCanvas& canvas, const CaptionPages& pages, int page);

// Parses the caption file of the track at `track_path` when subtitles are on
// (CaptionMode 1, SmpEnable 0); otherwise, and when the file cannot be opened, the
// track has no pages and the result is kCaptionsOk. The file is read through the
// given Io and closed on every path.
int ParseCaptions(platform::Io& io, const AuthoringSettings& settings,
                  const std::string& track_path, CaptionState& state);

// The build's caption message (result code 30) filled with the four values of `error`.
std::string CaptionErrorMessage(const CaptionError& error, text::Language lang);

// Parses the caption file of every track of every title in order, before any VOB is
// written. 0 when all parsed; 30 at the first failure, with the filled message in
// `message`, in `lang`. `index` (the cursor's TrackIndex) walks the tracks and is 0 again
// at the end.
int CheckAllCaptions(platform::Io& io, const AuthoringSettings& settings, const Project& project,
                     const TitleCounts& titles, int& index, CaptionState& state,
                     text::Language lang, std::string& message);

}  // namespace brisalto::subtitle
