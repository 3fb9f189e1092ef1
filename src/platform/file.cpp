#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace brisalto::platform {

void Io::InjectFault(IoOp op, long nth, FaultKind kind) {
  plans_.push_back({op, calls_[static_cast<int>(op)] + nth, kind});
}

void Io::ClearFaults() { plans_.clear(); }

bool Io::Fault(IoOp op, FaultKind& kind) {
  long n = ++calls_[static_cast<int>(op)];
  for (const Plan& p : plans_) {
    if (p.op == op && p.at == n) {
      kind = p.kind;
      return true;
    }
  }
  return false;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept : io_(other.io_), fd_(other.fd_), error_(other.error_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    io_ = other.io_;
    fd_ = other.fd_;
    error_ = other.error_;
    other.fd_ = -1;
  }
  return *this;
}

static int FaultErrno(FaultKind kind) { return kind == FaultKind::NoSpace ? ENOSPC : EIO; }

// A file opened for writing is emptied only when it is a regular file: a device, a
// FIFO or a socket found under an output name is refused, never written to.
static bool TruncateRegular(int fd, int& error) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = errno;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
    return false;
  }
  // A file that is empty already (one just created) is not truncated: on ext4 a
  // truncation to zero marks the file as replaced, and its close then starts writing it
  // back at once, which costs a build a flush of every VOB file it closes.
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0 ||
      (st.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
    error = errno;
    return false;
  }
  return true;
}

bool File::Open(Io& io, const std::string& path, OpenMode mode) {
  if (fd_ >= 0) Close();
  io_ = &io;
  error_ = 0;
  FaultKind kind;
  if (io.Fault(IoOp::Open, kind)) {
    error_ = FaultErrno(kind);
    return false;
  }
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read:
      flags |= O_RDONLY;
      break;
    case OpenMode::Write:
      // No O_TRUNC here: what is found under the name is truncated only once it is known
      // to be a regular file. O_NONBLOCK keeps a FIFO without a reader from holding the
      // open; it has no effect on a regular file and is cleared below.
      flags |= O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK;
      break;
    case OpenMode::ReadWrite:
      flags |= O_RDWR | O_NOFOLLOW;
      break;
    case OpenMode::CreateExclusive:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
  }
  // Input is taken only from a regular file: a FIFO, a terminal or a device such as
  // /dev/zero would block the open or the reads, or never end. O_NONBLOCK keeps the open
  // of a FIFO from waiting for a writer; it is cleared once the file is known regular.
  if (mode == OpenMode::Read) flags |= O_NONBLOCK;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  if (mode == OpenMode::Read) {
    struct stat st;
    int refused = 0;
    if (::fstat(fd, &st) != 0)
      refused = errno;
    else if (S_ISDIR(st.st_mode))
      refused = EISDIR;
    else if (!S_ISREG(st.st_mode))
      refused = EINVAL;
    else if (int status = ::fcntl(fd, F_GETFL);
             status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
      refused = errno;
    if (refused != 0) {
      ::close(fd);
      error_ = refused;
      return false;
    }
  }
  if (mode == OpenMode::Write && !TruncateRegular(fd, error_)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

long long File::Read(void* buf, size_t n) {
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
  FaultKind kind;
  if (io_->Fault(IoOp::Read, kind)) {
    if (kind != FaultKind::Short) {
      error_ = FaultErrno(kind);
      return -1;
    }
    n /= 2;
  }
  auto* p = static_cast<uint8_t*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::read(fd_, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return -1;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<long long>(done);
}

bool File::Write(const void* buf, size_t n) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  FaultKind kind;
  bool fault = io_->Fault(IoOp::Write, kind);
  size_t limit = n;
  if (fault) {
    if (kind != FaultKind::Short) {
      error_ = FaultErrno(kind);
      return false;
    }
    limit = n / 2;
  }
  const auto* p = static_cast<const uint8_t*>(buf);
  size_t done = 0;
  while (done < limit) {
    ssize_t w = ::write(fd_, p + done, limit - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  if (fault) {
    error_ = ENOSPC;
    return false;
  }
  return true;
}

bool File::Seek(uint64_t offset) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  FaultKind kind;
  if (io_->Fault(IoOp::Seek, kind)) {
    error_ = FaultErrno(kind);
    return false;
  }
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error_ = errno;
    return false;
  }
  return true;
}

long long File::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

long long File::Position() const {
  if (fd_ < 0) return -1;
  return static_cast<long long>(::lseek(fd_, 0, SEEK_CUR));
}

bool File::Lock(bool wait) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) error_ = errno;
  return rc == 0;
}

bool File::IsAt(const std::string& path) const {
  struct stat mine, named;
  return fd_ >= 0 && ::fstat(fd_, &mine) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

bool File::Close() {
  if (fd_ < 0) return true;
  int fd = fd_;
  fd_ = -1;
  FaultKind kind;
  if (io_->Fault(IoOp::Close, kind)) {
    ::close(fd);
    error_ = FaultErrno(kind);
    return false;
  }
  if (::close(fd) != 0 && errno != EINTR) {
    error_ = errno;
    return false;
  }
  return true;
}

bool WriteWholeFile(Io& io, const std::string& path, const void* data, size_t size) {
  File f;
  if (!f.Open(io, path, OpenMode::Write)) return false;
  bool ok = f.Write(data, size);
  return f.Close() && ok;
}

}  // namespace brisalto::platform
