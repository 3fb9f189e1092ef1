#include "audio/wave.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/fs.h"
#include "text/messages.h"

namespace brisalto::audio {

namespace {

// Offsets of the canonical header.
constexpr size_t kRiffId = 0;
constexpr size_t kRiffSize = 4;
constexpr size_t kWaveFmt = 8;
constexpr size_t kFmtSize = 16;
constexpr size_t kFormatTag = 20;
constexpr size_t kChannels = 22;
constexpr size_t kSamplesPerSec = 24;
constexpr size_t kAvgBytesPerSec = 28;
constexpr size_t kBlockAlign = 32;
constexpr size_t kBitsPerSample = 34;
constexpr size_t kDataId = 36;
constexpr size_t kDataSize = 40;

constexpr size_t kProbeHead = 36;        // bytes read before the format chunk's tail
constexpr int32_t kMaxSkip = 256;        // longest format-chunk tail or "fact" body skipped
constexpr uint64_t kSeconds180 = 10830;  // 180 min 30 s: what the extension schedule covers
constexpr uint64_t kSeconds20 = 1230;    // 20 min 30 s: what the built-in schedule covers

bool Is(const uint8_t* p, const char* tag, size_t n) { return std::memcmp(p, tag, n) == 0; }

// Reads exactly n bytes into buf. 1 when they all came, 0 when the file ended first,
// -1 on a read error.
int ReadExactly(platform::File& f, uint8_t* buf, size_t n) {
  long long r = f.Read(buf, n);
  if (r < 0) return -1;
  return static_cast<size_t>(r) == n ? 1 : 0;
}

// The chunk walk's failure code for a read that did not deliver: the end of the file
// means the chunks are not as required, a read error is a read error.
int WalkFailure(int read_result) { return read_result < 0 ? kWaveTooShort : kWaveBadFormat; }

}  // namespace

WaveInfo WaveInfo::Canonical(uint32_t rate, uint32_t data_size) {
  WaveInfo w;
  uint8_t* p = w.bytes.data();
  std::memcpy(p + kRiffId, "RIFF", 4);
  PutLe32(p, kRiffSize, data_size + 36);
  std::memcpy(p + kWaveFmt, "WAVEfmt ", 8);
  PutLe32(p, kFmtSize, 16);
  PutLe16(p, kFormatTag, 1);
  PutLe16(p, kChannels, 2);
  PutLe32(p, kSamplesPerSec, rate);
  PutLe32(p, kAvgBytesPerSec, rate * 4);
  PutLe16(p, kBlockAlign, 4);
  PutLe16(p, kBitsPerSample, 16);
  std::memcpy(p + kDataId, "data", 4);
  PutLe32(p, kDataSize, data_size);
  return w;
}

uint64_t WaveSizeLimit(bool is_48k, int exe_data_enable) {
  uint64_t seconds = exe_data_enable == 1 ? kSeconds180 : kSeconds20;
  return seconds * (is_48k ? 192000u : 176400u);
}

namespace {

// OpenWave, also giving the file offset of the first sample byte and the file's size.
int OpenWaveAt(platform::Io& io, int exe_data_enable, const std::string& path,
               platform::File& stream, WaveInfo& info, LengthLimit limit, uint64_t* data_offset,
               uint64_t* size) {
  stream.Close();
  // 1. The size comes from the directory entry, before the file is opened.
  std::optional<uint64_t> file_size = platform::FileSize(path);

  // 2.
  platform::File f;
  if (!f.Open(io, path, platform::OpenMode::Read)) return kWaveCannotOpen;
  if (!file_size) return kWaveCannotOpen;
  uint64_t offset = kProbeHead;

  // 3.
  uint8_t* head = info.bytes.data();
  if (ReadExactly(f, head, kProbeHead) != 1) return kWaveTooShort;

  // 4.
  if (!Is(head + kRiffId, "RIFF", 4) || !Is(head + kWaveFmt, "WAVEfmt ", 8)) return kWaveNotWave;

  // 5.
  uint16_t tag = GetLe16(head, kFormatTag);
  uint16_t channels = GetLe16(head, kChannels);
  uint32_t rate = GetLe32(head, kSamplesPerSec);
  // Every consumer reads the data as 16-bit stereo frames: a file of other samples
  // (24-bit, 8-bit) or another frame size would be read as noise.
  if (GetLe16(head, kBitsPerSample) != 16 || GetLe16(head, kBlockAlign) != 4) return kWaveBadFormat;
  int code;
  if (tag == 1 && channels == 2 && rate == 44100) {
    code = kWave441;
  } else if (tag == 1 && channels == 2 && rate == 48000) {
    code = kWave48;
  } else {
    return kWaveBadFormat;
  }

  // 6. The size is judged before any chunk after the format chunk is looked at.
  if (*file_size >= (uint64_t{1} << 32) ||
      (limit == LengthLimit::OwnRate &&
       *file_size > WaveSizeLimit(code == kWave48, exe_data_enable)))
    return kWaveTooLarge;

  // 7. The tail of a longer format chunk; a declared size below 16 skips nothing.
  uint8_t skip[kMaxSkip];
  int32_t extra = static_cast<int32_t>(GetLe32(head, kFmtSize) - 16u);
  if (extra > 0) {
    if (extra > kMaxSkip) return kWaveBadFormat;
    int r = ReadExactly(f, skip, static_cast<size_t>(extra));
    if (r != 1) return WalkFailure(r);
    offset += static_cast<uint64_t>(extra);
  }

  // 8.
  uint8_t* chunk = head + kDataId;  // id at 36, size at 40
  int r = ReadExactly(f, chunk, 8);
  if (r != 1) return WalkFailure(r);
  offset += 8;

  // 9. One "fact" chunk may stand before the data.
  if (Is(chunk, "fact", 4)) {
    uint32_t fact_size = GetLe32(chunk, 4);
    if (fact_size > static_cast<uint32_t>(kMaxSkip)) return kWaveBadFormat;
    r = ReadExactly(f, skip, fact_size);
    if (r != 1) return WalkFailure(r);
    r = ReadExactly(f, chunk, 8);
    if (r != 1) return WalkFailure(r);
    offset += uint64_t{fact_size} + 8;  // its body, then the next chunk header
  }

  // 10.
  if (!Is(chunk, "data", 4)) return kWaveBadFormat;

  // 11. The header image is complete in place: 36 bytes read plus the data chunk header.
  stream = std::move(f);
  if (data_offset) *data_offset = offset;
  if (size) *size = *file_size;
  return code;
}

}  // namespace

int OpenWave(platform::Io& io, int exe_data_enable, const std::string& path, platform::File& stream,
             WaveInfo& info, LengthLimit limit) {
  return OpenWaveAt(io, exe_data_enable, path, stream, info, limit, nullptr, nullptr);
}

namespace {

// The probe's code, and for an accepted file the missing bytes and the rate.
struct Shortfall {
  int code = kWaveCannotOpen;
  uint64_t bytes = 0;
  uint32_t rate = 0;
};

Shortfall Missing(platform::Io& io, int exe_data_enable, const std::string& path) {
  platform::File f;
  WaveInfo info;
  uint64_t offset = 0, size = 0;
  Shortfall r;
  r.code = OpenWaveAt(io, exe_data_enable, path, f, info, LengthLimit::OwnRate, &offset, &size);
  if (r.code != kWave441 && r.code != kWave48) return r;
  const uint64_t present = size > offset ? size - offset : 0;
  r.bytes = info.DataSize() > present ? info.DataSize() - present : 0;
  r.rate = info.SampleRate();
  return r;
}

}  // namespace

uint64_t MissingDataBytes(platform::Io& io, int exe_data_enable, const std::string& path) {
  return Missing(io, exe_data_enable, path).bytes;
}

int ProbeCutShort(platform::Io& io, int exe_data_enable, const std::string& path,
                  text::Language lang, std::string& warning) {
  const Shortfall r = Missing(io, exe_data_enable, path);
  warning.clear();
  if (r.bytes == 0) return r.code;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(r.bytes) / (4.0 * r.rate));
  warning = text::Fill(text::Text(text::Msg::WaveCutShort, lang),
                       {path, std::to_string(r.bytes), seconds});
  return r.code;
}

std::string CutShortWarning(platform::Io& io, int exe_data_enable, const std::string& path,
                            text::Language lang) {
  std::string warning;
  ProbeCutShort(io, exe_data_enable, path, lang, warning);
  return warning;
}

int CheckWave(platform::Io& io, int exe_data_enable, const std::string& path) {
  platform::File f;
  WaveInfo info;
  int code = OpenWave(io, exe_data_enable, path, f, info);
  f.Close();
  return code;
}

}  // namespace brisalto::audio
