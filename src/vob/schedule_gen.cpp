#include "vob/schedule_gen.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/endian.h"
#include "text/messages.h"
#include "vob/pack.h"
#include "vob/schedule.h"
#include "vob/still_picture.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob {

namespace {

constexpr int64_t kFrameTicks = 150;  // one LPCM frame lasts 1/600 s
constexpr uint32_t kStartPtm = 5400;
constexpr uint32_t kFirstVobuEnd = 86481;  // VOBU 0 lasts 27 frames
constexpr uint32_t kVobuTicks = 78078;     // every later VOBU 26 frames
constexpr uint32_t kVideoFrameTicks = 3003;
constexpr int kPicturePacks = 3;
constexpr int kFirstAudioPosition = 1 + kPicturePacks;  // after VOBU 0's NAV and picture

// Clock values in sevenths of a 27 MHz tick, so that the byte time at the mux rate
// (150 / 7 ticks) stays exact.
constexpr int64_t kPackTime7 = 2048 * 150;

// The audio stream's cut: sample bytes per pack and bytes per LPCM frame (2008 and 320
// for 16-bit 48 kHz stereo).
struct Cut {
  int64_t payload;
  int64_t frame;
  explicit Cut(const LpcmFormat& f) : payload(f.PayloadBytes()), frame(f.FrameBytes()) {}
};

int64_t AudioTarget7(const Cut& c, int64_t n) {
  int64_t byte = c.payload * n;
  int64_t g = byte / c.frame;  // the frame holding the pack's first byte
  int64_t pts = kStartPtm + kFrameTicks * g;
  int64_t s = byte - c.frame * g;
  return 7 * (300 * pts - 8165) + 150 * s;
}

uint32_t AudioPts(const Cut& c, int64_t n) {
  int64_t first_frame = (c.payload * n + c.frame - 1) / c.frame;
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
  explicit Layout(const LpcmFormat& f) : cut(f) {}
  int first_audio = kFirstAudioPosition;  // after VOBU 0's NAV pack and its picture
  std::vector<int64_t> scr;               // target (sevenths) until the backward pass: ticks
  std::vector<int> nav_position;          // pack position of NAV v; one more: the pack count
  std::vector<int64_t> nav_first_audio;   // the audio pack that follows NAV v
  int64_t audio_packs = 0;
  Cut cut;
};

Layout PlacePacks(const ScheduleExtent& extent, int picture_packs) {
  Layout l(extent.format);
  const int64_t payload = l.cut.payload;
  const int64_t needed = static_cast<int64_t>((extent.audio_bytes + payload - 1) / payload);
  l.scr.reserve(static_cast<size_t>(needed + needed / 80 + 16 + picture_packs));
  l.scr.push_back(0);  // VOBU 0's NAV pack and the picture keep their fixed SCRs
  for (uint32_t s : PicturePackScrs(picture_packs)) l.scr.push_back(7 * static_cast<int64_t>(s));
  l.first_audio = 1 + picture_packs;
  l.nav_position.push_back(0);
  l.nav_first_audio.push_back(0);

  // With OneVobuMore the schedule stops before the NAV pack of the second VOBU after the
  // one that holds the last audio byte.
  int stop_nav = extent.end == ScheduleEnd::OneVobuMore && needed == 0 ? 2 : -1;
  int next_nav = 1;
  int64_t next_nav_target = NavTarget7(next_nav);
  for (int64_t n = 0;; ++n) {
    if (extent.end == ScheduleEnd::AtAudioEnd && n == needed) break;
    int64_t target = AudioTarget7(l.cut, n);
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
  for (int i = 0; i < l.first_audio && i <= last; ++i) l.scr[i] /= 7;
  if (last < l.first_audio) return;
  l.scr[last] = RoundTicks(l.scr[last]);
  for (int i = last - 1; i >= l.first_audio; --i)
    l.scr[i] = RoundTicks(std::min(l.scr[i], 7 * l.scr[i + 1] - kPackTime7));
}

uint32_t Base(int64_t ticks) { return static_cast<uint32_t>(ticks / 300); }
uint32_t Ext(int64_t ticks) { return static_cast<uint32_t>(ticks % 300); }

// A_SYNCA[0] of VOBU v: where, relative to its NAV pack, the audio pack lies that holds
// the first byte of the audio frame playing at the VOBU's start.
uint32_t AudioSyncOffset(const Layout& l, int v) {
  int64_t frame = (VobuStartPtm(v) - kStartPtm) / kFrameTicks;
  int64_t audio = frame * l.cut.frame / l.cut.payload;
  // NAV packs before that audio pack (VOBU 0's counts among the first four positions).
  auto navs = std::upper_bound(l.nav_first_audio.begin() + 1, l.nav_first_audio.end(), audio) -
              (l.nav_first_audio.begin() + 1);
  int64_t position = audio + l.first_audio + navs;
  int64_t rel = position - l.nav_position[v];
  return rel > 0 ? static_cast<uint32_t>(rel) : 0x8000u + static_cast<uint32_t>(-rel);
}

}  // namespace

std::vector<uint8_t> GenerateSchedule(const ScheduleExtent& extent, ScheduleShape* shape) {
  const std::array<Pack, 3> still = StillPicturePacks();
  return GenerateSchedule(extent, still, shape);
}

namespace {

// Bytes 1–4 of a PTS field (what an audio entry carries), without the bit writer: generation
// and the walk do this once per audio pack.
void PtsTail(uint32_t pts, uint8_t out[4]) {
  out[0] = static_cast<uint8_t>(pts >> 22);
  out[1] = static_cast<uint8_t>(((pts >> 14) & 0xFE) | 1);
  out[2] = static_cast<uint8_t>(pts >> 7);
  out[3] = static_cast<uint8_t>(((pts << 1) & 0xFE) | 1);
}

}  // namespace

std::vector<uint8_t> GenerateSchedule(const ScheduleExtent& extent, std::span<const Pack> picture,
                                      ScheduleShape* shape) {
  if (picture.empty() || picture.size() > static_cast<size_t>(kMaxPicturePacks)) return {};
  const int picture_packs = static_cast<int>(picture.size());
  Layout l = PlacePacks(extent, picture_packs);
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
  out.reserve(kFirstNavEntry + picture.size() * kPackEntry + (vobus - 1) * kNavEntry +
              static_cast<size_t>(l.audio_packs) * kAudioEntry);
  ScheduleWriter w(out);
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
    } else if (i < l.first_audio) {
      w.WholePack(base, ext, picture[static_cast<size_t>(i - 1)].data());
    } else {
      uint8_t pts[4];
      PtsTail(static_cast<uint32_t>(AudioPts(l.cut, audio++)), pts);
      w.Audio(base, ext, pts);
    }
  }
  if (shape) {
    shape->vobus = vobus;
    shape->audio_packs = l.audio_packs;
    shape->packs = packs;
  }
  return out;
}

namespace {

// 27 MHz ticks of an SCR.
int64_t Ticks(uint32_t base, uint32_t ext) { return 300 * static_cast<int64_t>(base) + ext; }

// A pack time at the mux rate (2048 × 150 / 7 ticks) less the rounding of both ends.
constexpr int64_t kMinPackStep = kPackTime7 / 7 - 1;
// What one rounding may add to a pack's target.
constexpr int64_t kRoundingSlack = 1;

// The reason in the run's language, naming the entry's byte offset.
struct Faults {
  text::Language lang;
  std::string operator()(text::Msg what, size_t offset) const {
    return text::Fill(text::Text(what, lang), {std::to_string(offset)});
  }
  std::string operator()(text::Msg what) const { return std::string(text::Text(what, lang)); }
};

}  // namespace

std::string CheckSchedule(std::span<const uint8_t> bytes, const ScheduleExtent& extent,
                          text::Language lang) {
  using text::Msg;
  const Faults Fault{lang};
  const Cut cut(extent.format);
  const int64_t payload = cut.payload;
  const uint64_t per_second = extent.format.BytesPerSecond();
  const int64_t needed = static_cast<int64_t>((extent.audio_bytes + payload - 1) / payload);
  ScheduleReader r(bytes.data(), bytes.size());
  ScheduleEntry e;
  int position = 0;  // pack position in the schedule
  int vobus = 0;     // NAV packs so far
  int64_t audio = 0;
  int nav_position = 0;
  uint32_t vobu_ea = 0;
  size_t nav_offset = 0;
  // The pack before this one: its SCR, its target and whether it may lie before it.
  int64_t prev_scr = 0;
  std::optional<int64_t> prev_target;
  size_t prev_offset = 0;
  bool last_needed_vobu_closed = extent.end == ScheduleEnd::AtAudioEnd;

  auto vobu_ends = [&](int end_position) {
    return vobu_ea == static_cast<uint32_t>(end_position - nav_position - 1);
  };

  while (!r.AtEnd()) {
    const size_t at = r.offset();
    if (!r.Next(e)) return Fault(Msg::SchedCutShort, at);
    if (e.scr_ext > 299) return Fault(Msg::SchedScrExtension, at);
    const int64_t scr = Ticks(e.scr_base, e.scr_ext);
    int64_t target = scr;  // the fixed SCRs of VOBU 0's first packs are their own targets

    if (position == 0) {
      if (e.kind != EntryKind::FirstNav || (bytes[0] & 0x80) == 0 || scr != 0)
        return Fault(Msg::SchedNoFirstNav, at);
    } else if (position < kFirstAudioPosition) {
      if (e.kind != EntryKind::WholePack) return Fault(Msg::SchedMissingPicture, at);
      if (scr != kStillPackScr[position - 1]) return Fault(Msg::SchedPictureScr, at);
    } else if (e.kind == EntryKind::WholePack || e.kind == EntryKind::FirstNav) {
      return Fault(Msg::SchedPictureAfter, at);
    } else if (e.kind == EntryKind::Audio) {
      uint8_t pts[4];
      PtsTail(AudioPts(cut, audio), pts);
      if (std::memcmp(pts, e.pts, 4) != 0) return Fault(Msg::SchedAudioPts, at);
      target = RoundTicks(AudioTarget7(cut, audio));
      ++audio;
    } else {
      target = RoundTicks(NavTarget7(vobus));
    }

    if (e.kind == EntryKind::FirstNav || e.kind == EntryKind::Nav) {
      if (vobus > 0 && !vobu_ends(position)) return Fault(Msg::SchedVobuEa, nav_offset);
      if (vobus > 0 && audio >= needed) last_needed_vobu_closed = true;
      const uint32_t s_ptm = VobuStartPtm(vobus);
      const BcdTime c_eltm = FramesToBcd((s_ptm - kStartPtm) / kVideoFrameTicks);
      if (e.vobu_s_ptm != s_ptm || e.vobu_e_ptm != VobuEndPtm(vobus))
        return Fault(Msg::SchedVobuTimes, at);
      if (std::memcmp(e.c_eltm, c_eltm.data(), 4) != 0) return Fault(Msg::SchedElapsed, at);
      if (e.nv_pck_scr != e.scr_base) return Fault(Msg::SchedNavScr, at);
      nav_position = position;
      vobu_ea = e.vobu_ea;
      nav_offset = at;
      ++vobus;
    }

    // Every pack after the picture stays at its target unless the pack after it pulls
    // it earlier, and then lies one pack time before that one.
    if (position > 0) {
      const int64_t step = scr - prev_scr;
      if (step < kMinPackStep) return Fault(Msg::SchedScrClose, at);
      if (prev_target) {
        const int64_t early = *prev_target - prev_scr;
        if (early < -kRoundingSlack) return Fault(Msg::SchedScrAfter, prev_offset);
        if (early > kRoundingSlack && step > kMinPackStep + 2)
          return Fault(Msg::SchedScrBefore, prev_offset);
      }
    }
    prev_scr = scr;
    prev_target = position >= kFirstAudioPosition ? std::optional<int64_t>(target) : std::nullopt;
    prev_offset = at;
    ++position;
  }

  if (position == 0) return Fault(Msg::SchedEmpty);
  if (prev_target && std::abs(*prev_target - prev_scr) > kRoundingSlack)
    return Fault(Msg::SchedLastScr, prev_offset);
  if (!vobu_ends(position)) return Fault(Msg::SchedVobuEa, nav_offset);
  if (audio < needed) {
    return text::Fill(text::Text(Msg::SchedAudioShort, lang),
                      {std::to_string(audio * payload / per_second),
                       std::to_string(extent.audio_bytes / per_second)});
  }
  if (!last_needed_vobu_closed) return Fault(Msg::SchedNoVobuAfter);
  return {};
}

}  // namespace brisalto::vob
