#include "ifo/tables.h"

#include <algorithm>
#include <cstring>

#include "platform/endian.h"

namespace brisalto::ifo {
namespace {

// Appends `n` zero bytes to `b` and returns where they start (take b.data() after the call:
// the bytes may have moved).
size_t Grow(Bytes& b, size_t n) {
  const size_t at = b.size();
  b.resize(at + n, 0);
  return at;
}

void Append(Bytes& b, const Bytes& tail) { b.insert(b.end(), tail.begin(), tail.end()); }

// A table's end address: the offset of its last byte.
void PutEndAddress(Bytes& b, size_t field) {
  PutBe32(b.data(), field, static_cast<uint32_t>(b.size() - 1));
}

}  // namespace

Bytes CommandTable(const std::vector<Command>& pre, const std::vector<Command>& post) {
  Bytes t(cmdt::kHeaderSize, 0);
  PutBe16(t.data(), cmdt::kNrOfPre, static_cast<uint32_t>(pre.size()));
  PutBe16(t.data(), cmdt::kNrOfPost, static_cast<uint32_t>(post.size()));
  PutBe16(t.data(), cmdt::kNrOfCell, 0);
  for (const std::vector<Command>* list : {&pre, &post})
    for (const Command& c : *list) t.insert(t.end(), c.begin(), c.end());
  PutBe16(t.data(), cmdt::kEndAddress, static_cast<uint32_t>(t.size() - 1));
  return t;
}

Bytes PgcBytes(const Pgc& g) {
  Bytes b(pgc::kHeaderSize, 0);
  uint8_t* p = b.data();
  p[pgc::kNrOfPrograms] = static_cast<uint8_t>(g.program_map.size());
  p[pgc::kNrOfCells] = static_cast<uint8_t>(g.cells.size());
  std::memcpy(p + pgc::kPlaybackTime, g.playback_time.data(), g.playback_time.size());
  PutBe32(p, pgc::kProhibitedOps, g.prohibited_ops);
  PutBe16(p, pgc::kAudioControl, g.audio_control0);
  PutBe32(p, pgc::kSubpictureControl, g.subpicture_control0);
  PutBe16(p, pgc::kGoUpPgc, g.go_up);
  for (size_t e = 0; e < g.palette.size(); ++e)
    std::memcpy(p + pgc::kPalette + pgc::kPaletteEntrySize * e, g.palette[e].data(),
                pgc::kPaletteEntrySize);

  if (!g.pre.empty() || !g.post.empty()) {
    PutBe16(b.data(), pgc::kCommandTableOffset, static_cast<uint32_t>(b.size()));
    Append(b, CommandTable(g.pre, g.post));
  }
  if (!g.plays_cells) return b;

  PutBe16(b.data(), pgc::kProgramMapOffset, static_cast<uint32_t>(b.size()));
  const size_t map_size = g.program_map.size() + g.program_map.size() % pgc::kProgramMapAlignment;
  const size_t map = Grow(b, map_size);
  std::copy(g.program_map.begin(), g.program_map.end(), b.begin() + static_cast<long>(map));

  PutBe16(b.data(), pgc::kCellPlaybackOffset, static_cast<uint32_t>(b.size()));
  for (const PgcCell& c : g.cells) {
    const size_t at = Grow(b, cell_playback::kSize);
    uint8_t* e = b.data() + at;
    e[cell_playback::kCategory] = c.category;
    e[cell_playback::kStillTime] = c.still_time;
    std::memcpy(e + cell_playback::kPlaybackTime, c.playback_time.data(), c.playback_time.size());
    PutBe32(e, cell_playback::kFirstVobuStart, c.first_vobu_start);
    PutBe32(e, cell_playback::kFirstIluEnd, c.first_ilvu_end);
    PutBe32(e, cell_playback::kLastVobuStart, c.last_vobu_start);
    PutBe32(e, cell_playback::kLastVobuEnd, c.last_vobu_end);
  }

  PutBe16(b.data(), pgc::kCellPositionOffset, static_cast<uint32_t>(b.size()));
  for (const PgcCell& c : g.cells) {
    const size_t at = Grow(b, cell_position::kSize);
    uint8_t* e = b.data() + at;
    PutBe16(e, cell_position::kVobId, c.vob_id);
    PutBe16(e, cell_position::kCellId, c.cell_id);
  }
  return b;
}

Bytes PgcInfoTable(uint8_t entry_id, const Bytes& pgc) { return PgcInfoTable({{entry_id, pgc}}); }

Bytes PgcInfoTable(const std::vector<TablePgc>& pgcs) {
  Bytes t(pgcit::kHeaderSize, 0);
  PutBe16(t.data(), pgcit::kNrOfPgcs, static_cast<uint32_t>(pgcs.size()));
  const size_t srps = Grow(t, pgci_srp::kSize * pgcs.size());
  for (size_t i = 0; i < pgcs.size(); ++i) {
    const size_t srp = srps + pgci_srp::kSize * i;
    t[srp + pgci_srp::kCategory] = pgcs[i].entry_id;
    PutBe32(t.data(), srp + pgci_srp::kPgcStart, static_cast<uint32_t>(t.size()));
    Append(t, pgcs[i].pgc);
  }
  PutEndAddress(t, pgcit::kEndAddress);
  return t;
}

Bytes MenuUnitTable(const std::vector<TablePgc>& pgcs, uint8_t existence) {
  const Bytes unit = PgcInfoTable(pgcs);
  Bytes t(pgci_ut::kHeaderSize + pgci_lu::kSize, 0);
  PutBe16(t.data(), pgci_ut::kNrOfLanguageUnits, 1);
  uint8_t* lu = t.data() + pgci_ut::kHeaderSize;
  lu[pgci_lu::kLanguageCode] = 'j';
  lu[pgci_lu::kLanguageCode + 1] = 'a';
  lu[pgci_lu::kMenuExistence] = existence;
  PutBe32(lu, pgci_lu::kUnitStart, static_cast<uint32_t>(t.size()));
  Append(t, unit);
  PutEndAddress(t, pgci_ut::kEndAddress);
  return t;
}

namespace {
// One frame of 30 frames a second: a page's one picture.
constexpr std::array<uint8_t, 4> kOnePicture = {0x00, 0x00, 0x00, 0xC1};
}  // namespace

Pgc MenuPagePgc(const MenuPages& pages, int page, uint16_t self, uint16_t go_up) {
  Pgc g;
  g.go_up = go_up;
  g.post = {cmd::LinkPgc(self)};
  g.playback_time = kOnePicture;
  g.prohibited_ops = 0;
  g.subpicture_control0 = 0x80000000u;  // stream 0 available, number 0 in every aspect
  g.palette = pages.palette;
  g.pre = {cmd::kSelectButton1};
  g.plays_cells = true;
  g.program_map = {1};
  PgcCell& c = g.cells.emplace_back();
  c.category = kCellStcDiscontinuity;
  c.still_time = cell_playback::kEndlessStill;
  c.playback_time = kOnePicture;
  c.first_vobu_start = pages.sectors[static_cast<size_t>(page)];
  c.last_vobu_start = c.first_vobu_start;
  c.last_vobu_end = pages.sectors[static_cast<size_t>(page) + 1] - 1;
  c.vob_id = static_cast<uint16_t>(page + 1);
  c.cell_id = 1;
  return g;
}

Bytes MenuCellAddresses(const MenuPages& pages) {
  std::vector<CellAddress> cells;
  for (int p = 0; p < pages.count(); ++p)
    cells.push_back({.vob_id = static_cast<uint16_t>(p + 1),
                     .cell_id = 1,
                     .start_sector = pages.sectors[static_cast<size_t>(p)],
                     .last_sector = pages.sectors[static_cast<size_t>(p) + 1] - 1});
  return CellAddressTable(cells);
}

Bytes MenuVobuMap(const MenuPages& pages) {
  std::vector<uint32_t> starts(pages.sectors.begin(), pages.sectors.end() - 1);
  return VobuAddressMap(starts);
}

Bytes CellAddressTable(const std::vector<CellAddress>& cells) {
  Bytes t(c_adt::kHeaderSize, 0);
  PutBe16(t.data(), c_adt::kNrOfVobIds, static_cast<uint32_t>(cells.size()));
  for (const CellAddress& c : cells) {
    const size_t at = Grow(t, cell_address::kSize);
    uint8_t* e = t.data() + at;
    PutBe16(e, cell_address::kVobId, c.vob_id);
    e[cell_address::kCellId] = c.cell_id;
    PutBe32(e, cell_address::kStartSector, c.start_sector);
    PutBe32(e, cell_address::kLastSector, c.last_sector);
  }
  PutEndAddress(t, c_adt::kEndAddress);
  return t;
}

Bytes VobuAddressMap(const std::vector<uint32_t>& vobu_sectors) {
  Bytes t(vobu_admap::kHeaderSize, 0);
  for (uint32_t sector : vobu_sectors) {
    const size_t at = Grow(t, vobu_admap::kEntrySize);
    PutBe32(t.data(), at, sector);
  }
  PutEndAddress(t, vobu_admap::kEndAddress);
  return t;
}

uint32_t InfoFileLayout::Place(Bytes table) {
  const uint32_t at = next_;
  next_ += SectorsFor(table.size());
  tables_.emplace(at, std::move(table));
  return at;
}

Bytes InfoFileLayout::Assemble(const Bytes& mat) const {
  Bytes file(size_t{next_} * kSectorSize, 0);
  std::copy(mat.begin(), mat.begin() + static_cast<long>(std::min(mat.size(), kSectorSize)),
            file.begin());
  for (const auto& [sector, table] : tables_)
    std::copy(table.begin(), table.end(), file.begin() + static_cast<long>(sector * kSectorSize));
  return file;
}

}  // namespace brisalto::ifo
