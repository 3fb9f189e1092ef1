#include "vob/temp_wave.h"

#include <cerrno>

#include "audio/resample.h"
#include "platform/fs.h"
#include "project/context.h"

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

TempWave::~TempWave() {
  if (!path.empty()) platform::DeleteFile(path);
}

int OpenTrackAt48k(Context& ctx, const std::string& path, TempWave& temp, platform::File& wave,
                   audio::WaveInfo& info) {
  int code = audio::OpenWave(ctx.io, ctx.ExeDataEnable(), path, wave, info);
  if (code == audio::kWave48) return 0;
  if (code != audio::kWave441) return code;
  wave.Close();
  ctx.Progress().Report(static_cast<uint64_t>(ctx.DoneSectors),
                        static_cast<uint64_t>(ctx.EstimatedSectors), platform::BarColor::Blue);
  if (!ClaimTempWave(ctx.io, ctx.project.ProgramFolder, temp.path)) return audio::kConvCannotCreate;
  if (int rc = audio::Resample441To48(ctx, path, temp.path); rc != 0) return rc;
  code = audio::OpenWave(ctx.io, ctx.ExeDataEnable(), temp.path, wave, info);
  if (code == audio::kWave48) return 0;
  // A copy that does not probe as 48 kHz cannot be multiplexed.
  return code == audio::kWave441 ? audio::kWaveBadFormat : code;
}

}  // namespace brisalto::vob
