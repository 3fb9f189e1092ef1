// The 48 kHz copy of a 44.1 kHz track that a multiplexer reads instead of the track.
// It lives in the program folder under the first free name of "TMP1.WAV", "TMP2.WAV", …
// (created exclusively, so a file of another run is never overwritten) and is deleted
// when the copy goes out of use.
#pragma once

#include <string>

#include "project/context.h"

namespace brisalto::vob {

class ConvertedTrack {
 public:
  ConvertedTrack(Context& ctx) : ctx_(ctx) {}
  ~ConvertedTrack() { Remove(); }
  ConvertedTrack(const ConvertedTrack&) = delete;
  ConvertedTrack& operator=(const ConvertedTrack&) = delete;

  // Converts `src` into a new temporary file; the converter's result code (0 done,
  // 1–7, 100 cancelled), 6 also when no temporary name can be created.
  int Convert(const std::string& src);
  // The temporary file, empty when none exists.
  const std::string& path() const { return path_; }
  // Deletes the temporary file, if any.
  void Remove();

 private:
  Context& ctx_;
  std::string path_;
};

}  // namespace brisalto::vob
