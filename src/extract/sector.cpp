#include "extract/sector.h"

#include "platform/endian.h"
#include "vob/pack.h"

namespace brisalto::extract {

uint32_t SectorScr(const uint8_t* s) { return vob::ReadScrBase(s); }

bool CellElapsedIsZero(const uint8_t* s) {
  return vob::BcdToFrames(vob::ReadBcd(s, sector::kCellElapsed)) == 0;
}

bool FindLpcmAudio(const uint8_t* s, AudioSpan& span) {
  if (s[sector::kStreamId] != 0x01 || s[sector::kStreamId + 1] != 0xBD) return false;
  const size_t h = s[sector::kPesHeaderLength];
  // With H at most 255 every header byte below lies inside the sector.
  if (s[sector::kSubstream + h] != 0xA0) return false;
  if (s[sector::kLpcmFormat + h] != 0x01) return false;
  if (s[sector::kLpcmDynamicRange + h] != 0x80) return false;
  const long long count =
      static_cast<long long>(GetBe16(s, sector::kPesLength)) - static_cast<long long>(h + 10);
  const size_t offset = sector::kAudio + h;
  if (count < 0 || offset + static_cast<size_t>(count) > kSectorSize) return false;
  span.offset = offset;
  span.length = static_cast<size_t>(count);
  return true;
}

uint32_t SwapAndLevel(uint8_t* audio, size_t length) {
  uint64_t sum = 0;
  const size_t samples = length / 2;
  for (size_t i = 0; i < samples; ++i) {
    uint8_t* p = audio + 2 * i;
    const uint32_t v = (uint32_t{p[0]} << 8) | p[1];
    sum += v >= 0x8000 ? 0x10000 - v : v;
    const uint8_t hi = p[0];
    p[0] = p[1];
    p[1] = hi;
  }
  if (samples == 0) return 0;
  return static_cast<uint32_t>((length / 4 + sum) / samples);
}

}  // namespace brisalto::extract
