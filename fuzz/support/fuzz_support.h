// What the fuzz targets share: a scratch folder of the process for the files a target
// writes from its input, and a reader of the option bytes at the front of an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace brisalto::fuzz {

// A folder of this process (in /dev/shm when it can, else the temporary folder),
// emptied by Clear() before each input and removed at exit. path() ends with "/".
class Scratch {
 public:
  static Scratch& Get();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }
  // Removes everything inside the folder (and makes it writable again).
  void Clear();
  // A sub-folder, created when missing; ends with "/".
  std::string Folder(const std::string& name);

 private:
  Scratch();
  ~Scratch();
  std::string path_;
};

// Writes the bytes as the whole file; aborts when that fails (the harness, not the code
// under test, is broken then).
void WriteFile(const std::string& path, std::span<const uint8_t> bytes);
void WriteFile(const std::string& path, const uint8_t* data, size_t size);
// Makes the file `size` bytes long (a sparse tail when it grows).
void Resize(const std::string& path, uint64_t size);

// Option bytes taken from the front of an input; past the end they read as 0.
class Options {
 public:
  Options(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Be16() {
    uint16_t hi = Byte();
    return static_cast<uint16_t>(hi << 8 | Byte());
  }
  // What follows the option bytes taken so far.
  std::span<const uint8_t> Rest() const {
    return at_ < size_ ? std::span<const uint8_t>(data_ + at_, size_ - at_)
                       : std::span<const uint8_t>();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace brisalto::fuzz
