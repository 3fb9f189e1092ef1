#include "extract/sector.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

namespace {

// Four samples at once: the two bytes of each 16-bit lane trade places, and the lanes'
// absolute values (0x8000 counting as 32768) are added pairwise into two 32-bit lanes.
// Plain word operations the compiler keeps fast at every optimisation level.
inline uint64_t SwapWordAndLevel(uint8_t* p) {
  constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  constexpr uint64_t kLaneOne = 0x0001000100010001ull;
  constexpr uint64_t kLowLanes = 0x0000FFFF0000FFFFull;
  uint64_t raw;
  std::memcpy(&raw, p, 8);
  const uint64_t swapped = ((raw & kLowBytes) << 8) | ((raw >> 8) & kLowBytes);
  std::memcpy(p, &swapped, 8);
  // The lanes as the big-endian sample values.
  const uint64_t v = std::endian::native == std::endian::little ? swapped : raw;
  const uint64_t negative = (v >> 15) & kLaneOne;
  const uint64_t magnitude = (v ^ (negative * 0xFFFF)) + negative;
  return (magnitude & kLowLanes) + ((magnitude >> 16) & kLowLanes);
}

// Words summed before the two 32-bit lanes could overflow (each gains at most 65536).
constexpr size_t kWordsPerSum = 32768;

}  // namespace

uint32_t SwapAndLevel(uint8_t* audio, size_t length) {
  const size_t samples = length / 2;
  if (samples == 0) return 0;
  uint64_t sum = 0;
  const size_t words = samples / 4;
  uint8_t* p = audio;
  for (size_t done = 0; done < words;) {
    const size_t n = std::min(words - done, kWordsPerSum);
    uint64_t lanes = 0;
    for (size_t k = 0; k < n; ++k, p += 8) lanes += SwapWordAndLevel(p);
    sum += (lanes & 0xFFFFFFFFu) + (lanes >> 32);
    done += n;
  }
  for (size_t i = words * 4; i < samples; ++i, p += 2) {
    const uint32_t v = (uint32_t{p[0]} << 8) | p[1];
    sum += v >= 0x8000 ? 0x10000 - v : v;
    const uint8_t hi = p[0];
    p[0] = p[1];
    p[1] = hi;
  }
  return static_cast<uint32_t>((length / 4 + sum) / samples);
}

}  // namespace brisalto::extract
