// The project the user arranged: folder entries, their tracks, the template and output
// paths, and the titles a build forms from the entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brisalto {

constexpr int kMaxTracks = 1000;
constexpr int kMaxFolderEntries = 1000;
constexpr int kMaxTitles = 99;
constexpr int kTitleSlots = 100;
constexpr int kMaxTracksPerTitle = 127;
constexpr int kMaxCellsPerTitle = 1000;
constexpr int kMaxVobus = 131072;
constexpr int kMaxTmapEntries = 65536;
constexpr int kMaxVobFileSectors = 524287;
constexpr int kMaxVobFiles = 9;  // VTS_tt_1.VOB … VTS_tt_9.VOB
constexpr int kPathBytes = 260;  // path fields: 259 bytes and the terminating zero

// What a track takes of its file: the whole file, or the range a cue sheet's indexes give,
// in CD frames of 1/75 s from the start of the file's audio (as the sheet counts them).
struct TrackSpan {
  int64_t start = 0;  // the first CD frame
  int64_t end = -1;   // the CD frame after the last; -1: to the end of the file
  bool Whole() const { return start == 0 && end < 0; }
  // The range in sample frames at `rate`: [First, Last), Last -1 for the file's end.
  int64_t First(int rate) const { return start * rate / 75; }
  int64_t Last(int rate) const { return end < 0 ? -1 : end * rate / 75; }
  bool operator==(const TrackSpan&) const = default;
};

// The names a track goes by, from its cue sheet or its file's tags; empty when unknown.
struct TrackNames {
  std::string title;
  std::string artist;
  std::string album;
  bool empty() const { return title.empty() && artist.empty() && album.empty(); }
  // "Title — Artist", the title alone, or empty without a title.
  std::string Label() const;
  bool operator==(const TrackNames&) const = default;
};

// Everything a track is besides its path.
struct TrackPart {
  TrackSpan span;
  TrackNames names;
  bool operator==(const TrackPart&) const = default;
};

struct FolderEntry {
  int TrackCount = 0;
  int TitleStart = 0;
};

struct Project {
  std::vector<FolderEntry> entries;
  std::vector<std::string> SRC_SrcFName;  // full path of every track, in project order
  // Beside SRC_SrcFName, slot for slot: each track's span of its file and its names. It may
  // be shorter; a track past its end is a whole file without names.
  std::vector<TrackPart> TrackParts;
  std::string TemplatePath;
  std::string OutputFolder;   // ends with "/" once a build has normalised it
  std::string ProgramFolder;  // ends with "/"

  // Appends a folder entry holding `tracks`; false when the entry or track capacity
  // would be exceeded.
  bool AddEntry(const std::vector<std::string>& tracks, bool title_start);
  // The same with each track's part (`parts` as long as `tracks`, or empty).
  bool AddEntry(const std::vector<std::string>& tracks, const std::vector<TrackPart>& parts,
                bool title_start);
  int TrackCount() const { return static_cast<int>(SRC_SrcFName.size()); }
  // Track n's part, span and names (a whole file without names when none was given).
  const TrackPart& Part(size_t n) const;
  const TrackSpan& Span(size_t n) const { return Part(n).span; }
  const TrackNames& Names(size_t n) const { return Part(n).names; }
  // Track n's part to fill in; TrackParts grows to hold it.
  TrackPart& PartToSet(size_t n);
  // TrackParts exactly as long as SRC_SrcFName, for edits that move both together.
  void AlignParts() { TrackParts.resize(SRC_SrcFName.size()); }
};

struct TitleCounts {
  int DC_TitleNum = 0;
  std::array<int, kTitleSlots> DC_ListNum{};
  std::array<int, kTitleSlots> DC_ChapterNum{};
  // Index in SRC_SrcFName of the first track of title t.
  int FirstTrack(int t) const;
};

enum class TitleFormResult { Ok, TooManyTitles, TooManyTracks, NoTracks };

// Forms the titles from the folder entries: entry 0 and every later entry with
// TitleStart 1 opens a title; more than 99 titles, more than 127 tracks in one title
// or no track at all stop the build.
TitleFormResult FormTitles(const Project& project, TitleCounts& counts);

}  // namespace brisalto
