// The one thin file layer of the core. Every read, write, open, seek and close of a
// file the program produces or consumes goes through `File`, which counts the calls in
// its `Io`, so tests can make the Nth call of a kind fail the way a real disk does
// (EIO, ENOSPC, a short write).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brisalto::platform {

enum class IoOp { Open = 0, Read, Write, Seek, Close };
enum class FaultKind {
  Eio,      // the call fails with EIO
  NoSpace,  // the call fails with ENOSPC (writes)
  Short,    // a write stores only half of its bytes and then fails; a read returns half
};

class Io {
 public:
  // Makes the nth call of `op` from now on (1 = the next one) fail with `kind`.
  void InjectFault(IoOp op, long nth, FaultKind kind = FaultKind::Eio);
  void ClearFaults();
  long Calls(IoOp op) const { return calls_[static_cast<int>(op)]; }
  // Whether a fault is planned: the calls must then come in their one order, on one thread.
  bool FaultsPlanned() const { return !plans_.empty(); }

  // Counts one call of `op` and tells whether it is to fail and how.
  bool Fault(IoOp op, FaultKind& kind);

 private:
  struct Plan {
    IoOp op;
    long at;  // absolute call number
    FaultKind kind;
  };
  long calls_[5] = {0, 0, 0, 0, 0};
  std::vector<Plan> plans_;
};

enum class OpenMode {
  Read,             // existing file, read only
  Write,            // create or truncate a regular file, write only; a symbolic link is
                    // refused, never followed
  ReadWrite,        // existing file, read and write in place; a symbolic link is refused
  CreateExclusive,  // create a new file, fail if it exists (O_EXCL)
};

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Opens `path`; false when that fails (errno-like code in Error()).
  bool Open(Io& io, const std::string& path, OpenMode mode);
  bool IsOpen() const { return fd_ >= 0; }

  // Reads up to n bytes, retrying short reads: the count is below n only at the end of
  // the file. -1 on a read error, which is never reported as the end of the data.
  long long Read(void* buf, size_t n);
  // Writes all n bytes or fails.
  bool Write(const void* buf, size_t n);
  bool Seek(uint64_t offset);
  // Current size of the open file, -1 on error.
  long long Size() const;
  // The offset the next read or write starts at, -1 on error.
  long long Position() const;
  // Closes the file; false when the close reported an error (data may be lost).
  bool Close();
  int Error() const { return error_; }
  // Takes an exclusive advisory lock (flock) on the open file, which tells the other
  // running copies of the program that the file is in use; it lasts until the descriptor
  // is closed. With `wait` false it fails at once when another holds the file.
  bool Lock(bool wait);
  // True when `path` still names the file this descriptor has open (same device and
  // inode, the last component not followed).
  bool IsAt(const std::string& path) const;

 private:
  Io* io_ = nullptr;
  int fd_ = -1;
  int error_ = 0;
};

// Writes a whole file, checking every call; false on any error.
bool WriteWholeFile(Io& io, const std::string& path, const void* data, size_t size);

}  // namespace brisalto::platform
