// The bookkeeping both multiplexers do at the start of every VOBU: which cell the VOBU
// belongs to (opening a new one when the multiplexer says so), its entries in the VOBU
// table and the time map, and the NAV pack's own fields that depend on where it lands
// in the title set: nv_pck_lbn, the VOB and cell ids, the cell elapsed time, the chapter
// mark. What differs between the two (when a cell opens and of which kind, the cell
// limit, how the running time of a cell is counted, how the time map advances between
// NAV packs) stays with each multiplexer.
#pragma once

#include <cstdint>

#include "project/build_state.h"
#include "text/result_code.h"
#include "vob/title_job.h"
#include "vob/vob_writer.h"

namespace brisalto::vob {

// How a cell opens; the value of the first three is its PrgTimeReset.
enum class CellOpening : int {
  kContinues = 0,  // template material whose clock runs on from the preceding cell
  kNewVob = 1,     // template material whose clock starts again at SCR 0
  kChapter = 2,    // a track or a template chapter: a program of its own
  // A track of a gapless title: a program of its own whose clock runs on from the
  // preceding cell (PrgTimeReset 0, a seamless cell without STC discontinuity).
  kSeamlessChapter = 3,
};

// The PrgTimeReset of a cell opened as `how`.
constexpr int TimeResetOf(CellOpening how) {
  return how == CellOpening::kSeamlessChapter ? 0 : static_cast<int>(how);
}

// The VOB id and cell id of `cell`, opening after `prev` (null for the title's first
// cell), under the numbering setting DC_CellIdCnt: 1 puts every cell of the title in
// VOB 1 as cells 1, 2, …; 0 gives every cell a VOB of its own; 2 (and any other value)
// keeps a cell that continues the preceding cell's clock in that cell's VOB as its next
// cell and opens the next VOB for any other. Each track of the audio title multiplexer
// is a chapter whose clock starts again, so there 2 numbers as 0 does; the tracks of a
// gapless title run on, so there 2 numbers as 1 does. `cell.PrgTimeReset` must be set.
void NumberCell(int cell_id_mode, const Cell* prev, Cell& cell);

// Closes the title's open cell, if any: its Time from cursor.RunningTime, its last VOBU at
// cursor.LastNavSector and its last pack at `last_pack`. A new cell closes the one before
// it; the driver closes the title's last cell once the multiplexer is done.
void CloseOpenCell(TitleLayout& layout, const MuxCursor& cursor, int last_pack);

// The NAV-pack bookkeeping of one title being multiplexed.
class NavStamp {
 public:
  // `max_cells` is the multiplexer's limit on the cells of a title; `writer` is where the
  // title's packs go.
  NavStamp(BuildState& build, const VobWriter& writer, int title, int cell_id_mode, int max_cells);

  // The NAV pack `nav` at title-set sector `sector`, with SCR (base, ext), opens a cell:
  // the open cell is closed (its Time from cursor.RunningTime, its last VOBU at
  // cursor.LastNavSector, its last pack at sector − 1), the new one is numbered and, as a
  // chapter, gets the chapter mark; its clock starts at this SCR and this pack's PCI
  // c_eltm, and, unless its clock runs on, the time map marks its next entry as a
  // discontinuity. kMuxTooManyCells
  // when the title has `max_cells` cells already; 0 otherwise.
  Code OpenCell(uint8_t* nav, int sector, CellOpening how, uint32_t scr_base, uint32_t scr_ext);

  // Every NAV pack, after OpenCell when it opens a cell: the time-map entry due, the
  // VOBU table entry (sector, the writer's VOB file, cell), cursor.LastNavSector,
  // nv_pck_lbn, the open cell's ids, both c_eltm fields made relative to the cell's first
  // NAV pack (unless that one's is 0), and the NAV mark. kMuxTooManyVobus when the VOBU
  // table is full.
  // Every track opens a cell at its first NAV pack, so a cell is always open here.
  Code Stamp(uint8_t* nav, int sector);

  // A video pack: the VOBU being written is the last one with a picture so far.
  void VideoPack();

  // After the title's last pack: the VOBU table's sentinel, the title's sector count
  // (the writer's next sector).
  void EndTitle();

  // The SCR of the open cell's first NAV pack.
  uint32_t cell_start_base() const { return cell_start_base_; }
  uint32_t cell_start_ext() const { return cell_start_ext_; }

 private:
  BuildState& build_;
  const VobWriter& writer_;
  TitleLayout& layout_;
  const int cell_id_mode_;
  const int max_cells_;
  uint32_t cell_start_base_ = 0, cell_start_ext_ = 0;
  uint32_t cell_start_eltm_ = 0;  // frames
};

// A pack written that the size estimate counts: the progress bar's done sectors, which
// never pass the estimate.
void CountDoneSector(BuildState& build);

}  // namespace brisalto::vob
