#include "vob/pack.h"

#include "platform/bcd.h"

namespace brisalto::vob {

void WriteScr(uint8_t* p, uint32_t b, uint32_t e) {
  p[4] = static_cast<uint8_t>(0x44 + ((b >> 27) & 0x18) + ((b >> 28) & 0x03));
  p[5] = static_cast<uint8_t>((b >> 20) & 0xFF);
  p[6] = static_cast<uint8_t>(((b >> 12) & 0xF8) + ((b >> 13) & 0x03) + 0x04);
  p[7] = static_cast<uint8_t>((b >> 5) & 0xFF);
  p[8] = static_cast<uint8_t>(((b << 3) & 0xF8) + ((e >> 7) & 0x03) + 0x04);
  p[9] = static_cast<uint8_t>(((e << 1) & 0xFF) + 1);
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
  p[off] = static_cast<uint8_t>(0x21 | ((pts >> 29) & 0x0E));
  p[off + 1] = static_cast<uint8_t>(pts >> 22);
  p[off + 2] = static_cast<uint8_t>(((pts >> 14) & 0xFE) | 1);
  p[off + 3] = static_cast<uint8_t>(pts >> 7);
  p[off + 4] = static_cast<uint8_t>(((pts << 1) & 0xFE) | 1);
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

// Fields the two NAV templates share.
Pack MakeNavBase() {
  Pack p{};
  const uint8_t header[] = {0x00, 0x00, 0x01, 0xBA};
  for (int i = 0; i < 4; ++i) p[i] = header[i];
  p[10] = 0x01;
  p[11] = 0x89;
  p[12] = 0xC3;
  p[13] = 0xF8;
  const uint8_t system[] = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x04, 0xE1, 0x7F,
                            0xB9, 0xE0, 0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
  for (size_t i = 0; i < sizeof system; ++i) p[14 + i] = system[i];
  const uint8_t pci[] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00};
  for (size_t i = 0; i < sizeof pci; ++i) p[38 + i] = pci[i];
  const uint8_t dsi[] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01};
  for (size_t i = 0; i < sizeof dsi; ++i) p[nav::kDsiPacket + i] = dsi[i];
  PutBe32(p.data(), nav::kVobIdn, 0x00010001);
  PutBe32(p.data(), nav::kVobVSSPtm, 5400);
  PutBe32(p.data(), nav::kVobVEEPtm, 0x39EFA229);
  return p;
}

// The first VOBU of the built-in schedule.
Pack MakeNavFirst() {
  Pack p = MakeNavBase();
  WriteScr(p.data(), 0, 0);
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
  Pack p = MakeNavBase();
  WriteScr(p.data(), 86407, 235);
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

std::array<uint8_t, lpcm::kHeaderSize> MakeAudioHeader(bool first) {
  std::array<uint8_t, lpcm::kHeaderSize> h{};
  h[0] = 0x00;
  h[1] = 0x00;
  h[2] = 0x01;
  h[3] = 0xBA;
  if (first) {
    WriteScr(h.data(), 5372, 235);
  } else {
    WriteScr(h.data(), 6279, 21);
  }
  h[10] = 0x01;
  h[11] = 0x89;
  h[12] = 0xC3;
  h[13] = 0xF8;
  const uint8_t pes[] = {0x00, 0x00, 0x01, 0xBD, 0x07, 0xEC, 0x81};
  for (size_t i = 0; i < sizeof pes; ++i) h[14 + i] = pes[i];
  h[21] = first ? 0x81 : 0x80;
  h[22] = 0x0A;
  WritePts(h.data(), lpcm::kPts, first ? 5400 : 6450);
  if (first) {
    const uint8_t ext[] = {0x1E, 0x60, 0x3A, 0xFF, 0xFF};
    for (size_t i = 0; i < sizeof ext; ++i) h[28 + i] = ext[i];
  } else {
    for (size_t i = 0; i < 5; ++i) h[28 + i] = 0xFF;
  }
  h[lpcm::kSubstream] = 0xA0;
  auto info = LpcmFrameInfo(first ? 0 : 1);
  for (int i = 0; i < 4; ++i) h[lpcm::kFrameInfo + i] = info[i];
  h[38] = 0x01;
  h[39] = 0x80;
  return h;
}

}  // namespace

std::array<uint8_t, 4> LpcmFrameInfo(uint32_t k) {
  static const auto table = MakeFrameInfoTable();
  return table[k % 800];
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
