/*
 * Recognises packets by start codes at fixed offsets in a pack and extracts the LPCM sample range
 * and the picture size, keeping no state between calls.
 */
#include "vob/template_pack.h"

namespace brisalto::vob::tpl {

namespace {

bool StartCodeAt(const uint8_t* p, size_t off, uint8_t id) {
  return p[off] == 0x00 && p[off + 1] == 0x00 && p[off + 2] == 0x01 && p[off + 3] == id;
}

constexpr size_t kSequenceSearchFirst = 18;
// Last offset where a match may start; the size bytes read after it reach offset 517, still inside
// the pack.
constexpr size_t kSequenceSearchLast = 511;

}  // namespace

bool IsPackStart(const uint8_t* p) { return StartCodeAt(p, 0, 0xBA); }
bool HasSystemHeader(const uint8_t* p) { return StartCodeAt(p, kPacket, 0xBB); }
bool IsVideoPes(const uint8_t* p) { return StartCodeAt(p, kPacket, 0xE0); }
bool HasChapterMark(const uint8_t* p) {
  return p[nav::kChapterMark] == 0x5A && p[nav::kChapterMark + 1] == 0xA5;
}

Lpcm ClassifyLpcm(const uint8_t* p, LpcmPayload& payload) {
  if (!StartCodeAt(p, kPacket, 0xBD)) return Lpcm::None;
  const size_t header = p[kPesHeaderLength];
  // 23 + 255 at most: the substream byte always lies inside the pack.
  const uint8_t substream = p[kPesHeaderData + header];
  if ((substream & 0xF0) != 0xA0) return Lpcm::None;
  const size_t length = GetBe16(p, kPesLength);
  // Length 2028 gives 2048, a full pack; with header 3 the samples start at 33 and 2015 bytes
  // remain.
  const size_t pes_end = kPesHeaderLength - 2 + length;  // 20 + PES packet length
  const size_t samples = kPesHeaderData + header + kLpcmHeaderBytes;
  // Equality passes, so a packet without samples is reported as Samples with size 0.
  if (pes_end > static_cast<size_t>(kPackSize) || samples > pes_end) return Lpcm::Broken;
  payload.offset = samples;
  payload.size = pes_end - samples;
  return Lpcm::Samples;
}

bool FindSequenceHeader(const uint8_t* p, int& width, int& height) {
  for (size_t off = kSequenceSearchFirst; off <= kSequenceSearchLast; ++off) {
    if (!StartCodeAt(p, off, 0xB3)) continue;
    // Two 12-bit numbers share the middle byte: 2D 02 40 gives 0x2D0 = 720 and 0x240 = 576.
    width = (p[off + 4] << 4) | (p[off + 5] >> 4);
    height = ((p[off + 5] & 0x0F) << 8) | p[off + 6];
    return true;
  }
  return false;
}

}  // namespace brisalto::vob::tpl
