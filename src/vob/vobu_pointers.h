// The VOBU pointer update: once a title set's VOB files are written, every NAV pack is
// read back and its vobu_ea and VOBU search information are rewritten in place from the
// real layout (subtitle packs, short last VOBUs and file splits included), which the
// multiplexer could not know while writing.
#pragma once

#include <string>

#include "platform/job.h"
#include "project/build_state.h"
#include "text/result_code.h"

namespace brisalto::vob {

// NAV packs kept in memory, and how far on each side of the VOBU being updated they
// reach: 480 VOBUs of 0.87 s cover the longest search distance (120 s) with room.
constexpr int kNavRingSlots = 960;
constexpr int kNavRingReach = 480;

enum class PointersResult {
  Ok = 0,
  Failed = 1,
  Cancelled = ToInt(Code::Cancelled),
};

// Rewrites the NAV packs of title `title` (0-based) in OutputFolder's VTS_tt_m.VOB files
// from `vobu` (sectors, files, cells, LastVideoVobu), with files split at
// `max_file_sectors`. Progress per VOBU read, in cyan. 0, or 1 when a file cannot
// be opened, read, sought or written, or holds no NAV pack where the table says; 100
// when the job's cancel flag is found set after letting waiting work through (the NAV
// packs written back until then keep their new values).
PointersResult UpdateVobuPointers(const platform::Job& job, const VobuTable& vobu,
                                  const std::string& output_folder, int max_file_sectors,
                                  int title);

}  // namespace brisalto::vob
