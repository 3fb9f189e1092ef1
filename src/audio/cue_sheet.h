// Cue sheets: the text that CD rips and live recordings come with, naming the audio
// file(s) of a disc and where each track starts in them ("INDEX 01 mm:ss:ff", in CD frames
// of 1/75 s). The parser checks the sheet on its own; whether its files exist and hold
// audio up to its indexes is for the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/messages.h"

namespace brisalto::audio {

constexpr size_t kMaxCueSheetBytes = 1 << 20;

struct CueFile {
  std::string name;  // as the sheet gives it, UTF-8
  int line = 0;
};

struct CueIndex {
  int number = 0;
  int64_t at = 0;  // CD frames from the start of its file
  size_t file = 0;
  int line = 0;
};

struct CueTrack {
  int number = 0;
  int line = 0;
  std::string title;
  std::string performer;
  std::vector<CueIndex> indexes;  // in the sheet's order, INDEX 01 among them
  const CueIndex& Index01() const;
  // INDEX 00, when the track has one.
  const CueIndex* Pregap() const;
};

struct CueSheet {
  std::string title;      // the disc's (an album's) title
  std::string performer;  // the disc's performer
  std::vector<CueFile> files;
  std::vector<CueTrack> tracks;
};

// Where a sheet goes wrong: its line (1-based; 0 for the sheet as a whole), that line's text
// and the reason with the one field it fills.
struct CueProblem {
  int line = 0;
  std::string text;
  text::Msg reason = text::Msg::CueSyntax;
  std::string field;
};

// Parses a cue sheet's bytes (UTF-8 with or without its byte-order mark, UTF-16 with its
// mark; other bytes are read as Shift-JIS, else as Latin-1). REM lines and the commands that change
// no range (CATALOG, FLAGS, ISRC, SONGWRITER, PREGAP, POSTGAP …) are passed over. Every track must
// be AUDIO with an INDEX 01; times are mm:ss:ff with seconds below 60 and frames below 75; track
// and index numbers rise; the indexes of one file rise from track to track.
std::optional<CueSheet> ParseCueSheet(std::string_view bytes, CueProblem& problem);

// Text of unknown encoding as UTF-8: UTF-16 by its byte-order mark, UTF-8 as it is
// (without a byte-order mark), else Shift-JIS when it reads as that, else Latin-1.
std::string GuessedUtf8(std::string_view bytes);

// Line `line` (1-based) of a sheet's bytes as its refusal shows it: UTF-8, without its
// line end, at most 200 bytes.
std::string CueSheetLine(std::string_view bytes, int line);

// A time in CD frames as mm:ss:ff.
std::string CueTime(int64_t frames);

}  // namespace brisalto::audio
