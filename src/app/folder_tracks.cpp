/*
 * Lists a folder's track files by filtering the directory entries by name, sorting the bare names
 * and then putting the folder in front.
 */
#include "app/folder_tracks.h"

#include "audio/import.h"
#include "platform/fs.h"
#include "platform/natural_order.h"
#include "platform/paths.h"

namespace brisalto::app {

bool IsFolderTrackName(const std::string& name, bool import) {
  if (name.empty() || name[0] == '.') return false;
  return import ? audio::IsImportName(name) : platform::MatchMask(name, "*.wav");
}

bool FolderTracks(const std::string& folder, bool import, std::vector<std::string>& out) {
  std::vector<platform::DirEntry> entries;
  // The mask lets all names through, leaving the choice to IsFolderTrackName.
  if (!platform::ListFolder(folder, "*", platform::kListFiles, entries)) return false;
  std::vector<std::string> names;
  for (const platform::DirEntry& e : entries)
    if (e.regular && IsFolderTrackName(e.name, import)) names.push_back(e.name);
  platform::SortNatural(names);
  const std::string base = platform::EnsureTrailingSlash(folder);
  // Entries already in `out` stay in front; only this folder's names are sorted.
  for (const std::string& name : names) out.push_back(base + name);
  return true;
}

}  // namespace brisalto::app
