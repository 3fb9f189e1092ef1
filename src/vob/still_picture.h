// The still black picture that sits beside the audio of every title without a template:
// one intra-coded MPEG-2 main-profile, main-level frame of 720 × 480 (4:3, 29.97 Hz),
// packed into the three video packs that follow VOBU 0's NAV pack.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vob/pack.h"

namespace brisalto::vob {

constexpr size_t kStillStreamSize = 5377;
constexpr uint32_t kStillPts = 5400;
constexpr uint32_t kStillDts = 2397;
// SCRs of the three picture packs in 27 MHz ticks.
constexpr std::array<uint32_t, 3> kStillPackScr = {602120, 646006, 689892};
// One pack time at the mux rate, rounded up to whole 27 MHz ticks.
constexpr uint32_t kPicturePackStep = 43886;
// The target SCR of the first audio pack (300 × 5400 − 8165): every picture pack must
// end before it.
constexpr uint32_t kFirstAudioTarget = 1611835;
// The most packs a picture may take in VOBU 0: the first one right after the NAV pack.
constexpr int kMaxPicturePacks = 35;

// The elementary stream: sequence header, sequence extension, sequence display
// extension, closed GOP, one I picture with its coding extension and 30 slices of
// uniformly black macroblocks (luma 16, chroma 128), sequence end; 5377 bytes.
std::vector<uint8_t> StillPictureStream();

// The SCRs (27 MHz) of the `packs` video packs of a picture in VOBU 0; empty when that
// many do not fit before the first audio pack. Three packs: kStillPackScr.
std::vector<uint32_t> PicturePackScrs(int packs);
// How many video packs an elementary stream of `stream_bytes` takes.
int PicturePackCount(size_t stream_bytes);
// The video packs of one picture's elementary stream, at PicturePackScrs: the first with
// PTS 5400, a DTS no earlier than the last pack's arrival (2397 for up to three packs,
// as the black still) and the P-STD buffer, the last completed by a padding
// packet. Empty when the stream takes more than kMaxPicturePacks.
std::vector<Pack> PicturePacks(std::span<const uint8_t> es);

// The three video packs (stream 0xE0): the first with PTS, DTS and the P-STD buffer, the
// last completed by a padding packet. Their SCR fields hold kStillPackScr.
std::array<Pack, 3> StillPicturePacks();

}  // namespace brisalto::vob
