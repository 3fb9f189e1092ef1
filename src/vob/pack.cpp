#include "vob/pack.h"

#include <cstring>

#include "platform/bcd.h"
#include "platform/sample_bytes.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace brisalto::vob {

void PutStartCode(BitWriter& w, uint8_t code) {
  w.Align();
  w.Put(0x000001, 24);
  w.Put(code, 8);
}

void PutScr(BitWriter& w, uint32_t base, uint32_t ext) {
  w.Put(0x1, 2);         // '01'
  w.Put(base >> 30, 3);  // SCR_base[32..30]
  w.Marker();
  w.Put(base >> 15, 15);  // SCR_base[29..15]
  w.Marker();
  w.Put(base, 15);  // SCR_base[14..0]
  w.Marker();
  w.Put(ext, 9);  // SCR_ext
  w.Marker();
}

void PutPackHeader(BitWriter& w, uint32_t scr_base, uint32_t scr_ext) {
  PutStartCode(w, kPackStart);
  PutScr(w, scr_base, scr_ext);
  w.Put(kProgramMuxRate, 22);
  w.Marker();  // the two marker bits '11'
  w.Marker();
  w.Put(0x1F, 5);  // reserved
  w.Put(0, 3);     // pack_stuffing_length
}

void PutPesStart(BitWriter& w, uint8_t stream, uint32_t length) {
  PutStartCode(w, stream);
  w.Put(length, 16);
}

void PutTimeStamp(BitWriter& w, uint8_t prefix, uint64_t t) {
  w.Put(prefix, 4);
  w.Put(static_cast<uint32_t>(t >> 30), 3);  // [32..30]
  w.Marker();
  w.Put(static_cast<uint32_t>(t >> 15), 15);  // [29..15]
  w.Marker();
  w.Put(static_cast<uint32_t>(t), 15);  // [14..0]
  w.Marker();
}

void PutPstdBufferExtension(BitWriter& w, uint32_t size_kib) {
  w.Put(0x1E, 8);  // only P_STD_buffer_flag set (and the reserved bits)
  w.Put(0x1, 2);   // '01'
  w.Put(1, 1);     // P_STD_buffer_scale: units of 1024 bytes
  w.Put(size_kib, 13);
}

void WriteScr(uint8_t* p, uint32_t b, uint32_t e) {
  // The 48 bits PutScr writes, built in one word: every pack gets a clock, so this is in
  // the multiplexers' inner loop.
  const uint64_t bits = uint64_t{1} << 46 | uint64_t{(b >> 30) & 0x7} << 43 | uint64_t{1} << 42 |
                        uint64_t{(b >> 15) & 0x7FFF} << 27 | uint64_t{1} << 26 |
                        uint64_t{b & 0x7FFF} << 11 | uint64_t{1} << 10 | uint64_t{e & 0x1FF} << 1 |
                        1;
  for (size_t i = 0; i < kScrSize; ++i)
    p[kScrOffset + i] = static_cast<uint8_t>(bits >> (8 * (kScrSize - 1 - i)));
}

uint32_t ReadScrBase(const uint8_t* p) {
  uint32_t b = 0;
  b |= static_cast<uint32_t>(p[4] & 0x18) << 27;  // bits 31–30
  b |= static_cast<uint32_t>(p[4] & 0x03) << 28;  // bits 29–28
  b |= static_cast<uint32_t>(p[5]) << 20;         // bits 27–20
  b |= static_cast<uint32_t>(p[6] & 0xF8) << 12;  // bits 19–15
  b |= static_cast<uint32_t>(p[6] & 0x03) << 13;  // bits 14–13
  b |= static_cast<uint32_t>(p[7]) << 5;          // bits 12–5
  b |= static_cast<uint32_t>(p[8] & 0xF8) >> 3;   // bits 4–0
  return b;
}

uint32_t ReadScrBase30(const uint8_t* p) { return ReadScrBase(p) & 0x3FFFFFFF; }

uint32_t ReadScrExt(const uint8_t* p) {
  return (static_cast<uint32_t>(p[8] & 0x03) << 7) | (p[9] >> 1);
}

void WritePts(uint8_t* p, size_t off, uint64_t pts) {
  auto w = BitWriter::Over({p + off, kPtsSize});
  PutTimeStamp(w, kPtsOnly, pts);
}

uint64_t ReadPts(const uint8_t* p, size_t off) {
  return (static_cast<uint64_t>(p[off] & 0x0E) << 29) | (static_cast<uint64_t>(p[off + 1]) << 22) |
         (static_cast<uint64_t>(p[off + 2] & 0xFE) << 14) |
         (static_cast<uint64_t>(p[off + 3]) << 7) | (static_cast<uint64_t>(p[off + 4]) >> 1);
}

BcdTime FramesToBcd(uint32_t n) {
  // Hours are written as a plain number, as the program always did (right below 10 h).
  return {static_cast<uint8_t>(n / 108000), ToBcd(n / 1800 % 60), ToBcd(n / 30 % 60),
          static_cast<uint8_t>(ToBcd(n % 30) + 0xC0)};
}

uint32_t BcdToFrames(const BcdTime& t) {
  uint32_t hours = t[0] & 0x0F;
  uint32_t minutes = FromBcd(t[1]);
  uint32_t seconds = FromBcd(t[2]);
  uint32_t frames = FromBcd(t[3] & 0x3F);  // without the frame-rate bits
  return hours * 108000 + minutes * 1800 + seconds * 30 + frames;
}

namespace {

std::array<std::array<uint8_t, 4>, 800> MakeFrameInfoTable() {
  std::array<std::array<uint8_t, 4>, 800> t{};
  auto c = [](uint64_t k) { return (2008 * k + 319) / 320; };
  for (uint64_t k = 0; k < 800; ++k) {
    uint64_t ck = c(k);
    uint32_t headers = static_cast<uint32_t>(c(k + 1) - ck);
    uint32_t pointer = static_cast<uint32_t>(320 * ck - 2008 * k + 4);
    t[k] = {static_cast<uint8_t>(headers), static_cast<uint8_t>(pointer >> 8),
            static_cast<uint8_t>(pointer), static_cast<uint8_t>(ck % 20)};
  }
  return t;
}

// A PES packet that fills the rest of a pack after the pack header.
constexpr uint32_t kWholePackPesLength = kPackSize - kPackHeaderSize - kPesStartSize;

// Fields the two NAV templates share, behind a pack header with the given SCR.
Pack MakeNavBase(uint32_t scr_base, uint32_t scr_ext) {
  Pack p{};
  auto w = BitWriter::Over(p);
  PutPackHeader(w, scr_base, scr_ext);
  // The system header: its bounds, then the buffer bounds of all video streams, all audio
  // streams, private stream 1 and private stream 2.
  static constexpr uint8_t kSystemHeader[] = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4,
                                              0xE1, 0x04, 0xE1, 0x7F, 0xB9, 0xE0, 0xE8, 0xB8,
                                              0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
  w.PutBytes(kSystemHeader);
  // Private stream 2 packets: substream 0 and the PCI, substream 1 and the DSI.
  auto pci = BitWriter::Over(std::span(p).subspan(nav::kPciPacket));
  PutPesStart(pci, kPrivateStream2, 0x03D4);
  pci.Put(0x00, 8);
  auto dsi = BitWriter::Over(std::span(p).subspan(nav::kDsiPacket));
  PutPesStart(dsi, kPrivateStream2, 0x03FA);
  dsi.Put(0x01, 8);
  PutBe32(p.data(), nav::kVobIdn, 0x00010001);
  PutBe32(p.data(), nav::kVobVSSPtm, 5400);
  PutBe32(p.data(), nav::kVobVEEPtm, 0x39EFA229);
  return p;
}

// The first VOBU of the built-in schedule.
Pack MakeNavFirst() {
  Pack p = MakeNavBase(0, 0);
  PutBe32(p.data(), nav::kVobuSPtm, 5400);
  PutBe32(p.data(), nav::kVobuEPtm, 86481);
  PutBe32(p.data(), nav::kVobuSeEPtm, 8403);
  WriteBcd(p.data(), nav::kPciCEltm, {0x00, 0x00, 0x00, 0xC0});
  PutBe32(p.data(), nav::kNvPckScr, 0);
  PutBe32(p.data(), nav::kVobuEa, 90);
  PutBe32(p.data(), nav::kVobu1stRefEa, 3);
  WriteBcd(p.data(), nav::kDsiCEltm, {0x00, 0x00, 0x00, 0xC0});
  return p;
}

// The second VOBU of the built-in schedule: placeholders, always overwritten.
Pack MakeNavNext() {
  Pack p = MakeNavBase(86407, 235);
  PutBe32(p.data(), nav::kPciLbn, 91);
  PutBe32(p.data(), nav::kVobuSPtm, 86481);
  PutBe32(p.data(), nav::kVobuEPtm, 164559);
  WriteBcd(p.data(), nav::kPciCEltm, {0x00, 0x00, 0x00, 0xE7});
  PutBe32(p.data(), nav::kNvPckScr, 86407);
  PutBe32(p.data(), nav::kDsiLbn, 91);
  PutBe32(p.data(), nav::kVobuEa, 83);
  WriteBcd(p.data(), nav::kDsiCEltm, {0x00, 0x00, 0x00, 0xE7});
  return p;
}

// The header of the first and of every further LPCM pack of a track, up to the samples.
std::array<uint8_t, lpcm::kHeaderSize> MakeAudioHeader(bool first) {
  std::array<uint8_t, lpcm::kHeaderSize> h{};
  auto w = BitWriter::Over(h);
  if (first) {
    PutPackHeader(w, 5372, 235);
  } else {
    PutPackHeader(w, 6279, 21);
  }
  PutPesStart(w, kPrivateStream1, kWholePackPesLength);
  w.Put(0x81, 8);                 // '10', original_or_copy
  w.Put(first ? 0x81 : 0x80, 8);  // a PTS; the first pack also a PES extension
  w.Put(0x0A, 8);                 // PES_header_data_length
  PutTimeStamp(w, kPtsOnly, first ? 5400 : 6450);
  if (first) {
    PutPstdBufferExtension(w, 58);
    w.Fill(0xFF, 2);
  } else {
    w.Fill(0xFF, 5);
  }
  w.Put(0xA0, 8);  // substream: LPCM stream 0
  w.PutBytes(LpcmFrameInfo(first ? 0 : 1));
  w.Put(0x01, 8);  // 16 bits, 48 kHz, 2 channels
  w.Put(0x80, 8);  // dynamic range control: none
  return h;
}

}  // namespace

std::array<uint8_t, 4> LpcmFrameInfo(uint32_t k) {
  static const auto table = MakeFrameInfoTable();
  return table[k % 800];
}

std::array<uint8_t, 4> LpcmFrameInfo(uint32_t k, const LpcmFormat& format) {
  if (format.PayloadBytes() == static_cast<int>(lpcm::kPayloadSize) && format.FrameBytes() == 320)
    return LpcmFrameInfo(k);
  const uint64_t payload = static_cast<uint64_t>(format.PayloadBytes());
  const uint64_t frame = static_cast<uint64_t>(format.FrameBytes());
  // The first frame that starts inside pack k, and inside pack k + 1.
  const uint64_t c0 = (payload * k + frame - 1) / frame;
  const uint64_t c1 = (payload * (k + 1) + frame - 1) / frame;
  const uint64_t pointer = frame * c0 - payload * k + 4;
  return {static_cast<uint8_t>(c1 - c0), static_cast<uint8_t>(pointer >> 8),
          static_cast<uint8_t>(pointer), static_cast<uint8_t>(c0 % 20)};
}

size_t WriteLpcmHeader(uint8_t* p, bool first, const LpcmFormat& format) {
  const auto& t = first ? AudioHeaderFirst() : AudioHeaderNext();
  const size_t extra = lpcm::kPayloadSize - static_cast<size_t>(format.PayloadBytes());
  std::memcpy(p, t.data(), lpcm::kSubstream);
  p[22] = static_cast<uint8_t>(p[22] + extra);  // PES header data length
  std::memset(p + lpcm::kSubstream, 0xFF, extra);
  std::memcpy(p + lpcm::kSubstream + extra, t.data() + lpcm::kSubstream,
              lpcm::kHeaderSize - lpcm::kSubstream);
  p[lpcm::kHeaderSize - 2 + extra] = format.HeaderByte();
  return lpcm::kPayload + extra;
}

namespace {

// Two stereo sample periods of 24 bits: four high 16-bit parts, then the four low bytes.
inline void Group24(const uint8_t* s, uint8_t* d) {
  d[0] = s[2], d[1] = s[1], d[2] = s[5], d[3] = s[4];
  d[4] = s[8], d[5] = s[7], d[6] = s[11], d[7] = s[10];
  d[8] = s[0], d[9] = s[3], d[10] = s[6], d[11] = s[9];
}

// The groups of `length` bytes from `src` into `dst`; the last group (or two) and any
// tail are left to the caller. Returns the bytes done.
using GroupsFn = size_t (*)(const uint8_t* src, uint8_t* dst, size_t length);

size_t Groups24Plain(const uint8_t*, uint8_t*, size_t) { return 0; }

#if defined(__x86_64__) && defined(__GNUC__)
// One byte shuffle a group: 16 bytes loaded and stored at a stride of 12, each store's last
// 4 bytes overwritten by the next group's.
__attribute__((target("ssse3"))) size_t Groups24Ssse3(const uint8_t* src, uint8_t* dst,
                                                      size_t length) {
  const __m128i order = _mm_setr_epi8(2, 1, 5, 4, 8, 7, 11, 10, 0, 3, 6, 9, 12, 13, 14, 15);
  size_t g = 0;
  for (; g + 16 <= length; g += 12) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + g));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + g), _mm_shuffle_epi8(v, order));
  }
  return g;
}

GroupsFn ChooseGroups24() {
  return __builtin_cpu_supports("ssse3") ? Groups24Ssse3 : Groups24Plain;
}
#else
GroupsFn ChooseGroups24() { return Groups24Plain; }
#endif

}  // namespace

void PackLpcmSamples(const uint8_t* src, uint8_t* dst, size_t length, const LpcmFormat& format) {
  if (format.bits == 16) {
    platform::CopySwappingSampleBytes(src, dst, length);
    return;
  }
  // 20 bits come grouped as the packs carry them.
  if (format.bits == 20) {
    std::memcpy(dst, src, length);
    return;
  }
  // 24 bits: a group holds 2 × channels samples of 3 bytes.
  if (format.channels == 2) {
    static const GroupsFn groups = ChooseGroups24();
    for (size_t g = groups(src, dst, length); g + 12 <= length; g += 12) Group24(src + g, dst + g);
    return;
  }
  const size_t n = 2 * static_cast<size_t>(format.channels);
  const size_t group = 3 * n;
  for (size_t g = 0; g + group <= length; g += group) {
    const uint8_t* s = src + g;
    uint8_t* d = dst + g;
    for (size_t i = 0; i < n; ++i) {
      d[2 * i] = s[3 * i + 2];
      d[2 * i + 1] = s[3 * i + 1];
      d[2 * n + i] = s[3 * i];
    }
  }
}

const Pack& NavTemplateFirst() {
  static const Pack p = MakeNavFirst();
  return p;
}
const Pack& NavTemplateNext() {
  static const Pack p = MakeNavNext();
  return p;
}
const std::array<uint8_t, lpcm::kHeaderSize>& AudioHeaderFirst() {
  static const auto h = MakeAudioHeader(true);
  return h;
}
const std::array<uint8_t, lpcm::kHeaderSize>& AudioHeaderNext() {
  static const auto h = MakeAudioHeader(false);
  return h;
}

}  // namespace brisalto::vob
