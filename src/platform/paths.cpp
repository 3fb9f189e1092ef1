#include "platform/paths.h"

#include <sys/stat.h>

#include <vector>

#include "text/messages.h"

namespace brisalto::platform {

std::string EnsureTrailingSlash(const std::string& path) {
  if (path.empty()) return "/";
  if (path.back() == '/') return path;
  return path + "/";
}

int CreateFolderPath(const std::string& path) {
  if (!platform::IsFullPath(path) || path.size() < 2 || !PathFits(path)) return 1;
  // The index runs one past the end so the last component is made too: "/a/b" yields "/a" at 2 and
  // "/a/b" at 4.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    if (prefix.empty() || prefix.back() == '/') continue;  // doubled slashes
    if (platform::IsDirectory(prefix)) continue;
    // A failed mkdir still counts as success if the folder exists by now, for instance made by
    // another process.
    if (!platform::MakeDir(prefix) && !platform::IsDirectory(prefix)) return 1;
  }
  return 0;
}

bool EnsureFolder(const std::string& folder) {
  if (folder.size() <= 1) return true;
  // Drops the last character unchecked, so `folder` must end in "/".
  const std::string bare = folder.substr(0, folder.size() - 1);
  if (!platform::IsDirectory(bare)) CreateFolderPath(bare);
  return platform::IsDirectory(bare);
}

bool IsListedIn(const std::string& file, const std::string& folder,
                const std::function<bool(const std::string& name)>& deletes) {
  struct stat target;
  if (::stat(file.c_str(), &target) != 0) return false;
  const auto same = [&target](const struct stat& st) {
    return st.st_dev == target.st_dev && st.st_ino == target.st_ino;
  };
  std::vector<platform::DirEntry> entries;
  platform::ListFolder(folder, "*.*", platform::kListAll, entries);
  const std::string prefix = EnsureTrailingSlash(folder);
  for (const auto& e : entries) {
    if (!deletes(e.name)) continue;
    const std::string entry = prefix + e.name;
    struct stat st;
    if (::lstat(entry.c_str(), &st) == 0 && same(st)) return true;
    if (::stat(entry.c_str(), &st) == 0 && same(st)) return true;
  }
  return false;
}

bool DeleteListedFiles(const std::string& folder, const std::vector<platform::DirEntry>& entries,
                       platform::Prompter& prompter) {
  using text::Msg;
  // Stops at the first failure; entries deleted before it stay deleted.
  for (const auto& e : entries) {
    const std::string full = folder + e.name;
    if (e.is_dir) {
      prompter.Show(platform::Caption::Error,
                    text::Fill(text::Text(Msg::EntryIsFolder, prompter.language()), {full}));
      return false;
    }
    if (e.read_only) platform::ClearReadOnly(full);
    if (!platform::DeleteFile(full)) {
      prompter.Show(platform::Caption::Error,
                    text::Fill(text::Text(Msg::CannotDeleteFile, prompter.language()), {full}));
      return false;
    }
  }
  return true;
}

}  // namespace brisalto::platform
