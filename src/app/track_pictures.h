// The pictures beside the tracks of a build: with the Pictures setting each track's own
// (an image file named like the track, the front cover embedded in it, the folder's cover
// image, else the black still), with a picture file for the run that one for every track.
// Found and encoded before the first VOB file is written, so that a picture that cannot
// be used is said (and, named on the command line, refuses the build) before any output.
#pragma once

#include <string>
#include <vector>

#include "project/project.h"
#include "project/settings.h"
#include "text/language.h"
#include "vob/cover_picture.h"
#include "vob/title_job.h"

namespace brisalto::app {

struct PictureSource {
  std::string path;
  bool embedded = false;  // the front cover inside the audio file `path`
  bool operator==(const PictureSource&) const = default;
};

// Where the picture of the track `track` may come from, in the order they are tried:
// images beside it named like it (".jpg", ".jpeg", ".png", ".webp", any case), its own
// embedded cover, then the folder's "cover", "folder", "front" or "album" image (".jpg",
// ".jpeg", ".png", any case), each list in name order.
std::vector<PictureSource> PictureSources(const std::string& track);

struct PicturesPrepared {
  std::vector<std::string> warnings;  // one line per picture skipped, in the run's language
  std::string refusal;                // the build cannot go on: why; empty when it can
  // Per track: the encoded stream's size in bytes (0: the black still).
  std::vector<size_t> stream_bytes;
};

// Fills `out` with the video packs of each track's picture (none where the black still
// stays). Nothing is done unless the Pictures setting is on or a picture file is given.
PicturesPrepared PrepareTrackPictures(const AuthoringSettings& settings, const Project& project,
                                      vob::TrackPictures& out, text::Language lang);

}  // namespace brisalto::app
