// Reading the packs of a template VOB: outside input, so every length taken from a pack
// is checked against the 2048 bytes of that pack before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vob/pack.h"

namespace brisalto::vob::tpl {

// Offsets of the packet that follows the 14-byte pack header.
constexpr size_t kPacket = 14;
constexpr size_t kPesLength = 18;        // PES packet length (2)
constexpr size_t kPesHeaderLength = 22;  // PES header data length (1)
constexpr size_t kPesHeaderData = 23;    // first byte after the PES header length
// An LPCM packet: substream, frame headers, first access unit pointer (2), frame
// number, format, dynamic range: 7 bytes before the samples.
constexpr size_t kLpcmHeaderBytes = 7;

// 00 00 01 BA at offset 0.
bool IsPackStart(const uint8_t* pack);
// A system header (00 00 01 BB) right after the pack header: a NAV pack.
bool HasSystemHeader(const uint8_t* pack);
// A video PES (00 00 01 E0) right after the pack header.
bool IsVideoPes(const uint8_t* pack);
// 5A A5 at the chapter mark offset of the DSI.
bool HasChapterMark(const uint8_t* pack);

enum class Lpcm { None, Samples, Broken };

// Where the samples of an LPCM pack lie (private stream 1, substream 0xA0–0xAF).
struct LpcmPayload {
  size_t offset = 0;  // first sample byte, 30 + PES header data length
  size_t size = 0;    // PES length − header data length − 10
};

// Classifies the pack: None for anything but an LPCM packet; Broken when the PES packet
// does not fit the pack or is too short to hold its own header and the LPCM header.
Lpcm ClassifyLpcm(const uint8_t* pack, LpcmPayload& payload);

// The picture size of an MPEG sequence header (00 00 01 B3) starting at offsets 18 to
// 511 of a video pack; false when none starts there.
bool FindSequenceHeader(const uint8_t* pack, int& width, int& height);

}  // namespace brisalto::vob::tpl
