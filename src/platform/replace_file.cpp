#include "platform/replace_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brisalto::platform {

namespace {

// The data on the disk before the file gets its name, so that a crash never leaves a
// short file under it; `mode` (unless -1) becomes the file's permission bits.
bool SyncFile(const std::string& path, int mode = -1) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = mode < 0 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  return ok;
}

bool TryWrite(Io& io, const std::string& tmp, std::span<const uint8_t> bytes, int mode) {
  File file;
  if (!file.Open(io, tmp, OpenMode::CreateExclusive)) {
    if (file.Error() != EEXIST) return false;
    if (::unlink(tmp.c_str()) != 0) return false;
    if (!file.Open(io, tmp, OpenMode::CreateExclusive)) return false;
  }
  const bool written = bytes.empty() || file.Write(bytes.data(), bytes.size());
  const bool closed = file.Close();
  return written && closed && SyncFile(tmp, mode);
}

}  // namespace

bool WriteTemporaryFile(Io& io, const std::string& tmp, std::span<const uint8_t> bytes, int mode) {
  if (TryWrite(io, tmp, bytes, mode)) return true;
  ::unlink(tmp.c_str());
  return false;
}

std::string TemporaryNameFor(const std::string& path) {
  // One name per process: two programs saving the same file at once never write into
  // each other's temporary.
  return path + "." + std::to_string(::getpid()) + ".part";
}

bool ReplaceFile(Io& io, const std::string& path, std::span<const uint8_t> bytes) {
  // The old file as the user left it: one they may not write stays (as it did when it
  // was rewritten in place), and the new one keeps its permissions.
  int mode = -1;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    // Only a file is replaced: a link, a device or a folder under the name is not ours to
    // take away, and a link is never written through either.
    if (!S_ISREG(st.st_mode)) {
      errno = EEXIST;
      return false;
    }
    if (::access(path.c_str(), W_OK) != 0) return false;
    mode = static_cast<int>(st.st_mode & 07777);
  } else if (errno != ENOENT) {
    return false;
  }
  const std::string tmp = TemporaryNameFor(path);
  if (!WriteTemporaryFile(io, tmp, bytes, mode)) return false;
  if (::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

}  // namespace brisalto::platform
