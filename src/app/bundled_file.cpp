#include "app/bundled_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/replace_file.h"

namespace brisalto::app {

namespace {

// lstat: the path itself, a link not followed. False only when nothing is there.
bool NamesAnything(const std::string& path, bool& error) {
  struct stat st;
  error = false;
  if (::lstat(path.c_str(), &st) == 0) return true;
  error = errno != ENOENT;
  return false;
}

// Gives `from` the name `to` unless `to` exists; EEXIST in errno when it does.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails on an existing name just the same.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

BundledResult EnsureBundledFile(platform::Io& io, const std::string& path,
                                std::span<const uint8_t> bytes) {
  bool error = false;
  if (NamesAnything(path, error)) return BundledResult::Present;
  if (error) return BundledResult::Failed;
  const std::string tmp = path + ".part";
  // The temporary goes first, so that a crash never leaves a short README.HTM that
  // would then count as present for good.
  if (!platform::WriteTemporaryFile(io, tmp, bytes)) return BundledResult::Failed;
  if (RenameNoReplace(tmp, path)) return BundledResult::Written;
  const bool appeared = errno == EEXIST;
  ::unlink(tmp.c_str());
  return appeared ? BundledResult::Present : BundledResult::Failed;
}

bool EnsureBundledFiles(platform::Io& io, const std::string& folder,
                        std::span<const BundledFile> files) {
  bool all = true;
  for (const BundledFile& f : files) {
    const std::string path = folder + std::string(f.path);
    // Each folder on the way is made when missing and must be a real folder, not a link.
    bool folders_ok = true;
    for (size_t slash = f.path.find('/'); slash != std::string_view::npos;
         slash = f.path.find('/', slash + 1)) {
      const std::string sub = folder + std::string(f.path.substr(0, slash));
      if (::mkdir(sub.c_str(), 0700) != 0 && errno != EEXIST) {
        folders_ok = false;
        break;
      }
      struct stat st;
      if (::lstat(sub.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        folders_ok = false;
        break;
      }
    }
    if (!folders_ok || EnsureBundledFile(io, path, f.bytes) == BundledResult::Failed) all = false;
  }
  return all;
}

}  // namespace brisalto::app
