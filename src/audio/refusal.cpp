/*
 * Reads the first 4096 bytes of a file and walks them as a RIFF header, turning what does not fit
 * into text in the given language. A fault in the layout ends the walk at once, because the later
 * offsets would then mean nothing. The format fields are judged together, so one file can give
 * several reasons; length and chunk order are looked at only when those fields pass.
 */
#include "audio/refusal.h"

#include <cstring>
#include <vector>

#include "audio/wave.h"
#include "platform/endian.h"
#include "platform/fs.h"
#include "text/messages.h"

namespace brisalto::audio {

namespace {

using text::Fill;
using text::Msg;

constexpr size_t kHeadBytes = 4096;  // far more than any header the probe takes
constexpr uint16_t kExtensible = 0xFFFE;

std::string ChunkId(const uint8_t* p) {
  std::string id(p, p + 4);
  for (char& c : id)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return id;
}

}  // namespace

std::string DescribeRefusal(platform::Io& io, int exe_data_enable, const std::string& path,
                            text::Language lang) {
  platform::File f;
  if (!f.Open(io, path, platform::OpenMode::Read)) return "";
  std::vector<uint8_t> head(kHeadBytes);
  const long long got = f.Read(head.data(), head.size());
  f.Close();
  if (got < 0) return "";  // a read error is its own message, not a format
  const size_t n = static_cast<size_t>(got);
  const uint8_t* p = head.data();

  std::vector<std::string> reasons;
  const auto say = [&](Msg msg, std::initializer_list<std::string_view> args) {
    reasons.push_back(Fill(Text(msg, lang), args));
  };
  const auto joined = [&] {
    std::string out;
    for (const std::string& r : reasons) out += (out.empty() ? "" : "; ") + r;
    return out;
  };

  // With 4 to 11 bytes that begin with "RIFF" the file counts as cut short; anything else failing
  // here is not a WAVE file.
  if (n < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
    say(n < 12 && n >= 4 && std::memcmp(p, "RIFF", 4) == 0 ? Msg::RefusalTruncated
                                                           : Msg::RefusalNotWave,
        {});
    return joined();
  }
  if (n < 20) {
    say(Msg::RefusalTruncated, {});
    return joined();
  }
  if (std::memcmp(p + 12, "fmt ", 4) != 0) {
    say(Msg::RefusalChunk, {ChunkId(p + 12), "fmt "});
    return joined();
  }
  // The bits field ends at byte 36, so the fixed-offset reads below need this much.
  if (n < 36) {
    say(Msg::RefusalTruncated, {});
    return joined();
  }
  const uint32_t fmt_size = GetLe32(p, 16);
  const uint16_t tag = GetLe16(p, 20);
  const uint16_t channels = GetLe16(p, 22);
  const uint32_t rate = GetLe32(p, 24);
  const uint16_t bits = GetLe16(p, 34);
  if (tag == kExtensible) {
    say(Msg::RefusalExtensible, {});
  } else if (tag != 1) {
    say(Msg::RefusalFormatTag, {std::to_string(tag)});
  }
  if (bits != 16) say(Msg::RefusalBits, {std::to_string(bits)});
  if (channels != 2) say(Msg::RefusalChannels, {std::to_string(channels)});
  if (rate != 44100 && rate != 48000) say(Msg::RefusalRate, {std::to_string(rate)});
  if (!reasons.empty()) return joined();

  const std::optional<uint64_t> size = platform::FileSize(path);
  if (size && *size > WaveSizeLimit(rate == 48000, exe_data_enable)) {
    say(Msg::RefusalTooLong, {exe_data_enable == 1 ? "180.5" : "20.5"});
    return joined();
  }
  // The chunks after the format chunk: one "fact" may come before "data".
  uint64_t at = 20 + uint64_t{fmt_size < 16 ? 16u : fmt_size};
  // A format size of 18 puts the first chunk at 38; a 4-byte "fact" there moves the second to 50.
  // The sums are 64-bit, so a huge declared size cannot wrap back into the buffer.
  for (int chunk = 0; chunk < 2; ++chunk) {
    if (at + 8 > n) {
      say(Msg::RefusalTruncated, {});
      break;
    }
    const uint8_t* c = p + at;
    if (std::memcmp(c, "data", 4) == 0) break;
    // Only the first pass accepts "fact"; a second one is reported as a misplaced chunk.
    if (chunk == 0 && std::memcmp(c, "fact", 4) == 0) {
      at += 8 + uint64_t{GetLe32(c, 4)};
      continue;
    }
    say(Msg::RefusalChunk, {ChunkId(c), "data"});
    break;
  }
  return joined();
}

}  // namespace brisalto::audio
