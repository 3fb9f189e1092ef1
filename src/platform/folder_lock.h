// One build or extraction per output folder at a time: an exclusive advisory lock on the
// opened folder, held for the run. Runs into other folders are not held up by it.
#pragma once

#include <string>

namespace brisalto::platform {

class FolderLock {
 public:
  enum class Result {
    Held,      // this run has the folder to itself until the lock goes
    Busy,      // another run (another program, another window) holds it
    Unlocked,  // the folder cannot be locked here (no read access, no locks on its file
               // system): the run goes on as it did before locks existed
  };

  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock on `folder` (an existing folder) without waiting.
  Result Lock(const std::string& folder);
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace brisalto::platform
