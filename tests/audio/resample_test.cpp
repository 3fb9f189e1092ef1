#include "audio/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/context.h"
#include "audio/wave.h"
#include "platform/endian.h"
#include "support/test_context.h"
#include "support/test_support.h"

namespace brisalto::audio {
namespace {

using testing::MakeWave;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr size_t kUpChunk = 586236;    // 997 blocks of 147 frames
constexpr size_t kDownChunk = 638080;  // 997 blocks of 160 frames

class CountingProgress : public platform::NullProgress {
 public:
  void Pump() override { ++pumps; }
  int pumps = 0;
};

std::vector<int16_t> Noise(size_t frames, uint32_t seed, int amplitude = 20000) {
  std::vector<int16_t> s(frames * 2);
  for (int16_t& v : s) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<int16_t>(static_cast<int>((seed >> 8) % (2 * amplitude + 1)) - amplitude);
  }
  return s;
}

// A converted file: its header fields and samples.
struct Converted {
  uint32_t rate = 0;
  uint32_t data_size = 0;
  size_t file_size = 0;
  std::vector<int16_t> samples;
};

Converted ReadConverted(const std::string& path) {
  std::vector<uint8_t> f = ReadBytes(path);
  Converted c;
  c.file_size = f.size();
  if (f.size() < 44) return c;
  c.rate = GetLe32(f.data(), 24);
  c.data_size = GetLe32(f.data(), 40);
  for (size_t i = 44; i + 1 < f.size(); i += 2)
    c.samples.push_back(static_cast<int16_t>(GetLe16(f.data(), i)));
  return c;
}

class Resample : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadRateConvTables(ctx.rate_conv);
    ctx.progress = &progress;
  }
  std::string Source(uint32_t rate, const std::vector<int16_t>& samples,
                     const std::string& name = "src.wav") {
    WriteBytes(tmp / name, MakeWave(rate, 2, 16, samples));
    return tmp / name;
  }
  // Converts `samples` up (44.1 → 48 kHz) or down with the given kernel.
  Converted Convert(bool up, int type, const std::vector<int16_t>& samples, int* code = nullptr) {
    ctx.authoring.RateConvType = type;
    std::string src = Source(up ? 44100 : 48000, samples);
    Code c = up ? Resample441To48(ctx.converter(), src, tmp / "dst.wav")
                : Resample48To441(ctx.converter(), src, tmp / "dst.wav");
    if (code) *code = ToInt(c);
    EXPECT_EQ(c, Code::Ok);
    return ReadConverted(tmp / "dst.wav");
  }

  testing::TestContext ctx;
  CountingProgress progress;
  TempDir tmp;
};

TEST(RoundToSample, HalfAwayFromZeroThenClipped) {
  const struct {
    double sum;
    int16_t out;
  } cases[] = {{2.5, 3},         {-2.5, -3},         {2.4999, 2},        {-2.4999, -2},
               {0.0, 0},         {-0.4, 0},          {32766.4, 32766},   {32767.6, 32767},
               {40000.0, 32767}, {-32768.4, -32768}, {-32768.7, -32768}, {-50000.0, -32768}};
  for (const auto& c : cases) EXPECT_EQ(RoundToSample(c.sum), c.out) << c.sum;
}

// The kernels as defined, evaluated at the exact distance between an output instant and
// an input frame; the converter's block tables must agree at every phase.
double Kernel(int type, double x) {
  double a = std::fabs(x);
  if (type == 0) {
    if (a <= 1) return a * a * a - 2 * a * a + 1;
    if (a < 2) return -a * a * a + 5 * a * a - 8 * a + 4;
    return 0;
  }
  if (a <= 0.5) return 1 - 1.75 * a * a;
  if (a <= 1) return 1.25 * a * a - 3 * a + 1.75;
  if (a <= 1.5) return 0.75 * a * a - 2 * a + 1.25;
  if (a <= 2) return -0.25 * a * a + a - 1;
  return 0;
}

// Output frame n lies at n × in_block / out_block input frames from the start of the file,
// taps are the four frames around it, frames outside the data are zero. `ties` counts
// sums that land within a hair of a rounding tie, where floating order may decide.
std::vector<int16_t> Reference(const std::vector<int16_t>& in, bool up, int type,
                               std::vector<bool>& tie) {
  const int64_t in_block = up ? 147 : 160, out_block = up ? 160 : 147;
  const int64_t frames = static_cast<int64_t>(in.size() / 2);
  const int64_t out_frames = (frames + in_block - 1) / in_block * out_block;
  std::vector<int16_t> out(static_cast<size_t>(out_frames) * 2);
  tie.assign(out.size(), false);
  for (int64_t n = 0; n < out_frames; ++n) {
    int64_t base = n * in_block / out_block;
    for (int c = 0; c < 2; ++c) {
      double sum = 0;
      for (int64_t i = base - 1; i <= base + 2; ++i) {
        if (i < 0 || i >= frames) continue;
        double x = static_cast<double>(n * in_block - i * out_block) / out_block;
        sum += in[static_cast<size_t>(2 * i + c)] * Kernel(type, x);
      }
      size_t at = static_cast<size_t>(2 * n + c);
      out[at] = RoundToSample(sum);
      double frac = std::fabs(sum) - std::floor(std::fabs(sum));
      tie[at] = std::fabs(frac - 0.5) < 1e-7;
    }
  }
  return out;
}

TEST_F(Resample, EveryPhaseOfBothKernelsAcrossChunkBoundaries) {
  // Two full chunks and a part: the kept block, the history frames and the zero tail are
  // all crossed.
  for (bool up : {true, false}) {
    for (int type : {0, 1}) {
      SCOPED_TRACE(std::string(up ? "up" : "down") + " TYPE-" + (type == 0 ? "I" : "II"));
      size_t in_block = up ? 147 : 160, out_block = up ? 160 : 147;
      std::vector<int16_t> in = Noise(2 * 997 * in_block + 1000, up ? 7 : 11);
      Converted out = Convert(up, type, in);
      std::vector<bool> tie;
      std::vector<int16_t> want = Reference(in, up, type, tie);
      ASSERT_EQ(out.samples.size(), want.size());
      EXPECT_EQ(out.data_size, want.size() * 2);
      size_t wrong = 0;
      for (size_t i = 0; i < want.size(); ++i) {
        int diff = std::abs(out.samples[i] - want[i]);
        if (diff > (tie[i] ? 1 : 0) && ++wrong <= 5)
          ADD_FAILURE() << "sample " << i << ": " << out.samples[i] << " want " << want[i];
      }
      EXPECT_EQ(wrong, 0u);
      // Each block's first output frame is its first input frame unchanged.
      for (size_t b = 0; b * in_block < in.size() / 2; ++b) {
        ASSERT_EQ(out.samples[2 * b * out_block], in[2 * b * in_block]) << "block " << b;
        ASSERT_EQ(out.samples[2 * b * out_block + 1], in[2 * b * in_block + 1]) << "block " << b;
      }
    }
  }
  EXPECT_FALSE(ctx.rate_conv.type2_up_armed);  // the TYPE-II tables were made once
}

// A copy made in stretches, each written at its place by its own call, holds the bytes
// of the whole conversion: for data ending mid-block and mid-frame, lookahead frames
// past the end of the data, stretches of one block and of more than a read chunk.
TEST_F(Resample, StretchesMakeTheBytesOfTheWholeConversion) {
  struct Case {
    const char* name;
    size_t frames;
    size_t extra_bytes;          // bytes of a frame cut short at the end of the data
    std::vector<uint64_t> cuts;  // first block of each stretch after the first
  };
  const Case cases[] = {
      {"two chunks and a part, cut at and off chunk boundaries",
       2 * 997 * 147 + 1000,
       0,
       {1, 997, 1500}},
      {"data ending one frame into the last block", 40 * 147 + 1, 0, {39}},
      {"a frame cut short at the end", 40 * 147 + 100, 2, {20, 40}},
      {"one block a stretch", 6 * 147, 0, {1, 2, 3, 4, 5}},
  };
  for (int type : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (type == 0 ? ", TYPE-I" : ", TYPE-II"));
      ctx.authoring.RateConvType = type;
      std::vector<uint8_t> file = MakeWave(44100, 2, 16, Noise(c.frames, 5));
      for (size_t i = 0; i < c.extra_bytes; ++i) file.push_back(static_cast<uint8_t>(0x5A + i));
      PutLe32(file.data(), 40, static_cast<uint32_t>(file.size() - 44));
      PutLe32(file.data(), 4, static_cast<uint32_t>(file.size() - 8));
      WriteBytes(tmp / "src.wav", file);
      ASSERT_EQ(Resample441To48(ctx.converter(), tmp / "src.wav", tmp / "whole.wav"), Code::Ok);
      const std::vector<uint8_t> whole = ReadBytes(tmp / "whole.wav");
      const uint64_t blocks = UpBlocks(file.size() - 44);
      ASSERT_EQ(whole.size(), 44 + blocks * 640);

      std::vector<uint64_t> at{0};
      at.insert(at.end(), c.cuts.begin(), c.cuts.end());
      at.push_back(blocks);
      std::vector<uint8_t> pieces(whole.begin(), whole.begin() + 44);
      for (size_t k = 0; k + 1 < at.size(); ++k) {
        platform::File dst;
        ASSERT_TRUE(dst.Open(ctx.io, tmp / "stretch.bin", platform::OpenMode::Write));
        ASSERT_EQ(ConvertUpStretch(ctx.converter(), tmp / "src.wav", at[k], at[k + 1] - at[k], dst),
                  Code::Ok)
            << "stretch " << k;
        ASSERT_TRUE(dst.Close());
        const std::vector<uint8_t> b = ReadBytes(tmp / "stretch.bin");
        EXPECT_EQ(b.size(), (at[k + 1] - at[k]) * 640) << "stretch " << k;
        pieces.insert(pieces.end(), b.begin(), b.end());
      }
      EXPECT_TRUE(pieces == whole);
    }
  }
  // A stretch beyond the data, and one of a file cut short of its header, are read errors.
  platform::File dst;
  ASSERT_TRUE(dst.Open(ctx.io, tmp / "stretch.bin", platform::OpenMode::Write));
  EXPECT_EQ(ConvertUpStretch(ctx.converter(), tmp / "src.wav", 5, 2, dst), Code::ConvReadError);
  std::vector<uint8_t> cut = MakeWave(44100, 2, 16, Noise(10 * 147, 3));
  PutLe32(cut.data(), 40, 20 * 588);
  WriteBytes(tmp / "cut.wav", cut);
  EXPECT_EQ(ConvertUpStretch(ctx.converter(), tmp / "cut.wav", 0, 20, dst), Code::ConvReadError);
}

// A 1 kHz sine at half scale, converted, against the ideal sine at the new rate (the
// first and last 64 frames left out). Measured SNR: 44.1→48 kHz TYPE-I 40.1 dB, TYPE-II
// 84.6 dB; 48→44.1 kHz TYPE-I 40.8 dB, TYPE-II 85.7 dB. The cubic with a = -1 is only
// first-order accurate; the quadratic kernel comes close to the 16-bit floor.
TEST_F(Resample, OneKilohertzSineStaysASine) {
  const struct {
    bool up;
    int type;
    double min_db;
  } cases[] = {{true, 0, 38}, {true, 1, 80}, {false, 0, 38}, {false, 1, 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.up ? "up" : "down") + " TYPE-" + (c.type == 0 ? "I" : "II"));
    uint32_t from = c.up ? 44100 : 48000, to = c.up ? 48000 : 44100;
    Converted out = Convert(c.up, c.type, testing::StereoSine(from, 1000, 1.0, 0.5));
    double signal = 0, noise = 0;
    size_t frames = out.samples.size() / 2;
    for (size_t n = 64; n + 64 < frames; ++n) {
      double ideal = 0.5 * 32767.0 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(n) / to);
      for (int ch = 0; ch < 2; ++ch) {
        double want = ch == 0 ? ideal : -ideal;
        signal += want * want;
        double e = out.samples[2 * n + ch] - want;
        noise += e * e;
      }
    }
    double snr = 10 * std::log10(signal / noise);
    RecordProperty(c.up ? (c.type ? "snr_up_type2" : "snr_up_type1")
                        : (c.type ? "snr_down_type2" : "snr_down_type1"),
                   std::to_string(snr));
    EXPECT_GT(snr, c.min_db);
  }
}

TEST_F(Resample, RoundingAndClippingOfTheWeightedSum) {
  // Up-conversion TYPE-I, output frame 80 lies halfway between input frames 73 and 74:
  // weights -0.125, 0.625, 0.625, -0.125 on frames 72 to 75.
  const struct {
    int a, b, c, d;
    int16_t out;
  } cases[] = {
      {0, 2, 2, 0, 3},                         // 2.5
      {0, -2, -2, 0, -3},                      // -2.5
      {2, 26215, 26214, 2, 32767},             // 32767.625
      {-1, -26215, -26215, 0, -32768},         // -32768.625
      {-32768, 32767, 32767, -32768, 32767},   // 49150.75
      {32767, -32768, -32768, 32767, -32768},  // -49151.75
  };
  for (const auto& c : cases) {
    std::vector<int16_t> in(147 * 2, 0);
    int v[4] = {c.a, c.b, c.c, c.d};
    for (int i = 0; i < 4; ++i) {
      in[2 * (72 + i)] = static_cast<int16_t>(v[i]);
      in[2 * (72 + i) + 1] = static_cast<int16_t>(v[i]);
    }
    Converted out = Convert(true, 0, in);
    ASSERT_EQ(out.samples.size(), 320u);
    EXPECT_EQ(out.samples[160], c.out) << c.b;
    EXPECT_EQ(out.samples[161], c.out) << c.b;
  }
}

TEST_F(Resample, HeaderAndLengthOfTheDestination) {
  const struct {
    bool up;
    size_t frames;
    uint32_t data_size;
  } cases[] = {
      {true, 0, 0},  {true, 1, 640},    {true, 147, 640},   {true, 148, 1280},
      {false, 0, 0}, {false, 160, 588}, {false, 161, 1176},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + (c.up ? " up" : " down"));
    WriteBytes(tmp / "dst.wav", std::vector<uint8_t>(5000, 0xEE));  // overwritten
    Converted out = Convert(c.up, 1, Noise(c.frames, 3));
    EXPECT_EQ(out.data_size, c.data_size);
    EXPECT_EQ(out.file_size, 44u + c.data_size);
    EXPECT_EQ(out.rate, c.up ? 48000u : 44100u);
    WaveInfo want = WaveInfo::Canonical(c.up ? 48000 : 44100, c.data_size);
    std::vector<uint8_t> head = ReadBytes(tmp / "dst.wav");
    EXPECT_TRUE(std::equal(want.bytes.begin(), want.bytes.end(), head.begin()));
  }
}

TEST_F(Resample, OneChunkOfDataTakesTwoPasses) {
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    size_t chunk = up ? kUpChunk : kDownChunk;
    progress.pumps = 0;
    Converted out = Convert(up, 0, Noise(chunk / 4, 5));
    EXPECT_EQ(progress.pumps, 2);
    EXPECT_EQ(out.data_size, 997u * (up ? 640 : 588));
    EXPECT_EQ(out.file_size, 44u + out.data_size);
  }
}

TEST_F(Resample, TheLastBlockReadsZerosPastItsData) {
  // A loud conversion first leaves its samples in the work buffer; a source of one frame
  // (up) or half a frame (down) must not pick any of them up.
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    for (int type : {0, 1}) {
      Convert(up, type, Noise(3 * 997 * 160, 9, 32000));
      std::vector<int16_t> one = {12000, -9000};
      if (!up) one = {12000};  // a 2-byte data chunk: the right sample is padding
      Converted out = Convert(up, type, one);
      size_t frames = up ? 160 : 147;
      ASSERT_EQ(out.samples.size(), 2 * frames);
      EXPECT_EQ(out.samples[0], 12000);
      EXPECT_EQ(out.samples[1], up ? -9000 : 0);
      // Taps reach frame 0 only from output frames whose instant is within two frames.
      for (size_t n = up ? 3 : 2; n < frames; ++n) {
        ASSERT_EQ(out.samples[2 * n], 0) << n;
        ASSERT_EQ(out.samples[2 * n + 1], 0) << n;
      }
      if (up) {
        for (size_t n = 1; n < 3; ++n) EXPECT_LT(std::abs(out.samples[2 * n]), 12000);
      }
    }
  }
}

TEST_F(Resample, OnlyDataSizeBytesAreConverted) {
  std::vector<int16_t> in = Noise(300, 13);
  Converted plain = Convert(true, 1, in);
  std::vector<uint8_t> file = MakeWave(44100, 2, 16, in);
  const uint8_t list[] = {'L', 'I', 'S', 'T', 200, 0, 0, 0};
  file.insert(file.end(), list, list + 8);
  file.insert(file.end(), 200, 0x7F);
  WriteBytes(tmp / "trailer.wav", file);
  ASSERT_EQ(Resample441To48(ctx.converter(), tmp / "trailer.wav", tmp / "dst2.wav"), Code::Ok);
  Converted trailed = ReadConverted(tmp / "dst2.wav");
  EXPECT_EQ(trailed.samples, plain.samples);
}

TEST_F(Resample, SourceCodes) {
  std::vector<int16_t> s = Noise(10, 1);
  std::vector<uint8_t> w441 = MakeWave(44100, 2, 16, s);
  std::vector<uint8_t> w48 = MakeWave(48000, 2, 16, s);
  WriteBytes(tmp / "441.wav", w441);
  WriteBytes(tmp / "48.wav", w48);
  WriteBytes(tmp / "441-35.wav", {w441.begin(), w441.begin() + 35});
  WriteBytes(tmp / "48-43.wav", {w48.begin(), w48.begin() + 43});
  std::vector<uint8_t> riff = w441;
  std::memcpy(riff.data(), "riff", 4);
  WriteBytes(tmp / "riff.wav", riff);
  WriteBytes(tmp / "mono441.wav", MakeWave(44100, 1, 16, s));
  WriteBytes(tmp / "mono48.wav", MakeWave(48000, 1, 16, s));
  WriteBytes(tmp / "big441.wav", w441);
  std::filesystem::resize_file(tmp / "big441.wav", 216972001);
  // 48 kHz with a "fact" or "LIST" chunk before the data: the probe takes the first, the
  // down-converter only the canonical layout.
  for (const char* id : {"fact", "LIST"}) {
    std::vector<uint8_t> f = w48;
    const uint8_t chunk[] = {static_cast<uint8_t>(id[0]),
                             static_cast<uint8_t>(id[1]),
                             static_cast<uint8_t>(id[2]),
                             static_cast<uint8_t>(id[3]),
                             4,
                             0,
                             0,
                             0,
                             1,
                             0,
                             0,
                             0};
    f.insert(f.begin() + 36, chunk, chunk + 12);  // between "fmt " and "data"
    WriteBytes(tmp / (std::string(id) + ".wav"), f);
  }
  const struct {
    bool up;
    const char* src;
    int code;
  } cases[] = {
      {true, "missing.wav", 1}, {true, "441-35.wav", 2},   {true, "riff.wav", 3},
      {true, "mono441.wav", 4}, {true, "48.wav", 4},       {true, "big441.wav", 5},
      {true, "441.wav", 0},     {false, "missing.wav", 1}, {false, "48-43.wav", 2},
      {false, "riff.wav", 3},   {false, "fact.wav", 3},    {false, "LIST.wav", 3},
      {false, "mono48.wav", 4}, {false, "441.wav", 4},     {false, "48.wav", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.src) + (c.up ? " up" : " down"));
    std::filesystem::remove(tmp / "dst.wav");
    Code code = c.up ? Resample441To48(ctx.converter(), tmp / c.src, tmp / "dst.wav")
                     : Resample48To441(ctx.converter(), tmp / c.src, tmp / "dst.wav");
    EXPECT_EQ(ToInt(code), c.code);  // the numbers the messages carry
    EXPECT_EQ(testing::FileExists(tmp / "dst.wav"), c.code == 0);
  }
}

TEST_F(Resample, DestinationFailures) {
  std::string src441 = Source(44100, Noise(2 * 997 * 147, 2), "a.wav");
  std::string src48 = Source(48000, Noise(2 * 997 * 160, 2), "b.wav");
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    const std::string& src = up ? src441 : src48;
    auto run = [&](const std::string& dst) {
      return up ? Resample441To48(ctx.converter(), src, dst)
                : Resample48To441(ctx.converter(), src, dst);
    };
    EXPECT_EQ(ToInt(run(tmp / "no-such-folder/dst.wav")), 6);
    // The header write, then the first chunk's: each failure gives 7 and leaves what
    // was written.
    for (long nth : {1, 2}) {
      ctx.io.InjectFault(platform::IoOp::Write, nth, platform::FaultKind::NoSpace);
      EXPECT_EQ(ToInt(run(tmp / "dst.wav")), 7);
      EXPECT_TRUE(testing::FileExists(tmp / "dst.wav"));
      ctx.io.ClearFaults();
    }
    ctx.io.InjectFault(platform::IoOp::Close, 2);  // the source closes first
    EXPECT_EQ(ToInt(run(tmp / "dst.wav")), 7);
    ctx.io.ClearFaults();
    EXPECT_TRUE(testing::FileExists(src));
  }
}

TEST_F(Resample, AReadErrorInTheDataIsNotItsEnd) {
  std::string src441 = Source(44100, Noise(2 * 997 * 147 + 10, 4), "a.wav");
  std::string src48 = Source(48000, Noise(2 * 997 * 160 + 10, 4), "b.wav");
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    // Header reads: 36 + 8 bytes through the probe, 44 bytes for the down-converter.
    long header_reads = up ? 2 : 1;
    ctx.io.InjectFault(platform::IoOp::Read, header_reads + 2);  // the second data chunk
    Code code = up ? Resample441To48(ctx.converter(), src441, tmp / "dst.wav")
                   : Resample48To441(ctx.converter(), src48, tmp / "dst.wav");
    ctx.io.ClearFaults();
    EXPECT_EQ(code, Code::ConvReadError);
    // The first chunk's blocks stay in the partial destination.
    EXPECT_EQ(ReadConverted(tmp / "dst.wav").file_size, 44u + 996u * (up ? 640 : 588));
    EXPECT_TRUE(testing::FileExists(up ? src441 : src48));
  }
}

TEST_F(Resample, CancelIsSeenAfterEachChunkButTheLast) {
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    size_t block = up ? 147 : 160, out_block = up ? 640 : 588;
    uint32_t rate = up ? 44100 : 48000;
    auto run = [&](const std::string& src) {
      ctx.CancelRequested = 1;  // set before the start
      return up ? Resample441To48(ctx.converter(), src, tmp / "dst.wav")
                : Resample48To441(ctx.converter(), src, tmp / "dst.wav");
    };
    EXPECT_EQ(ToInt(run(Source(rate, Noise(2 * 997 * block, 6)))), 100);
    EXPECT_EQ(ReadConverted(tmp / "dst.wav").file_size, 44u + 996u * out_block);
    EXPECT_EQ(ToInt(run(Source(rate, Noise(500 * block, 6)))), 0);
    EXPECT_EQ(ReadConverted(tmp / "dst.wav").file_size, 44u + 500u * out_block);
  }
}

}  // namespace
}  // namespace brisalto::audio
