#include "support/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

namespace brisalto::fuzz {

namespace fs = std::filesystem;

Scratch& Scratch::Get() {
  static Scratch scratch;
  return scratch;
}

Scratch::Scratch() {
  std::error_code ec;
  std::string base = "/dev/shm";
  if (!fs::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0)
    base = fs::temp_directory_path(ec).string();
  std::string templ = base + "/brisalto-fuzz-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = std::string(buf.data()) + "/";
}

Scratch::~Scratch() {
  std::error_code ec;
  Clear();
  fs::remove(path_, ec);
}

namespace {

// Removes everything inside the open folder `dir`, which stays. Before each input, so it
// works on descriptors and the entry types the listing gives, without a path walk or a
// stat per entry. A folder a target left read-only is made writable first.
void EmptyFolder(int dir) {
  const int listing = ::dup(dir);
  if (listing < 0) return;
  DIR* d = ::fdopendir(listing);
  if (!d) {
    ::close(listing);
    return;
  }
  // Names first: what a listing returns once its entries change is unspecified.
  std::vector<std::pair<std::string, bool>> entries;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    bool folder = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st;
      folder = ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    entries.emplace_back(std::string(name), folder);
  }
  ::closedir(d);
  for (const auto& [name, folder] : entries) {
    if (!folder) {
      ::unlinkat(dir, name.c_str(), 0);
      continue;
    }
    ::fchmodat(dir, name.c_str(), 0700, 0);
    const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) {
      EmptyFolder(sub);
      ::close(sub);
    }
    ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

void Scratch::Clear() {
  const int dir = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  EmptyFolder(dir);
  ::close(dir);
}

std::string Scratch::Folder(const std::string& name) {
  const std::string path = path_ + name;
  // Most are one level below the scratch folder, made once per input.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    std::error_code ec;
    fs::create_directories(path, ec);
  }
  return path + "/";
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  size_t done = 0;
  while (done < size) {
    ssize_t w = ::write(fd, data + done, size - done);
    if (w <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    done += static_cast<size_t>(w);
  }
  ::close(fd);
}

void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  WriteFile(path, bytes.data(), bytes.size());
}

void Resize(const std::string& path, uint64_t size) {
  if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

}  // namespace brisalto::fuzz
