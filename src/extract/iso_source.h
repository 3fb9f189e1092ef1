// A DVD-Video ISO image as an extraction source: its VIDEO_TS folder found through the
// ISO 9660 file system (every DVD-Video image carries it beside UDF), and the title sets'
// information and VOB files read in place, as byte ranges of the image. Every offset and
// length of the image is checked against its size; names are only compared, never used
// as paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "extract/vtsi_reader.h"
#include "platform/file.h"
#include "project/extraction_settings.h"

namespace brisalto::extract {

// A file of the image's VIDEO_TS folder: its name as the directory gives it, upper-case,
// without the ";1" version, and where its bytes lie in the image.
struct IsoFile {
  std::string name;
  uint64_t offset = 0;
  uint64_t size = 0;
};

enum class IsoRead { Ok, CannotOpen, NotIso, NoVideoTs, BadImage };

// The most directory bytes read (the root or VIDEO_TS): 1 MiB, thousands of entries.
constexpr uint64_t kIsoMaxDirectoryBytes = 1 << 20;

// The files of the VIDEO_TS folder of the image at `path`. NotIso for a file without an
// ISO 9660 primary volume descriptor; BadImage for a directory or file that lies (partly)
// outside the image, or a file of several extents.
IsoRead ListIsoVideoTs(platform::Io& io, const std::string& path, std::vector<IsoFile>& files);

// Title set `number` of the image at `path` (its files in `files`): its chapter sectors as
// ReadTitleSetInfo reads them from VTS_nn_0.IFO, and its VTS_nn_1.VOB … as the image with
// their byte ranges.
TitleSetRead ReadIsoTitleSet(platform::Io& io, const std::string& path,
                             const std::vector<IsoFile>& files, int number, ExtractionSources& out);

}  // namespace brisalto::extract
