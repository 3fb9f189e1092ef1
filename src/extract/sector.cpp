#include "extract/sector.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/endian.h"
#include "platform/sample_bytes.h"
#include "vob/pack.h"

namespace brisalto::extract {

uint32_t SectorScr(const uint8_t* s) { return vob::ReadScrBase(s); }

bool CellElapsedIsZero(const uint8_t* s) {
  return vob::BcdToFrames(vob::ReadBcd(s, sector::kCellElapsed)) == 0;
}

bool FindLpcmAudio(const uint8_t* s, AudioSpan& span) {
  if (s[sector::kStreamId] != 0x01 || s[sector::kStreamId + 1] != 0xBD) return false;
  const size_t h = s[sector::kPesHeaderLength];
  // With H at most 255 every header byte below lies inside the sector.
  if (s[sector::kSubstream + h] != 0xA0) return false;
  if (s[sector::kLpcmFormat + h] != 0x01) return false;
  if (s[sector::kLpcmDynamicRange + h] != 0x80) return false;
  // L counts from byte 20, so H + 10 of its bytes precede the audio: L = 2028 and H = 8 give 2010
  // bytes at offset 38, ending exactly at 2048.
  const long long count =
      static_cast<long long>(GetBe16(s, sector::kPesLength)) - static_cast<long long>(h + 10);
  const size_t offset = sector::kAudio + h;
  if (count < 0 || offset + static_cast<size_t>(count) > kSectorSize) return false;
  span.offset = offset;
  span.length = static_cast<size_t>(count);
  return true;
}

bool FindAnyLpcmAudio(const uint8_t* s, AudioSpan& span, uint8_t& format) {
  return FindLpcmStreamAudio(s, 0xA0, span, format);
}

bool FindLpcmStreamAudio(const uint8_t* s, uint8_t substream, AudioSpan& span, uint8_t& format) {
  if (s[sector::kStreamId] != 0x01 || s[sector::kStreamId + 1] != 0xBD) return false;
  const size_t h = s[sector::kPesHeaderLength];
  if (s[sector::kSubstream + h] != substream) return false;
  const uint8_t f = s[sector::kLpcmFormat + h];
  // Quantisation 16, 20 or 24 bits (0, 1 or 2), sampling frequency 48 or 96 kHz (0 or 1).
  const int q = f >> 6, rate = (f >> 4) & 3;
  if (q > 2 || rate > 1) return false;
  if (s[sector::kLpcmDynamicRange + h] != 0x80) return false;
  const long long count =
      static_cast<long long>(GetBe16(s, sector::kPesLength)) - static_cast<long long>(h + 10);
  const size_t offset = sector::kAudio + h;
  if (count < 0 || offset + static_cast<size_t>(count) > kSectorSize) return false;
  span.offset = offset;
  span.length = static_cast<size_t>(count);
  format = f;
  return true;
}

StreamCoding CodingOfStream(uint8_t id) {
  if (id >= 0xA0 && id <= 0xA7) return StreamCoding::Lpcm;
  if (id >= 0x80 && id <= 0x87) return StreamCoding::Ac3;
  if (id >= 0x88 && id <= 0x8F) return StreamCoding::Dts;
  if (id >= 0xC0 && id <= 0xC7) return StreamCoding::Mpeg;
  return StreamCoding::None;
}

uint8_t AudioStreamOf(const uint8_t* s) {
  if (s[sector::kStreamId] != 0x01) return 0;
  const uint8_t sid = s[sector::kStreamId + 1];
  uint8_t id = 0;
  if (sid == 0xBD)
    id = s[sector::kSubstream + s[sector::kPesHeaderLength]];
  else if (sid >= 0xC0 && sid <= 0xC7)
    id = sid;
  return CodingOfStream(id) == StreamCoding::None ? 0 : id;
}

bool FindCodedAudio(const uint8_t* s, uint8_t id, CodedSpan& span) {
  const StreamCoding coding = CodingOfStream(id);
  if (coding == StreamCoding::None || coding == StreamCoding::Lpcm) return false;
  if (s[sector::kStreamId] != 0x01) return false;
  const size_t h = s[sector::kPesHeaderLength];
  // The PES packet's bytes end L bytes after its length field; with H at most 255 every
  // header byte read below lies inside the sector.
  const size_t end = sector::kPesLength + 2 + GetBe16(s, sector::kPesLength);
  size_t offset = 0;
  long first = -1;
  if (coding == StreamCoding::Mpeg) {
    // An MPEG-2 PES header ('10' flag bits), as every DVD audio packet has.
    if (s[sector::kStreamId + 1] != id || (s[sector::kPesLength + 2] & 0xC0) != 0x80) return false;
    offset = sector::kSubstream + h;
  } else {
    if (s[sector::kStreamId + 1] != 0xBD || s[sector::kSubstream + h] != id) return false;
    // Substream id, number of frame headers, first access unit pointer (counted from its
    // own last byte: 1 is the first byte after it).
    offset = sector::kSubstream + h + 4;
    const unsigned frames = s[sector::kSubstream + h + 1];
    const unsigned pointer = GetBe16(s, sector::kSubstream + h + 2);
    if (frames > 0 && pointer >= 1) first = static_cast<long>(pointer) - 1;
  }
  if (end > kSectorSize || end < offset) return false;
  span.offset = offset;
  span.length = end - offset;
  span.first_frame = first >= 0 && static_cast<size_t>(first) < span.length ? first : -1;
  return true;
}

LpcmTrackFormat LpcmTrackFormat::Of(uint8_t f) {
  LpcmTrackFormat t;
  t.bits = (f >> 6) == 2 ? 24 : (f >> 6) == 1 ? 20 : 16;
  t.rate = ((f >> 4) & 3) == 1 ? 96000 : 48000;
  t.channels = (f & 7) + 1;
  return t;
}

namespace {

// The magnitude of a sample's big-endian high 16 bits, which the level is taken from.
inline uint64_t HighWordMagnitude(const uint8_t* p) {
  const auto hi = static_cast<int16_t>((p[0] << 8) | p[1]);
  return static_cast<uint64_t>(hi < 0 ? -static_cast<int32_t>(hi) : hi);
}

// The rounded mean of `samples` magnitudes summing to `sum`; 0 for no samples.
uint32_t MeanLevel(uint64_t sum, size_t samples) {
  return samples ? static_cast<uint32_t>((samples / 2 + sum) / samples) : 0;
}

}  // namespace

uint32_t Unpack24AndLevel(const uint8_t* audio, size_t length, int channels,
                          std::vector<uint8_t>& out) {
  const size_t n = 2 * static_cast<size_t>(channels);  // samples in a group
  const size_t group = 3 * n;
  const size_t groups = length / group;
  out.resize(groups * group);
  uint64_t sum = 0;
  uint8_t* o = out.data();
  for (size_t g = 0; g < groups; ++g) {
    const uint8_t* in = audio + g * group;
    for (size_t i = 0; i < n; ++i) {
      o[0] = in[2 * n + i];
      o[1] = in[2 * i + 1];
      o[2] = in[2 * i];
      sum += HighWordMagnitude(in + 2 * i);
      o += 3;
    }
  }
  return MeanLevel(sum, groups * n);
}

uint32_t Unpack20AndLevel(const uint8_t* audio, size_t length, int channels,
                          std::vector<uint8_t>& out) {
  const size_t n = 2 * static_cast<size_t>(channels);  // samples in a group
  const size_t group = 5 * static_cast<size_t>(channels);
  const size_t groups = length / group;
  out.resize(groups * n * 3);
  uint64_t sum = 0;
  uint8_t* o = out.data();
  for (size_t g = 0; g < groups; ++g) {
    const uint8_t* in = audio + g * group;
    for (size_t i = 0; i < n; ++i) {
      // Sample i's low 4 bits: the high nibble of byte i / 2 for an even i, else the low.
      const uint8_t nibbles = in[2 * n + i / 2];
      o[0] = static_cast<uint8_t>(i % 2 == 0 ? nibbles & 0xF0 : (nibbles & 0x0F) << 4);
      o[1] = in[2 * i + 1];
      o[2] = in[2 * i];
      sum += HighWordMagnitude(in + 2 * i);
      o += 3;
    }
  }
  return MeanLevel(sum, groups * n);
}

uint32_t SwapAndLevel(uint8_t* audio, size_t length) {
  if (length / 2 == 0) return 0;
  return MeanLevel(platform::SwapSampleBytesAndSum(audio, length), length / 2);
}

}  // namespace brisalto::extract
