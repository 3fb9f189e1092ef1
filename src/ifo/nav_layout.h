// The navigation commands this program writes, and the command table of a PGC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ifo/fields.h"

namespace brisalto::ifo {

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
