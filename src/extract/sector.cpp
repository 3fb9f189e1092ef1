/*
 * Picks the LPCM payload out of a single 2048-byte sector. One function checks the header bytes
 * and reports where the audio lies; another then turns those bytes into WAVE order in place and
 * measures how loud they are.
 */
#include "extract/sector.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/endian.h"
#include "platform/sample_bytes.h"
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
  // L counts from byte 20, so H + 10 of its bytes precede the audio: L = 2028 and H = 8 give 2010
  // bytes at offset 38, ending exactly at 2048.
  const long long count =
      static_cast<long long>(GetBe16(s, sector::kPesLength)) - static_cast<long long>(h + 10);
  const size_t offset = sector::kAudio + h;
  if (count < 0 || offset + static_cast<size_t>(count) > kSectorSize) return false;
  span.offset = offset;
  span.length = static_cast<size_t>(count);
  return true;
}

uint32_t SwapAndLevel(uint8_t* audio, size_t length) {
  const size_t samples = length / 2;
  if (samples == 0) return 0;
  const uint64_t sum = platform::SwapSampleBytesAndSum(audio, length);
  // length / 4 is half the sample count and rounds to nearest: 4 samples summing to 10 give (2 +
  // 10) / 4 = 3.
  return static_cast<uint32_t>((length / 4 + sum) / samples);
}

}  // namespace brisalto::extract
