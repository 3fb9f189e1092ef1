// The project the user arranged, and what a build derives from it and fills while it
// writes a title set: titles, cells, the VOBU table, the time map and the output cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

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

struct CellTime {
  int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
  // From a duration in 90 kHz ticks.
  static CellTime FromTicks(int64_t ticks);
};

struct Cell {
  int StartIndex = 0;    // sector of the cell's first NAV pack
  int EndIndex = 0;      // sector of its last NAV pack
  int PackEndIndex = 0;  // sector of its last pack
  CellTime Time;         // the cell's own duration (kept in the cell's own slot)
  std::array<uint8_t, 4> TimeBcd{};
  int PrgTimeReset = 0;  // 2 chapter start (clock restarts), 1 new template VOB, 0 continues
  int PrgChapterFlg = 0;
};

struct TitleLayout {
  int PrgNum = 0;
  // Cells 0 .. PrgNum-1; cells[PrgNum].StartIndex holds the title's sector count once
  // the title is finished.
  std::vector<Cell> cells = std::vector<Cell>(kMaxCellsPerTitle + 1);
  std::array<uint8_t, 4> TotalTime{};
  double TotalSize = 0;
  int VtsInfoBlockLen = 0;

  void Clear();
};

struct VobuTable {
  int VobuCount = 0;
  // VobuSector[VobuCount] is the sentinel: the title's total sector count.
  std::vector<int> VobuSector = std::vector<int>(kMaxVobus + 1);
  std::vector<uint8_t> VobuFileNo = std::vector<uint8_t>(kMaxVobus + 1);
  std::vector<uint8_t> VobuCellNo = std::vector<uint8_t>(kMaxVobus + 1);
  int LastVideoVobu = 0;

  void Clear();
};

// The title's time map: an entry every 3 seconds (270,000 ticks of 90 kHz) of clock
// advance, taken at NAV packs.
struct TimeMap {
  static constexpr int64_t kStep = 270000;
  int TmapCount = 0;
  std::vector<uint32_t> entries = std::vector<uint32_t>(kMaxTmapEntries);
  int64_t accumulated = 0;
  bool cell_started = false;

  void Clear();
  // A cell started: the next entry taken carries bit 31 (unless it is entry 0).
  void CellStarted() { cell_started = true; }
  // At a NAV pack at `sector`, before its own clock increase is added.
  void AtNavPack(uint32_t sector);
  // The SCR-base increase of a pack over the preceding pack of the same cell.
  void Advance(int64_t ticks) { accumulated += ticks; }
};

// The running output position of the title set being written.
struct MuxCursor {
  int CurSector = 0;
  int VobFileNo = 1;
  int FileSectors = 0;
  platform::File VobFile;
  int TrackIndex = 0;
  // Left by the multiplexer for the driver, which closes the title's last cell: the
  // running time of the open cell and the sector of the last NAV pack written.
  CellTime RunningTime;
  int LastNavSector = 0;
  // The file-size limit in sectors; only tests make it smaller.
  int MaxVobFileSectors = kMaxVobFileSectors;

  void StartTitle();
  // VTS_tt_m.VOB number holding title-set sector s, and the sector offset in it.
  static int FileOfSector(int64_t s, int max_sectors = kMaxVobFileSectors) {
    return static_cast<int>(1 + s / max_sectors);
  }
  static int64_t OffsetInFile(int64_t s, int max_sectors = kMaxVobFileSectors) {
    return s % max_sectors;
  }
};

// "VTS_%02d_%1d.VOB" and "VTS_%02d_0.IFO"/".BUP" file names of title set tt.
std::string VobFileName(int title_set, int file_no);
std::string VtsInfoFileName(int title_set, bool backup);

}  // namespace brisalto
