// Program-stream sectors as DVD-Video uses them: 2048-byte packs, the SCR and PTS fields,
// the DVD time code, the LPCM frame information and the constant pack templates.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bits.h"
#include "platform/endian.h"
#include "project/lpcm_format.h"

namespace brisalto::vob {

constexpr int kPackSize = 2048;
// One pack at the program mux rate of 10.08 Mbit/s lasts 2048 × 150 / 7 ticks of 27 MHz.
constexpr double kPackTicks27 = 2048.0 * 150.0 / 7.0;

using Pack = std::array<uint8_t, kPackSize>;
using BcdTime = std::array<uint8_t, 4>;

// Pack header fields.
constexpr size_t kPackHeaderSize = 14;
constexpr size_t kScrOffset = 4;
constexpr size_t kScrSize = 6;
constexpr size_t kMuxRateOffset = 10;
// program_mux_rate in units of 50 bytes/s: 10.08 Mbit/s.
constexpr uint32_t kProgramMuxRate = 25200;

// Start code values after 00 00 01.
constexpr uint8_t kPackStart = 0xBA;
constexpr uint8_t kPrivateStream1 = 0xBD;  // LPCM audio and subpictures
constexpr uint8_t kPaddingStream = 0xBE;
constexpr uint8_t kPrivateStream2 = 0xBF;  // PCI and DSI of the NAV pack
constexpr uint8_t kVideoStream = 0xE0;

// PES packets.
constexpr size_t kPesStartSize = 6;  // start code and the 16-bit packet length
constexpr size_t kPtsSize = 5;
// The 4-bit prefix of a time stamp field.
constexpr uint8_t kPtsOnly = 0x2;       // '0010': a PTS without a DTS
constexpr uint8_t kPtsBeforeDts = 0x3;  // '0011'
constexpr uint8_t kDtsAfterPts = 0x1;   // '0001'

// NAV pack fields (PCI at 0x26, DSI at 0x400).
namespace nav {
constexpr size_t kPciPacket = 0x26;
constexpr size_t kPciLbn = 0x2D;
constexpr size_t kVobuCat = 0x31;
constexpr size_t kVobuSPtm = 0x39;
constexpr size_t kVobuEPtm = 0x3D;
constexpr size_t kVobuSeEPtm = 0x41;
constexpr size_t kPciCEltm = 0x45;
constexpr size_t kDsiPacket = 0x400;
constexpr size_t kNvPckScr = 0x407;
constexpr size_t kDsiLbn = 0x40B;
constexpr size_t kVobuEa = 0x40F;
constexpr size_t kVobu1stRefEa = 0x413;
constexpr size_t kVobu2ndRefEa = 0x417;
constexpr size_t kVobu3rdRefEa = 0x41B;
constexpr size_t kVobIdn = 0x41F;   // vobu_vob_idn (2), reserved (1)
constexpr size_t kCellIdn = 0x422;  // vobu_c_idn (1)
constexpr size_t kDsiCEltm = 0x423;
constexpr size_t kVobVSSPtm = 0x433;
constexpr size_t kVobVEEPtm = 0x437;
constexpr size_t kScheduleBlock = 0x4F0;  // 176 bytes from the schedule, to 0x59F
constexpr size_t kScheduleBlockSize = 176;
constexpr size_t kVobuSri = 0x4F1;  // VOBU_SRI, to 0x598
constexpr size_t kASynca = 0x599;   // SYNCI: A_SYNCA[8] (2 each), then SP_SYNCA[32] (4 each)
constexpr size_t kSpSynca = 0x5A9;
constexpr size_t kSynciSize = 144;
constexpr size_t kChapterMark = 0x7F0;  // 5A A5 on the first NAV pack of every chapter
constexpr size_t kNavMark = 0x7F2;      // 6C C6 on every NAV pack this program writes
}  // namespace nav

// LPCM audio pack fields.
namespace lpcm {
constexpr size_t kPesLength = 18;
constexpr size_t kPts = 23;
constexpr size_t kSubstream = 33;
constexpr size_t kFrameInfo = 34;  // 4 bytes: frame headers, first access unit pointer, frame no.
constexpr size_t kHeaderSize = 40;
constexpr size_t kPayload = 40;
constexpr size_t kPayloadSize = 2008;
}  // namespace lpcm

// Writers of the program-stream fields, field by field as the syntax tables list them.

// 00 00 01 and the start code value, byte-aligned first: packs, PES packets and the video
// stream's headers begin with one.
void PutStartCode(BitWriter& w, uint8_t code);
// The SCR field: '01', base bits 32–30, marker, 29–15, marker, 14–0, marker, the 9-bit
// extension, marker. The base held here has 32 bits, so bit 32 is always 0.
void PutScr(BitWriter& w, uint32_t base, uint32_t ext);
// The 14-byte pack header: start code 0xBA, the SCR, the program mux rate and its two
// marker bits, 5 reserved bits and a pack stuffing length of 0.
void PutPackHeader(BitWriter& w, uint32_t scr_base, uint32_t scr_ext);
// A PES packet's start code with its stream id, then the packet length: the bytes that
// follow the length field.
void PutPesStart(BitWriter& w, uint8_t stream, uint32_t length);
// A 5-byte time stamp: the 4-bit prefix (kPtsOnly, kPtsBeforeDts, kDtsAfterPts), bits
// 32–30, marker, 29–15, marker, 14–0, marker.
void PutTimeStamp(BitWriter& w, uint8_t prefix, uint64_t t);
// A PES extension holding only the P-STD buffer field: its flags, '01', the buffer scale
// (units of 1024 bytes) and the size in those units.
void PutPstdBufferExtension(BitWriter& w, uint32_t size_kib);

// The SCR field stamped at offset 4 of a pack from a 32-bit base and 9-bit extension.
void WriteScr(uint8_t* pack, uint32_t base, uint32_t ext);
// SCR base bits 31–0 read back from offset 4.
uint32_t ReadScrBase(const uint8_t* pack);
// Only bits 29–0 of the base (the VOBU pointer update's reading).
uint32_t ReadScrBase30(const uint8_t* pack);
// The SCR extension from offset 4.
uint32_t ReadScrExt(const uint8_t* pack);

// The 5-byte PTS field ('0010' marker form) at `off`; values below 2^33.
void WritePts(uint8_t* p, size_t off, uint64_t pts);
uint64_t ReadPts(const uint8_t* p, size_t off);

// DVD time code at 30 frames per second.
BcdTime FramesToBcd(uint32_t frames);
uint32_t BcdToFrames(const BcdTime& t);
inline BcdTime ReadBcd(const uint8_t* p, size_t off) {
  return {p[off], p[off + 1], p[off + 2], p[off + 3]};
}
inline void WriteBcd(uint8_t* p, size_t off, const BcdTime& t) {
  for (int i = 0; i < 4; ++i) p[off + i] = t[i];
}

// The four bytes at LPCM pack offsets 34–37 for the k-th audio pack of a track.
std::array<uint8_t, 4> LpcmFrameInfo(uint32_t k);
// The same for a track in `format`: frames of format.FrameBytes() bytes, packs of
// format.PayloadBytes() (for 16-bit 48 kHz stereo the table above).
std::array<uint8_t, 4> LpcmFrameInfo(uint32_t k, const LpcmFormat& format);

// The 40-byte LPCM pack header for `format` at `p` (the first audio pack of a track, or a
// later one), its frame information left to the caller: for 16-bit 48 kHz stereo the
// templates below as they are. A format whose packs carry fewer than 2008 sample bytes
// (whole 20- or 24-bit groups) gets that many more PES stuffing bytes, so the pack stays
// 2048 bytes; the return value is the offset of the first sample byte, and the frame
// information lies 6 bytes before it.
size_t WriteLpcmHeader(uint8_t* p, bool first, const LpcmFormat& format);

// Little-endian WAVE samples of `format` (16 or 24 bits, packed) to the pack's big-endian
// LPCM order: 16-bit samples byte-swapped; 24-bit ones in groups of two sample periods,
// the high 16 bits of each sample first, then their low bytes in the same order.
// `length` is a whole number of groups.
void PackLpcmSamples(const uint8_t* src, uint8_t* dst, size_t length, const LpcmFormat& format);

// The constant templates.
const Pack& NavTemplateFirst();
const Pack& NavTemplateNext();
const std::array<uint8_t, lpcm::kHeaderSize>& AudioHeaderFirst();
const std::array<uint8_t, lpcm::kHeaderSize>& AudioHeaderNext();

}  // namespace brisalto::vob
