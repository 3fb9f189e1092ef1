/*
 * Ties each NAV pack to the sector it lands on and to its cell, both in the pack's own bytes and
 * in the build's tables. For a pack that begins a cell, OpenCell has to run before Stamp: it
 * closes the cell before, appends the new one and keeps its start time, which Stamp then uses to
 * number the pack and make its elapsed time relative.
 */
#include "vob/nav_stamp.h"

#include <algorithm>

#include "vob/pack.h"

namespace brisalto::vob {

// Needs cell.PrgTimeReset already set. After VOB 2 cell 1, a continuing cell becomes 2/2 in modes
// other than 0 and 1, while any other cell there, and every cell in mode 0, becomes 3/1.
void NumberCell(int cell_id_mode, const Cell* prev, Cell& cell) {
  const int prev_vob = prev ? prev->VobId : 0;
  const int prev_cell = prev ? prev->CellId : 0;
  if (cell_id_mode == 1) {
    cell.VobId = 1;
    cell.CellId = prev_cell + 1;
  } else if (cell_id_mode != 0 && prev &&
             cell.PrgTimeReset == static_cast<int>(CellOpening::kContinues)) {
    cell.VobId = prev_vob;
    cell.CellId = prev_cell + 1;
  } else {
    cell.VobId = prev_vob + 1;
    cell.CellId = 1;
  }
}

// EndIndex is the sector of the cell's last NAV pack, PackEndIndex that of its last pack of any
// kind.
void CloseOpenCell(TitleLayout& layout, const MuxCursor& cursor, int last_pack) {
  if (layout.PrgNum <= 0) return;
  Cell& c = layout.cells[static_cast<size_t>(layout.PrgNum - 1)];
  c.Time = cursor.RunningTime;
  c.EndIndex = cursor.LastNavSector;
  c.PackEndIndex = last_pack;
}

NavStamp::NavStamp(BuildState& build, const VobWriter& writer, int title, int cell_id_mode,
                   int max_cells)
    : build_(build),
      writer_(writer),
      layout_(build.layouts[static_cast<size_t>(title)]),
      cell_id_mode_(cell_id_mode),
      max_cells_(max_cells) {}

Code NavStamp::OpenCell(uint8_t* p, int sector, CellOpening how, uint32_t scr_base,
                        uint32_t scr_ext) {
  int& n = layout_.PrgNum;
  // Must precede Stamp, which moves LastNavSector on to the new cell's first pack.
  CloseOpenCell(layout_, build_.cursor, sector - 1);
  if (n >= max_cells_) return kMuxTooManyCells;
  Cell& cell = layout_.cells[n];
  cell.StartIndex = sector;
  const bool chapter = how == CellOpening::kChapter || how == CellOpening::kSeamlessChapter;
  cell.PrgTimeReset = TimeResetOf(how);
  cell.PrgChapterFlg = chapter ? 1 : 0;
  NumberCell(cell_id_mode_, n > 0 ? &layout_.cells[n - 1] : nullptr, cell);
  if (chapter) {
    p[nav::kChapterMark] = 0x5A;
    p[nav::kChapterMark + 1] = 0xA5;
  }
  ++n;
  cell_start_base_ = scr_base;
  cell_start_ext_ = scr_ext;
  // Read before Stamp overwrites this field with the relative time.
  cell_start_eltm_ = BcdToFrames(ReadBcd(p, nav::kPciCEltm));
  // A gapless title's clock runs on across its cells: no discontinuity in the time map.
  if (how != CellOpening::kSeamlessChapter) build_.tmap.CellStarted();
  return Code::Ok;
}

Code NavStamp::Stamp(uint8_t* p, int sector) {
  build_.tmap.AtNavPack(static_cast<uint32_t>(sector));
  VobuTable& v = build_.vobu;
  if (v.VobuCount >= kMaxVobus) return kMuxTooManyVobus;
  v.VobuSector[v.VobuCount] = sector;
  v.VobuFileNo[v.VobuCount] = static_cast<uint8_t>(writer_.file_no());
  v.VobuCellNo[v.VobuCount] = static_cast<uint8_t>(layout_.PrgNum);
  ++v.VobuCount;
  build_.cursor.LastNavSector = sector;
  PutBe32(p, nav::kPciLbn, static_cast<uint32_t>(sector));
  PutBe32(p, nav::kDsiLbn, static_cast<uint32_t>(sector));

  // vobu_vob_idn, then the reserved byte and vobu_c_idn as one 16-bit field.
  const Cell& cell = layout_.cells[static_cast<size_t>(std::max(layout_.PrgNum - 1, 0))];
  PutBe16(p, nav::kVobIdn, static_cast<uint32_t>(cell.VobId));
  PutBe16(p, nav::kVobIdn + 2, static_cast<uint32_t>(cell.CellId));
  // With a cell start of 250 frames, a pack at 262 gets 12 and the cell's first pack 0.
  if (cell_start_eltm_ != 0) {
    const BcdTime rel = FramesToBcd(BcdToFrames(ReadBcd(p, nav::kPciCEltm)) - cell_start_eltm_);
    WriteBcd(p, nav::kPciCEltm, rel);
    WriteBcd(p, nav::kDsiCEltm, rel);
  }
  p[nav::kNavMark] = 0x6C;
  p[nav::kNavMark + 1] = 0xC6;
  return Code::Ok;
}

void NavStamp::VideoPack() {
  VobuTable& v = build_.vobu;
  v.LastVideoVobu = v.VobuCount > 0 ? v.VobuCount - 1 : 0;
}

// Writes one entry past the last VOBU without counting it, so VobuSector needs room for kMaxVobus
// + 1 entries.
void NavStamp::EndTitle() { build_.vobu.VobuSector[build_.vobu.VobuCount] = writer_.sector(); }

// Stops at the estimate, so progress can't pass it when more sectors are written than expected.
void CountDoneSector(BuildState& build) {
  if (build.DoneSectors < build.EstimatedSectors) ++build.DoneSectors;
}

}  // namespace brisalto::vob
