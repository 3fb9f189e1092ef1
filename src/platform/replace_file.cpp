#include "platform/replace_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace brisalto::platform {

namespace {

// The data on the disk before the file gets its name, so that a crash never leaves a
// short file under it.
bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool TryWrite(Io& io, const std::string& tmp, std::span<const uint8_t> bytes) {
  File file;
  if (!file.Open(io, tmp, OpenMode::CreateExclusive)) {
    if (file.Error() != EEXIST) return false;
    if (::unlink(tmp.c_str()) != 0) return false;
    if (!file.Open(io, tmp, OpenMode::CreateExclusive)) return false;
  }
  const bool written = bytes.empty() || file.Write(bytes.data(), bytes.size());
  const bool closed = file.Close();
  return written && closed && SyncFile(tmp);
}

}  // namespace

bool WriteTemporaryFile(Io& io, const std::string& tmp, std::span<const uint8_t> bytes) {
  if (TryWrite(io, tmp, bytes)) return true;
  ::unlink(tmp.c_str());
  return false;
}

std::string TemporaryNameFor(const std::string& path) {
  // One name per process: two programs saving the same file at once never write into
  // each other's temporary.
  return path + "." + std::to_string(::getpid()) + ".part";
}

bool ReplaceFile(Io& io, const std::string& path, std::span<const uint8_t> bytes) {
  const std::string tmp = TemporaryNameFor(path);
  if (!WriteTemporaryFile(io, tmp, bytes)) return false;
  if (::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

}  // namespace brisalto::platform
