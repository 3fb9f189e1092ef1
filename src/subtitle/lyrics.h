// Timed lyrics as caption pages: "track.lrc" (a "[mm:ss.xx]" stamp before each line, the
// format music players and lyric sites use) or "track.srt" (numbered cues with a start
// and an end time) beside the track, read when the track has no ".atr" caption file.
//
// Every timed line becomes a page at its time, drawn as Unicode text in the lyrics font,
// size and position; an SRT cue's end time clears the page. Enhanced LRC word stamps
// ("<mm:ss.xx>" before each word) give a page per word on which the words sung so far
// are in colour 2, the rest in colour 1: the karaoke colour change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "project/settings.h"
#include "subtitle/captions.h"

namespace brisalto::subtitle {

enum class LyricsFormat { Lrc, Srt };

// Where the lyrics lines go: centred across the picture at the bottom, middle or top of
// the title-safe area (the picture less a tenth on every side), or left-aligned with the
// first line's top-left corner at (X, Y).
struct LyricsLayout {
  enum class Place { Bottom, Middle, Top, At };
  std::string font = kDefaultLyricsFont;  // UTF-8 fontconfig family
  int size = kDefaultLyricsSize;          // character height, 10–72
  Place place = Place::Bottom;
  int x = 0, y = 0;  // for Place::At

  static constexpr const char* kDefaultLyricsFont = "sans-serif";
  static constexpr int kDefaultLyricsSize = 36;
};

// The layout the settings ask for ("bottom", "middle", "top" or "X,Y"); false when the
// position text is none of these.
bool ParseLyricsPosition(std::string_view text, LyricsLayout& layout);

// The title-safe area's edges and the space between two lines of lyrics.
constexpr int kSafeLeft = 72, kSafeRight = 648, kSafeTop = 48, kSafeBottom = 432;
constexpr int kLyricsLineSpacing = 8;

// The text of a lyrics file as UTF-8: UTF-8 (its byte-order mark dropped), UTF-16 with a
// byte-order mark (either order), else Shift-JIS when it is not valid UTF-8.
std::string LyricsText(std::string_view bytes);

// Parses the lyrics of `format` in `bytes` (as the file holds them) into `state`'s result,
// a Unicode result: kCaptionsFailed with the error report naming the line of a malformed
// time stamp, or of a page beyond the limits of a caption file.
int ParseLyrics(std::string_view bytes, LyricsFormat format, const LyricsLayout& layout,
                const std::string& path, CaptionState& state);

// The lyrics file beside a track: "track.lrc", else "track.srt" (extension in any case, as
// for caption files); "" when there is none.
std::string FindLyricsFile(const std::string& track_path, LyricsFormat& format);

}  // namespace brisalto::subtitle
