#include "audio/temp_wave.h"

#include <cerrno>
#include <vector>

#include "audio/import.h"
#include "audio/resample.h"
#include "platform/fs.h"

namespace brisalto::audio {

namespace {

// "TMP" and a number from 1 to kMaxTempWaveNumber without leading zeros, then ".WAV".
bool IsTempWaveName(const std::string& name) {
  if (name.size() < 8 || name.compare(0, 3, "TMP") != 0 ||
      name.compare(name.size() - 4, 4, ".WAV") != 0)
    return false;
  const std::string digits = name.substr(3, name.size() - 7);
  if (digits.empty() || digits.size() > 3 || digits[0] == '0') return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool ClaimTempWave(platform::Io& io, const std::string& folder, TempWave& temp) {
  int lost = 0;
  for (int n = 1; n <= kMaxTempWaveNumber;) {
    std::string candidate = folder + "TMP" + std::to_string(n) + ".WAV";
    platform::File f;
    if (f.Open(io, candidate, platform::OpenMode::CreateExclusive)) {
      // Another copy's start-up clean-up may have taken the new file for a stale one
      // before it was locked; then the name is free again and is tried once more. On a
      // file system without advisory locks the copy goes unlocked: no clean-up there can
      // lock it either, so none deletes it.
      if (f.Lock(true) && !f.IsAt(candidate)) {
        if (++lost > kMaxTempWaveNumber) return false;
        continue;
      }
      temp.file = std::move(f);
      temp.path = candidate;
      return true;
    }
    // Only a taken name sends us to the next number; any other failure is final.
    if (f.Error() != EEXIST) return false;
    ++n;
  }
  return false;
}

void RemoveStaleTempWaves(const std::string& folder) {
  std::vector<platform::DirEntry> entries;
  if (!platform::ListFolder(folder, "TMP*.WAV", platform::kListFiles, entries)) return;
  for (const platform::DirEntry& e : entries)
    if (e.regular && IsTempWaveName(e.name)) platform::DeleteIfUnlocked(folder + e.name);
}

TempWave::~TempWave() {
  // The name goes while the lock is still held, so no other copy can claim the number
  // in between and lose its new file to this deletion.
  if (!path.empty()) platform::DeleteFile(path);
  file.Close();
}

Code OpenTrackAt48k(const TrackOpening& t, const std::string& path, TempWave& temp,
                    platform::File& wave, WaveInfo& info, const TrackSpan& span) {
  platform::Io& io = t.conv.job.io;
  int code = OpenWave(io, t.exe_data_enable, path, wave, info);
  if (code == kWave48 && span.Whole()) return Code::Ok;
  // With import on, a file of another form becomes a 48 kHz copy like a 44.1 kHz track;
  // so does the part of a file a cue sheet's track takes, WAVE or other.
  const bool import =
      (t.import && (code == kWaveNotWave || code == kWaveBadFormat)) ||
      (!span.Whole() && (code == kWave441 || code == kWave48 || code == kWaveTooLarge || t.import));
  if (code != kWave441 && !import) return static_cast<Code>(code);
  wave.Close();
  t.conv.job.progress.Report(t.done_sectors, t.estimated_sectors, platform::BarColor::Blue);
  if (!ClaimTempWave(io, t.program_folder, temp)) return kConvCannotCreate;
  if (import) {
    // A file libsndfile cannot read keeps the probe's own code.
    Code rc = ImportTo48k(t.conv, path, temp.file, span);
    if (rc == Code::WaveBadFormat) return span.Whole() ? static_cast<Code>(code) : rc;
    if (rc != Code::Ok) return rc;
  } else if (Code rc = Resample441To48(t.conv, path, temp.file); rc != Code::Ok) {
    return rc;
  }
  // The copy is no file of the user's: the source's length limit held, the copy's own
  // would refuse a track at that limit after every check passed.
  code = OpenWave(io, t.exe_data_enable, temp.path, wave, info, LengthLimit::JudgedAtSource);
  if (code == kWave48) return Code::Ok;
  // A copy that does not probe as 48 kHz cannot be multiplexed.
  return code == kWave441 ? Code::WaveBadFormat : static_cast<Code>(code);
}

}  // namespace brisalto::audio
