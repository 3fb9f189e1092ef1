#include "audio/tags.h"

#include <cstring>
#include <vector>

#include "audio/cue_sheet.h"
#include "platform/endian.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/shared_library.h"

// TagLib's C binding, as tag_c.h declares it: the few functions read here. The header is
// not needed to build, only the library to run.
extern "C" {
typedef struct {
  int dummy;
} TagLib_File;
typedef struct {
  int dummy;
} TagLib_Tag;
TagLib_File* taglib_file_new(const char* filename);
void taglib_file_free(TagLib_File* file);
int taglib_file_is_valid(const TagLib_File* file);
TagLib_Tag* taglib_file_tag(const TagLib_File* file);
char* taglib_tag_title(const TagLib_Tag* tag);
char* taglib_tag_artist(const TagLib_Tag* tag);
char* taglib_tag_album(const TagLib_Tag* tag);
void taglib_tag_free_strings(void);
}

namespace brisalto::audio {

namespace {

#define BRISALTO_TAGLIB_FUNCTIONS(X) \
  X(taglib_file_new)                 \
  X(taglib_file_free)                \
  X(taglib_file_is_valid)            \
  X(taglib_file_tag)                 \
  X(taglib_tag_title)                \
  X(taglib_tag_artist)               \
  X(taglib_tag_album)                \
  X(taglib_tag_free_strings)

BRISALTO_LIBRARY_FUNCTIONS(TagLibFunctions, BRISALTO_TAGLIB_FUNCTIONS);
struct TagLib : platform::BoundLibrary<TagLibFunctions> {
  TagLib() : BoundLibrary(kTagLibSoname) {}
};

#undef BRISALTO_TAGLIB_FUNCTIONS

// A tag's text: trimmed, control characters gone (a tag may hold line breaks or NULs
// that no list line or caption should show).
std::string Clean(const char* s) {
  std::string out;
  if (!s) return out;
  for (const char* p = s; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
  }
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Each name `names` lacks, taken from `from`.
void FillMissing(TrackNames& names, const TrackNames& from) {
  if (names.title.empty()) names.title = from.title;
  if (names.artist.empty()) names.artist = from.artist;
  if (names.album.empty()) names.album = from.album;
}

// The chunks of a RIFF file looked at before giving up, and the largest INFO list read.
constexpr int kMaxChunks = 64;
constexpr uint32_t kMaxInfoBytes = 1 << 16;

}  // namespace

TrackNames ReadRiffInfo(const std::string& path) {
  TrackNames names;
  // Only a regular file is opened for its tags: a FIFO or a device would block the open or
  // hand out its bytes to no one.
  if (!platform::IsRegularFile(path)) return names;
  platform::Io io;
  platform::File f;
  if (!f.Open(io, path, platform::OpenMode::Read)) return names;
  const long long size = f.Size();
  uint8_t head[12];
  if (size < 12 || f.Read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return names;
  uint64_t at = 12;
  for (int n = 0; n < kMaxChunks && at + 8 <= static_cast<uint64_t>(size); ++n) {
    uint8_t chunk[8];
    if (!f.Seek(at) || f.Read(chunk, 8) != 8) return names;
    const uint32_t len = GetLe32(chunk, 4);
    if (std::memcmp(chunk, "LIST", 4) == 0 && len >= 4 && len <= kMaxInfoBytes &&
        at + 8 + len <= static_cast<uint64_t>(size)) {
      std::vector<uint8_t> list(len);
      if (f.Read(list.data(), len) != static_cast<long long>(len)) return names;
      if (std::memcmp(list.data(), "INFO", 4) == 0) {
        for (size_t p = 4; p + 8 <= list.size();) {
          const uint32_t sub = GetLe32(list.data(), p + 4);
          if (sub > list.size() - p - 8) break;
          std::string_view text(reinterpret_cast<const char*>(list.data() + p + 8), sub);
          text = text.substr(0, text.find('\0'));
          std::string* into = std::memcmp(list.data() + p, "INAM", 4) == 0   ? &names.title
                              : std::memcmp(list.data() + p, "IART", 4) == 0 ? &names.artist
                              : std::memcmp(list.data() + p, "IPRD", 4) == 0 ? &names.album
                                                                             : nullptr;
          if (into) *into = Clean(GuessedUtf8(text).c_str());
          p += 8 + sub + (sub & 1);
        }
        return names;
      }
    }
    at += 8 + uint64_t{len} + (len & 1);
  }
  return names;
}

bool TagLibAvailable() { return TagLib().ok(); }

TrackNames ReadTagNames(const std::string& path) {
  TrackNames names;
  if (!platform::IsRegularFile(path)) return names;
  TagLib lib;
  if (!lib.ok()) return ReadRiffInfo(path);
  const TagLibFunctions& f = lib.fn;
  TagLib_File* file = f.taglib_file_new(path.c_str());
  if (!file) return names;
  if (f.taglib_file_is_valid(file)) {
    if (const TagLib_Tag* tag = f.taglib_file_tag(file)) {
      names.title = Clean(f.taglib_tag_title(tag));
      names.artist = Clean(f.taglib_tag_artist(tag));
      names.album = Clean(f.taglib_tag_album(tag));
      f.taglib_tag_free_strings();
    }
  }
  f.taglib_file_free(file);
  // TagLib's WAVE tag is its ID3 tag alone: the INFO list fills in what that left out.
  if (names.title.empty() || names.artist.empty() || names.album.empty())
    FillMissing(names, ReadRiffInfo(path));
  return names;
}

void FillFromTags(const std::string& path, TrackNames& names) {
  FillMissing(names, ReadTagNames(path));
}

}  // namespace brisalto::audio
