// Path helpers shared by the build, the extraction and the browsers, and the removal of
// earlier output from the output folder before a build.
#pragma once

#include <climits>
#include <cstddef>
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

// Deletes the listed entries of `folder` (ending with "/") once the user agreed, a
// read-only file made writable first. Stops at an entry that is a folder or a file that
// cannot be deleted, with its message; false then.
bool DeleteListedFiles(const std::string& folder, const std::vector<platform::DirEntry>& entries,
                       platform::Prompter& prompter);

enum class Prepare { Continue, Stop };

// Deletes every *.VOB, *.IFO and *.BUP entry (case ignored) of `output_folder` (ending
// with "/") after asking; stops at a folder with such a name or a file that cannot be
// deleted, with its message.
Prepare PrepareOutputFolder(const std::string& output_folder, platform::Prompter& prompter);

// True when the name's extension is one of the three (case ignored).
bool IsOldOutputName(const std::string& name);

// True when `file` is itself one of the entries PrepareOutputFolder would delete from
// `output_folder`: the same device and inode as such an entry or as what the entry links
// to, whatever the names (a symbolic link, a hard link, another spelling of the path).
bool IsOldOutputOf(const std::string& file, const std::string& output_folder);

}  // namespace brisalto::platform
