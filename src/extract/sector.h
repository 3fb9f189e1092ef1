// What the extraction looks at in a 2048-byte program-stream sector: the SCR, the NAV
// pack mark and its cell elapsed time, and the LPCM audio of the first stream in
// 16-bit 48 kHz stereo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// The same for LPCM of the first stream in any format the extraction takes: 16, 20 or 24
// bits, 48 or 96 kHz, 1 to 8 channels; `format` is the LPCM header's format byte.
bool FindAnyLpcmAudio(const uint8_t* s, AudioSpan& span, uint8_t& format);
// The same for the LPCM stream `substream` (0xA0–0xA7).
bool FindLpcmStreamAudio(const uint8_t* s, uint8_t substream, AudioSpan& span, uint8_t& format);

// The audio streams a DVD carries, by the id that marks their packs: the private stream 1
// substream id (LPCM 0xA0–0xA7, AC-3 0x80–0x87, DTS 0x88–0x8F) or the packet's own stream
// id (MPEG audio 0xC0–0xC7). The ranges do not overlap, so one byte names a stream.
enum class StreamCoding { None, Lpcm, Ac3, Dts, Mpeg };
StreamCoding CodingOfStream(uint8_t id);

// The stream id of an audio pack (as above); 0 for every other sector (NAV, video,
// subpicture and padding packs, other substreams).
uint8_t AudioStreamOf(const uint8_t* s);

// The coded bytes of an AC-3, DTS or MPEG audio pack of stream `id`: for AC-3 and DTS what
// follows the substream id, the frame count and the first access unit pointer; for MPEG
// audio the PES payload. `first_frame` is the offset within them of the first frame that
// starts in this pack (from the first access unit pointer), or -1 when none is told.
struct CodedSpan {
  size_t offset = 0;
  size_t length = 0;
  long first_frame = -1;
};
bool FindCodedAudio(const uint8_t* s, uint8_t id, CodedSpan& span);

// What the format byte of an LPCM pack tells.
struct LpcmTrackFormat {
  int bits = 16;
  int rate = 48000;
  int channels = 2;
  static LpcmTrackFormat Of(uint8_t format_byte);
  // The sample bytes of one WAVE sample frame (16 bits: 2 a sample; 20 and 24 bits: 3).
  int WaveFrameBytes() const { return channels * (bits == 16 ? 2 : 3); }
};

// 24-bit LPCM samples of one pack, in groups of two sample periods (their high 16 bits,
// then their low bytes), to little-endian 3-byte WAVE samples in `out`; a part group at
// the end is dropped. Gives the pack's level from the samples' high 16 bits, as for 16.
uint32_t Unpack24AndLevel(const uint8_t* audio, size_t length, int channels,
                          std::vector<uint8_t>& out);

// 20-bit LPCM samples of one pack, in groups of two sample periods (their high 16 bits,
// then a byte of two 4-bit low parts for each two samples), to little-endian 3-byte WAVE
// samples (20 valid bits, the lowest 4 zero) in `out`; a part group at the end is
// dropped. The level as for 16 and 24 bits.
uint32_t Unpack20AndLevel(const uint8_t* audio, size_t length, int channels,
                          std::vector<uint8_t>& out);

// Swaps the big-endian samples of `audio` to little-endian in place and gives the pack's
// level: the mean absolute sample value, rounded; 0 without a whole sample.
uint32_t SwapAndLevel(uint8_t* audio, size_t length);

}  // namespace brisalto::extract
