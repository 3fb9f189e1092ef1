// Builders of the sectors the extraction reads: NAV packs with a cell elapsed time and
// an SCR, LPCM packs of any format byte, stream and count, AC-3 and video packs; and a
// writer of a whole VOB from them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "support/test_support.h"
#include "vob/pack.h"

namespace brisalto::testing {

using Sectors = std::vector<vob::Pack>;

inline vob::Pack NavPack(uint32_t scr, uint32_t cell_frames = 0) {
  vob::Pack p = vob::NavTemplateNext();
  vob::WriteScr(p.data(), scr, 0);
  vob::WriteBcd(p.data(), vob::nav::kPciCEltm, vob::FramesToBcd(cell_frames));
  return p;
}

struct LpcmOptions {
  uint8_t substream = 0xA0;
  uint8_t format = 0x01;  // 16 bits, 48 kHz, 2 channels
  uint8_t dynamic_range = 0x80;
  uint8_t header_length = 10;  // H
  int extra_length = 0;        // added to the PES length (past the real audio)
};

// An LPCM pack carrying `samples` (interleaved, at most (2048 − 30 − H) / 2 of them).
inline vob::Pack LpcmPack(uint32_t scr, const std::vector<int16_t>& samples,
                          const LpcmOptions& o = {}) {
  vob::Pack p{};
  const auto& head = vob::AudioHeaderNext();
  for (size_t i = 0; i < 14; ++i) p[i] = head[i];
  vob::WriteScr(p.data(), scr, 0);
  p[14] = 0x00, p[15] = 0x00, p[16] = 0x01, p[17] = 0xBD;
  p[20] = 0x81, p[21] = 0x80;
  const size_t h = o.header_length;
  p[22] = static_cast<uint8_t>(h);
  for (size_t i = 0; i < h; ++i) p[23 + i] = 0xFF;
  p[23 + h] = o.substream;
  p[24 + h] = 6, p[25 + h] = 0, p[26 + h] = 4, p[27 + h] = 0;
  p[28 + h] = o.format;
  p[29 + h] = o.dynamic_range;
  if (30 + h + 2 * samples.size() > p.size()) throw std::length_error("samples past the sector");
  for (size_t i = 0; i < samples.size(); ++i)
    PutBe16(p.data(), 30 + h + 2 * i, static_cast<uint16_t>(samples[i]));
  PutBe16(p.data(), 18, static_cast<uint32_t>(h + 10 + samples.size() * 2 + o.extra_length));
  return p;
}

inline vob::Pack Ac3Pack(uint32_t scr) {
  vob::Pack p = LpcmPack(scr, std::vector<int16_t>(1000, 1234));
  p[23 + 10] = 0x80;  // AC-3 stream 0
  return p;
}

// An AC-3 or DTS pack of private stream 1 substream `id`: the substream id, `frames` frame
// headers, the first access unit pointer `pointer`, then `payload`.
inline vob::Pack CodedPack(uint32_t scr, uint8_t id, const std::vector<uint8_t>& payload,
                           uint8_t frames, uint16_t pointer, uint8_t header_length = 5) {
  vob::Pack p{};
  const auto& head = vob::AudioHeaderNext();
  for (size_t i = 0; i < 14; ++i) p[i] = head[i];
  vob::WriteScr(p.data(), scr, 0);
  p[14] = 0x00, p[15] = 0x00, p[16] = 0x01, p[17] = 0xBD;
  p[20] = 0x81, p[21] = 0x80;
  const size_t h = header_length;
  p[22] = static_cast<uint8_t>(h);
  for (size_t i = 0; i < h; ++i) p[23 + i] = 0xFF;
  p[23 + h] = id;
  p[24 + h] = frames;
  PutBe16(p.data(), 25 + h, pointer);
  if (27 + h + payload.size() > p.size()) throw std::length_error("payload past the sector");
  std::copy(payload.begin(), payload.end(), p.begin() + static_cast<long>(27 + h));
  PutBe16(p.data(), 18, static_cast<uint32_t>(3 + h + 4 + payload.size()));
  return p;
}

// An MPEG audio pack of stream id `id` (0xC0–0xC7) carrying `payload`.
inline vob::Pack MpegAudioPack(uint32_t scr, uint8_t id, const std::vector<uint8_t>& payload,
                               uint8_t header_length = 5) {
  vob::Pack p{};
  const auto& head = vob::AudioHeaderNext();
  for (size_t i = 0; i < 14; ++i) p[i] = head[i];
  vob::WriteScr(p.data(), scr, 0);
  p[14] = 0x00, p[15] = 0x00, p[16] = 0x01, p[17] = id;
  p[20] = 0x81, p[21] = 0x80;
  const size_t h = header_length;
  p[22] = static_cast<uint8_t>(h);
  for (size_t i = 0; i < h; ++i) p[23 + i] = 0xFF;
  if (23 + h + payload.size() > p.size()) throw std::length_error("payload past the sector");
  std::copy(payload.begin(), payload.end(), p.begin() + static_cast<long>(23 + h));
  PutBe16(p.data(), 18, static_cast<uint32_t>(3 + h + payload.size()));
  return p;
}

inline vob::Pack VideoPack(uint32_t scr) {
  vob::Pack p{};
  p[2] = 0x01, p[3] = 0xBA;
  vob::WriteScr(p.data(), scr, 0);
  p[14] = 0x00, p[15] = 0x00, p[16] = 0x01, p[17] = 0xE0;
  PutBe16(p.data(), 18, 2048 - 20);
  return p;
}

// Samples of one pack: 502 stereo pairs (2008 bytes), all of absolute value `level`,
// or a counting pattern starting at `first` when `level` is negative.
inline std::vector<int16_t> PackSamples(int level, int first = 0, size_t count = 1004) {
  std::vector<int16_t> s(count);
  for (size_t i = 0; i < count; ++i)
    s[i] = level >= 0 ? static_cast<int16_t>(i % 2 ? -level : level)
                      : static_cast<int16_t>(first + static_cast<int>(i));
  return s;
}

// The little-endian bytes a track holds for `samples`.
inline std::vector<uint8_t> LeBytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i)
    PutLe16(out.data(), 2 * i, static_cast<uint16_t>(samples[i]));
  return out;
}

inline void WriteSectors(const std::string& path, const Sectors& sectors,
                         const std::vector<uint8_t>& tail = {}) {
  std::vector<uint8_t> bytes;
  bytes.reserve(sectors.size() * vob::kPackSize + tail.size());
  for (const auto& s : sectors) bytes.insert(bytes.end(), s.begin(), s.end());
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  WriteBytes(path, bytes);
}

}  // namespace brisalto::testing
