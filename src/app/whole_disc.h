// A whole disc as an extraction source: a VIDEO_TS folder (or the folder that holds one)
// or its VIDEO_TS.IFO stands for every title set on it, each extracted into a folder of
// its own (Title01/Track001.wav …, the tracks numbered within each title).
#pragma once

#include <string>
#include <vector>

namespace brisalto::app {

struct DiscTitleSet {
  int number = 0;      // nn of VTS_nn_0.IFO
  std::string ifo;     // its full path
  std::string folder;  // "Title01", the output's subfolder
};

// The title sets of the disc `path` stands for, in number order; false when it stands
// for none (not a folder with a VIDEO_TS.IFO or VTS_nn_0.IFO files, nor such a folder's
// VIDEO_TS.IFO). Names are matched in any case, as discs mounted without Joliet or Rock
// Ridge show them in lower case.
bool FindDiscTitleSets(const std::string& path, std::vector<DiscTitleSet>& out);

// Whether `path` names a title set's information file VTS_nn_0.IFO (any case).
bool IsTitleSetInfoName(const std::string& path);

}  // namespace brisalto::app
