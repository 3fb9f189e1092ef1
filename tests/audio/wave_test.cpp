#include "audio/wave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace brisalto::audio {
namespace {

using testing::MakeWave;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A WAVE file laid out field by field, so that each case can bend one of them.
struct WaveLayout {
  std::string riff = "RIFF";
  // The form type and the id of the format chunk are adjacent in the file, so one string holds
  // both. It must stay eight characters long, or every later offset moves.
  std::string form = "WAVEfmt ";
  uint32_t fmt_size = 16;  // as declared; the bytes written are 16 + fmt_extra
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 48000;
  uint16_t bits = 16;
  int block_align = -1;  // as declared; -1: channels × bits / 8
  std::vector<uint8_t> fmt_extra;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks;  // before "data"
  bool has_data = true;
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> trailer;  // after the data
};

// Little-endian whatever the host's byte order: 48000 (0xBB80) becomes 80 BB 00 00.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// Keeps the low 16 bits and drops the rest: 0xFFFE becomes FE FF.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
// Writes the characters alone, with no terminator and no padding, so the caller's string sets the
// width of the field.
void PutId(std::vector<uint8_t>& v, const std::string& id) {
  v.insert(v.end(), id.begin(), id.end());
}

// The fixed head takes 36 bytes: 4 + 4 + 8 + 4, then 16 of format fields. With the default layout
// the "data" header follows at offset 36 and the samples at 44, for 52 bytes in all. Declared
// sizes and written bytes can disagree only in the fields a layout sets apart, such as fmt_size.
std::vector<uint8_t> Build(const WaveLayout& s) {
  std::vector<uint8_t> v;
  PutId(v, s.riff);
  // The RIFF size is the same whatever is built. The 52-byte default file is accepted with it, so
  // acceptance does not depend on this field matching the file.
  Put32(v, 1000);
  PutId(v, s.form);
  Put32(v, s.fmt_size);
  Put16(v, s.tag);
  Put16(v, s.channels);
  Put32(v, s.rate);
  // Follows channels and bits but not block_align, so the block align cases bend that one field
  // alone: 48000 × 2 × 16 / 8 = 192000.
  Put32(v, s.rate * s.channels * s.bits / 8);
  Put16(v, s.block_align >= 0 ? static_cast<uint32_t>(s.block_align) : s.channels * s.bits / 8u);
  Put16(v, s.bits);
  v.insert(v.end(), s.fmt_extra.begin(), s.fmt_extra.end());
  // No pad byte follows a body of odd length; the next chunk id comes directly after it.
  for (const auto& [id, body] : s.chunks) {
    PutId(v, id);
    Put32(v, static_cast<uint32_t>(body.size()));
    v.insert(v.end(), body.begin(), body.end());
  }
  // Without has_data even the chunk header is left out. Empty data with has_data set still writes
  // the header with size 0, which is a valid file.
  if (s.has_data) {
    PutId(v, "data");
    Put32(v, static_cast<uint32_t>(s.data.size()));
    v.insert(v.end(), s.data.begin(), s.data.end());
  }
  v.insert(v.end(), s.trailer.begin(), s.trailer.end());
  return v;
}

// Limits on the whole file in bytes, header included. The Std pair is 1230 seconds (20.5 minutes)
// at each rate: 1230 × 192000 = 236160000 and 1230 × 176400 = 216972000. The Ext pair is 10830
// seconds at the same byte rates.
constexpr uint64_t k48Ext = 2079360000, k441Ext = 1910412000;
constexpr uint64_t k48Std = 236160000, k441Std = 216972000;

struct ProbeCase {
  const char* name;
  std::function<void(WaveLayout&)> edit;
  // 0 selects the Std limits, 1 the longer Ext limits.
  int exe_data_enable;
  uint64_t file_size;  // 0: as built; otherwise the file is extended (sparse) to this size
  int code;
};

TEST(OpenWave, ProbeCases) {
  auto none = [](WaveLayout&) {};
  auto at441 = [](WaveLayout& s) { s.rate = 44100; };
  // On its own this chunk is refused as kWaveBadFormat. Combined with an excessive size it
  // therefore shows which check comes first, as the two give different codes.
  auto list = [](WaveLayout& s) { s.chunks = {{"LIST", std::vector<uint8_t>(26, 'x')}}; };
  const ProbeCase cases[] = {
      {"48 kHz", none, 0, 0, kWave48},
      {"44.1 kHz", at441, 0, 0, kWave441},
      // The limits: the limit itself passes, one byte more does not.
      {"48k ext at limit", none, 1, k48Ext, kWave48},
      {"48k ext over", none, 1, k48Ext + 1, kWaveTooLarge},
      {"44.1k ext at limit", at441, 1, k441Ext, kWave441},
      {"44.1k ext over", at441, 1, k441Ext + 1, kWaveTooLarge},
      {"48k std at limit", none, 0, k48Std, kWave48},
      {"48k std over", none, 0, k48Std + 1, kWaveTooLarge},
      {"44.1k std at limit", at441, 0, k441Std, kWave441},
      {"44.1k std over", at441, 0, k441Std + 1, kWaveTooLarge},
      // A size whose low 32 bits are small is still far too large.
      {"4 GiB and a little", none, 1, (uint64_t{1} << 32) + 100, kWaveTooLarge},
      // Order of the checks: size before the chunk walk, format before size.
      {"too large with LIST", list, 0, k48Std + 1, kWaveTooLarge},
      {"too large mono", [](WaveLayout& s) { s.channels = 1; }, 0, k48Std + 1, kWaveBadFormat},
      // The format chunk's tail.
      {"fmt 18",
       [](WaveLayout& s) {
         // The two extra bytes move the next chunk header from offset 36 to 38; it is found only
         // if the tail is skipped.
         s.fmt_size = 18;
         s.fmt_extra = {0, 0};
       },
       0, 0, kWave48},
      {"fmt 272 (256 extra)",
       [](WaveLayout& s) {
         s.fmt_size = 272;
         s.fmt_extra.assign(256, 0xAA);
       },
       0, 0, kWave48},
      {"fmt 273",
       [](WaveLayout& s) {
         // One byte past the longest tail accepted, 273 - 16 = 257. All the bytes are present, so
         // it is the length that is refused and not a short read.
         s.fmt_size = 273;
         s.fmt_extra.assign(257, 0);
       },
       0, 0, kWaveBadFormat},
      {"fmt tail cut short",
       [](WaveLayout& s) {
         // Declares 100 - 16 = 84 bytes of tail where the file has 20. Running out of file here is
         // a format error, not kWaveTooShort.
         s.fmt_size = 100;
         s.fmt_extra.assign(20, 0);
         s.has_data = false;
         s.data.clear();
       },
       0, 0, kWaveBadFormat},
      // A declared size below 16 (and one that is negative as a signed number) skips
      // nothing: the next chunk header is read at offset 36.
      {"fmt 14", [](WaveLayout& s) { s.fmt_size = 14; }, 0, 0, kWave48},
      {"fmt 0xFFFFFFF0", [](WaveLayout& s) { s.fmt_size = 0xFFFFFFF0; }, 0, 0, kWave48},
      // Chunks between the format chunk and the data.
      {"fact 4",
       [](WaveLayout& s) {
         s.chunks = {{"fact", {1, 0, 0, 0}}};
       },
       0, 0, kWave48},
      {"fact 256",
       [](WaveLayout& s) {
         s.chunks = {{"fact", std::vector<uint8_t>(256, 7)}};
       },
       0, 0, kWave48},
      {"fact 257",
       [](WaveLayout& s) {
         s.chunks = {{"fact", std::vector<uint8_t>(257, 7)}};
       },
       0, 0, kWaveBadFormat},
      {"fact twice",
       [](WaveLayout& s) {
         // Each of these chunks would pass alone; a second one before the data is refused.
         s.chunks = {{"fact", {1, 0, 0, 0}}, {"fact", {1, 0, 0, 0}}};
       },
       0, 0, kWaveBadFormat},
      {"fact then end",
       [](WaveLayout& s) {
         s.chunks = {{"fact", {1, 0, 0, 0}}};
         s.has_data = false;
         s.data.clear();
       },
       0, 0, kWaveBadFormat},
      {"LIST", list, 0, 0, kWaveBadFormat},
      {"no chunk after fmt",
       [](WaveLayout& s) {
         s.has_data = false;
         s.data.clear();
       },
       0, 0, kWaveBadFormat},
      // The format.
      {"mono", [](WaveLayout& s) { s.channels = 1; }, 0, 0, kWaveBadFormat},
      {"6 channels", [](WaveLayout& s) { s.channels = 6; }, 0, 0, kWaveBadFormat},
      {"22050 Hz", [](WaveLayout& s) { s.rate = 22050; }, 0, 0, kWaveBadFormat},
      {"96000 Hz", [](WaveLayout& s) { s.rate = 96000; }, 0, 0, kWaveBadFormat},
      {"float", [](WaveLayout& s) { s.tag = 3; }, 0, 0, kWaveBadFormat},
      {"extensible", [](WaveLayout& s) { s.tag = 0xFFFE; }, 0, 0, kWaveBadFormat},
      // Samples other than 16-bit stereo frames would be read as noise.
      {"8-bit 48 kHz", [](WaveLayout& s) { s.bits = 8; }, 0, 0, kWaveBadFormat},
      {"24-bit 48 kHz", [](WaveLayout& s) { s.bits = 24; }, 0, 0, kWaveBadFormat},
      {"24-bit 44.1 kHz",
       [](WaveLayout& s) {
         s.bits = 24;
         s.rate = 44100;
       },
       0, 0, kWaveBadFormat},
      {"16-bit, block align 6", [](WaveLayout& s) { s.block_align = 6; }, 0, 0, kWaveBadFormat},
      {"16-bit, block align 2", [](WaveLayout& s) { s.block_align = 2; }, 0, 0, kWaveBadFormat},
      {"empty data", [](WaveLayout& s) { s.data.clear(); }, 0, 0, kWave48},
      // The RIFF head.
      {"riff", [](WaveLayout& s) { s.riff = "riff"; }, 0, 0, kWaveNotWave},
      {"RIFX", [](WaveLayout& s) { s.riff = "RIFX"; }, 0, 0, kWaveNotWave},
      {"WAVEFMT ", [](WaveLayout& s) { s.form = "WAVEFMT "; }, 0, 0, kWaveNotWave},
      {"WAVEfmt without the space", [](WaveLayout& s) { s.form = "WAVEfmt_"; }, 0, 0, kWaveNotWave},
  };
  TempDir tmp;
  platform::Io io;
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh layout for each case, so that edits do not add up.
    WaveLayout layout;
    c.edit(layout);
    std::string path = tmp / "case.wav";
    WriteBytes(path, Build(layout));
    // The header still declares eight bytes of data, so the kWaveTooLarge cases pass only if the
    // real file length is what gets checked.
    if (c.file_size) std::filesystem::resize_file(path, c.file_size);
    EXPECT_EQ(CheckWave(io, c.exe_data_enable, path), c.code);
    std::filesystem::remove(path);
  }
}

// The 48 kHz copy of a 44.1 kHz track at its limit is 44 bytes longer than a 48 kHz
// track may be; judged by its source's limit it passes, and only the 32-bit sizes bound it.
TEST(OpenWave, ACopyJudgedAtItsSourceHasNoLengthLimitOfItsOwn) {
  struct Case {
    const char* name;
    int exe_data_enable;
    uint64_t file_size;
    int own_rate, judged_at_source;
  } cases[] = {
      {"copy at the built-in limit", 0, k48Std + 44, kWaveTooLarge, kWave48},
      {"copy at the extension limit", 1, k48Ext + 44, kWaveTooLarge, kWave48},
      {"4 GiB", 1, uint64_t{1} << 32, kWaveTooLarge, kWaveTooLarge},
  };
  TempDir tmp;
  platform::Io io;
  const std::string path = tmp / "TMP1.WAV";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, Build(WaveLayout{}));
    std::filesystem::resize_file(path, c.file_size);
    platform::File f;
    WaveInfo info;
    // Without the last argument the limit of the file's own 48 kHz rate applies. The same f and
    // info then serve the second call, so a refusal must not spoil a later open.
    EXPECT_EQ(OpenWave(io, c.exe_data_enable, path, f, info), c.own_rate);
    EXPECT_EQ(OpenWave(io, c.exe_data_enable, path, f, info, LengthLimit::JudgedAtSource),
              c.judged_at_source);
  }
  // The format is judged as ever.
  WriteBytes(path, MakeWave(48000, 1, 16, {1, 2}));
  platform::File f;
  WaveInfo info;
  EXPECT_EQ(OpenWave(io, 0, path, f, info, LengthLimit::JudgedAtSource), kWaveBadFormat);
}

TEST(OpenWave, ShortAndMissingFiles) {
  TempDir tmp;
  platform::Io io;
  std::vector<uint8_t> head = Build(WaveLayout{});
  // One byte less than the fixed head is too short. With all 36 bytes the head can be judged, and
  // the missing chunk after it makes the file a format error instead.
  WriteBytes(tmp / "35.wav", {head.begin(), head.begin() + 35});
  WriteBytes(tmp / "36.wav", {head.begin(), head.begin() + 36});
  WriteBytes(tmp / "empty.wav", {});
  EXPECT_EQ(CheckWave(io, 0, tmp / "35.wav"), kWaveTooShort);
  EXPECT_EQ(CheckWave(io, 0, tmp / "empty.wav"), kWaveTooShort);
  EXPECT_EQ(CheckWave(io, 0, tmp / "36.wav"), kWaveBadFormat);
  EXPECT_EQ(CheckWave(io, 0, tmp / "missing.wav"), kWaveCannotOpen);
  // The path of a folder counts as a file that cannot be opened.
  EXPECT_EQ(CheckWave(io, 0, tmp.path()), kWaveCannotOpen);
}

TEST(OpenWave, LeavesTheStreamAtTheFirstSampleWithTheHeaderImage) {
  TempDir tmp;
  platform::Io io;
  WaveLayout layout;
  layout.fmt_size = 18;
  layout.fmt_extra = {0, 0};
  layout.chunks = {{"fact", {9, 9, 9, 9}}};
  layout.data = {0x11, 0x22, 0x33, 0x44};
  layout.trailer = {'L', 'I', 'S', 'T'};
  // Offsets in this file: format tail 36, "fact" header 38 and body 46, "data" header 50, samples
  // 58, trailer 62.
  std::vector<uint8_t> file = Build(layout);
  WriteBytes(tmp / "a.wav", file);

  platform::File f;
  WaveInfo info;
  ASSERT_EQ(OpenWave(io, 0, tmp / "a.wav", f, info), kWave48);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_TRUE(std::equal(info.bytes.begin(), info.bytes.begin() + 36, file.begin()));
  const uint8_t data_header[8] = {'d', 'a', 't', 'a', 4, 0, 0, 0};
  // The image is not a plain copy of the file's start: the "data" header stands at offset 36 here
  // but at 50 in the file, so the tail and the "fact" chunk are left out.
  EXPECT_EQ(std::memcmp(info.bytes.data() + 36, data_header, 8), 0);
  EXPECT_EQ(info.DataSize(), 4u);
  EXPECT_EQ(info.SampleRate(), 48000u);
  EXPECT_EQ(info.Channels(), 2);
  uint8_t sample[8];
  // The stream does not stop at the end of the data. A reader has to count against DataSize(), or
  // it takes trailing chunks for samples.
  EXPECT_EQ(f.Read(sample, sizeof sample), 8);  // the data, then what follows it
  EXPECT_EQ(sample[0], 0x11);
  EXPECT_EQ(sample[4], 'L');

  // A refused file leaves no stream, even one that was open before.
  WriteBytes(tmp / "mono.wav", MakeWave(48000, 1, 16, {1, 2}));
  EXPECT_EQ(OpenWave(io, 0, tmp / "mono.wav", f, info), kWaveBadFormat);
  EXPECT_FALSE(f.IsOpen());
}

TEST(OpenWave, IoErrorsAreReadErrorsNotFormatErrors) {
  TempDir tmp;
  WaveLayout layout;
  layout.chunks = {{"fact", {1, 0, 0, 0}}};
  WriteBytes(tmp / "a.wav", Build(layout));
  // Reads of a file with a "fact" chunk: head, chunk header, fact body, chunk header.
  for (long nth = 1; nth <= 4; ++nth) {
    SCOPED_TRACE(nth);
    // A new Io for each round, so that one round's fault cannot reach the next.
    platform::Io io;
    io.InjectFault(platform::IoOp::Read, nth);
    EXPECT_EQ(CheckWave(io, 0, tmp / "a.wav"), kWaveTooShort);
  }
  platform::Io io;
  // The same file passes without a fault, so the codes above come from the failed reads and not
  // from its contents.
  EXPECT_EQ(CheckWave(io, 0, tmp / "a.wav"), kWave48);
  // An open has already succeeded on this Io; the 1 means the next open from here.
  io.InjectFault(platform::IoOp::Open, 1);
  EXPECT_EQ(CheckWave(io, 0, tmp / "a.wav"), kWaveCannotOpen);
}

// A file that ends before its header's DataSize: what is missing, counted from the first
// sample byte wherever the chunk walk puts it; a whole file, one with more after its
// data and a refused one miss nothing.
TEST(OpenWave, MissingDataOfAFileCutShort) {
  TempDir tmp;
  platform::Io io;
  struct Case {
    const char* what;
    WaveLayout layout;
    size_t cut;  // bytes taken off the end of the file
    uint64_t missing;
  };
  WaveLayout fact;
  fact.chunks = {{"fact", {0, 0, 0, 0}}};
  WaveLayout extended;
  extended.fmt_size = 18;
  extended.fmt_extra = {0, 0};
  WaveLayout trailer;
  trailer.trailer = {'L', 'I', 'S', 'T', 0, 0, 0, 0};
  WaveLayout mono;
  mono.channels = 1;
  const Case cases[] = {
      {"whole", WaveLayout{}, 0, 0},
      {"three bytes short", WaveLayout{}, 3, 3},
      {"after a fact chunk", fact, 5, 5},
      {"after an 18-byte format chunk", extended, 2, 2},
      {"no sample byte left", extended, 8, 8},
      {"more after the data", trailer, 4, 0},
      {"refused", mono, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = Build(c.layout);
    bytes.resize(bytes.size() - c.cut);
    WriteBytes(tmp / "t.wav", bytes);
    EXPECT_EQ(MissingDataBytes(io, 0, tmp / "t.wav"), c.missing);
  }
  // The warning names the file, the bytes and the seconds.
  WaveLayout second;
  second.data.assign(192000, 0);
  std::vector<uint8_t> bytes = Build(second);
  bytes.resize(1000);
  WriteBytes(tmp / "cut.wav", bytes);
  EXPECT_EQ(CutShortWarning(io, 0, tmp / "cut.wav", text::Language::English),
            "warning: " + tmp / "cut.wav" +
                " is cut short: 191044 bytes (0.995 s) of the audio its header gives are missing; "
                "what is there is used.");
}

TEST(WaveInfo, CanonicalHeaderIsTheOneWavWritersUse) {
  std::vector<int16_t> samples(10, 3);
  std::vector<uint8_t> file = MakeWave(44100, 2, 16, samples);
  // The second argument is the data size in bytes: ten 16-bit samples make 20.
  WaveInfo w = WaveInfo::Canonical(44100, 20);
  // The range ends with the header, so the samples that follow it in the file are not compared.
  EXPECT_TRUE(std::equal(w.bytes.begin(), w.bytes.end(), file.begin()));
}

}  // namespace
}  // namespace brisalto::audio
