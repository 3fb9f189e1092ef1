#include "platform/sample_bytes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace brisalto::platform {
namespace {

// Against a sample-by-sample model, over lengths around the eight-sample step: none, one
// odd byte, a tail only, a step and a tail, a whole LPCM payload, and odd bytes left over.
// The copy must leave the bytes after the last whole sample of its destination alone.
TEST(SampleBytes, EveryWholeSampleHasItsBytesTradedAndNothingElseIsTouched) {
  uint32_t seed = 11;
  for (size_t length : {0u, 1u, 2u, 14u, 15u, 16u, 17u, 30u, 34u, 2000u, 2008u, 2009u}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> src(length);
    for (uint8_t& b : src) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    std::vector<uint8_t> want = src;
    for (size_t i = 0; i + 1 < length; i += 2) std::swap(want[i], want[i + 1]);

    std::vector<uint8_t> in_place = src;
    SwapSampleBytes(in_place.data(), length);
    EXPECT_EQ(in_place, want);

    std::vector<uint8_t> copy(length + 1, 0xEE);
    CopySwappingSampleBytes(src.data(), copy.data(), length);
    std::vector<uint8_t> copy_want = want;
    copy_want.resize(length + 1, 0xEE);
    if (length % 2) copy_want[length - 1] = 0xEE;  // the odd byte is not a sample
    EXPECT_EQ(copy, copy_want);

    std::vector<uint8_t> summed = src;
    uint64_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) {
      const uint32_t v = (uint32_t{src[i]} << 8) | src[i + 1];
      sum += v >= 0x8000 ? 0x10000 - v : v;
    }
    EXPECT_EQ(SwapSampleBytesAndSum(summed.data(), length), sum);
    EXPECT_EQ(summed, want);
  }
}

}  // namespace
}  // namespace brisalto::platform
