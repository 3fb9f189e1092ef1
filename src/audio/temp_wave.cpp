#include "audio/temp_wave.h"

#include <cerrno>
#include <vector>

#include "audio/conversion_pool.h"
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

TempWave::TempWave(TempWave&& other) noexcept
    : io(std::move(other.io)), path(std::move(other.path)), file(std::move(other.file)) {
  other.path.clear();
}

TempWave& TempWave::operator=(TempWave&& other) noexcept {
  if (this != &other) {
    Remove();
    file = std::move(other.file);
    io = std::move(other.io);
    path = std::move(other.path);
    other.path.clear();
  }
  return *this;
}

TempWave::~TempWave() { Remove(); }

void TempWave::Remove() {
  // The name goes while the lock is still held, so no other copy can claim the number
  // in between and lose its new file to this deletion.
  if (!path.empty()) platform::DeleteFile(path);
  path.clear();
  file.Close();
  io.reset();
}

bool TrackNeedsCopy(int code, bool import) {
  return code == kWave441 || (import && (code == kWaveNotWave || code == kWaveBadFormat));
}

Code MakeTrackCopy(const RateConverter& conv, bool import, int probe_code,
                   const std::string& folder, const std::string& path, TempWave& temp) {
  if (!TrackNeedsCopy(probe_code, import)) return static_cast<Code>(probe_code);
  if (!ClaimTempWave(conv.job.io, folder, temp)) return kConvCannotCreate;
  if (probe_code != kWave441) {
    // A file libsndfile cannot read keeps the probe's own code.
    Code rc = ImportTo48k(conv, path, temp.file);
    if (rc == Code::WaveBadFormat) return static_cast<Code>(probe_code);
    return rc;
  }
  return Resample441To48(conv, path, temp.file);
}

Code MakePartCopy(const RateConverter& conv, bool import, const std::string& folder,
                  const std::string& path, const TrackSpan& span, TempWave& temp) {
  const int code = CheckWave(conv.job.io, conv.exe_data_enable, path);
  if (code != kWave441 && code != kWave48 && code != kWaveTooLarge && !import)
    return static_cast<Code>(code);
  if (!ClaimTempWave(conv.job.io, folder, temp)) return kConvCannotCreate;
  return ImportTo48k(conv, path, temp.file, span);
}

Code OpenTrackAt48k(const TrackOpening& t, const std::string& path, TempWave& temp,
                    platform::File& wave, WaveInfo& info, const TrackSpan& span) {
  platform::Io& io = t.conv.job.io;
  bool made = false;
  if (t.ahead && t.ahead->Holds(t.track)) {
    // Made ahead on a converter thread, or being made: waited for here, in the track's
    // place in the build, so that its failure is told where it would be without them.
    t.conv.job.progress.Report(t.done_sectors, t.estimated_sectors, platform::BarColor::Blue);
    if (Code rc = t.ahead->Take(t.track, t.conv.job, temp, made); rc != Code::Ok) return rc;
  }
  if (!made && !span.Whole()) {
    t.conv.job.progress.Report(t.done_sectors, t.estimated_sectors, platform::BarColor::Blue);
    if (Code rc = MakePartCopy(t.conv, t.import, t.program_folder, path, span, temp);
        rc != Code::Ok)
      return rc;
    made = true;
  }
  if (!made) {
    int code = OpenWave(io, t.exe_data_enable, path, wave, info);
    if (code == kWave48) return Code::Ok;
    // With import on, a file of another form becomes a 48 kHz copy like a 44.1 kHz track.
    if (!TrackNeedsCopy(code, t.import)) return static_cast<Code>(code);
    wave.Close();
    t.conv.job.progress.Report(t.done_sectors, t.estimated_sectors, platform::BarColor::Blue);
    if (Code rc = MakeTrackCopy(t.conv, t.import, code, t.program_folder, path, temp);
        rc != Code::Ok)
      return rc;
  }
  // The copy is no file of the user's: the source's length limit held, the copy's own
  // would refuse a track at that limit after every check passed.
  const int code =
      OpenWave(io, t.exe_data_enable, temp.path, wave, info, LengthLimit::JudgedAtSource);
  if (code == kWave48) return Code::Ok;
  // A copy that does not probe as 48 kHz cannot be multiplexed.
  return code == kWave441 ? Code::WaveBadFormat : static_cast<Code>(code);
}

}  // namespace brisalto::audio
