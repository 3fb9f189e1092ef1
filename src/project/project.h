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

struct FolderEntry {
  int TrackCount = 0;
  int TitleStart = 0;
};

struct Project {
  std::vector<FolderEntry> entries;
  std::vector<std::string> SRC_SrcFName;  // full path of every track, in project order
  std::string TemplatePath;
  std::string OutputFolder;   // ends with "/" once a build has normalised it
  std::string ProgramFolder;  // ends with "/"

  // Appends a folder entry holding `tracks`; false when the entry or track capacity
  // would be exceeded.
  bool AddEntry(const std::vector<std::string>& tracks, bool title_start);
  int TrackCount() const { return static_cast<int>(SRC_SrcFName.size()); }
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
