// The linear PCM format of an authored title: quantisation and sampling frequency of its
// stereo LPCM stream, and what follows from them for the packs and the schedule. A DVD
// LPCM frame lasts 1/600 s (150 ticks of 90 kHz) at every rate; 20- and 24-bit samples
// travel in groups of two sample periods (the high 16 bits of each sample, then the low
// bits), so a pack carries whole groups only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisalto {

// The stored choice: 0 is the 16-bit 48 kHz stream every title had before the choice.
enum class LpcmChoice : int {
  L16_48 = 0,
  L24_48 = 1,
  L16_96 = 2,
  L24_96 = 3,
  L20_48 = 4,
  L20_96 = 5
};
constexpr int kLpcmChoices = 6;

struct LpcmFormat {
  int bits = 16;     // 16, 20 or 24
  int rate = 48000;  // 48000 or 96000
  int channels = 2;  // 1–8

  static constexpr LpcmFormat Of(LpcmChoice c) {
    switch (c) {
      case LpcmChoice::L24_48:
        return {24, 48000, 2};
      case LpcmChoice::L16_96:
        return {16, 96000, 2};
      case LpcmChoice::L24_96:
        return {24, 96000, 2};
      case LpcmChoice::L20_48:
        return {20, 48000, 2};
      case LpcmChoice::L20_96:
        return {20, 96000, 2};
      case LpcmChoice::L16_48:
        break;
    }
    return {16, 48000, 2};
  }
  // "16/48", "24/48", "16/96", "24/96", "20/48", "20/96".
  static std::optional<LpcmChoice> Parse(std::string_view s) {
    for (int i = 0; i < kLpcmChoices; ++i)
      if (s == Of(static_cast<LpcmChoice>(i)).Name()) return static_cast<LpcmChoice>(i);
    return std::nullopt;
  }
  std::string Name() const { return std::to_string(bits) + "/" + std::to_string(rate / 1000); }

  bool IsDefault() const { return bits == 16 && rate == 48000 && channels == 2; }
  bool operator==(const LpcmFormat&) const = default;

  // Bytes of one sample in the WAVE form the multiplexer reads (16 or 24 bits packed,
  // little-endian). 20-bit samples reach it already grouped as the packs carry them.
  constexpr int WaveSampleBytes() const { return bits == 16 ? 2 : 3; }
  // The stream bytes of one sample period (all channels): 2.5 bytes a sample at 20 bits,
  // so an even number of channels there (the titles are stereo).
  constexpr int FrameAlign() const {
    return bits == 20 ? channels * 5 / 2 : channels * WaveSampleBytes();
  }
  constexpr uint64_t BytesPerSecond() const {
    return static_cast<uint64_t>(rate) * static_cast<uint64_t>(FrameAlign());
  }
  // An LPCM frame of 1/600 s in stream bytes.
  constexpr int FrameBytes() const { return rate / 600 * FrameAlign(); }
  // Samples of 20 and 24 bits are grouped two sample periods at a time.
  constexpr int GroupBytes() const {
    return bits == 16 ? FrameAlign() : bits == 20 ? 5 * channels : 2 * FrameAlign();
  }
  // The stream bytes of `periods` sample periods. At 20 bits whole groups: a last half
  // group is completed with a silent period, since its low bits follow the second one.
  constexpr uint64_t StreamBytes(uint64_t periods) const {
    if (bits != 20) return periods * static_cast<uint64_t>(FrameAlign());
    return (periods + 1) / 2 * static_cast<uint64_t>(GroupBytes());
  }
  // Sample bytes of one pack: as many whole groups as fit the 2008 bytes a pack holds.
  constexpr int PayloadBytes() const { return 2008 / GroupBytes() * GroupBytes(); }
  // The LPCM audio data header's second byte and the audio attribute's second byte:
  // quantisation (bits 7–6), sampling frequency (bits 5–4), channels − 1 (bits 2–0).
  constexpr uint8_t HeaderByte() const {
    const int q = bits == 16 ? 0 : bits == 20 ? 1 : 2;
    const int f = rate == 96000 ? 1 : 0;
    return static_cast<uint8_t>((q << 6) | (f << 4) | ((channels - 1) & 7));
  }
};

}  // namespace brisalto
