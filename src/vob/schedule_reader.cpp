/*
 * Packs and unpacks the schedule as a run of entries of differing sizes, in which the first NAV
 * entry holds an absolute SCR and every later entry only the step from its predecessor. Reader and
 * writer each carry a running SCR base and extension, so entries must be read and written strictly
 * in order, first NAV entry first. Both carry from extension to base at 512, which has to stay the
 * same on the two sides.
 */
#include <cstring>

#include "platform/endian.h"
#include "vob/schedule.h"

namespace brisalto::vob {

// Leaves the position alone. The first entry is known by its place; after it, the NAV bit is
// tested before the pack start code 00 00 01 BA, and whatever matches neither counts as audio.
bool ScheduleReader::PeekKind(EntryKind& kind) const {
  if (offset_ >= size_) return false;
  const uint8_t* p = data_ + offset_;
  size_t left = size_ - offset_;
  if (offset_ == 0) {
    kind = EntryKind::FirstNav;
  } else if (p[0] & 0x80) {
    kind = EntryKind::Nav;
  } else if (left >= 8 && p[4] == 0x00 && p[5] == 0x00 && p[6] == 0x01 && p[7] == 0xBA) {
    kind = EntryKind::WholePack;
  } else {
    kind = EntryKind::Audio;
  }
  return true;
}

static void ReadNavFields(const uint8_t* p, ScheduleEntry& e) {
  e.vobu_s_ptm = GetBe32(p, 0);
  e.vobu_e_ptm = GetBe32(p, 4);
  std::memcpy(e.c_eltm, p + 8, 4);
  e.nv_pck_scr = GetBe32(p, 12);
  e.vobu_ea = GetBe32(p, 16);
  // Points into the schedule bytes, as do pack and pts, so the entry must not outlive them.
  e.nav_block = p + 20;
}

bool ScheduleReader::Next(ScheduleEntry& e) {
  EntryKind kind;
  if (!PeekKind(kind)) return false;
  // Indexed by the EntryKind value, so the order must follow the enumerators.
  static constexpr size_t kSizes[] = {kFirstNavEntry, kNavEntry, kPackEntry, kAudioEntry};
  size_t need = kSizes[static_cast<int>(kind)];
  // A cut-off entry gives false like the end of the data, with the position, the running SCR and
  // the caller's entry unchanged.
  if (size_ - offset_ < need) return false;
  const uint8_t* p = data_ + offset_;
  e = ScheduleEntry{};
  e.kind = kind;
  if (kind == EntryKind::FirstNav) {
    scr_base_ = GetBe32(p, 0) & 0x7FFFFFFF;
    scr_ext_ = GetBe16(p, 4);
    ReadNavFields(p + 6, e);
  } else {
    uint32_t base_inc = GetBe16(p, 0);
    if (kind == EntryKind::Nav) base_inc &= 0x7FFF;
    uint32_t ext = scr_ext_ + GetBe16(p, 2);
    // Extension 500 plus a step of 20 gives 520: extension 8, and one more on the base.
    if (ext > 511) {
      ext %= 512;
      base_inc += 1;
    }
    scr_ext_ = ext;
    scr_base_ += base_inc;
    if (kind == EntryKind::Nav) {
      ReadNavFields(p + 4, e);
    } else if (kind == EntryKind::WholePack) {
      e.pack = p + 4;
    } else {
      e.pts = p + 4;
    }
  }
  e.scr_base = scr_base_;
  e.scr_ext = scr_ext_;
  offset_ += need;
  return true;
}

// The inverse of the carry in Next: from base 100, extension 500 to base 103, extension 8 the
// steps are 2 and 20.
void ScheduleWriter::Step(uint32_t base, uint32_t ext, uint32_t& base_inc, uint32_t& ext_inc) {
  bool backwards = base < base_ || (base == base_ && ext < ext_);
  if (ext < ext_) {
    ext_inc = ext + 512 - ext_;
    base_inc = base - base_ - 1;
  } else {
    ext_inc = ext - ext_;
    base_inc = base - base_;
  }
  // A base step above 0x7FFF would run into the NAV bit. The entry is still written, but fits_
  // stays false from then on.
  if (backwards || base_inc > 0x7FFF || ext > 511) fits_ = false;
  base_ = base;
  ext_ = ext;
}

static void PutNavFields(std::vector<uint8_t>& out, uint32_t s_ptm, uint32_t e_ptm,
                         const uint8_t c_eltm[4], uint32_t nv_pck_scr, uint32_t vobu_ea,
                         const uint8_t block[176]) {
  uint8_t f[20];
  PutBe32(f, 0, s_ptm);
  PutBe32(f, 4, e_ptm);
  std::memcpy(f + 8, c_eltm, 4);
  PutBe32(f, 12, nv_pck_scr);
  PutBe32(f, 16, vobu_ea);
  out.insert(out.end(), f, f + 20);
  out.insert(out.end(), block, block + 176);
}

void ScheduleWriter::FirstNav(uint32_t base, uint32_t ext, uint32_t s_ptm, uint32_t e_ptm,
                              const uint8_t c_eltm[4], uint32_t nv_pck_scr, uint32_t vobu_ea,
                              const uint8_t block[176]) {
  uint8_t h[6];
  PutBe32(h, 0, 0x80000000u + (base & 0x7FFFFFFF));
  PutBe16(h, 4, ext);
  out_.insert(out_.end(), h, h + 6);
  PutNavFields(out_, s_ptm, e_ptm, c_eltm, nv_pck_scr, vobu_ea, block);
  // Later steps are measured from here.
  base_ = base;
  ext_ = ext;
}

void ScheduleWriter::Nav(uint32_t base, uint32_t ext, uint32_t s_ptm, uint32_t e_ptm,
                         const uint8_t c_eltm[4], uint32_t nv_pck_scr, uint32_t vobu_ea,
                         const uint8_t block[176]) {
  uint32_t bi, ei;
  Step(base, ext, bi, ei);
  uint8_t h[4];
  PutBe16(h, 0, 0x8000 | (bi & 0x7FFF));
  PutBe16(h, 2, ei);
  out_.insert(out_.end(), h, h + 4);
  PutNavFields(out_, s_ptm, e_ptm, c_eltm, nv_pck_scr, vobu_ea, block);
}

void ScheduleWriter::WholePack(uint32_t base, uint32_t ext, const uint8_t pack[2048]) {
  uint32_t bi, ei;
  Step(base, ext, bi, ei);
  uint8_t h[4];
  PutBe16(h, 0, bi);
  PutBe16(h, 2, ei);
  out_.insert(out_.end(), h, h + 4);
  out_.insert(out_.end(), pack, pack + 2048);
}

void ScheduleWriter::Audio(uint32_t base, uint32_t ext, const uint8_t pts[4]) {
  uint32_t bi, ei;
  Step(base, ext, bi, ei);
  uint8_t h[8];
  PutBe16(h, 0, bi);
  PutBe16(h, 2, ei);
  std::memcpy(h + 4, pts, 4);
  out_.insert(out_.end(), h, h + 8);
}

}  // namespace brisalto::vob
