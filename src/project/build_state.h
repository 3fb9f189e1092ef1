// What a build derives from the project and fills while it writes a title set: the
// cells of each title, the VOBU table, the time map, where the multiplexer left off and
// the sector counts of the progress bar.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/zeroed_allocator.h"
#include "project/project.h"

namespace brisalto {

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
  // The cell's VOB id and cell id, numbered by the multiplexer when the cell opens: what
  // its NAV packs carry, and its entries in the cell position table and VTS_C_ADT.
  int VobId = 0;
  int CellId = 0;
};

struct TitleLayout {
  int PrgNum = 0;
  // Cells 0 .. PrgNum-1; cells[PrgNum].StartIndex holds the title's sector count once
  // the title is finished. kMaxCellsPerTitle + 1 rows of the build's one cell table.
  std::span<Cell> cells;
  std::array<uint8_t, 4> TotalTime{};
  double TotalSize = 0;
  int VtsInfoBlockLen = 0;
  // Sectors of the title set's menu VOBs (VTS_tt_0.VOB, its chapter menu); 0 without one.
  int MenuSectors = 0;

  void Clear();
};

struct VobuTable {
  int VobuCount = 0;
  // VobuSector[VobuCount] is the sentinel: the title's total sector count.
  platform::ZeroedTable<int> VobuSector = platform::ZeroedTable<int>(kMaxVobus + 1);
  platform::ZeroedTable<uint8_t> VobuFileNo = platform::ZeroedTable<uint8_t>(kMaxVobus + 1);
  platform::ZeroedTable<uint8_t> VobuCellNo = platform::ZeroedTable<uint8_t>(kMaxVobus + 1);
  int LastVideoVobu = 0;

  void Clear();
};

// The title's time map: an entry every 3 seconds (270,000 ticks of 90 kHz) of clock
// advance, taken at NAV packs.
struct TimeMap {
  static constexpr int64_t kStep = 270000;
  int TmapCount = 0;
  platform::ZeroedTable<uint32_t> entries = platform::ZeroedTable<uint32_t>(kMaxTmapEntries);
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

// Where the multiplexer left off in the title set being written (the VOB writer keeps
// the sector and the file).
struct MuxCursor {
  int TrackIndex = 0;
  // Left by the multiplexer for the driver, which closes the title's last cell: the
  // running time of the open cell and the sector of the last NAV pack written.
  CellTime RunningTime;
  int LastNavSector = 0;

  void StartTitle();
};

// "VTS_%02d_%1d.VOB" and "VTS_%02d_0.IFO"/".BUP" file names of title set tt.
std::string VobFileName(int title_set, int file_no);
std::string VtsInfoFileName(int title_set, bool backup);

// The results of one build, rewritten from scratch by the next one.
struct BuildState {
  BuildState();
  // The layouts' cells point into cell_rows.
  BuildState(const BuildState&) = delete;
  BuildState& operator=(const BuildState&) = delete;

  TitleCounts titles;
  // The cells of every title slot, one mapping for all: a start maps no page of it, and
  // a build touches only the rows of the titles it writes.
  platform::ZeroedTable<Cell> cell_rows;
  std::vector<TitleLayout> layouts = std::vector<TitleLayout>(kTitleSlots);
  VobuTable vobu;
  TimeMap tmap;
  MuxCursor cursor;
  int64_t EstimatedSectors = 0;  // the size estimate, the progress bar's full scale
  // The title's NAV packs left the multiplexer with their final VOBU search information:
  // the VOBU pointer update has nothing left to rewrite.
  bool VobuPointersFinal = false;
  int64_t DoneSectors = 0;

  // The results of title t that the summary and the video manager need.
  const TitleLayout& layout(int t) const { return layouts[static_cast<size_t>(t)]; }
};

}  // namespace brisalto
