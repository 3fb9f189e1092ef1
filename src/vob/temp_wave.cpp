#include "vob/temp_wave.h"

#include <cerrno>

#include "platform/fs.h"

namespace brisalto::vob {

bool ClaimTempWave(platform::Io& io, const std::string& folder, std::string& path) {
  for (int n = 1; n <= kMaxTempWaveNumber; ++n) {
    std::string candidate = folder + "TMP" + std::to_string(n) + ".WAV";
    platform::File f;
    if (f.Open(io, candidate, platform::OpenMode::CreateExclusive)) {
      if (!f.Close()) {
        platform::DeleteFile(candidate);
        return false;
      }
      path = candidate;
      return true;
    }
    // Only a taken name sends us to the next number; any other failure is final.
    if (f.Error() != EEXIST) return false;
  }
  return false;
}

}  // namespace brisalto::vob
