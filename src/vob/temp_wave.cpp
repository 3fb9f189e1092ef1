#include "vob/temp_wave.h"

#include <cerrno>

#include "audio/resample.h"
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

TempWave::~TempWave() {
  if (!path.empty()) platform::DeleteFile(path);
}

Code OpenTrackAt48k(const TitleJob& j, const std::string& path, TempWave& temp,
                    platform::File& wave, audio::WaveInfo& info) {
  int code = audio::OpenWave(j.io(), j.ExeDataEnable(), path, wave, info);
  if (code == audio::kWave48) return Code::Ok;
  if (code != audio::kWave441) return static_cast<Code>(code);
  wave.Close();
  j.job().progress.Report(static_cast<uint64_t>(j.build.DoneSectors),
                          static_cast<uint64_t>(j.build.EstimatedSectors),
                          platform::BarColor::Blue);
  if (!ClaimTempWave(j.io(), j.project.ProgramFolder, temp.path)) return audio::kConvCannotCreate;
  if (Code rc = audio::Resample441To48(j.conv, path, temp.path); rc != Code::Ok) return rc;
  // The copy is no file of the user's: the source's length limit held, the copy's own
  // would refuse a track at that limit after every check passed.
  code = audio::OpenWave(j.io(), j.ExeDataEnable(), temp.path, wave, info,
                         audio::LengthLimit::JudgedAtSource);
  if (code == audio::kWave48) return Code::Ok;
  // A copy that does not probe as 48 kHz cannot be multiplexed.
  return code == audio::kWave441 ? Code::WaveBadFormat : static_cast<Code>(code);
}

}  // namespace brisalto::vob
