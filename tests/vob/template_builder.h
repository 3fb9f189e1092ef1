// Builds synthetic template VOB streams pack by pack: NAV packs with a system header and
// a PCI c_eltm, video packs with an optional MPEG sequence header, LPCM packs with a
// chosen PES header length. Every pack gets the running SCR, which then steps on.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/endian.h"
#include "vob/pack.h"

namespace brisalto::vob::testing {

constexpr uint32_t kPackStep = 146;  // about one pack at 10.08 Mbit/s
constexpr uint8_t kTemplateSample = 0xEE;

class TemplateBuilder {
 public:
  uint32_t scr = 0;
  uint32_t ext = 0;
  uint32_t step = kPackStep;  // SCR advance after each pack
  std::vector<uint8_t> bytes;

  size_t packs() const { return bytes.size() / kPackSize; }
  uint8_t* pack(size_t i) { return bytes.data() + i * kPackSize; }

  // A NAV pack: system header, PCI c_eltm = `celtm_frames`, optionally ChapterMark.
  void Nav(uint32_t celtm_frames = 0, bool chapter_mark = false) {
    uint8_t* p = Add();
    const uint8_t system[] = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12};
    std::memcpy(p + 14, system, sizeof system);
    const uint8_t pci[] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00};
    std::memcpy(p + 38, pci, sizeof pci);
    const uint8_t dsi[] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01};
    std::memcpy(p + nav::kDsiPacket, dsi, sizeof dsi);
    WriteBcd(p, nav::kPciCEltm, FramesToBcd(celtm_frames));
    WriteBcd(p, nav::kDsiCEltm, FramesToBcd(celtm_frames));
    PutBe32(p, nav::kVobIdn, 0x00070007);  // the template's own numbering
    if (chapter_mark) {
      p[nav::kChapterMark] = 0x5A;
      p[nav::kChapterMark + 1] = 0xA5;
    }
    Step();
  }

  // A video pack; a sequence header of `width` × `height` at `seq_offset` unless it is 0.
  void Video(size_t seq_offset = 0, int width = 720, int height = 480) {
    uint8_t* p = Add();
    const uint8_t pes[] = {0x00, 0x00, 0x01, 0xE0, 0x07, 0xEC, 0x81, 0x00, 0x00};
    std::memcpy(p + 14, pes, sizeof pes);
    for (size_t i = 23; i < kPackSize; ++i) p[i] = static_cast<uint8_t>(i * 7 + packs());
    if (seq_offset != 0) {
      const uint8_t seq[] = {0x00,
                             0x00,
                             0x01,
                             0xB3,
                             static_cast<uint8_t>(width >> 4),
                             static_cast<uint8_t>(((width & 0x0F) << 4) | (height >> 8)),
                             static_cast<uint8_t>(height)};
      std::memcpy(p + seq_offset, seq, sizeof seq);
    }
    Step();
  }

  // An LPCM pack (substream 0xA0) with PES header data length `header`, filling the pack
  // unless `pes_length` says otherwise; samples are kTemplateSample.
  void Lpcm(int header = 10, int pes_length = -1, uint8_t substream = 0xA0) {
    uint8_t* p = Add();
    const uint32_t length = pes_length >= 0 ? static_cast<uint32_t>(pes_length) : 2028;
    const uint8_t pes[] = {0x00, 0x00, 0x01, 0xBD};
    std::memcpy(p + 14, pes, sizeof pes);
    PutBe16(p, 18, length);
    p[20] = 0x81;
    p[21] = 0x80;
    p[22] = static_cast<uint8_t>(header);
    for (int i = 0; i < header; ++i) p[23 + i] = 0xFF;
    const size_t sub = 23 + static_cast<size_t>(header);
    p[sub] = substream;
    p[sub + 1] = 0x07;
    p[sub + 4] = 0x00;
    p[sub + 5] = 0x01;
    p[sub + 6] = 0x80;
    for (size_t i = sub + 7; i < kPackSize; ++i) p[i] = kTemplateSample;
    Step();
  }

  // Any other pack (a padding stream).
  void Padding() {
    uint8_t* p = Add();
    const uint8_t pes[] = {0x00, 0x00, 0x01, 0xBE, 0x07, 0xEC};
    std::memcpy(p + 14, pes, sizeof pes);
    for (size_t i = 20; i < kPackSize; ++i) p[i] = 0xFF;
    Step();
  }

  // NAV, one video pack with a sequence header, `audio` LPCM packs.
  void Vobu(int audio, uint32_t celtm_frames = 0, bool chapter_mark = false) {
    Nav(celtm_frames, chapter_mark);
    Video(28);
    for (int i = 0; i < audio; ++i) Lpcm();
  }

  // VOBUs of `audio` LPCM packs, the n-th with c_eltm n (one cell), until `size` bytes
  // are reached; the stream is cut to exactly `size` bytes.
  void FillTo(size_t size, int audio = 8) {
    for (uint32_t n = 0; bytes.size() < size; ++n) Vobu(audio, n);
    bytes.resize(size);
  }

 private:
  uint8_t* Add() {
    bytes.resize(bytes.size() + kPackSize);
    uint8_t* p = bytes.data() + bytes.size() - kPackSize;
    p[2] = 0x01;
    p[3] = 0xBA;
    WriteScr(p, scr, ext);
    p[10] = 0x01;
    p[11] = 0x89;
    p[12] = 0xC3;
    p[13] = 0xF8;
    return p;
  }
  void Step() { scr += step; }
};

}  // namespace brisalto::vob::testing
