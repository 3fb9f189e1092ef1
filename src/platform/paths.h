// Path helpers shared by the build, the extraction and the browsers.
#pragma once

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/prompter.h"

namespace brisalto::platform {

// The longest path the platform takes, in bytes: PATH_MAX counts the terminating zero.
// A path is never cut to fit; a longer one is refused as a whole.
inline constexpr size_t kMaxPathBytes = PATH_MAX - 1;

// Whether the platform takes `path` (at most kMaxPathBytes bytes).
inline bool PathFits(const std::string& path) { return path.size() <= kMaxPathBytes; }

// An empty path becomes "/"; otherwise "/" is appended unless the path already ends
// with one.
std::string EnsureTrailingSlash(const std::string& path);

// Creates the missing levels of a full path one by one. 1 when the path is not a full
// path, is the root itself or is too long for the platform (then nothing is created), or
// when a level can be neither found nor created; 0 when the whole path exists as a folder
// at the end.
int CreateFolderPath(const std::string& path);

// Makes the output folder `folder` (a full path ending with "/") exist, creating its
// missing levels; false when it is not a folder afterwards. The root always exists.
bool EnsureFolder(const std::string& folder);

// True when `file` is itself one of the entries of `folder` whose name `deletes` takes:
// the same device and inode as such an entry or as what the entry links to, whatever the
// names (a symbolic link, a hard link, another spelling of the path). What the folder
// preparation of a run must not delete, as it is an input of that run.
bool IsListedIn(const std::string& file, const std::string& folder,
                const std::function<bool(const std::string& name)>& deletes);

// Deletes the listed entries of `folder` (ending with "/") once the user agreed, a
// read-only file made writable first. Stops at an entry that is a folder or a file that
// cannot be deleted, with its message; false then.
bool DeleteListedFiles(const std::string& folder, const std::vector<platform::DirEntry>& entries,
                       platform::Prompter& prompter);

}  // namespace brisalto::platform
