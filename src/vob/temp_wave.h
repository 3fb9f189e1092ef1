// The temporary WAVE file in the program folder that holds the 48 kHz copy of a
// 44.1 kHz track while it is multiplexed. Two running copies of the program share the
// folder, so the name is claimed by creating the file exclusively: "TMP1.WAV", or
// "TMP2.WAV", "TMP3.WAV", … when a lower number exists already.
#pragma once

#include <string>

#include "platform/file.h"

namespace brisalto::vob {

constexpr int kMaxTempWaveNumber = 999;

// Creates the first free "TMPn.WAV" in `folder` (which ends with "/") as an empty file
// and sets `path` to it; false when none can be created (the folder is missing or
// unwritable, or every number up to kMaxTempWaveNumber is taken).
bool ClaimTempWave(platform::Io& io, const std::string& folder, std::string& path);

}  // namespace brisalto::vob
