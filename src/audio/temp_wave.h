// The temporary WAVE file in the program folder that holds the 48 kHz copy of a
// 44.1 kHz track while it is multiplexed. Two running copies of the program share the
// folder, so the name is claimed by creating the file exclusively: "TMP1.WAV", or
// "TMP2.WAV", "TMP3.WAV", … when a lower number exists already.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/resample.h"
#include "audio/wave.h"
#include "platform/file.h"
#include "project/project.h"

namespace brisalto::audio {

constexpr int kMaxTempWaveNumber = 999;

// A claimed temporary copy: the exclusive descriptor of its creation, locked for as long
// as the copy exists, which tells every other running copy of the program (and the
// clean-up at its start) that the file is in use. The name was ours alone, so the copy
// goes with its holder whatever the outcome.
struct TempWave {
  TempWave() = default;
  TempWave(const TempWave&) = delete;
  TempWave& operator=(const TempWave&) = delete;
  // The copy changes holder (a converter thread hands it to the multiplexer): the file
  // goes with its name, and the one moved from holds none.
  TempWave(TempWave&& other) noexcept;
  TempWave& operator=(TempWave&& other) noexcept;
  ~TempWave();
  // The file layer of a copy made on another thread, which its descriptor goes on using
  // to the end; none when the copy was made through the caller's.
  std::unique_ptr<platform::Io> io;
  std::string path;
  platform::File file;

 private:
  void Remove();
};

// Creates the first free "TMPn.WAV" in `folder` (which ends with "/") as an empty file,
// open for writing and locked in `temp`; false when none can be created (the folder is
// missing or unwritable, or every number up to kMaxTempWaveNumber is taken).
bool ClaimTempWave(platform::Io& io, const std::string& folder, TempWave& temp);

// Deletes the TMPn.WAV files of `folder` that no running copy of the program holds:
// copies left behind by a process that was killed or lost its power.
void RemoveStaleTempWaves(const std::string& folder);

// What opening a track at 48 kHz takes from the build: the rate converter with the job it
// runs under, the schedule's length rule, whether other forms are imported, the program
// folder that holds the copies, and where the bar stands while a copy is made.
class ConversionPool;
struct TrackOpening {
  const RateConverter& conv;
  int exe_data_enable = 0;
  bool import = false;
  const std::string& program_folder;
  uint64_t done_sectors = 0;
  uint64_t estimated_sectors = 0;
  // The copies made ahead on converter threads, and the project's index of the track
  // being opened; none: every copy is made here, when its track is opened.
  ConversionPool* ahead = nullptr;
  int track = -1;
};

// Opens the track at `path` for multiplexing as a 48 kHz sample stream. A 44.1 kHz track
// is first converted into a claimed temporary copy, held by `temp`. 0 with `wave` open
// at the first sample byte and `info` its header; otherwise the WAVE probe's code
// (10–14) or the rate converter's (1–7, 100). A part of a file (`span`) always becomes a
// copy, made as import makes one.
Code OpenTrackAt48k(const TrackOpening& t, const std::string& path, TempWave& temp,
                    platform::File& wave, WaveInfo& info, const TrackSpan& span = {});

// The copy half of opening a track whose WAVE probe gave `probe_code`: a 44.1 kHz track
// (kWave441) is converted, with `import` a file of another form (12, 13) is imported, into
// a copy claimed in `folder` and held by `temp`. 0 done; the probe's own code for a file
// neither takes; otherwise the converter's (1–7, 100) or import's.
Code MakeTrackCopy(const RateConverter& conv, bool import, int probe_code,
                   const std::string& folder, const std::string& path, TempWave& temp);
// The copy of the part of a file a cue sheet's track takes, made as import makes one: from
// a WAVE file, or with `import` from any file import reads. 0 done; otherwise the WAVE
// probe's code or import's.
Code MakePartCopy(const RateConverter& conv, bool import, const std::string& folder,
                  const std::string& path, const TrackSpan& span, TempWave& temp);
// Whether the WAVE probe's `code` makes a copy of the track (with `import` on or off).
bool TrackNeedsCopy(int code, bool import);

}  // namespace brisalto::audio
