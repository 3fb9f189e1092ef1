// A title-set information file as the chapter reader sees it: VTSI_MAT with the PGCI
// sector, the PGCIT with one search pointer and one PGC per chain, each PGC with its
// program map and cell playback table.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ifo/fields.h"
#include "platform/endian.h"

namespace brisalto::testing {

struct Chain {
  std::vector<uint8_t> program_map;  // entry cell numbers, zeros for alignment
  std::vector<uint32_t> cell_sectors;
};

inline std::vector<uint8_t> MakeVtsi(const std::vector<Chain>& chains, uint32_t pgci_sector = 1,
                                     const char* id = "DVDVIDEO-VTS") {
  using namespace ifo;  // the field names
  std::vector<uint8_t> f(size_t{pgci_sector} * kSectorSize, 0);
  std::memcpy(f.data() + vtsi::kIdentifier, id, vtsi::kIdentifierSize);
  PutBe32(f.data(), vtsi::kPgcitSector, pgci_sector);
  const size_t c = f.size();
  std::vector<uint8_t> t(pgcit::kHeaderSize + pgci_srp::kSize * chains.size(), 0);
  PutBe16(t.data(), pgcit::kNrOfPgcs, static_cast<uint32_t>(chains.size()));
  for (size_t k = 0; k < chains.size(); ++k) {
    const Chain& ch = chains[k];
    const size_t g = t.size();
    uint8_t* srp = t.data() + pgcit::kHeaderSize + pgci_srp::kSize * k;
    PutBe32(srp, pgci_srp::kCategory, 0x81000000u);  // entry PGC
    PutBe32(srp, pgci_srp::kPgcStart, static_cast<uint32_t>(g));
    const size_t pm = pgc::kHeaderSize, cp = pm + ch.program_map.size(),
                 cpos = cp + cell_playback::kSize * ch.cell_sectors.size();
    t.resize(g + cpos + cell_position::kSize * ch.cell_sectors.size(), 0);
    uint8_t* p = t.data() + g;
    p[pgc::kNrOfPrograms] = static_cast<uint8_t>(ch.program_map.size());
    p[pgc::kNrOfCells] = static_cast<uint8_t>(ch.cell_sectors.size());
    PutBe16(p, pgc::kProgramMapOffset, static_cast<uint32_t>(pm));
    PutBe16(p, pgc::kCellPlaybackOffset, static_cast<uint32_t>(cp));
    PutBe16(p, pgc::kCellPositionOffset, static_cast<uint32_t>(cpos));
    std::copy(ch.program_map.begin(), ch.program_map.end(), p + pm);
    for (size_t i = 0; i < ch.cell_sectors.size(); ++i)
      PutBe32(p, cp + cell_playback::kSize * i + cell_playback::kFirstVobuStart,
              ch.cell_sectors[i]);
  }
  PutBe32(t.data(), pgcit::kEndAddress, static_cast<uint32_t>(t.size() - 1));
  f.resize(c + t.size());
  std::copy(t.begin(), t.end(), f.begin() + static_cast<long>(c));
  return f;
}

}  // namespace brisalto::testing
