// The extraction options, stored in the settings file with the authoring settings.
#pragma once

#include <string>

namespace brisalto {

struct ExtractionSettings {
  int SplitMode = 0;  // 0 cells, 1 chapters, 2 silence
  int Downsample441 = 0;
  int SilenceSplit = 1;
  int SilenceLevelIndex = 3;
  int SilenceTimeIndex = 0;
  int MinIntervalIndex = 0;
  std::string SourceFolder;
};

}  // namespace brisalto
