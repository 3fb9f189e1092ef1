#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace brisalto::platform {

FolderLock::Result FolderLock::Lock(const std::string& folder) {
  Release();
  // The folder itself, never a file a link would lead to; a name ending in "/" is the
  // folder it names, however it is spelt, so every spelling shares one lock.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Result::Unlocked;
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) {
    fd_ = fd;
    return Result::Held;
  }
  const bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  return busy ? Result::Busy : Result::Unlocked;
}

void FolderLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace brisalto::platform
