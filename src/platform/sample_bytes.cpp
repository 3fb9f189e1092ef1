#include "platform/sample_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace brisalto::platform {

namespace {

constexpr size_t kVectorBytes = 16;  // eight samples

inline uint16_t Swapped(uint16_t s) { return static_cast<uint16_t>((s << 8) | (s >> 8)); }

// The `length / 2` samples at `src` to `dst`, their bytes traded: eight at a time, then
// the last ones (fewer than eight) one by one. `src` may be `dst`; other overlaps are not
// allowed.
inline void SwapSamples(const uint8_t* src, uint8_t* dst, size_t length) {
  const size_t samples = length / kVectorBytes * 8;
  for (size_t i = 0; i < samples; ++i) {
    uint16_t s;
    std::memcpy(&s, src + 2 * i, 2);
    s = Swapped(s);
    std::memcpy(dst + 2 * i, &s, 2);
  }
  for (size_t i = samples * 2; i + 2 <= length; i += 2) {
    const uint8_t hi = src[i];
    dst[i] = src[i + 1];
    dst[i + 1] = hi;
  }
}

// The whole multiple of 16 bytes of a run; up to 65536 samples the sum fits 32 bits.
constexpr size_t kSumRunBytes = 131072;
inline uint32_t SwapRunAndSum(uint8_t* p, size_t length) {
  const size_t samples = length / kVectorBytes * 8;
  uint32_t sum = 0;
  for (size_t i = 0; i < samples; ++i) {
    uint16_t raw;
    std::memcpy(&raw, p + 2 * i, 2);
    const uint16_t swapped = Swapped(raw);
    std::memcpy(p + 2 * i, &swapped, 2);
    const uint16_t v = std::endian::native == std::endian::little ? swapped : raw;
    const uint16_t negative = static_cast<uint16_t>(v >> 15);
    sum += static_cast<uint16_t>((v ^ static_cast<uint16_t>(0 - negative)) + negative);
  }
  return sum;
}

}  // namespace

void SwapSampleBytes(uint8_t* p, size_t length) { SwapSamples(p, p, length); }

// Out of line on purpose: inlined into a caller, the promise that the buffers do not
// overlap is lost and the loop stays scalar.
[[gnu::noinline]] void CopySwappingSampleBytes(const uint8_t* __restrict src,
                                               uint8_t* __restrict dst, size_t length) {
  SwapSamples(src, dst, length);
}

uint64_t SwapSampleBytesAndSum(uint8_t* p, size_t length) {
  uint64_t sum = 0;
  size_t done = 0;
  while (length - done >= kVectorBytes) {
    const size_t run = std::min(length - done, kSumRunBytes);
    sum += SwapRunAndSum(p + done, run);
    done += run / kVectorBytes * kVectorBytes;
  }
  // The last samples, fewer than eight.
  for (size_t i = done; i + 2 <= length; i += 2) {
    const uint32_t v = (uint32_t{p[i]} << 8) | p[i + 1];
    sum += v >= 0x8000 ? 0x10000 - v : v;
  }
  SwapSamples(p + done, p + done, length - done);
  return sum;
}

}  // namespace brisalto::platform
