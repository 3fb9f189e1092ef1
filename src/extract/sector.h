// What the extraction looks at in a 2048-byte program-stream sector: the SCR, the NAV
// pack mark and its cell elapsed time, and the LPCM audio of the first stream in
// 16-bit 48 kHz stereo.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brisalto::extract {

constexpr size_t kSectorSize = 2048;

namespace sector {
constexpr size_t kStreamId = 16;         // 01 BB: system header (NAV pack); 01 BD: private stream 1
constexpr size_t kPesLength = 18;        // L
constexpr size_t kPesHeaderLength = 22;  // H
constexpr size_t kSubstream = 23;        // + H: 0xA0, the first LPCM stream
constexpr size_t kLpcmFormat = 28;       // + H: 0x01 = 16 bits, 48 kHz, 2 channels
constexpr size_t kLpcmDynamicRange = 29;  // + H: 0x80 = no change
constexpr size_t kAudio = 30;             // + H: first audio byte; L − (H + 10) bytes follow
constexpr size_t kCellElapsed = 69;       // NAV pack: PCI c_eltm, four BCD bytes
}  // namespace sector

// Bits 31–0 of the SCR base.
uint32_t SectorScr(const uint8_t* s);

inline bool IsNavPack(const uint8_t* s) {
  return s[sector::kStreamId] == 0x01 && s[sector::kStreamId + 1] == 0xBB;
}

// Whether the NAV pack's cell elapsed time is zero: hours units, minutes, seconds and
// frames; the tens of hours and the frame-rate bits do not count.
bool CellElapsedIsZero(const uint8_t* s);

// Where the audio bytes of a qualifying LPCM pack lie. A pack whose byte count would
// run past its sector (or is negative) does not qualify.
struct AudioSpan {
  size_t offset = 0;
  size_t length = 0;
};
bool FindLpcmAudio(const uint8_t* s, AudioSpan& span);

// Swaps the big-endian samples of `audio` to little-endian in place and gives the pack's
// level: the mean absolute sample value, rounded; 0 without a whole sample.
uint32_t SwapAndLevel(uint8_t* audio, size_t length);

}  // namespace brisalto::extract
