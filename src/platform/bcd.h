// Binary-coded decimal as the DVD time codes hold it: two decimal digits in one byte, the
// tens in the high half.
#pragma once

#include <cstdint>

namespace brisalto {

// Two BCD digits of 0–99: negative values give 00, higher ones keep their last two digits.
constexpr uint8_t ToBcd(int v) {
  if (v < 0) v = 0;
  return static_cast<uint8_t>(((v / 10 % 10) << 4) | (v % 10));
}

// The number 0–99 the two BCD digits of `b` hold.
constexpr int FromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

}  // namespace brisalto
