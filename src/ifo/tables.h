// The tables both information files hold (a PGC with its command table, the PGC
// information table, the cell address table, the VOBU address map) and the placing of
// tables on sectors. Each builder returns the bytes it wrote, so every size, end address
// and offset is what was written; none does I/O.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ifo/commands.h"
#include "ifo/fields.h"

namespace brisalto::ifo {

using Bytes = std::vector<uint8_t>;

// A palette entry: 0, Y, Cr, Cb.
using PaletteEntry = std::array<uint8_t, pgc::kPaletteEntrySize>;

// One cell of a PGC: its cell playback entry and its cell position entry.
struct PgcCell {
  uint8_t category = kCellStcDiscontinuity;
  uint8_t still_time = 0;
  std::array<uint8_t, 4> playback_time{};
  uint32_t first_vobu_start = 0;
  uint32_t first_ilvu_end = 0;
  uint32_t last_vobu_start = 0;
  uint32_t last_vobu_end = 0;
  uint16_t vob_id = 0;
  uint8_t cell_id = 0;
};

struct Pgc {
  std::array<uint8_t, 4> playback_time{};
  uint32_t prohibited_ops = 0;
  uint16_t audio_control0 = 0;       // stream 0's entry
  uint32_t subpicture_control0 = 0;  // stream 0's entry
  uint16_t go_up = 0;                // the PGC the return key links to
  std::array<PaletteEntry, pgc::kPaletteEntries> palette{};
  // A command table follows the fixed part when there is any command.
  std::vector<Command> pre;
  std::vector<Command> post;
  // The program map (each program's entry cell) and the cells. A PGC of commands alone has
  // neither, and 0 for their offsets; one that plays cells has them, however few.
  bool plays_cells = false;
  std::vector<uint8_t> program_map;
  std::vector<PgcCell> cells;
};

Bytes PgcBytes(const Pgc& pgc);

// A command table of pre- and post-commands, no cell commands.
Bytes CommandTable(const std::vector<Command>& pre, const std::vector<Command>& post);

// A PGC information table of one PGC: a title set's VTS_PGCIT, or a language unit of the
// video manager's VMGM_PGCI_UT. `entry_id` is the first byte of the PGC's category.
Bytes PgcInfoTable(uint8_t entry_id, const Bytes& pgc);

// A PGC of a PGC information table with the first byte of its category.
struct TablePgc {
  uint8_t entry_id = 0;
  Bytes pgc;
};
// A PGC information table of these PGCs, numbered from 1 in this order: their search
// pointers first, then the PGCs one after the other.
Bytes PgcInfoTable(const std::vector<TablePgc>& pgcs);

// A menu PGC unit table (VMGM_PGCI_UT, VTSM_PGCI_UT) of one language unit ("ja") holding
// these PGCs; `existence` says which menus it has (pgci_lu::kMenuExistence).
Bytes MenuUnitTable(const std::vector<TablePgc>& pgcs, uint8_t existence);

// The pages of a menu domain, each one cell of its own VOB (VOB id = page number, cell 1)
// of one VOBU in the domain's menu VOBs, shown with an endless still over the buttons of
// its NAV pack.
struct MenuPages {
  // The first sector of each page's VOBU, then the menu VOBs' total sector count.
  std::vector<uint32_t> sectors;
  std::array<PaletteEntry, pgc::kPaletteEntries> palette{};
  int count() const { return sectors.empty() ? 0 : static_cast<int>(sectors.size()) - 1; }
};

// The PGC of page `page` (0-based): button 1 selected on entry, the subpicture stream that
// holds the buttons' shapes, the page's cell held until a button is activated; the return
// key links to `go_up` (0: it does nothing). `self` is the PGC's own number: a player that
// lets go of the still (skips it) finds the page again.
Pgc MenuPagePgc(const MenuPages& pages, int page, uint16_t self, uint16_t go_up = 0);
// The menu cell address table and VOBU address map of the pages.
Bytes MenuCellAddresses(const MenuPages& pages);
Bytes MenuVobuMap(const MenuPages& pages);

struct CellAddress {
  uint16_t vob_id = 0;
  uint8_t cell_id = 0;
  uint32_t start_sector = 0;
  uint32_t last_sector = 0;
};

// A cell address table (VTS_C_ADT, VMGM_C_ADT), its count the number of entries.
Bytes CellAddressTable(const std::vector<CellAddress>& cells);

// A VOBU address map (VTS_VOBU_ADMAP, VMGM_VOBU_ADMAP) of these VOBU start sectors.
Bytes VobuAddressMap(const std::vector<uint32_t>& vobu_sectors);

// An information file laid out table by table: the MAT in sector 0, then each table placed
// on the sector after the one before, padded to whole sectors.
class InfoFileLayout {
 public:
  // Places `table` on the next free sector and returns that sector.
  uint32_t Place(Bytes table);
  // The table placed on `sector`, for the fields that depend on the file's final size.
  Bytes& TableAt(uint32_t sector) { return tables_.at(sector); }
  // The file's sectors so far.
  uint32_t sectors() const { return next_; }
  // The bytes of the file: `mat` (a sector at most) and the placed tables.
  Bytes Assemble(const Bytes& mat) const;

 private:
  std::map<uint32_t, Bytes> tables_;  // by sector; every table has a header, so none is empty
  uint32_t next_ = 1;
};

}  // namespace brisalto::ifo
