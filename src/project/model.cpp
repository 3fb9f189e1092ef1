/*
 * Collects tracks into folder entries, groups the entries into titles, and resets and advances the
 * tables a title set is written with. FormTitles fills per-title track counts, which FirstTrack
 * sums back into an index in the flat track list. The time map gathers ticks through Advance and
 * spends them at NAV packs.
 */
#include "project/model.h"

#include <cstdio>

namespace brisalto {

bool Project::AddEntry(const std::vector<std::string>& tracks, bool title_start) {
  if (tracks.empty()) return false;
  // Both limits are tested before either list changes, so a refused entry leaves the project as it
  // was.
  if (static_cast<int>(entries.size()) >= kMaxFolderEntries) return false;
  if (SRC_SrcFName.size() + tracks.size() > static_cast<size_t>(kMaxTracks)) return false;
  entries.push_back({static_cast<int>(tracks.size()), title_start ? 1 : 0});
  SRC_SrcFName.insert(SRC_SrcFName.end(), tracks.begin(), tracks.end());
  return true;
}

int TitleCounts::FirstTrack(int t) const {
  int s = 0;
  // With counts 3, 2 and 4, title 2 starts at track 5.
  for (int i = 0; i < t && i < kTitleSlots; ++i) s += DC_ListNum[i];
  return s;
}

TitleFormResult FormTitles(const Project& project, TitleCounts& counts) {
  counts.DC_TitleNum = 0;
  counts.DC_ListNum.fill(0);
  int total = 0;
  for (size_t j = 0; j < project.entries.size(); ++j) {
    const FolderEntry& e = project.entries[j];
    // Entry 0 opens a title whatever its flag, so the index below cannot be -1.
    if (j == 0 || e.TitleStart == 1) {
      if (counts.DC_TitleNum >= kMaxTitles) return TitleFormResult::TooManyTitles;
      ++counts.DC_TitleNum;
    }
    int& n = counts.DC_ListNum[counts.DC_TitleNum - 1];
    n += e.TrackCount;
    total += e.TrackCount;
    if (n > kMaxTracksPerTitle) return TitleFormResult::TooManyTracks;
  }
  if (total == 0) return TitleFormResult::NoTracks;
  return TitleFormResult::Ok;
}

CellTime CellTime::FromTicks(int64_t t) {
  if (t < 0) t = 0;
  CellTime c;
  // For example, 8,235,000 ticks give 1 minute, 31 seconds and 500 milliseconds.
  c.hours = static_cast<int>(t / 324000000);
  c.minutes = static_cast<int>(t / 5400000 % 60);
  c.seconds = static_cast<int>(t / 90000 % 60);
  c.milliseconds = static_cast<int>(t / 90 % 1000);
  return c;
}

void TitleLayout::Clear() {
  PrgNum = 0;
  for (Cell& c : cells) c = Cell{};
  TotalTime = {};
  TotalSize = 0;
  VtsInfoBlockLen = 0;
}

void VobuTable::Clear() {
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
  // The remainder carries over, so rounding does not drift: 280,000 ticks leave 10,000 towards the
  // next entry.
  accumulated -= kStep;
  if (TmapCount >= kMaxTmapEntries) return;
  uint32_t e = sector & 0x7FFFFFFF;
  if (cell_started && TmapCount > 0) e |= 0x80000000u;
  cell_started = false;
  entries[TmapCount++] = e;
}

void MuxCursor::StartTitle() {
  CurSector = 0;
  VobFileNo = 1;
  FileSectors = 0;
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
