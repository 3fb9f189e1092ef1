// Files that readers must see whole or not at all (the settings file, a schedule file,
// the files the program puts into its folder): the bytes go to a temporary file in the
// same folder first, are flushed to the disk, and only then get their name.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/file.h"

namespace brisalto::platform {

// Writes `bytes` to the new file `tmp` (created exclusively, so never through a link; a
// name left there by an earlier run, or a link someone put there, is removed first and
// whatever it pointed to stays) and flushes it to the disk. On failure nothing is left at
// `tmp`. `mode`, unless -1, becomes its permission bits. Every open, write and close goes
// through `io`.
bool WriteTemporaryFile(Io& io, const std::string& tmp, std::span<const uint8_t> bytes,
                        int mode = -1);

// The temporary name beside `path` that this process uses for it.
std::string TemporaryNameFor(const std::string& path);

// Replaces `path` (or creates it) with `bytes` in one rename: a reader sees the old file
// or the new one, never a part. A failed write leaves the old file as it was; so does a
// refusal when the old file is one this process may not write. The new file keeps the
// old one's permissions. Anything at `path` but a file (a symbolic link, a device, a
// folder) is left alone and the write refused: never written through, never replaced.
bool ReplaceFile(Io& io, const std::string& path, std::span<const uint8_t> bytes);

}  // namespace brisalto::platform
