// What is wrong with a refused WAVE file, read from its header: one fixture file per
// fault, each a canonical 48 kHz stereo file with that one thing changed.
#include "audio/refusal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto::audio {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Canonical() {
  return testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.1, 0.25));
}

// A chunk of `id` with 4 bytes of body inserted after the format chunk.
Bytes WithChunk(const char* id) {
  Bytes b = Canonical();
  Bytes chunk = {0, 0, 0, 0, 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
  std::memcpy(chunk.data(), id, 4);
  b.insert(b.begin() + 36, chunk.begin(), chunk.end());
  return b;
}

TEST(DescribeRefusal, NamesWhatIsWrongWithTheHeader) {
  struct Case {
    const char* name;
    std::function<Bytes()> make;
    std::string reason;  // English
  } cases[] = {
      {"mono",
       [] {
         Bytes b = Canonical();
         PutLe16(b.data(), 22, 1);
         return b;
       },
       "it has 1 channel(s) (2, stereo, are needed)"},
      {"96 kHz",
       [] {
         Bytes b = Canonical();
         PutLe32(b.data(), 24, 96000);
         return b;
       },
       "its sample rate is 96000 Hz (44100 Hz or 48000 Hz are needed)"},
      {"24-bit extensible",
       [] {
         Bytes b = Canonical();
         PutLe16(b.data(), 20, 0xFFFE);
         PutLe16(b.data(), 34, 24);
         return b;
       },
       "it has an extensible (WAVE_FORMAT_EXTENSIBLE) header; linear PCM with format tag 1 is "
       "needed; its samples are 24-bit (16-bit samples are needed)"},
      {"float",
       [] {
         Bytes b = Canonical();
         PutLe16(b.data(), 20, 3);
         PutLe16(b.data(), 34, 32);
         return b;
       },
       "its format tag is 3 (linear PCM is 1); its samples are 32-bit (16-bit samples are "
       "needed)"},
      {"LIST chunk", [] { return WithChunk("LIST"); },
       "it has a \"LIST\" chunk where the \"data\" chunk must be"},
      {"fact then data", [] { return WithChunk("fact"); }, ""},  // the probe takes that one
      {"LIST before fmt",
       [] {
         Bytes b = Canonical();
         std::memcpy(b.data() + 12, "LIST", 4);
         return b;
       },
       "it has a \"LIST\" chunk where the \"fmt \" chunk must be"},
      {"text", [] { return Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}; },
       "it has no RIFF/WAVE header: it is not a WAVE file"},
      {"cut in the header",
       [] {
         Bytes b = Canonical();
         b.resize(30);
         return b;
       },
       "the file ends inside its header"},
      {"sound", Canonical, ""},
  };
  testing::TempDir dir;
  platform::Io io;
  for (const Case& c : cases) {
    const std::string path = dir / "t.wav";
    testing::WriteBytes(path, c.make());
    EXPECT_EQ(DescribeRefusal(io, 0, path, text::Language::English), c.reason) << c.name;
  }
  EXPECT_EQ(DescribeRefusal(io, 0, dir / "missing.wav", text::Language::English), "");
}

// The length the probe refuses is the schedule's: 20.5 minutes, or 180.5 with the
// extended schedule. The file is sparse: only its size matters.
TEST(DescribeRefusal, ALengthTheScheduleDoesNotCover) {
  testing::TempDir dir;
  platform::Io io;
  const std::string path = dir / "long.wav";
  testing::WriteBytes(path, Canonical());
  ASSERT_EQ(::truncate(path.c_str(), 1231 * 192000), 0);
  EXPECT_EQ(DescribeRefusal(io, 0, path, text::Language::Japanese),
            "スケジュールが収める 20.5 分を超える長さです");
  EXPECT_EQ(DescribeRefusal(io, 1, path, text::Language::English), "");
}

}  // namespace
}  // namespace brisalto::audio
