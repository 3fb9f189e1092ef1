// What happens to a volume's earlier output before a build: the *.VOB, *.IFO and *.BUP
// files of the output folder are deleted once the user agrees, and an input that is one of
// them is caught before anything is deleted.
#pragma once

#include <string>
#include <vector>

#include "platform/prompter.h"

namespace brisalto::app {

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

// The first of `inputs` that IsOldOutputOf finds in `output_folder`, or empty.
std::string InputAmongOldOutput(const std::vector<std::string>& inputs,
                                const std::string& output_folder);

}  // namespace brisalto::app
