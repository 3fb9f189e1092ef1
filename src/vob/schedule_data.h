// The multiplex schedule in use: the extension schedule read from "BRISALTO.EXT" when it
// could be read (ExeDataEnable = 1), else the built-in one. Read-only once chosen.
#pragma once

#include <cstdint>
#include <vector>

namespace brisalto::vob {

constexpr size_t kMaxScheduleFileBytes = 11010048;

struct ScheduleData {
  std::vector<uint8_t> bytes;
  int ExeDataEnable = 0;
};

}  // namespace brisalto::vob
