/*
 * Picks, encodes and packs a still picture for each track of a build. PictureSources lists one
 * track's candidates in order of preference; PrepareTrackPictures walks that list, takes the first
 * one that encodes and puts its packs at the track's index. Within one call results are kept by
 * source, so tracks that share an image share the work. A fault ends in a refusal when one picture
 * was named for the whole run, and in a warning when each track looks for its own.
 */
#include "app/track_pictures.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "platform/fs.h"
#include "text/messages.h"
#include "vob/still_picture.h"

namespace brisalto::app {

namespace {

// Changes ASCII letters only, whatever the locale; the other bytes of a UTF-8 name pass through as
// they are.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The name split at its last dot: the stem and the extension in lower case.
std::pair<std::string, std::string> Split(const std::string& name) {
  // A dot in first place starts no extension: ".jpg" stays a stem with an empty extension, while
  // "a.b.PNG" gives "a.b" and "png".
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), Lower(name.substr(dot + 1))};
}

bool OneOf(const std::string& ext, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), ext) != list.end();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The slash is kept so that a file name can be appended directly; a bare name gets "./".
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string ReasonOf(vob::PictureFault f, text::Language lang) {
  using text::Msg;
  switch (f) {
    case vob::PictureFault::CannotOpen:
      return std::string(text::Text(Msg::PictureWhyCannotOpen, lang));
    case vob::PictureFault::TooLarge:
      // The shift by 20 turns the byte limit into MiB for the message.
      return text::Fill(
          text::Text(Msg::PictureWhyTooLarge, lang),
          {std::to_string(vob::kMaxPictureFileBytes >> 20), std::to_string(vob::kMaxPictureSide)});
    case vob::PictureFault::Animated:
      return std::string(text::Text(Msg::PictureWhyAnimated, lang));
    case vob::PictureFault::Damaged:
      return std::string(text::Text(Msg::PictureWhyDamaged, lang));
    case vob::PictureFault::Unsupported:
      return std::string(text::Text(Msg::PictureWhyUnsupported, lang));
    case vob::PictureFault::EncodeFailed:
      return std::string(text::Text(Msg::PictureWhyEncode, lang));
    case vob::PictureFault::LibrariesMissing:
      return std::string(text::Text(Msg::PictureNoLibraries, lang));
    case vob::PictureFault::None:
    case vob::PictureFault::NoCover:
    case vob::PictureFault::NotAnImage:
      break;
  }
  return std::string(text::Text(Msg::PictureWhyNotAnImage, lang));
}

}  // namespace

std::vector<PictureSource> PictureSources(const std::string& track) {
  std::vector<PictureSource> out;
  const std::string folder = FolderOf(track);
  const std::string stem = Split(platform::BaseName(track)).first;
  std::vector<platform::DirEntry> entries;
  // A folder that cannot be listed leaves the embedded cover as the only candidate.
  if (!platform::ListFolder(folder, "*", platform::kListFiles, entries)) entries.clear();
  for (const platform::DirEntry& e : entries) {
    if (e.is_dir || !e.regular) continue;
    const auto [s, ext] = Split(e.name);
    // The stem must match in case too, the extension need not: for "Song.flac", "Song.JPG" is
    // taken and "song.jpg" is not.
    if (s == stem && OneOf(ext, {"jpg", "jpeg", "png", "webp"})) out.push_back({folder + e.name});
  }
  out.push_back({track, true});
  // The cover names form the outer loop so that their order decides, not the listing's:
  // "Cover.jpg" comes before "album.png". A track "cover.flac" can list "cover.jpg" twice, which
  // costs nothing as the result is kept.
  for (std::string_view cover : {"cover", "folder", "front", "album"}) {
    for (const platform::DirEntry& e : entries) {
      if (e.is_dir || !e.regular) continue;
      const auto [s, ext] = Split(e.name);
      if (Lower(s) == cover && OneOf(ext, {"jpg", "jpeg", "png"})) out.push_back({folder + e.name});
    }
  }
  return out;
}

PicturesPrepared PrepareTrackPictures(const AuthoringSettings& settings, const Project& project,
                                      vob::TrackPictures& out, text::Language lang) {
  using text::Msg;
  PicturesPrepared r;
  // Cleared before the early return, so that packs of an earlier call do not stay in `out`.
  out.packs.clear();
  const bool one_file = !settings.PictureFile.empty();
  if (!one_file && !settings.Pictures) return r;
  const int tracks = project.TrackCount();
  // An empty entry stands for the black still, so a track that finds no usable picture needs no
  // further step.
  out.packs.assign(static_cast<size_t>(tracks), {});
  r.stream_bytes.assign(static_cast<size_t>(tracks), 0);

  vob::PictureEncoder encoder;
  const vob::PictureAspect aspect =
      settings.DC_Aspect == 0 ? vob::PictureAspect::Standard : vob::PictureAspect::Wide;
  if (!encoder.available()) {
    if (one_file) {
      r.refusal =
          text::Fill(text::Text(Msg::PictureRefused, lang),
                     {settings.PictureFile, ReasonOf(vob::PictureFault::LibrariesMissing, lang)});
    } else {
      r.warnings.emplace_back(text::Text(Msg::PictureNoLibraries, lang));
    }
    return r;
  }

  // A file shared by several tracks (the folder's cover, the run's picture) is made once;
  // so is its refusal said once.
  struct Made {
    vob::EncodedPicture picture;
    std::vector<vob::Pack> packs;
  };
  std::map<std::pair<std::string, bool>, Made> made;
  // Failures are kept as well as successes. The returned reference stays valid while more are
  // added, since a std::map does not move its elements.
  auto make = [&](const PictureSource& src) -> const Made& {
    auto key = std::make_pair(src.path, src.embedded);
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    Made m;
    m.picture = encoder.FromFile(src.path, aspect, src.embedded);
    if (m.picture.ok()) {
      m.packs = vob::PicturePacks(m.picture.stream);
      // Turned into a fault so that ok() also means there are packs to use.
      if (m.packs.empty()) m.picture.fault = vob::PictureFault::EncodeFailed;
    }
    return made.emplace(key, std::move(m)).first->second;
  };

  if (one_file) {
    const Made& m = make({settings.PictureFile, false});
    if (!m.picture.ok()) {
      r.refusal = text::Fill(text::Text(Msg::PictureRefused, lang),
                             {settings.PictureFile, ReasonOf(m.picture.fault, lang)});
      out.packs.clear();
      return r;
    }
    for (int t = 0; t < tracks; ++t) {
      out.packs[static_cast<size_t>(t)] = m.packs;
      r.stream_bytes[static_cast<size_t>(t)] = m.picture.stream.size();
    }
    return r;
  }

  std::map<std::pair<std::string, bool>, bool> said;
  for (int t = 0; t < tracks; ++t) {
    for (const PictureSource& src : PictureSources(project.SRC_SrcFName[static_cast<size_t>(t)])) {
      const Made& m = make(src);
      if (m.picture.ok()) {
        out.packs[static_cast<size_t>(t)] = m.packs;
        r.stream_bytes[static_cast<size_t>(t)] = m.picture.stream.size();
        // The first usable source ends the search; warnings about earlier ones stay.
        break;
      }
      // A track without an embedded cover is no fault; any picture that is there and
      // cannot be used is said, once.
      if (m.picture.fault == vob::PictureFault::NoCover) continue;
      // The insertion succeeds only the first time: three tracks sharing one damaged "cover.jpg"
      // give one warning.
      if (said.emplace(std::make_pair(src.path, src.embedded), true).second) {
        r.warnings.push_back(text::Fill(text::Text(Msg::PictureSkipped, lang),
                                        {src.path, ReasonOf(m.picture.fault, lang)}));
      }
    }
  }
  return r;
}

}  // namespace brisalto::app
