#include "app/cue_input.h"

#include <climits>
#include <cstdlib>

#include "audio/cue_sheet.h"
#include "audio/import.h"
#include "audio/tags.h"
#include "audio/wave.h"
#include "platform/fs.h"
#include "platform/natural_order.h"
#include "platform/paths.h"
#include "text/messages.h"

namespace brisalto::app {

using text::Msg;

namespace {

// The real path of `path` (links and "." resolved); empty when it names nothing.
std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (!::realpath(path.c_str(), buf)) return {};
  return buf;
}

// A FILE name as a path below the sheet's folder: "\" taken for "/" (sheets written on
// Windows), refused when it is absolute or holds a ".." component.
bool RelativeName(std::string name, std::string& out) {
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty() || name[0] == '/') return false;
  size_t at = 0;
  while (at <= name.size()) {
    size_t end = name.find('/', at);
    if (end == std::string::npos) end = name.size();
    if (name.compare(at, end - at, "..") == 0 && end - at == 2) return false;
    at = end + 1;
  }
  out = name;
  return true;
}

}  // namespace

bool IsCueName(const std::string& name) {
  const std::string base = platform::BaseName(name);
  return !base.empty() && base[0] != '.' && platform::MatchMask(base, "*.cue");
}

std::vector<std::string> FolderCueSheets(const std::string& folder) {
  std::vector<platform::DirEntry> entries;
  std::vector<std::string> names;
  if (platform::ListFolder(folder, "*.cue", platform::kListFiles, entries))
    for (const platform::DirEntry& e : entries)
      if (e.regular && IsCueName(e.name)) names.push_back(e.name);
  platform::SortNatural(names);
  std::vector<std::string> out;
  const std::string base = platform::EnsureTrailingSlash(folder);
  for (const std::string& n : names) out.push_back(base + n);
  return out;
}

bool ReadCueEntry(platform::Io& io, int exe_data_enable, bool import, const std::string& path,
                  text::Language lang, CueEntry& out, std::string& message) {
  out = CueEntry{};
  auto unreadable = [&]() {
    message = text::Fill(text::Text(Msg::CueUnreadable, lang), {path});
    return false;
  };
  // A FIFO or a device is no sheet: opening it could block.
  if (!platform::IsRegularFile(path)) return unreadable();
  std::vector<uint8_t> bytes;
  {
    platform::File f;
    if (!f.Open(io, path, platform::OpenMode::Read)) return unreadable();
    const long long size = f.Size();
    if (size < 0 || static_cast<uint64_t>(size) > audio::kMaxCueSheetBytes) return unreadable();
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && f.Read(bytes.data(), bytes.size()) != size) return unreadable();
  }
  audio::CueProblem problem;
  auto refuse = [&](int line, const std::string& line_text, Msg reason, const std::string& field) {
    message = text::Fill(
        text::Text(Msg::CueRefused, lang),
        {path, std::to_string(line), line_text, text::Fill(text::Text(reason, lang), {field})});
    return false;
  };
  const std::optional<audio::CueSheet> sheet = audio::ParseCueSheet(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), problem);
  if (!sheet) {
    if (problem.line == 0) {
      message = text::Fill(text::Text(Msg::CueUnreadable, lang), {path}) + "\n" +
                text::Fill(text::Text(problem.reason, lang), {problem.field}) + ".";
      return false;
    }
    return refuse(problem.line, problem.text, problem.reason, problem.field);
  }
  // The line texts, for the refusals found after the parse.
  auto line_text = [&](int line) {
    return audio::CueSheetLine(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), line);
  };

  const std::string folder = RealPath(platform::DirName(path));
  if (folder.empty()) return unreadable();
  const std::string inside = platform::EnsureTrailingSlash(folder);
  // The files an index lies in: only those are read (a sheet may name the same file
  // thousands of times without a track).
  std::vector<bool> used(sheet->files.size(), false);
  for (const audio::CueTrack& t : sheet->tracks)
    for (const audio::CueIndex& i : t.indexes) used[i.file] = true;
  // Each file: its real path, and its length in CD frames.
  std::vector<std::string> files;
  std::vector<int64_t> lengths;
  for (size_t k = 0; k < sheet->files.size(); ++k) {
    const audio::CueFile& f = sheet->files[k];
    const std::string shown = f.name;
    std::string rel;
    if (!RelativeName(f.name, rel))
      return refuse(f.line, line_text(f.line), Msg::CueFileOutside, shown);
    const std::string joined = platform::EnsureTrailingSlash(platform::DirName(path)) + rel;
    const std::string real = RealPath(joined);
    if (real.empty()) return refuse(f.line, line_text(f.line), Msg::CueFileMissing, shown);
    // A link may lead anywhere: what counts is where the file really is.
    if (real.compare(0, inside.size(), inside) != 0)
      return refuse(f.line, line_text(f.line), Msg::CueFileOutside, shown);
    // A FIFO would block the probe, a device never end, a folder is no audio.
    if (!platform::IsRegularFile(real))
      return refuse(f.line, line_text(f.line), Msg::CueFileNotRegular, shown);
    if (!used[k]) {
      files.push_back(real);
      lengths.push_back(0);
      continue;
    }
    const int wave = audio::CheckWave(io, exe_data_enable, real);
    const bool is_wave =
        wave == audio::kWave441 || wave == audio::kWave48 || wave == audio::kWaveTooLarge;
    const audio::ImportProbe p = audio::ProbeImport(io, exe_data_enable, real);
    const bool readable = p.code == audio::kWave48 || p.code == audio::kWaveTooLarge;
    if (!is_wave && !(import && readable)) {
      std::string why = text::WaveAddMessage(wave, exe_data_enable, real, lang);
      if (const std::string r = audio::RefusalLine(audio::FindRefusal(io, real), lang); !r.empty())
        why += "\n" + r;
      return refuse(f.line, line_text(f.line), Msg::CueFileUnusable, why);
    }
    if (!readable || p.rate <= 0) {
      if (!audio::ImportAvailable()) return refuse(f.line, line_text(f.line), Msg::CueNoReader, {});
      return refuse(f.line, line_text(f.line), Msg::CueFileUnusable,
                    text::WaveAddMessage(p.code, exe_data_enable, real, lang));
    }
    files.push_back(real);
    lengths.push_back(p.frames * 75 / p.rate);
  }

  // Every index lies inside its file.
  for (const audio::CueTrack& t : sheet->tracks)
    for (const audio::CueIndex& i : t.indexes)
      if (i.at >= lengths[i.file])
        return refuse(i.line, line_text(i.line), Msg::CueIndexPastEnd,
                      audio::CueTime(lengths[i.file]));

  const size_t n = sheet->tracks.size();
  for (size_t k = 0; k < n; ++k) {
    const audio::CueTrack& t = sheet->tracks[k];
    const audio::CueIndex& i01 = t.Index01();
    TrackPart part;
    part.span.start = i01.at;
    // The first track of a later file takes the head of its file too: a pre-gap there
    // cannot join the track before, which lies in another file.
    if (k > 0 && sheet->tracks[k - 1].Index01().file != i01.file) part.span.start = 0;
    if (k + 1 < n && sheet->tracks[k + 1].Index01().file == i01.file)
      part.span.end = sheet->tracks[k + 1].Index01().at;
    part.names.title = t.title;
    part.names.artist = t.performer.empty() ? sheet->performer : t.performer;
    part.names.album = sheet->title;
    out.paths.push_back(files[i01.file]);
    out.parts.push_back(part);
  }
  // What the sheet leaves out, its files' tags may say: the artist and the album (a file's
  // own title names the whole file, not the track).
  std::vector<TrackNames> file_tags;
  for (size_t k = 0; k < files.size(); ++k)
    file_tags.push_back(used[k] ? audio::ReadTagNames(files[k]) : TrackNames{});
  for (size_t k = 0; k < n; ++k) {
    const TrackNames& tags = file_tags[sheet->tracks[k].Index01().file];
    TrackNames& names = out.parts[k].names;
    if (names.artist.empty()) names.artist = tags.artist;
    if (names.album.empty()) names.album = tags.album;
  }

  // Each track as the build will take it: its own length held to the limit.
  for (size_t k = 0; k < n; ++k) {
    const int code =
        audio::CheckTrack(io, exe_data_enable, import, out.paths[k], nullptr, out.parts[k].span);
    if (code != audio::kWave48 && code != audio::kWave441) {
      const audio::CueTrack& t = sheet->tracks[k];
      return refuse(t.line, line_text(t.line), Msg::CueFileUnusable,
                    text::WaveAddMessage(code, exe_data_enable, out.paths[k], lang));
    }
  }
  return true;
}

}  // namespace brisalto::app
