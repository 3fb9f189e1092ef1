// The extraction options, stored in the settings file with the authoring settings, the
// value tables of the silence detector, and what the source dialog hands to the engine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brisalto {

struct ExtractionSettings {
  int SplitMode = 0;  // 0 cells, 1 chapters, 2 silence
  int Downsample441 = 0;
  int SilenceSplit = 1;
  int SilenceLevelIndex = 3;
  int SilenceTimeIndex = 0;
  int MinIntervalIndex = 0;
  std::string SourceFolder;
  // For one run, not stored: LPCM of the first stream in every quantisation of 16, 20 or
  // 24 bits, at 48 or 96 kHz, with 1 to 8 channels, is extracted as it is (a WAVE file of the
  // track's own format; WAVE_FORMAT_EXTENSIBLE above 16 bits or 2 channels). Off: only
  // 16-bit 48 kHz stereo, every other LPCM skipped.
  bool AnyLpcm = false;
  // For one run, not stored: the audio stream to extract (kStreamAuto or 1 to 8, counted as
  // the streams first appear in the source), each as it is: LPCM of every format above into
  // WAVE, AC-3, DTS and MPEG audio as their elementary streams. 0: the first LPCM stream as
  // AnyLpcm says.
  int Stream = 0;
  // For one run, not stored: the tracks' file format, WAVE or FLAC (LPCM tracks only).
  int Format = 0;
};

constexpr int kFormatWave = 0;
constexpr int kFormatFlac = 1;

constexpr int kStreamAuto = -1;
constexpr int kMaxStreamChoice = 8;

constexpr int kSplitCells = 0;
constexpr int kSplitChapters = 1;
constexpr int kSplitSilence = 2;

// One row of a detector combo box: the text it shows and the value the engine uses.
struct ExtractionRow {
  const char* text;
  uint32_t value;
};

// Silence threshold: a pack whose mean absolute sample value is below it is silent.
inline constexpr std::array<ExtractionRow, 7> kSilenceLevelRows = {{
    {"-80", 8},
    {"-72", 16},
    {"-66", 32},
    {"-60 推奨", 64},
    {"-54", 128},
    {"-48", 256},
    {"-42", 512},
}};

// How long a silence must last, in seconds; it arms a split after more than
// (index + 1) × 95 silent audio packs.
inline constexpr std::array<ExtractionRow, 10> kSilenceTimeRows = {{
    {" 1 推奨", 1},
    {" 2", 2},
    {" 3", 3},
    {" 4", 4},
    {" 5", 5},
    {" 6", 6},
    {" 7", 7},
    {" 8", 8},
    {" 9", 9},
    {"10", 10},
}};
constexpr uint32_t kAudioPacksPerSecond = 95;

// Minimum distance between two splits, in audio packs from the start of a track.
inline constexpr std::array<ExtractionRow, 4> kMinIntervalRows = {{
    {" 5 推奨", 475},
    {"10", 950},
    {"30", 2850},
    {"60", 5700},
}};

// An index from the settings file kept inside its table.
template <size_t N>
constexpr size_t ClampIndex(int index, const std::array<ExtractionRow, N>&) {
  return index < 0 ? 0 : static_cast<size_t>(index) >= N ? N - 1 : static_cast<size_t>(index);
}

inline uint32_t SilenceThreshold(const ExtractionSettings& s) {
  return kSilenceLevelRows[ClampIndex(s.SilenceLevelIndex, kSilenceLevelRows)].value;
}
// The number of silent packs a silence must exceed.
inline uint32_t SilencePacks(const ExtractionSettings& s) {
  return static_cast<uint32_t>(ClampIndex(s.SilenceTimeIndex, kSilenceTimeRows) + 1) *
         kAudioPacksPerSecond;
}
inline uint32_t MinIntervalPacks(const ExtractionSettings& s) {
  return kMinIntervalRows[ClampIndex(s.MinIntervalIndex, kMinIntervalRows)].value;
}

// What the source dialog's confirm gathers and the next run reads.
constexpr size_t kMaxSelectedFiles = 1000;
constexpr size_t kMaxChapterSectors = 999;
constexpr unsigned kMaxTitleSetVobs = 8;

struct ExtractionSources {
  std::vector<std::string> InputFiles;  // full paths, in extraction order
  // Where each input's bytes lie in its file, when it is a part of one (a VOB file inside
  // a disc image); empty: every input is its whole file.
  struct Span {
    uint64_t offset = 0;
    uint64_t size = 0;
  };
  std::vector<Span> InputSpans;
  // Chapter mode: chapter start sectors counted from the first sector of VTS_nn_1.VOB
  // through the following VOB files.
  std::vector<uint32_t> ChapterSectors;
};

}  // namespace brisalto
