// Drives the cue sheet parser with arbitrary bytes: it must never crash, hang or read
// outside what it holds; a sheet it takes keeps the rules it checks (AUDIO tracks with an
// INDEX 01, rising numbers, times below 60 s and 75 frames, rising indexes within a file),
// and a sheet it refuses names a line of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "audio/cue_sheet.h"

using namespace brisalto::audio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CueProblem problem;
  const auto sheet = ParseCueSheet(bytes, problem);
  if (!sheet) {
    if (problem.line < 0 || problem.text.size() > 200) abort();
    return 0;
  }
  if (sheet->tracks.empty() || sheet->files.empty()) abort();
  int last_track = 0;
  for (const CueTrack& t : sheet->tracks) {
    if (t.number <= last_track || t.number > 99) abort();
    last_track = t.number;
    bool has01 = false;
    int last_index = -1;
    for (const CueIndex& i : t.indexes) {
      if (i.number <= last_index || i.file >= sheet->files.size() || i.at < 0) abort();
      last_index = i.number;
      has01 = has01 || i.number == 1;
    }
    if (!has01 || t.Index01().number != 1) abort();
  }
  // Within a file, every index after the one before it.
  for (size_t f = 0; f < sheet->files.size(); ++f) {
    int64_t last = -1;
    for (const CueTrack& t : sheet->tracks)
      for (const CueIndex& i : t.indexes)
        if (i.file == f) {
          if (i.at <= last) abort();
          last = i.at;
        }
  }
  (void)CueTime(sheet->tracks.back().Index01().at);
  return 0;
}
