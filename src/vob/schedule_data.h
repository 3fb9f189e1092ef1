// The multiplex schedule in use: the extension schedule read from "BRISALTO.EXT" when it
// could be read (ExeDataEnable = 1), else the built-in one. Read-only once chosen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brisalto::vob {

constexpr size_t kMaxScheduleFileBytes = 11010048;

struct ScheduleData {
  // The schedule's bytes when they were read or made at run time; empty when the built-in
  // schedule the program carries is in use (`built_in`, never copied).
  std::vector<uint8_t> bytes;
  std::span<const uint8_t> built_in;
  int ExeDataEnable = 0;
  // The extension schedule was made in memory (the long-tracks setting), not read from
  // the file: the same bytes the file written by the schedule generator holds.
  bool generated = false;
  // Why the schedule file that was there is not used (it does not follow the schedule
  // rules); empty when it is used or there is none.
  std::string FileRefused;

  // The schedule in use.
  std::span<const uint8_t> Bytes() const {
    return bytes.empty() ? built_in : std::span<const uint8_t>(bytes);
  }
};

}  // namespace brisalto::vob
