#include "vob/vobu_sri.h"

#include "platform/endian.h"
#include "vob/pack.h"

namespace brisalto::vob {

const std::array<int32_t, kSriDistances> kSriThresholds = {
    45000,  90000,  135000, 180000, 225000, 270000, 315000,  360000,  405000,  450000,
    495000, 540000, 585000, 630000, 675000, 900000, 2700000, 5400000, 10800000};

namespace {

// One direction of the search: walks the VOBUs of the same cell away from VOBU j while
// their NAV packs are known, and for every distance records the last VOBU still within
// it. `step` is +1 (forward) or −1 (backward).
std::array<uint32_t, kSriDistances> Walk(const VobuLayoutView& l, int j, int step) {
  std::array<uint32_t, kSriDistances> out{};
  const int first = l.first_known > 0 ? l.first_known : 0;
  const int last = l.last_known < l.count - 1 ? l.last_known : l.count - 1;
  auto time = [&](int v) { return l.time[static_cast<size_t>(v) % l.time_slots]; };
  const uint32_t t0 = time(j);
  const uint8_t c = l.cell[j];
  int k = 0;
  int counted = 0;
  for (int v = j + step; v >= first && v <= last && l.cell[v] == c; v += step) {
    int32_t d = static_cast<int32_t>(step > 0 ? time(v) - t0 : t0 - time(v));
    if (d <= kSriThresholds[k]) {
      ++counted;
      continue;
    }
    // v lies beyond distance k (and perhaps beyond several): each of them ends at the
    // VOBU before v, the last one still within reach.
    while (d > kSriThresholds[k]) {
      uint32_t value = step > 0 ? static_cast<uint32_t>(l.sector[v - 1] - l.sector[j])
                                : static_cast<uint32_t>(l.sector[j] - l.sector[v + 1]);
      if (k == 0) --counted;
      if (counted > 0) value |= sri::kBit30;
      value |= sri::kBit31;
      out[k] = value;
      ++k;
      if (k == kSriDistances) return out;
      counted = 0;
    }
  }
  for (int i = k; i < kSriDistances; ++i) out[i] = sri::kNone;
  if (counted > 0) out[k] |= sri::kBit30;
  return out;
}

}  // namespace

VobuSri ComputeVobuSri(const VobuLayoutView& l, int j) {
  VobuSri s;
  const int* S = l.sector;
  const uint8_t c = l.cell[j];
  s.vobu_ea = static_cast<uint32_t>(S[j + 1] - S[j] - 1);
  s.fwda = Walk(l, j, +1);
  s.bwda = Walk(l, j, -1);

  if (j < l.count - 1 && l.cell[j + 1] == c) {
    s.next_vobu = static_cast<uint32_t>(S[j + 1] - S[j]) | sri::kBit31;
    s.next_video = j + 1 <= l.last_video ? s.next_vobu : sri::kNoVideo;
  } else {
    s.next_vobu = sri::kNone;
    s.next_video = sri::kNoVideo;
  }
  if (j > 0 && l.cell[j - 1] == c) {
    s.prev_vobu = static_cast<uint32_t>(S[j] - S[j - 1]) | sri::kBit31;
    // A picture in an earlier cell (a gapless title's first) is none of this cell's.
    s.prev_video = j - 1 <= l.last_video ? s.prev_vobu
                   : l.cell[l.last_video] != c
                       ? sri::kNoVideo
                       : static_cast<uint32_t>(S[j] - S[l.last_video]) | sri::kBit31;
  } else {
    s.prev_vobu = sri::kNone;
    s.prev_video = sri::kNoVideo;
  }
  return s;
}

VobuSri LoneVobuSri(uint32_t vobu_ea) {
  VobuSri s;
  s.vobu_ea = vobu_ea;
  s.next_video = sri::kNoVideo;
  s.prev_video = sri::kNoVideo;
  s.next_vobu = sri::kNone;
  s.prev_vobu = sri::kNone;
  s.fwda.fill(sri::kNone);
  s.bwda.fill(sri::kNone);
  return s;
}

void WriteVobuSri(const VobuSri& s, uint8_t* p) {
  PutBe32(p, sri::kNextVideo, s.next_video);
  for (int k = 0; k < kSriDistances; ++k) {
    PutBe32(p, sri::kFwdaFirst - 4 * k, s.fwda[k]);
    PutBe32(p, sri::kBwdaFirst + 4 * k, s.bwda[k]);
  }
  PutBe32(p, sri::kNextVobu, s.next_vobu);
  PutBe32(p, sri::kPrevVobu, s.prev_vobu);
  PutBe32(p, sri::kPrevVideo, s.prev_video);
}

void UpdateNavPointers(const VobuLayoutView& l, int j, uint8_t* p) {
  VobuSri s = ComputeVobuSri(l, j);
  PutBe32(p, nav::kVobuEa, s.vobu_ea);
  WriteVobuSri(s, p);
}

}  // namespace brisalto::vob
