// Pieces shared by the title-set and video-manager information files: sector arithmetic,
// the field offsets of a program chain (PGC), its cells and its command table, the cell
// address table and VOBU map, and the navigation commands this program writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brisalto::ifo {

constexpr size_t kSectorSize = 2048;

// Sectors an area of `bytes` takes once padded to whole sectors.
inline uint32_t SectorsFor(size_t bytes) {
  return static_cast<uint32_t>((bytes + kSectorSize - 1) / kSectorSize);
}

// Fields of a PGC, from its start.
namespace pgc {
constexpr size_t kNrOfPrograms = 0x02;
constexpr size_t kNrOfCells = 0x03;
constexpr size_t kPlaybackTime = 0x04;
constexpr size_t kProhibitedOps = 0x08;
constexpr size_t kAudioControl = 0x0C;       // 8 streams, 2 bytes each
constexpr size_t kSubpictureControl = 0x1C;  // 32 streams, 4 bytes each
constexpr size_t kPalette = 0xA4;            // 16 entries of 0, Y, Cr, Cb
constexpr size_t kCommandTableOffset = 0xE4;
constexpr size_t kProgramMapOffset = 0xE6;
constexpr size_t kCellPlaybackOffset = 0xE8;
constexpr size_t kCellPositionOffset = 0xEA;
constexpr size_t kHeaderSize = 0xEC;  // the command table follows right here
}  // namespace pgc

// A cell's playback information in a PGC, its position entry, and its category bits.
namespace cell_playback {
constexpr size_t kCategory = 0;
constexpr size_t kStillTime = 2;  // 0xFF: held until the viewer goes on
constexpr size_t kPlaybackTime = 4;
constexpr size_t kFirstVobuStart = 8;
constexpr size_t kFirstIluEnd = 12;
constexpr size_t kLastVobuStart = 16;
constexpr size_t kLastVobuEnd = 20;
constexpr size_t kSize = 24;
}  // namespace cell_playback

namespace cell_position {
constexpr size_t kVobId = 0;
constexpr size_t kCellId = 2;  // 2 bytes, the id in the low one
constexpr size_t kSize = 4;
}  // namespace cell_position

// Cell categories.
constexpr uint8_t kCellStcDiscontinuity = 0x02;
constexpr uint8_t kCellSeamless = 0x08;
constexpr uint8_t kCellSeamlessStcDiscontinuity = 0x0A;

// The cell address table (C_ADT, VMGM_C_ADT): one entry per cell of a VOB file.
namespace c_adt {
constexpr size_t kNrOfVobIds = 0;
constexpr size_t kEndAddress = 4;
constexpr size_t kEntries = 8;
constexpr size_t kEntrySize = 12;
constexpr size_t kVobId = 0;
constexpr size_t kCellId = 2;
constexpr size_t kStartSector = 4;
constexpr size_t kLastSector = 8;
}  // namespace c_adt

// The VOBU address map (VOBU_ADMAP, VMGM_VOBU_ADMAP): the start sector of every VOBU.
namespace admap {
constexpr size_t kEndAddress = 0;
constexpr size_t kEntries = 4;
}  // namespace admap

// Fields of a PGC command table, from its start.
namespace cmdt {
constexpr size_t kNrOfPre = 0;
constexpr size_t kNrOfPost = 2;
constexpr size_t kNrOfCell = 4;
constexpr size_t kEndAddress = 6;
constexpr size_t kHeaderSize = 8;
constexpr size_t kCommandSize = 8;
}  // namespace cmdt

using Command = std::array<uint8_t, 8>;

namespace cmd {
// if GPRM15 != 0 goto line 3
constexpr Command kIfGprm15SetGotoLine3 = {0x00, 0xB1, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x03};
// SetSTN: subpicture stream 0, display on
constexpr Command kSubpicture0On = {0x51, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00};
constexpr Command kGprm15Is1 = {0x71, 0x00, 0x00, 0x0F, 0x00, 0x01, 0x00, 0x00};
constexpr Command kGprm15Is0 = {0x71, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00};
// CallSS to video-manager menu PGC 1, resume at cell 1
constexpr Command kCallVmgmPgc1 = {0x30, 0x08, 0x00, 0x01, 0x01, 0xC0, 0x00, 0x00};
constexpr Command kExit = {0x30, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// JumpVTS_PTT title 1, chapter 1
constexpr Command kJumpVtsPtt1 = {0x30, 0x05, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
constexpr Command kJumpTt1 = {0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
// GPRM0 = SPRM4 (the title just played)
constexpr Command kGprm0IsSprm4 = {0x61, 0x00, 0x00, 0x00, 0x00, 0x84, 0x00, 0x00};
// GPRM1 = k
inline Command Gprm1Is(uint8_t k) { return {0x71, 0x00, 0x00, 0x01, 0x00, k, 0x00, 0x00}; }
// if GPRM0 == GPRM1, JumpTT n
inline Command IfGprm0IsGprm1JumpTt(uint8_t n) {
  return {0x30, 0x22, 0x00, 0x00, 0x00, n, 0x00, 0x01};
}
}  // namespace cmd

// Writes a command table of pre- and post-commands (no cell commands) at `off` of `p`;
// returns its size in bytes.
size_t WriteCommandTable(uint8_t* p, size_t off, const std::vector<Command>& pre,
                         const std::vector<Command>& post);

}  // namespace brisalto::ifo
