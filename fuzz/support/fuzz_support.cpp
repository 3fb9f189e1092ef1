#include "support/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

void Scratch::Clear() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(path_, ec)) {
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(e.path(), ec);
  }
}

std::string Scratch::Folder(const std::string& name) {
  std::error_code ec;
  fs::create_directories(path_ + name, ec);
  return path_ + name + "/";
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
