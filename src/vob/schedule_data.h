// The multiplex schedule in use: the extension schedule read from "BRISALTO.EXT" when it
// could be read (ExeDataEnable = 1), else the built-in one. Read-only once chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brisalto::vob {

constexpr size_t kMaxScheduleFileBytes = 11010048;

struct ScheduleData {
  std::vector<uint8_t> bytes;
  int ExeDataEnable = 0;
  // Why the schedule file that was there is not used (it does not follow the schedule
  // rules); empty when it is used or there is none.
  std::string FileRefused;
};

}  // namespace brisalto::vob
