// The VOBU search information of a NAV pack (DSI VOBU_SRI, pack offsets 0x4F1–0x598) and
// its vobu_ea, worked out from the layout of a title set: the sector and cell of every
// VOBU and the SCR base of every NAV pack within reach.
//
// Used by the VOBU pointer update, which keeps a ring of NAV packs around the VOBU it
// rewrites, and by the schedule generator, which knows the whole (one-cell) schedule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "project/build_state.h"

namespace brisalto::vob {

constexpr int kSriDistances = 19;

// Time distances in 90 kHz ticks: 0.5 s steps to 7.5 s, then 10, 30, 60 and 120 s.
extern const std::array<int32_t, kSriDistances> kSriThresholds;

// VOBU_SRI field offsets within the NAV pack.
namespace sri {
constexpr size_t kNextVideo = 0x4F1;
constexpr size_t kFwdaFirst = 0x53D;  // 0.5 s; the entry for distance k at kFwdaFirst − 4 k
constexpr size_t kNextVobu = 0x541;
constexpr size_t kPrevVobu = 0x545;
constexpr size_t kBwdaFirst = 0x549;  // 0.5 s; the entry for distance k at kBwdaFirst + 4 k
constexpr size_t kPrevVideo = 0x595;
constexpr uint32_t kBit31 = 0x80000000u;
constexpr uint32_t kBit30 = 0x40000000u;
constexpr uint32_t kNone = 0x3FFFFFFFu;     // no VOBU in that direction within the cell
constexpr uint32_t kNoVideo = 0xBFFFFFFFu;  // no video VOBU in that direction
}  // namespace sri

// What the rules look at. VOBU v has its NAV pack at sector[v] and belongs to cell
// cell[v]; sector[count] is the title set's sector count. Only VOBUs first_known …
// last_known (clipped to 0 … count − 1) have a known time: the NAV packs in memory. The
// time of such a VOBU v is the SCR base (bits 29–0) of its NAV pack, found at
// time[v % time_slots]; a ring of NAV packs gives its slot count, a flat array any
// size of at least count.
struct VobuLayoutView {
  const int* sector = nullptr;
  const uint8_t* cell = nullptr;
  int count = 0;
  int last_video = 0;  // the last VOBU that carries video
  const uint32_t* time = nullptr;
  size_t time_slots = 0;
  int first_known = 0;
  int last_known = 0;

  // The VOBUs of a title's table with the SCR base of each one's NAV pack; VOBUs
  // first_known … last_known are the ones whose values can be used.
  static VobuLayoutView Of(const VobuTable& vt, const std::vector<uint32_t>& times, int first_known,
                           int last_known) {
    VobuLayoutView v;
    v.sector = vt.VobuSector.data();
    v.cell = vt.VobuCellNo.data();
    v.count = vt.VobuCount;
    v.last_video = vt.LastVideoVobu;
    v.time = times.data();
    v.time_slots = times.size();
    v.first_known = first_known;
    v.last_known = last_known;
    return v;
  }
};

struct VobuSri {
  uint32_t vobu_ea = 0;
  uint32_t next_video = 0;
  uint32_t next_vobu = 0;
  uint32_t prev_vobu = 0;
  uint32_t prev_video = 0;
  std::array<uint32_t, kSriDistances> fwda{};  // index k: distance kSriThresholds[k]
  std::array<uint32_t, kSriDistances> bwda{};
};

// vobu_ea and the search information of VOBU j (0 ≤ j < count; its own time known).
VobuSri ComputeVobuSri(const VobuLayoutView& layout, int j);

// The search information of a VOBU alone in its cell: no VOBU, and no video, either way.
VobuSri LoneVobuSri(uint32_t vobu_ea);

// Writes the VOBU_SRI fields (0x4F1–0x598) into a 2048-byte NAV pack; nothing else.
void WriteVobuSri(const VobuSri& s, uint8_t* nav_pack);

// vobu_ea (0x40F) and VOBU_SRI of VOBU j written into its NAV pack.
void UpdateNavPointers(const VobuLayoutView& layout, int j, uint8_t* nav_pack);

}  // namespace brisalto::vob
