#include "vob/schedule_gen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/endian.h"
#include "vob/pack.h"
#include "vob/schedule.h"
#include "vob/still_picture.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob {

namespace {

constexpr int64_t kAudioPayload = lpcm::kPayloadSize;  // 2008 bytes of samples per pack
constexpr int64_t kFrameBytes = 320;                   // one LPCM frame: 80 sample pairs
constexpr int64_t kFrameTicks = 150;                   // 1/600 s
constexpr uint32_t kStartPtm = 5400;
constexpr uint32_t kFirstVobuEnd = 86481;  // VOBU 0 lasts 27 frames
constexpr uint32_t kVobuTicks = 78078;     // every later VOBU 26 frames
constexpr uint32_t kVideoFrameTicks = 3003;
constexpr int kPicturePacks = 3;
constexpr int kFirstAudioPosition = 1 + kPicturePacks;  // after VOBU 0's NAV and picture

// Clock values in sevenths of a 27 MHz tick, so that the byte time at the mux rate
// (150 / 7 ticks) stays exact.
constexpr int64_t kPackTime7 = 2048 * 150;

int64_t AudioTarget7(int64_t n) {
  int64_t byte = kAudioPayload * n;
  int64_t g = byte / kFrameBytes;  // the frame holding the pack's first byte
  int64_t pts = kStartPtm + kFrameTicks * g;
  int64_t s = byte - kFrameBytes * g;
  return 7 * (300 * pts - 8165) + 150 * s;
}

uint32_t AudioPts(int64_t n) {
  int64_t first_frame = (kAudioPayload * n + kFrameBytes - 1) / kFrameBytes;
  return static_cast<uint32_t>(kStartPtm + kFrameTicks * first_frame);
}

uint32_t VobuStartPtm(int v) {
  return v == 0 ? kStartPtm : kFirstVobuEnd + kVobuTicks * static_cast<uint32_t>(v - 1);
}
uint32_t VobuEndPtm(int v) { return v == 0 ? kFirstVobuEnd : VobuStartPtm(v) + kVobuTicks; }

int64_t NavTarget7(int v) { return 7 * (300 * static_cast<int64_t>(VobuStartPtm(v)) - 21965); }

// To the nearest whole tick (a seventh is never exactly half way).
int64_t RoundTicks(int64_t t7) { return (t7 + 3) / 7; }

// The pack sequence of a schedule: clock values of every pack in order and where the
// NAV packs lie.
struct Layout {
  std::vector<int64_t> scr;              // target (sevenths) until the backward pass: ticks
  std::vector<int> nav_position;         // pack position of NAV v; one more: the pack count
  std::vector<int64_t> nav_first_audio;  // the audio pack that follows NAV v
  int64_t audio_packs = 0;
};

Layout PlacePacks(const ScheduleExtent& extent) {
  Layout l;
  const int64_t needed =
      static_cast<int64_t>((extent.audio_bytes + kAudioPayload - 1) / kAudioPayload);
  l.scr.reserve(static_cast<size_t>(needed + needed / 80 + 16));
  l.scr.push_back(0);  // VOBU 0's NAV pack and the picture keep their fixed SCRs
  for (uint32_t s : kStillPackScr) l.scr.push_back(7 * static_cast<int64_t>(s));
  l.nav_position.push_back(0);
  l.nav_first_audio.push_back(0);

  // With OneVobuMore the schedule stops before the NAV pack of the second VOBU after the
  // one that holds the last audio byte.
  int stop_nav = extent.end == ScheduleEnd::OneVobuMore && needed == 0 ? 2 : -1;
  int next_nav = 1;
  int64_t next_nav_target = NavTarget7(next_nav);
  for (int64_t n = 0;; ++n) {
    if (extent.end == ScheduleEnd::AtAudioEnd && n == needed) break;
    int64_t target = AudioTarget7(n);
    // A NAV pack goes directly after the last audio pack whose target is smaller.
    bool stop = false;
    while (target >= next_nav_target) {
      if (next_nav == stop_nav) {
        stop = true;
        break;
      }
      l.nav_position.push_back(static_cast<int>(l.scr.size()));
      l.nav_first_audio.push_back(n);
      l.scr.push_back(next_nav_target);
      next_nav_target = NavTarget7(++next_nav);
    }
    if (stop) break;
    l.scr.push_back(target);
    l.audio_packs = n + 1;
    if (n == needed - 1 && extent.end == ScheduleEnd::OneVobuMore) stop_nav = next_nav + 1;
  }
  l.nav_position.push_back(static_cast<int>(l.scr.size()));
  return l;
}

// From the end backwards: no pack later than its target, every pack at least one pack
// time after its predecessor; the last takes its target.
void FixScrs(Layout& l) {
  const int last = static_cast<int>(l.scr.size()) - 1;
  for (int i = 0; i < kFirstAudioPosition && i <= last; ++i) l.scr[i] /= 7;
  if (last < kFirstAudioPosition) return;
  l.scr[last] = RoundTicks(l.scr[last]);
  for (int i = last - 1; i >= kFirstAudioPosition; --i)
    l.scr[i] = RoundTicks(std::min(l.scr[i], 7 * l.scr[i + 1] - kPackTime7));
}

uint32_t Base(int64_t ticks) { return static_cast<uint32_t>(ticks / 300); }
uint32_t Ext(int64_t ticks) { return static_cast<uint32_t>(ticks % 300); }

// A_SYNCA[0] of VOBU v: where, relative to its NAV pack, the audio pack lies that holds
// the first byte of the audio frame playing at the VOBU's start.
uint32_t AudioSyncOffset(const Layout& l, int v) {
  int64_t frame = (VobuStartPtm(v) - kStartPtm) / kFrameTicks;
  int64_t audio = frame * kFrameBytes / kAudioPayload;
  // NAV packs before that audio pack (VOBU 0's counts among the first four positions).
  auto navs = std::upper_bound(l.nav_first_audio.begin() + 1, l.nav_first_audio.end(), audio) -
              (l.nav_first_audio.begin() + 1);
  int64_t position = audio + kFirstAudioPosition + navs;
  int64_t rel = position - l.nav_position[v];
  return rel > 0 ? static_cast<uint32_t>(rel) : 0x8000u + static_cast<uint32_t>(-rel);
}

}  // namespace

std::vector<uint8_t> GenerateSchedule(const ScheduleExtent& extent, ScheduleShape* shape) {
  Layout l = PlacePacks(extent);
  FixScrs(l);
  const int vobus = static_cast<int>(l.nav_position.size()) - 1;

  // The VOBU search information of the schedule as one cell with video in VOBU 0 only.
  std::vector<uint8_t> cells(vobus, 1);
  std::vector<uint32_t> times(vobus);
  for (int v = 0; v < vobus; ++v) times[v] = Base(l.scr[l.nav_position[v]]) & 0x3FFFFFFF;
  VobuLayoutView view;
  view.sector = l.nav_position.data();
  view.cell = cells.data();
  view.count = vobus;
  view.last_video = 0;
  view.time = times.data();
  view.time_slots = times.size();
  view.first_known = 0;
  view.last_known = vobus - 1;

  std::vector<uint8_t> out;
  out.reserve(kFirstNavEntry + kPicturePacks * kPackEntry + (vobus - 1) * kNavEntry +
              static_cast<size_t>(l.audio_packs) * kAudioEntry);
  ScheduleWriter w(out);
  const std::array<Pack, 3> picture = StillPicturePacks();
  Pack nav{};
  int v = 0;
  int64_t audio = 0;
  const int packs = static_cast<int>(l.scr.size());
  for (int i = 0; i < packs; ++i) {
    const uint32_t base = Base(l.scr[i]);
    const uint32_t ext = Ext(l.scr[i]);
    if (i == l.nav_position[v]) {
      uint32_t s_ptm = VobuStartPtm(v);
      BcdTime c_eltm = FramesToBcd((s_ptm - kStartPtm) / kVideoFrameTicks);
      uint32_t vobu_ea = static_cast<uint32_t>(l.nav_position[v + 1] - l.nav_position[v] - 1);
      std::memset(nav.data() + nav::kScheduleBlock, 0, nav::kScheduleBlockSize);
      WriteVobuSri(ComputeVobuSri(view, v), nav.data());
      PutBe16(nav.data(), nav::kASynca, AudioSyncOffset(l, v));
      const uint8_t* block = nav.data() + nav::kScheduleBlock;
      if (v == 0) {
        w.FirstNav(base, ext, s_ptm, VobuEndPtm(v), c_eltm.data(), base, vobu_ea, block);
      } else {
        w.Nav(base, ext, s_ptm, VobuEndPtm(v), c_eltm.data(), base, vobu_ea, block);
      }
      ++v;
    } else if (i < kFirstAudioPosition) {
      w.WholePack(base, ext, picture[i - 1].data());
    } else {
      uint8_t pts[5];
      WritePts(pts, 0, AudioPts(audio++));
      w.Audio(base, ext, pts + 1);
    }
  }
  if (shape) {
    shape->vobus = vobus;
    shape->audio_packs = l.audio_packs;
    shape->packs = packs;
  }
  return out;
}

}  // namespace brisalto::vob
