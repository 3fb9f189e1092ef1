// A track's names from its file's tags: title, artist and album, read with TagLib through
// its C binding (libtag_c.so.0, loaded on first use). TagLib reads Vorbis comments (FLAC,
// Ogg), ID3 (MP3, and ID3 in WAVE/AIFF) and MP4 atoms (M4A); the RIFF INFO list of a WAVE
// file (INAM, IART, IPRD), which TagLib's C binding does not reach, is read here.
#pragma once

#include <string>

#include "project/project.h"

namespace brisalto::audio {

constexpr char kTagLibSoname[] = "libtag_c.so.0";

// The names the tags of `path` give (UTF-8; fields the file has no tag for stay empty).
// Empty names when the file has no tags, TagLib does not read it, TagLib cannot be loaded,
// or `path` is no regular file.
TrackNames ReadTagNames(const std::string& path);

// True when TagLib can be loaded; without it only a WAVE file's INFO list gives names.
bool TagLibAvailable();

// The names of a RIFF WAVE file's LIST/INFO chunk (INAM title, IART artist, IPRD album),
// as UTF-8 (the text taken as UTF-8, Shift-JIS or Latin-1, whichever it reads as).
TrackNames ReadRiffInfo(const std::string& path);

// Fills the fields of `names` that are empty from `path`'s tags; a field already known
// (from a cue sheet) stays.
void FillFromTags(const std::string& path, TrackNames& names);

}  // namespace brisalto::audio
