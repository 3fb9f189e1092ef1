// A whole disc as an extraction source: a VIDEO_TS folder (or the folder that holds one),
// its VIDEO_TS.IFO or a DVD-Video ISO image stands for every title set on it, each
// extracted into a folder of its own (Title01/Track001.wav …, the tracks numbered within
// each title).
#pragma once

#include <string>
#include <vector>

#include "extract/iso_source.h"
#include "platform/file.h"

namespace brisalto::app {

struct DiscTitleSet {
  int number = 0;      // nn of VTS_nn_0.IFO
  std::string ifo;     // its full path (in an image: its name)
  std::string folder;  // "Title01", the output's subfolder
  std::string image;   // the ISO image holding it, or empty
};

// The title sets of an ISO image, and where its VIDEO_TS files lie in it.
struct DiscImage {
  std::string path;
  std::vector<extract::IsoFile> files;
};

// The title sets of the disc `path` stands for, in number order; false when it stands
// for none (not a folder with a VIDEO_TS.IFO or VTS_nn_0.IFO files, nor such a folder's
// VIDEO_TS.IFO). Names are matched in any case, as discs mounted without Joliet or Rock
// Ridge show them in lower case.
// A regular file that is no VIDEO_TS.IFO is taken as an ISO image: its VIDEO_TS folder's
// files go into `image`. `read` tells, for a file, why it is none (NotIso: any other file).
bool FindDiscTitleSets(platform::Io& io, const std::string& path, std::vector<DiscTitleSet>& out,
                       DiscImage& image, extract::IsoRead* read = nullptr);

// Whether `path` names a title set's information file VTS_nn_0.IFO (any case).
bool IsTitleSetInfoName(const std::string& path);

}  // namespace brisalto::app
