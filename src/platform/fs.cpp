#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace brisalto::platform {

bool IsFullPath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool AnyMatch(const std::string& path) {
  std::string base = BaseName(path);
  if (base.find_first_of("*?") == std::string::npos) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
  }
  std::string dir = DirName(path);
  std::vector<DirEntry> entries;
  return ListFolder(dir.empty() ? "." : dir, base, kListAll, entries) && !entries.empty();
}

bool SameFolder(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return S_ISDIR(sa.st_mode) && S_ISDIR(sb.st_mode) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

static bool MatchFrom(const char* n, const char* m) {
  // Iterative wildcard match with one backtrack point, linear in practice.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*m == '*') {
      star = m++;
      resume = n;
    } else if (*m == '?' || (*m && Lower(*m) == Lower(*n))) {
      ++m;
      ++n;
    } else if (star) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*m == '*' || *m == '.') {
    // A trailing ".*" or "." matches a name without extension, as DOS masks do.
    if (*m == '.' && m[1] != '*' && m[1] != '\0') return false;
    ++m;
  }
  return *m == '\0';
}

bool MatchMask(const std::string& name, const std::string& mask) {
  if (mask == "*.*" || mask == "*") return true;
  return MatchFrom(name.c_str(), mask.c_str());
}

bool ListFolder(const std::string& folder, const std::string& mask, unsigned filter,
                std::vector<DirEntry>& out) {
  out.clear();
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return false;
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchMask(name, mask)) continue;
    DirEntry entry;
    entry.name = name;
    entry.hidden = name[0] == '.';
    struct stat st;
    if (::stat((prefix + name).c_str(), &st) != 0) {
      if (::lstat((prefix + name).c_str(), &st) != 0) continue;
    }
    entry.is_dir = S_ISDIR(st.st_mode);
    entry.read_only = (st.st_mode & S_IWUSR) == 0;
    entry.regular = S_ISREG(st.st_mode);
    entry.executable = entry.regular && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    entry.size = static_cast<uint64_t>(st.st_size);
    if (entry.hidden && !(filter & kListHidden)) continue;
    if (entry.is_dir ? !(filter & kListDirs) : !(filter & kListFiles)) continue;
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return true;
}

bool ClearReadOnly(const std::string& path) {
  // The folder entry itself: a symbolic link has no read-only attribute of its own, and
  // the file it points to is no business of the folder's clean-up.
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR)) return true;
  // AT_SYMLINK_NOFOLLOW: should the entry turn into a link meanwhile, the change fails
  // instead of reaching the link's target (the deletion that follows needs no write bit).
  return ::fchmodat(AT_FDCWD, path.c_str(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) ==
         0;
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool DeleteIfUnlocked(const std::string& path) {
  // Non-blocking, so that a FIFO of that name cannot hold the start-up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held, named;
  bool deleted = false;
  // The lock is taken before the name is checked again: a copy that lost its name to
  // another clean-up in between is never taken for the file now under that name.
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
      named.st_ino == held.st_ino)
    deleted = ::unlink(path.c_str()) == 0;
  ::close(fd);
  return deleted;
}

bool MakeDir(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

std::vector<std::string> DriveList() {
  static const std::set<std::string> kPseudo = {
      "proc",       "sysfs",    "devtmpfs",  "devpts",      "cgroup",      "cgroup2",
      "securityfs", "pstore",   "debugfs",   "tracefs",     "configfs",    "mqueue",
      "hugetlbfs",  "fusectl",  "bpf",       "autofs",      "binfmt_misc", "rpc_pipefs",
      "nsfs",       "efivarfs", "selinuxfs", "overlay_proc"};
  std::vector<std::string> drives = {"/"};
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream in(line);
    std::string dev, dir, type;
    if (!(in >> dev >> dir >> type)) continue;
    if (kPseudo.count(type) || dir == "/") continue;
    // The system's own memory file systems (/run, /dev/shm, /sys/fs/cgroup) are no drives.
    if (type == "tmpfs" && (dir.rfind("/run", 0) == 0 || dir.rfind("/dev/", 0) == 0 ||
                            dir.rfind("/sys/", 0) == 0 || dir.rfind("/proc/", 0) == 0))
      continue;
    // Mount points escape spaces as \040.
    std::string unescaped;
    for (size_t i = 0; i < dir.size(); ++i) {
      if (dir[i] == '\\' && i + 3 < dir.size()) {
        int v = 0;
        if (std::sscanf(dir.c_str() + i + 1, "%3o", &v) == 1) {
          unescaped += static_cast<char>(v);
          i += 3;
          continue;
        }
      }
      unescaped += dir[i];
    }
    if (unescaped.back() != '/') unescaped += '/';
    if (std::find(drives.begin(), drives.end(), unescaped) == drives.end())
      drives.push_back(unescaped);
  }
  return drives;
}

}  // namespace brisalto::platform
