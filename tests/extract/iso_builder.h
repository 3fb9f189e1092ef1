// A small ISO 9660 image for the disc-image reader: the primary volume descriptor at
// sector 16, the terminator at 17, the root directory at 18, the VIDEO_TS directory at 19
// and the files from sector 20 on, each starting on a sector of its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/endian.h"

namespace brisalto::testing {

struct IsoEntry {
  std::string name;  // as the directory spells it ("VTS_01_0.IFO;1")
  std::vector<uint8_t> bytes;
};

constexpr size_t kIsoPvd = 16 * 2048;
constexpr size_t kIsoRoot = 18 * 2048;
constexpr size_t kIsoVideoTs = 19 * 2048;
// The first file's record in the VIDEO_TS directory (after "." and "..").
constexpr size_t kIsoFirstRecord = kIsoVideoTs + 2 * 34;

inline void PutBoth32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  PutLe32(b.data(), at, v);
  PutBe32(b.data(), at + 4, v);
}

// A directory record at `at`; gives its length.
inline size_t PutRecord(std::vector<uint8_t>& b, size_t at, const std::string& name,
                        uint32_t sector, uint32_t size, bool directory) {
  const size_t name_len = name.empty() ? 1 : name.size();
  const size_t len = 33 + name_len + (name_len % 2 == 0 ? 1 : 0);
  b[at] = static_cast<uint8_t>(len);
  PutBoth32(b, at + 2, sector);
  PutBoth32(b, at + 10, size);
  b[at + 25] = directory ? 0x02 : 0x00;
  b[at + 32] = static_cast<uint8_t>(name_len);
  for (size_t i = 0; i < name.size(); ++i) b[at + 33 + i] = static_cast<uint8_t>(name[i]);
  return len;
}

inline std::vector<uint8_t> MakeIso(const std::vector<IsoEntry>& files,
                                    const std::string& folder = "VIDEO_TS") {
  size_t sectors = 20;
  std::vector<uint32_t> starts;
  for (const IsoEntry& f : files) {
    starts.push_back(static_cast<uint32_t>(sectors));
    sectors += (f.bytes.size() + 2047) / 2048 + (f.bytes.empty() ? 1 : 0);
  }
  std::vector<uint8_t> b(sectors * 2048, 0);
  b[kIsoPvd] = 1;
  std::copy_n("CD001", 5, b.begin() + kIsoPvd + 1);
  b[kIsoPvd + 6] = 1;
  PutLe16(b.data(), kIsoPvd + 128, 2048);
  PutBe16(b.data(), kIsoPvd + 130, 2048);
  PutRecord(b, kIsoPvd + 156, std::string(1, '\0'), 18, 2048, true);
  b[kIsoPvd + 2048] = 255;
  std::copy_n("CD001", 5, b.begin() + kIsoPvd + 2048 + 1);
  size_t at = kIsoRoot;
  at += PutRecord(b, at, std::string(1, '\0'), 18, 2048, true);
  at += PutRecord(b, at, std::string(1, '\1'), 18, 2048, true);
  PutRecord(b, at, folder, 19, 2048, true);
  at = kIsoVideoTs;
  at += PutRecord(b, at, std::string(1, '\0'), 19, 2048, true);
  at += PutRecord(b, at, std::string(1, '\1'), 18, 2048, true);
  for (size_t i = 0; i < files.size(); ++i) {
    at += PutRecord(b, at, files[i].name, starts[i], static_cast<uint32_t>(files[i].bytes.size()),
                    false);
    std::copy(files[i].bytes.begin(), files[i].bytes.end(),
              b.begin() + static_cast<long>(starts[i]) * 2048);
  }
  return b;
}

}  // namespace brisalto::testing
