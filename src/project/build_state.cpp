/*
 * Resets the per-title tables of a build, cuts one cell table into a slice per title slot, and
 * samples the time map at NAV packs.
 */
#include "project/build_state.h"

#include <cstdio>

namespace brisalto {

CellTime CellTime::FromTicks(int64_t t) {
  if (t < 0) t = 0;
  CellTime c;
  // 5,535,000 ticks give 0 h, 1 min, 1 s and 500 ms.
  c.hours = static_cast<int>(t / 324000000);
  c.minutes = static_cast<int>(t / 5400000 % 60);
  c.seconds = static_cast<int>(t / 90000 % 60);
  c.milliseconds = static_cast<int>(t / 90 % 1000);
  return c;
}

BuildState::BuildState() : cell_rows(static_cast<size_t>(kTitleSlots) * (kMaxCellsPerTitle + 1)) {
  constexpr size_t kRows = kMaxCellsPerTitle + 1;
  // Slot 2 views rows 2002 to 3002; a reallocation of cell_rows would leave every view dangling.
  for (size_t t = 0; t < layouts.size(); ++t)
    layouts[t].cells = std::span<Cell>(cell_rows).subspan(t * kRows, kRows);
}

void TitleLayout::Clear() {
  PrgNum = 0;
  for (Cell& c : cells) c = Cell{};
  TotalTime = {};
  TotalSize = 0;
  VtsInfoBlockLen = 0;
  MenuSectors = 0;
}

void VobuTable::Clear() {
  // Old rows stay in the tables; only the counters restart.
  VobuCount = 0;
  LastVideoVobu = 0;
}

void TimeMap::Clear() {
  TmapCount = 0;
  accumulated = 0;
  cell_started = false;
}

void TimeMap::AtNavPack(uint32_t sector) {
  if (accumulated < kStep) return;
  // The excess carries over: 300,000 ticks leave 30,000 towards the next entry.
  accumulated -= kStep;
  if (TmapCount >= kMaxTmapEntries) return;
  uint32_t e = sector & 0x7FFFFFFF;
  // Entry 0 gets no flag, yet still uses up the pending cell start.
  if (cell_started && TmapCount > 0) e |= 0x80000000u;
  cell_started = false;
  entries[TmapCount++] = e;
}

void MuxCursor::StartTitle() {
  RunningTime = CellTime{};
  LastNavSector = 0;
}

std::string VobFileName(int title_set, int file_no) {
  char name[32];
  std::snprintf(name, sizeof name, "VTS_%02d_%1d.VOB", title_set, file_no);
  return name;
}

std::string VtsInfoFileName(int title_set, bool backup) {
  char name[32];
  std::snprintf(name, sizeof name, "VTS_%02d_0.%s", title_set, backup ? "BUP" : "IFO");
  return name;
}

}  // namespace brisalto
