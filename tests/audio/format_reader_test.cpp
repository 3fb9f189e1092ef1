// The ways a track reaches a title in another LPCM format than 16-bit 48 kHz: taken at
// its own resolution (16 bits shifted into 24, 24 bits and float kept to 24 bits), other
// rates converted by libsoxr, and dither only where a sample is rounded.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/context.h"
#include "audio/import.h"
#include "support/test_support.h"

namespace brisalto::audio {
namespace {

using testing::TempDir;

// A tone of `amplitude` at 997 Hz, full scale 1.0, interleaved stereo (right inverted).
std::vector<double> Tone(int rate, size_t frames, double amplitude) {
  std::vector<double> v(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    v[2 * i] = amplitude * std::sin(2 * M_PI * 997.0 * static_cast<double>(i) / rate);
    v[2 * i + 1] = -v[2 * i];
  }
  return v;
}

// `samples` rounded to values of `bits` (as full-scale doubles).
std::vector<double> OnGrid(std::vector<double> samples, int bits) {
  const double scale = static_cast<double>(int64_t{1} << (bits - 1));
  for (double& s : samples) s = std::round(s * scale) / scale;
  return samples;
}

void Write(const std::string& path, int format, int rate, const std::vector<double>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = format;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  // No clipping or rescaling of float data on the way in.
  sf_command(sf, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
  sf_writef_double(sf, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
  sf_close(sf);
}

// The stream a FormatReader gives for `path`, as signed sample values of the format.
std::vector<int32_t> Stream(const std::string& path, const LpcmFormat& format, uint64_t* bytes) {
  Context ctx;
  FormatReader r;
  EXPECT_EQ(r.Open(ctx.converter(), path, format), Code::Ok);
  *bytes = r.data_bytes();
  std::vector<uint8_t> b(r.data_bytes());
  size_t got = 0;
  EXPECT_EQ(r.Read(b.data(), b.size(), got), Code::Ok);
  EXPECT_EQ(got, b.size());
  std::vector<int32_t> v;
  const size_t w = static_cast<size_t>(format.WaveSampleBytes());
  for (size_t i = 0; i + w <= got; i += w) {
    uint32_t u = b[i] | (b[i + 1] << 8) | (w == 3 ? b[i + 2] << 16 : 0);
    const int shift = 32 - 8 * static_cast<int>(w);
    v.push_back(static_cast<int32_t>(u << shift) >> shift);
  }
  return v;
}

TEST(FormatReader, EveryRouteKeepsTheResolutionAndDithersOnlyWhatItRounds) {
  constexpr int kPcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  constexpr int kPcm24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  constexpr int kPcm32 = SF_FORMAT_WAV | SF_FORMAT_PCM_32;
  constexpr int kFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  constexpr int kFlac24 = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
  enum class Way { Exact, Dithered, Resampled };
  struct Case {
    const char* name;
    int form, rate;
    int grid;  // the source's values lie on this many bits (0: finer than any)
    LpcmChoice to;
    Way way;
  };
  const Case cases[] = {
      {"16-bit into 24 bits, shifted", kPcm16, 48000, 16, LpcmChoice::L24_48, Way::Exact},
      {"24-bit kept", kPcm24, 96000, 24, LpcmChoice::L24_96, Way::Exact},
      {"24-bit FLAC kept", kFlac24, 48000, 24, LpcmChoice::L24_48, Way::Exact},
      {"float of 24-bit values kept, undithered", kFloat, 96000, 24, LpcmChoice::L24_96,
       Way::Exact},
      {"32-bit of 24-bit values kept, undithered", kPcm32, 48000, 24, LpcmChoice::L24_48,
       Way::Exact},
      {"float finer than 24 bits, dithered", kFloat, 48000, 0, LpcmChoice::L24_48, Way::Dithered},
      {"24-bit into 16 bits, dithered", kPcm24, 96000, 24, LpcmChoice::L16_96, Way::Dithered},
      {"16-bit into 16/96 kept", kPcm16, 96000, 16, LpcmChoice::L16_96, Way::Exact},
      {"88.2 kHz to 96", kPcm24, 88200, 24, LpcmChoice::L24_96, Way::Resampled},
      {"176.4 kHz to 96", kPcm24, 176400, 24, LpcmChoice::L24_96, Way::Resampled},
      {"192 kHz float to 96", kFloat, 192000, 0, LpcmChoice::L24_96, Way::Resampled},
      {"44.1 kHz to 48", kPcm16, 44100, 16, LpcmChoice::L24_48, Way::Resampled},
      {"44.1 kHz to 96", kPcm24, 44100, 24, LpcmChoice::L24_96, Way::Resampled},
      {"48 kHz to 96", kPcm16, 48000, 16, LpcmChoice::L16_96, Way::Resampled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const LpcmFormat f = LpcmFormat::Of(c.to);
    const size_t frames = static_cast<size_t>(c.rate) * 3 / 10;
    std::vector<double> src = Tone(c.rate, frames, 0.5);
    if (c.grid) src = OnGrid(src, c.grid);
    const std::string path = dir / "src";
    Write(path, c.form, c.rate, src);
    uint64_t bytes = 0;
    const std::vector<int32_t> got = Stream(path, f, &bytes);
    // The length follows from the rates alone.
    EXPECT_EQ(bytes, FramesAtRate(static_cast<int64_t>(frames), c.rate, f.rate) *
                         static_cast<uint64_t>(f.FrameAlign()));
    const double scale = static_cast<double>(int64_t{1} << (f.bits - 1));
    if (c.way == Way::Resampled) {
      // The tone's level survives the converter (away from its edges).
      double sum = 0;
      size_t n = 0;
      for (size_t i = got.size() / 4; i < got.size() * 3 / 4; ++i, ++n)
        sum += (got[i] / scale) * (got[i] / scale);
      EXPECT_NEAR(std::sqrt(sum / static_cast<double>(n)), 0.5 / std::sqrt(2.0), 0.002);
      continue;
    }
    ASSERT_EQ(got.size(), src.size());
    size_t off = 0;
    for (size_t i = 0; i < src.size(); ++i) {
      const double ideal = src[i] * scale;
      if (c.way == Way::Exact) {
        ASSERT_EQ(got[i], static_cast<int32_t>(ideal)) << i;
      } else {
        ASSERT_LE(std::abs(got[i] - ideal), 1.5) << i;
        off += got[i] != static_cast<int32_t>(std::lround(ideal));
      }
    }
    // Dither moves some of the samples away from plain rounding.
    if (c.way == Way::Dithered) {
      EXPECT_GT(off, src.size() / 10);
    }
  }
}

}  // namespace
}  // namespace brisalto::audio

namespace brisalto::audio {
namespace {

// A track that is a span of its file (a cue sheet's) gives that span's samples only, read
// raw from a 24-bit WAVE as through the decoder from a FLAC.
TEST(FormatReader, ASpanOfAFileGivesItsFramesOnly) {
  for (int form : {SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_FLAC | SF_FORMAT_PCM_24}) {
    SCOPED_TRACE(form);
    TempDir dir;
    const int rate = 96000;
    const std::vector<double> src = OnGrid(Tone(rate, rate, 0.5), 24);  // one second
    const std::string path = dir / "src";
    Write(path, form, rate, src);
    const TrackSpan span{15, 45};  // CD frames: 0.2 s to 0.6 s
    Context ctx;
    const RateConverter conv = ctx.converter();
    FormatReader r;
    const LpcmFormat f = LpcmFormat::Of(LpcmChoice::L24_96);
    ASSERT_EQ(r.Open(conv, path, f, span), Code::Ok);
    const size_t first = 19200, frames = 38400;
    ASSERT_EQ(r.data_bytes(), frames * 6);
    std::vector<uint8_t> b(r.data_bytes());
    size_t got = 0;
    ASSERT_EQ(r.Read(b.data(), b.size(), got), Code::Ok);
    ASSERT_EQ(got, b.size());
    for (size_t i = 0; i < 2 * frames; ++i) {
      const int32_t v =
          static_cast<int32_t>((b[3 * i] | b[3 * i + 1] << 8 | b[3 * i + 2] << 16) << 8) >> 8;
      ASSERT_EQ(v, static_cast<int32_t>(src[2 * first + i] * 8388608.0)) << i;
    }
  }
}

}  // namespace
}  // namespace brisalto::audio
