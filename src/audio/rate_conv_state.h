// Work buffers and weight tables of the sample-rate converters, allocated once per run
// and shared by both directions (a conversion is not reentrant).
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace brisalto::audio {

constexpr size_t kRateConvBufferBytes = 640000;

struct RateConvState {
  std::vector<uint8_t> in;   // input buffer, history frames first
  std::vector<uint8_t> out;  // output buffer
  // Up-conversion weights w0..w3 per output frame j of a block.
  std::array<std::array<double, 160>, 4> type1_up{};
  std::array<std::array<double, 160>, 4> type2_up{};
  bool type2_up_armed = false;  // TYPE-II tables still to be computed on first use
  // Down-conversion: tap range (first, last block frame) per output frame, and the
  // weights of each kernel in tap order.
  std::array<std::pair<int32_t, int32_t>, 147> tap_range{};
  std::array<double, 589> type1_down{};
  std::array<double, 589> type2_down{};
  bool loaded = false;
};

}  // namespace brisalto::audio
