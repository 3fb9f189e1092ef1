// Generates the multiplex schedule: stereo LPCM in the title's format (16-bit 48 kHz,
// 192,000 bytes/s, unless another is asked for) beside the still picture, cut into VOBUs of 26 NTSC
// frames. One pass lays the packs out in order with their target SCRs, a backward pass fixes the
// actual SCRs, and a last pass writes the entries with the NAV fields and VOBU search information.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "project/lpcm_format.h"
#include "text/language.h"
#include "vob/pack.h"

namespace brisalto::vob {

constexpr uint64_t kAudioBytesPerSecond = 192000;

enum class ScheduleEnd {
  AtAudioEnd,   // ends with the audio pack that carries the last audio byte
  OneVobuMore,  // the VOBU holding that byte is completed and one whole VOBU follows
};

// What a schedule covers: `audio_bytes` of LPCM stream in `format`. The format fixes the
// pack pattern: its byte rate and the sample bytes of one pack (2008, or the whole 20- and
// 24-bit sample groups that fit) place every audio pack, PTS and SCR.
struct ScheduleExtent {
  uint64_t audio_bytes = 0;
  ScheduleEnd end = ScheduleEnd::AtAudioEnd;
  LpcmFormat format{};
};

// The built-in schedule: the audio packs of exactly 1260 seconds and the VOBUs they fall
// into, enough for the 1230-second track limit without an extension schedule.
constexpr ScheduleExtent kBuiltInSchedule{1260 * kAudioBytesPerSecond, ScheduleEnd::AtAudioEnd};
// What "BRISALTO.EXT" must hold: 10,830 seconds and one VOBU more.
constexpr ScheduleExtent kExtendedSchedule{10830 * kAudioBytesPerSecond, ScheduleEnd::OneVobuMore};

// The schedule of the same reach as `base` (the built-in or the extension schedule) for
// titles in `format`: as many stream bytes, so the longest track in seconds scales down
// with the byte rate (1230 s at 16/48 is 820 s at 24/48, 615 s at 16/96, 410 s at 24/96;
// 10,830 s becomes 7220, 5415 and 3610 s).
constexpr ScheduleExtent ExtentInFormat(const ScheduleExtent& base, const LpcmFormat& format) {
  return {base.audio_bytes, base.end, format};
}

struct ScheduleShape {
  int vobus = 0;
  int64_t audio_packs = 0;
  int64_t packs = 0;  // every pack: NAV, picture and audio
};

// The schedule bytes for `extent`; `shape` (when given) tells what they hold.
std::vector<uint8_t> GenerateSchedule(const ScheduleExtent& extent, ScheduleShape* shape = nullptr);
// The same schedule beside another still picture: its video packs (PicturePacks, at most
// kMaxPicturePacks) follow VOBU 0's NAV pack at their own SCRs; the audio packs, their
// SCRs and the VOBU boundaries stay as beside the black still.
// Empty when the picture does not fit.
std::vector<uint8_t> GenerateSchedule(const ScheduleExtent& extent, std::span<const Pack> picture,
                                      ScheduleShape* shape = nullptr);

// Walks `bytes` once with the rules the generator follows and tells why it is not a sound
// schedule for `extent` (one line, naming the byte offset of the first entry at fault),
// or nothing when it is: every entry complete and of the kind its place needs (VOBU 0's
// NAV pack, the three picture packs, then audio packs and NAV packs), each NAV pack with
// its VOBU's times, elapsed time, own SCR and pack count, each audio pack with its PTS,
// every SCR at its place in the pack sequence (never after its target, one pack time
// after its predecessor at least), and audio packs for the whole extent, the VOBU that
// holds the last of them complete where the extent asks for one VOBU more. The reason is
// worded in `lang`.
std::string CheckSchedule(std::span<const uint8_t> bytes, const ScheduleExtent& extent,
                          text::Language lang);

}  // namespace brisalto::vob
