// The multiplex schedule: pack by pack, what the program stream of one track looks like
// (NAV, ready-made video or padding packs, LPCM audio) with every SCR, audio PTS and the
// NAV timing fields. Entries back to back, big-endian:
//   first NAV (at offset 0, 202 bytes): 0x80000000 + SCR base, SCR extension, vobu_s_ptm,
//     vobu_e_ptm, c_eltm, nv_pck_scr, vobu_ea, 176 bytes for NAV offsets 0x4F0–0x59F
//   later NAV (bit 7 of byte 0 set, 200 bytes): 0x8000 + SCR base increase (15 bits),
//     extension increase, then as above
//   whole pack (bytes 4–7 = 00 00 01 BA, 2052 bytes): SCR increases, the 2048-byte pack
//   audio (8 bytes): SCR increases, bytes 1–4 of the PTS field
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brisalto::vob {

constexpr size_t kFirstNavEntry = 202;
constexpr size_t kNavEntry = 200;
constexpr size_t kPackEntry = 2052;
constexpr size_t kAudioEntry = 8;

enum class EntryKind { FirstNav, Nav, WholePack, Audio };

struct ScheduleEntry {
  EntryKind kind = EntryKind::Audio;
  uint32_t scr_base = 0;  // the running SCR after this entry
  uint32_t scr_ext = 0;
  // NAV entries
  uint32_t vobu_s_ptm = 0;
  uint32_t vobu_e_ptm = 0;
  uint8_t c_eltm[4] = {0, 0, 0, 0};
  uint32_t nv_pck_scr = 0;
  uint32_t vobu_ea = 0;
  const uint8_t* nav_block = nullptr;  // 176 bytes for NAV offsets 0x4F0–0x59F
  // Whole pack entries
  const uint8_t* pack = nullptr;  // 2048 bytes
  // Audio entries
  const uint8_t* pts = nullptr;  // bytes 1–4 of the PTS field
};

// Walks a schedule entry by entry. The walk ends (Next() false) at the end of the bytes
// and also at an entry that does not fit in them: a short schedule is never read past.
class ScheduleReader {
 public:
  ScheduleReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ScheduleReader(const std::vector<uint8_t>& bytes)
      : ScheduleReader(bytes.data(), bytes.size()) {}

  // Back to the start of the schedule (the start of every track).
  void Restart() {
    offset_ = 0;
    scr_base_ = 0;
    scr_ext_ = 0;
  }
  bool Next(ScheduleEntry& e);
  // Classifies the entry at the current offset without consuming it; false at the end.
  bool PeekKind(EntryKind& kind) const;
  size_t offset() const { return offset_; }
  bool AtEnd() const { return offset_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
  uint32_t scr_base_ = 0;
  uint32_t scr_ext_ = 0;
};

// Appends entries in the schedule's byte format (used by the generator and by tests).
class ScheduleWriter {
 public:
  explicit ScheduleWriter(std::vector<uint8_t>& out) : out_(out) {}
  void FirstNav(uint32_t base, uint32_t ext, uint32_t s_ptm, uint32_t e_ptm,
                const uint8_t c_eltm[4], uint32_t nv_pck_scr, uint32_t vobu_ea,
                const uint8_t block[176]);
  void Nav(uint32_t base, uint32_t ext, uint32_t s_ptm, uint32_t e_ptm, const uint8_t c_eltm[4],
           uint32_t nv_pck_scr, uint32_t vobu_ea, const uint8_t block[176]);
  void WholePack(uint32_t base, uint32_t ext, const uint8_t pack[2048]);
  void Audio(uint32_t base, uint32_t ext, const uint8_t pts[4]);
  // False once a step did not fit its entry: a clock going backwards, a NAV base increase
  // above 0x7FFF, or another above 0x7FFF (bit 7 of byte 0 would mark it a NAV entry).
  bool fits() const { return fits_; }

 private:
  // Encodes the step from the previous SCR to (base, ext) as base and extension
  // increases, the extension carried modulo 512.
  void Step(uint32_t base, uint32_t ext, uint32_t& base_inc, uint32_t& ext_inc);
  std::vector<uint8_t>& out_;
  uint32_t base_ = 0;
  uint32_t ext_ = 0;
  bool fits_ = true;
};

}  // namespace brisalto::vob
