// The byte order of 16-bit samples: WAVE data holds them little-endian, LPCM packs
// big-endian, and every sample that crosses between the two has its bytes traded. These
// loops run over every byte of audio authored or extracted, so they are written in the
// form the compiler turns into vector code at -O2 as at -O3: a count of samples known to
// be a multiple of eight, over buffers known not to overlap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brisalto::platform {

// Trades the two bytes of each of the `length / 2` samples at `p`, in place.
void SwapSampleBytes(uint8_t* p, size_t length);

// Writes the `length / 2` samples at `src` to `dst` with their two bytes traded (an odd
// last byte is not written). The buffers must not overlap.
void CopySwappingSampleBytes(const uint8_t* src, uint8_t* dst, size_t length);

// Trades the bytes of the `length / 2` samples at `p` in place and sums their absolute
// values as big-endian sample values (0x8000 counting as 32768).
uint64_t SwapSampleBytesAndSum(uint8_t* p, size_t length);

}  // namespace brisalto::platform
