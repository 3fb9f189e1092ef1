// The still black picture that sits beside the audio of every title without a template:
// one intra-coded MPEG-2 main-profile, main-level frame of 720 × 480 (4:3, 29.97 Hz),
// packed into the three video packs that follow VOBU 0's NAV pack.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vob/pack.h"

namespace brisalto::vob {

constexpr size_t kStillStreamSize = 5377;
constexpr uint32_t kStillPts = 5400;
constexpr uint32_t kStillDts = 2397;
// SCRs of the three picture packs in 27 MHz ticks.
constexpr std::array<uint32_t, 3> kStillPackScr = {602120, 646006, 689892};

// The elementary stream: sequence header, sequence extension, sequence display
// extension, closed GOP, one I picture with its coding extension and 30 slices of
// uniformly black macroblocks (luma 16, chroma 128), sequence end; 5377 bytes.
std::vector<uint8_t> StillPictureStream();

// The three video packs (stream 0xE0): the first with PTS, DTS and the P-STD buffer, the
// last completed by a padding packet. Their SCR fields hold kStillPackScr.
std::array<Pack, 3> StillPicturePacks();

}  // namespace brisalto::vob
