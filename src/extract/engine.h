// The extraction of LPCM audio from VOB and VRO files into Track001.wav, Track002.wav …:
// the command (output folder, old tracks, source choice) and the engine that reads the
// sources sector by sector and cuts the audio at cells, chapters or silences.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/resample.h"
#include "platform/job.h"
#include "platform/prompter.h"
#include "platform/zeroed_allocator.h"
#include "project/extraction_settings.h"

namespace brisalto::extract {

// Engine results; each comes with one final message.
enum class ExtractResult {
  // ExtractAudio stopped before the engine ran (its message, if any, has been shown).
  NotRun = -1,
  Done = 0,
  InputFailed = 1,  // an input cannot be opened or read
  CannotCreate = 2,
  WriteError = 3,  // also a failed down-conversion
  Cancelled = 4,
  Nothing = 5,  // the last track holds no audio
};

// Bytes read from a source at a time: 1536 sectors.
constexpr size_t kExtractReadBytes = 3145728;

// The most audio one track file holds: the WAVE header counts the RIFF chunk in 32 bits
// (data + 36 bytes), rounded down to whole 16-bit stereo frames. Audio beyond it
// continues in the next track file.
constexpr uint64_t kMaxTrackBytes = (0xFFFFFFFFull - 36) / 4 * 4;

// "Track001.wav" … "Track999.wav", "Track1000.wav" …; another extension for the tracks of
// a coded stream ("ac3", "dts", "mp2").
std::string TrackFileName(unsigned number, const char* extension = "wav");

// The extension of the tracks of the audio stream `id` (see extract/sector.h).
const char* TrackExtension(uint8_t id);

// How far the sources are looked through for their audio streams: 16 MiB, some tens of
// VOBUs, where every stream of a DVD title has long begun.
constexpr uint64_t kStreamScanSectors = 8192;

// The audio streams of `sources` in the order their first packs come (ffprobe lists them so),
// found in the first kStreamScanSectors sectors; a source that cannot be read ends the scan.
std::vector<uint8_t> ScanAudioStreams(platform::Io& io, const ExtractionSources& sources);

// The stream a run takes among `streams` (ScanAudioStreams): `choice` kStreamAuto the first
// LPCM stream, else the first one; 1 to 8 the choice-th. 0 when there is none.
uint8_t ChooseStream(const std::vector<uint8_t>& streams, int choice);

// True when `file` is one of the old track files of `folder` that DeleteOldTracks deletes
// (the same file under any name): a source there would be gone before it is read.
bool IsOldTrackOf(const std::string& file, const std::string& folder);

// Asks before deleting the old track files of `folder` (ending in "/") — "Track", three
// or more digits, ".wav", in any case — and deletes them; false when the command is to stop (No, a
// folder of that name, a file that cannot be deleted — the last two with their message).
bool DeleteOldTracks(const std::string& folder, platform::Prompter& prompter);

// What an extraction runs with: the down-converter with the job (file layer, progress
// window, cancel flag), where questions and messages go, the extraction settings, and
// the program folder that holds the temporary TMPn.WAV.
// The engine's read buffer and track buffer, kept from one extraction to the next by
// whoever runs many (the session's context): 4 MB made once instead of per run.
struct ExtractScratch {
  platform::ZeroedTable<uint8_t> read;
  std::vector<uint8_t> track;
};

struct ExtractJob {
  audio::RateConverter conv;
  platform::Prompter& prompter;
  const ExtractionSettings& settings;
  std::string program_folder;
  // Where a track is closed and the audio goes on in the next one (lowered by tests).
  uint64_t track_limit = kMaxTrackBytes;
  // The buffers to use; none: the run makes its own.
  ExtractScratch* scratch = nullptr;
};

// The engine: reads `sources`, writes the tracks into `output_folder` (ending in "/")
// under job.settings, and ends with exactly one message on job.prompter (caption
// "情報"). Questions are asked on the prompter meanwhile; the job's progress shows the
// sectors done and its cancel flag stops the run (it is cleared when the run starts).
ExtractResult RunExtraction(const ExtractJob& job, const std::string& output_folder,
                            const ExtractionSources& sources);

// The source dialog: fills the sources and says whether to run (GatherInputFiles is its
// confirm step).
using SourceChooser = std::function<bool(ExtractionSources& sources)>;

// The extraction command: the output folder given as a full path is created when
// missing; old tracks go after the question; then `choose` and the run. The engine's
// result, or ExtractResult::NotRun. (The session keeps it out while a build runs.)
ExtractResult ExtractAudio(const ExtractJob& job, const std::string& output_folder,
                           const SourceChooser& choose);

}  // namespace brisalto::extract
