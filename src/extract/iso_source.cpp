#include "extract/iso_source.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/endian.h"

namespace brisalto::extract {

namespace {

constexpr uint64_t kIsoSector = 2048;
// Volume descriptors start at sector 16; a disc has a handful (primary, Joliet, the UDF
// bridge's markers, the terminator).
constexpr uint64_t kFirstDescriptor = 16;
constexpr int kMaxDescriptors = 64;

namespace pvd {
constexpr size_t kType = 0;          // 1: primary volume descriptor; 255: the set ends
constexpr size_t kId = 1;            // "CD001"
constexpr size_t kBlockSize = 128;   // both-endian 16 bits: 2048
constexpr size_t kRootRecord = 156;  // the root's 34-byte directory record
}  // namespace pvd

namespace dir {
constexpr size_t kLength = 0;
constexpr size_t kExtent = 2;  // both-endian 32 bits, little-endian first
constexpr size_t kSize = 10;   // both-endian 32 bits
constexpr size_t kFlags = 25;  // bit 1 a directory, bit 7 not the file's last extent
constexpr size_t kNameLength = 32;
constexpr size_t kName = 33;
constexpr size_t kMinLength = 34;
}  // namespace dir

struct Record {
  std::string name;  // upper-case, without ";n" and a trailing "."
  uint64_t offset = 0;
  uint64_t size = 0;
  bool directory = false;
  bool more_extents = false;
};

bool ReadAt(platform::File& f, uint64_t offset, uint8_t* buf, size_t n) {
  return f.Seek(offset) && f.Read(buf, n) == static_cast<long long>(n);
}

// The records of the directory whose bytes are `d`; false when one is malformed. Records
// never cross a sector boundary: a zero length byte means the rest of the sector is
// padding.
bool ParseDirectory(const std::vector<uint8_t>& d, std::vector<Record>& out) {
  size_t at = 0;
  while (at < d.size()) {
    const size_t len = d[at + dir::kLength];
    if (len == 0) {
      at = (at / kIsoSector + 1) * kIsoSector;
      continue;
    }
    const size_t sector_end = std::min<size_t>((at / kIsoSector + 1) * kIsoSector, d.size());
    if (len < dir::kMinLength || at + len > sector_end) return false;
    const size_t name_len = d[at + dir::kNameLength];
    if (dir::kName + name_len > len) return false;
    Record r;
    r.offset = uint64_t{GetLe32(d.data(), at + dir::kExtent)} * kIsoSector;
    r.size = GetLe32(d.data(), at + dir::kSize);
    r.directory = (d[at + dir::kFlags] & 0x02) != 0;
    r.more_extents = (d[at + dir::kFlags] & 0x80) != 0;
    // "." and ".." are the names 0x00 and 0x01.
    if (!(name_len == 1 && d[at + dir::kName] <= 1)) {
      std::string name(reinterpret_cast<const char*>(d.data() + at + dir::kName), name_len);
      if (const size_t semi = name.find(';'); semi != std::string::npos) name.resize(semi);
      if (!name.empty() && name.back() == '.') name.pop_back();
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      r.name = std::move(name);
      out.push_back(std::move(r));
    }
    at += len;
  }
  return true;
}

// Reads the directory at `r` (inside an image of `image_size` bytes).
IsoRead ReadDirectory(platform::File& f, uint64_t image_size, const Record& r,
                      std::vector<Record>& out) {
  if (r.size == 0 || r.size > kIsoMaxDirectoryBytes || r.offset > image_size ||
      r.size > image_size - r.offset)
    return IsoRead::BadImage;
  std::vector<uint8_t> d(static_cast<size_t>(r.size));
  if (!ReadAt(f, r.offset, d.data(), d.size())) return IsoRead::CannotOpen;
  return ParseDirectory(d, out) ? IsoRead::Ok : IsoRead::BadImage;
}

}  // namespace

IsoRead ListIsoVideoTs(platform::Io& io, const std::string& path, std::vector<IsoFile>& files) {
  files.clear();
  platform::File f;
  if (!f.Open(io, path, platform::OpenMode::Read)) return IsoRead::CannotOpen;
  const long long size = f.Size();
  if (size < 0) return IsoRead::CannotOpen;
  const auto image_size = static_cast<uint64_t>(size);

  // The primary volume descriptor.
  uint8_t v[kIsoSector];
  bool found = false;
  for (int i = 0; i < kMaxDescriptors && !found; ++i) {
    const uint64_t at = (kFirstDescriptor + static_cast<uint64_t>(i)) * kIsoSector;
    if (at + kIsoSector > image_size) return IsoRead::NotIso;
    if (!ReadAt(f, at, v, sizeof v)) return IsoRead::CannotOpen;
    // A disc with UDF alone (no ISO 9660 bridge) starts its descriptors with "BEA01": an
    // image, but not one read here.
    if (std::memcmp(v + pvd::kId, "BEA01", 5) == 0) return IsoRead::NoVideoTs;
    if (std::memcmp(v + pvd::kId, "CD001", 5) != 0) return IsoRead::NotIso;
    if (v[pvd::kType] == 255) return IsoRead::NotIso;
    found = v[pvd::kType] == 1;
  }
  if (!found || GetLe16(v, pvd::kBlockSize) != kIsoSector) return IsoRead::NotIso;
  // The root's own record (named 0x00) gives where the root directory lies.
  Record root;
  root.offset = uint64_t{GetLe32(v, pvd::kRootRecord + dir::kExtent)} * kIsoSector;
  root.size = GetLe32(v, pvd::kRootRecord + dir::kSize);
  std::vector<Record> top;
  if (IsoRead r = ReadDirectory(f, image_size, root, top); r != IsoRead::Ok) return r;
  const auto video_ts = std::find_if(
      top.begin(), top.end(), [](const Record& r) { return r.directory && r.name == "VIDEO_TS"; });
  if (video_ts == top.end()) return IsoRead::NoVideoTs;
  std::vector<Record> entries;
  if (IsoRead r = ReadDirectory(f, image_size, *video_ts, entries); r != IsoRead::Ok) return r;
  std::vector<IsoFile> listed;
  for (const Record& e : entries) {
    if (e.directory) continue;
    // A file in pieces is none a DVD holds (its VOB files stay below 1 GiB).
    if (e.more_extents || e.offset > image_size || e.size > image_size - e.offset)
      return IsoRead::BadImage;
    listed.push_back({e.name, e.offset, e.size});
  }
  files = std::move(listed);
  return IsoRead::Ok;
}

TitleSetRead ReadIsoTitleSet(platform::Io& io, const std::string& path,
                             const std::vector<IsoFile>& files, int number,
                             ExtractionSources& out) {
  out.InputFiles.clear();
  out.InputSpans.clear();
  out.ChapterSectors.clear();
  const auto find = [&](const std::string& name) {
    return std::find_if(files.begin(), files.end(),
                        [&](const IsoFile& e) { return e.name == name; });
  };
  char name[16];
  std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", number);
  const auto ifo = find(name);
  if (ifo == files.end()) return TitleSetRead::CannotOpen;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(ifo->size, kVtsiReadBytes)));
  {
    platform::File f;
    if (!f.Open(io, path, platform::OpenMode::Read) ||
        !ReadAt(f, ifo->offset, buffer.data(), buffer.size()))
      return TitleSetRead::CannotOpen;
  }
  if (TitleSetRead r = ReadChapterSectors(buffer.data(), buffer.size(), out.ChapterSectors);
      r != TitleSetRead::Ok)
    return r;
  for (unsigned i = 1; i <= kMaxTitleSetVobs; ++i) {
    std::snprintf(name, sizeof name, "VTS_%02d_%u.VOB", number, i);
    const auto vob = find(name);
    if (vob == files.end()) break;
    out.InputFiles.push_back(path);
    out.InputSpans.push_back({vob->offset, vob->size});
  }
  if (out.InputFiles.empty()) {
    out.ChapterSectors.clear();
    return TitleSetRead::NoVob;
  }
  return TitleSetRead::Ok;
}

}  // namespace brisalto::extract
