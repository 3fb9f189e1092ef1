// The files the program carries inside itself and puts into the program folder when they
// are missing there: the help document README.HTM with its pictures under help/, and the
// start-up picture LOGO.BMP. A file the user has put there (or replaced, or deleted and
// replaced by a link) is never touched.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace brisalto::app {

struct BundledFile {
  std::string_view path;  // relative to the program folder: "README.HTM", "help/…png"
  std::span<const uint8_t> bytes;
};

enum class BundledResult {
  Present,  // the path already names something (a file, a folder, a link): left alone
  Written,  // the bytes were written there
  Failed,   // it could not be written; nothing is left at the path
};

// Writes `bytes` to `path` unless the path names anything already, a dangling symbolic
// link included. The bytes go to a temporary file beside it first (created exclusively,
// so never through a link), are flushed to the disk, and only then get the name, without
// replacing whatever may have appeared there meanwhile: a reader sees the whole file or
// none. Every read, write and close goes through `io`.
BundledResult EnsureBundledFile(platform::Io& io, const std::string& path,
                                std::span<const uint8_t> bytes);

// EnsureBundledFile for each of `files` under `folder` (ending with "/"), making the
// sub-folders their paths name (a sub-folder that is a link is not written into). True
// when every file is there afterwards.
bool EnsureBundledFiles(platform::Io& io, const std::string& folder,
                        std::span<const BundledFile> files);

// The files built into the program (README.HTM, help/*.png, LOGO.BMP), in the library
// brisalto_bundled, generated at build time from src/resources/.
std::span<const BundledFile> BundledFiles();
// One of them by its relative path; empty bytes when there is none of that name (in
// brisalto_bundled too).
std::span<const uint8_t> FindBundledFile(std::string_view path);

}  // namespace brisalto::app
