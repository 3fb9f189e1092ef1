/*
 * Claims a temporary name by creating the file, closes it, and has the resampler write the 48 kHz
 * samples under that name. A non-empty path_ marks a file this object must delete, so a new
 * conversion first removes the previous one.
 */
#include "vob/converted_track.h"

#include <cerrno>

#include "audio/resample.h"
#include "platform/fs.h"

namespace brisalto::vob {

namespace {
constexpr int kMaxTempNames = 999;
constexpr int kConvCannotCreate = 6;
}  // namespace

int ConvertedTrack::Convert(const std::string& src) {
  Remove();
  std::string name;
  for (int n = 1; n <= kMaxTempNames && name.empty(); ++n) {
    std::string candidate = ctx_.project.ProgramFolder + "TMP" + std::to_string(n) + ".WAV";
    platform::File f;
    if (f.Open(ctx_.io, candidate, platform::OpenMode::CreateExclusive)) {
      name = candidate;
      path_ = candidate;  // ours from now on, deleted whatever happens next
      if (!f.Close()) return kConvCannotCreate;
    } else if (f.Error() != EEXIST) {
      // Only a name already taken leads to the next number; other errors end the search.
      return kConvCannotCreate;
    }
  }
  if (name.empty()) return kConvCannotCreate;
  return audio::Resample441To48(ctx_, src, name);
}

void ConvertedTrack::Remove() {
  if (path_.empty()) return;
  platform::DeleteFile(path_);
  path_.clear();
}

}  // namespace brisalto::vob
