// File-system queries and changes in place of the Windows directory services.
// Paths are UTF-8; folders the program keeps end with "/".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brisalto::platform {

// A full path is an absolute one ("/…"), the counterpart of "X:\…".
bool IsFullPath(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);
// True when the path names anything; a last component with DOS wildcards (* ?) matches
// any entry of its folder, as a platform file search would.
bool AnyMatch(const std::string& path);
// True when both paths name existing folders and they are one and the same folder
// (same device and inode), however each is spelled ("./", "..", links, case).
bool SameFolder(const std::string& a, const std::string& b);
// The full 64-bit size of the file, taken from its directory entry.
std::optional<uint64_t> FileSize(const std::string& path);

struct DirEntry {
  std::string name;
  bool is_dir = false;
  bool read_only = false;
  bool hidden = false;      // a name beginning with "."
  bool regular = false;     // a regular file (links followed)
  bool executable = false;  // a regular file with an execute bit
  uint64_t size = 0;
};

enum ListFilter : unsigned {
  kListFiles = 1,
  kListDirs = 2,
  kListHidden = 4,
  kListAll = kListFiles | kListDirs | kListHidden,
};

// DOS-style mask match ignoring ASCII case: "*" any run, "?" one character; "*.*"
// matches every name, with or without a dot.
bool MatchMask(const std::string& name, const std::string& mask);

// Lists `folder` (with or without a trailing "/"), entries sorted by name, "." and ".."
// left out. False when the folder cannot be read.
bool ListFolder(const std::string& folder, const std::string& mask, unsigned filter,
                std::vector<DirEntry>& out);

// Makes the entry itself writable for its owner; a symbolic link is left as it is (nothing
// is changed through it).
bool ClearReadOnly(const std::string& path);
// Removes the entry itself; a symbolic link goes, not what it points to.
bool DeleteFile(const std::string& path);
// Deletes the regular file `path` when no running process holds an advisory lock
// (File::Lock) on it; a link, a file in use or one that cannot be opened is kept.
// True when the file was deleted.
bool DeleteIfUnlocked(const std::string& path);
bool MakeDir(const std::string& path);

// "/" then the mount points of real file systems (pseudo file systems left out).
std::vector<std::string> DriveList();

// The file name part of a path and the folder part (ending in "/").
std::string BaseName(const std::string& path);
std::string DirName(const std::string& path);

}  // namespace brisalto::platform
