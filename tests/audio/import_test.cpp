#include "audio/import.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <soxr.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/context.h"
#include "audio/hq_convert.h"
#include "audio/resample.h"
#include "audio/wave.h"
#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto::audio {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A test signal in full scale 1.0: different tones left and right, so that a swap or a
// lost channel shows.
std::vector<double> Tones(int rate, int channels, size_t frames, double amplitude = 0.5) {
  // Interleaved: the sample of channel c in frame i is at i * channels + c. Channel 0 is 440 Hz,
  // channel 1 is 1650 Hz, and each further channel is 1210 Hz higher.
  std::vector<double> v(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          amplitude * std::sin(2 * M_PI * (440.0 + 1210.0 * c) * static_cast<double>(i) / rate);
  return v;
}

// Writes `samples` through libsndfile in `format`; gives back what a reader decodes, the
// input the conversion sees.
std::vector<double> WriteSound(const std::string& path, int format, int rate, int channels,
                               const std::vector<double>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void; the early return
  // below stops the null handle from being used.
  EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
  if (!sf) return {};
  // libsndfile's "writef" calls count frames, not samples, so the interleaved length is divided by
  // the channel count.
  sf_writef_double(sf, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
  // Closing completes the file's header and data, which must happen before the file is opened
  // again for reading.
  sf_close(sf);
  // libsndfile wants a zeroed format field when it opens a file for reading, hence a fresh SF_INFO
  // instead of the one used for writing.
  SF_INFO back{};
  sf = sf_open(path.c_str(), SFM_READ, &back);
  // The decoded values already carry the rounding of the source format. Comparing against the
  // original tones would count that rounding as an error of the conversion.
  std::vector<double> decoded(static_cast<size_t>(back.frames * back.channels));
  sf_readf_double(sf, decoded.data(), back.frames);
  sf_close(sf);
  return decoded;
}

// A 16-bit stereo 48 kHz PCM WAVE with a "LIST" chunk before its data: what ffmpeg writes.
std::vector<int16_t> WriteListWave(const std::string& path, size_t frames) {
  std::vector<int16_t> s(frames * 2);
  // The product is unsigned, so the subtraction wraps for small remainders and the cast brings the
  // negative value back: i = 0 gives -30000, and i = 8 gives 63352 % 60000 - 30000 = -26648.
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i * 7919 % 60000 - 30000);
  std::vector<uint8_t> f = testing::MakeWave(48000, 2, 16, s);
  // The chunk takes 22 bytes: 8 of id and size, then the 14 declared, which are "INFO" (4), "ISFT"
  // with its size (8) and a padded one-letter text (2).
  std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 14,  0, 0, 0, 'I', 'N', 'F',
                               'O', 'I', 'S', 'F', 'T', 2, 0, 0, 0,   'x', 0};
  // Offset 36 is the end of the RIFF header (12 bytes) and the format chunk (24), so "data" moves
  // from 36 to 58.
  f.insert(f.begin() + 36, list.begin(), list.end());
  WriteBytes(path, f);
  return s;
}

// A converted file split at byte 44. The samples are stereo interleaved, so frame i is at 2 * i
// and 2 * i + 1.
struct Copy {
  WaveInfo header;
  std::vector<int16_t> samples;
};

Copy ReadCopy(const std::string& path) {
  Copy c;
  std::vector<uint8_t> f = ReadBytes(path);
  // A file too short for a header comes back with a default header and no samples; the callers'
  // header and size checks then report it.
  if (f.size() < 44) return c;
  std::copy(f.begin(), f.begin() + 44, c.header.bytes.begin());
  // The bound i + 1 drops an odd last byte instead of reading past the end.
  for (size_t i = 44; i + 1 < f.size(); i += 2)
    c.samples.push_back(static_cast<int16_t>(GetLe16(f.data(), i)));
  return c;
}

// libsoxr run directly on the whole input: the copy's expected samples before dither.
std::vector<double> SoxrReference(const std::vector<double>& in, int channels, double in_rate,
                                  double out_rate, size_t out_frames) {
  // Room for the largest result wanted; the vector is cut below to the frames libsoxr really
  // delivered.
  std::vector<double> out(out_frames * static_cast<size_t>(channels));
  size_t done = 0;
  // Doubles in and out, so the reference is not rounded to 16 bits and its distance from the copy
  // is the copy's own rounding and dither.
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
  soxr_quality_spec_t q = soxr_quality_spec(SOXR_VHQ, 0);
  soxr_runtime_spec_t rt = soxr_runtime_spec(1);
  // libsoxr returns a null error pointer on success. Lengths are in frames per channel, not in
  // samples.
  EXPECT_EQ(soxr_oneshot(in_rate, out_rate, static_cast<unsigned>(channels), in.data(),
                         in.size() / static_cast<size_t>(channels), nullptr, out.data(), out_frames,
                         &done, &io, &q, &rt),
            nullptr);
  out.resize(done * static_cast<size_t>(channels));
  return out;
}

// Every sample within `tolerance` LSB of the expected value (mono expected: both channels).
void ExpectNear(const Copy& copy, const std::vector<double>& expected, int channels,
                double tolerance) {
  // The copy has two channels whatever the source had; `channels` describes the layout of
  // `expected` alone.
  const size_t frames = copy.samples.size() / 2;
  size_t worst_at = 0;
  double worst = 0;
  // Compares the common length only, so a copy or reference that is too short would pass here.
  // Callers check the lengths themselves.
  for (size_t i = 0; i < std::min(frames, expected.size() / static_cast<size_t>(channels)); ++i)
    for (int c = 0; c < 2; ++c) {
      // Full scale 1.0 is 32768 LSB. The product is not clipped, so test signals have to stay
      // below full scale.
      double want =
          expected[i * static_cast<size_t>(channels) + static_cast<size_t>(channels == 1 ? 0 : c)] *
          32768.0;
      double d = std::fabs(copy.samples[2 * i + static_cast<size_t>(c)] - want);
      // Keeps the first frame with the largest error, to give one failure message instead of one
      // for each sample.
      if (d > worst) {
        worst = d;
        worst_at = i;
      }
    }
  EXPECT_LE(worst, tolerance) << "at frame " << worst_at;
}

// Gives each test a context with the conversion tables loaded and import switched on, and a
// temporary folder for its files.
class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadRateConvTables(ctx.rate_conv);
    ctx.authoring.Import = true;
  }
  // Imports `src` into a new file in the temporary folder and returns the conversion's code.
  // ImportTo48k writes to a file its caller has opened, so opening and closing are done here.
  Code Run(const std::string& src, const std::string& dst_name = "copy.wav") {
    platform::File dst;
    EXPECT_TRUE(dst.Open(ctx.io, tmp / dst_name, platform::OpenMode::Write));
    Code c = ImportTo48k(ctx.converter(), src, dst);
    // Closed before returning, so that the tests can read the whole copy back by its path.
    dst.Close();
    return c;
  }
  Context ctx;
  TempDir tmp;
};

// TPDF dither of one LSB peak plus rounding: at most 1.5 LSB from the exact value.
constexpr double kDithered = 1.5 + 1e-6;

TEST_F(Import, EachFormBecomesA48kStereo16BitCopy) {
  struct Case {
    const char* name;
    int format;  // libsndfile's; 0: the LIST-chunk WAVE written by hand
    int rate, channels;
    size_t frames;
    // Zero fits sources whose values 16 bits can hold and whose rate is already 48 kHz; the others
    // are resampled or reduced in depth, and so dithered.
    double tolerance;  // 0: the samples bit for bit
  } cases[] = {
      {"LIST chunk, 16-bit 48 kHz", 0, 48000, 2, 30000, 0},
      {"EXTENSIBLE 24-bit 96 kHz", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 96000, 2, 50000, kDithered},
      {"mono 16-bit 44.1 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 30000, kDithered},
      {"mono 8-bit 48 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 48000, 1, 20000, 0},
      {"FLAC 16-bit 48 kHz", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 40000, 0},
      {"FLAC 16-bit 44.1 kHz", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 40000, kDithered},
      // The last read of the source comes back empty.
      {"FLAC 24-bit 44.1 kHz, whole reads", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 2, 131072,
       kDithered},
      {"float 48 kHz", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 20000, kDithered},
      {"AIFF 24-bit 48 kHz", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 2, 20000, kDithered},
      {"RF64 32-bit 22.05 kHz", SF_FORMAT_RF64 | SF_FORMAT_PCM_32, 22050, 2, 20000, kDithered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name has no extension, so the form must be recognised from the content. Each case
    // overwrites the file of the one before.
    const std::string src = tmp / "source";
    std::vector<double> decoded;
    std::vector<int16_t> exact;
    if (c.format == 0) {
      exact = WriteListWave(src, c.frames);
      // Shows that the plain WAVE check refuses this file, so the case really depends on the
      // import.
      ASSERT_EQ(CheckWave(ctx.io, 0, src), kWaveBadFormat);
    } else {
      decoded = WriteSound(src, c.format, c.rate, c.channels, Tones(c.rate, c.channels, c.frames));
    }
    // The track check counts it as a 48 kHz track of the copy's size.
    ImportProbe probe;
    // The probe must predict the copy before it is made. For the 96 kHz case, 50000 frames become
    // 25000, and copy_bytes is 44 + 4 * 25000 = 100044.
    ASSERT_EQ(CheckTrack(ctx.io, 0, true, src, &probe), kWave48);
    const uint64_t frames48 = FramesAt48k(static_cast<int64_t>(c.frames), c.rate);
    EXPECT_EQ(probe.copy_bytes, 44 + 4 * frames48);

    ASSERT_EQ(Run(src), Code::Ok);
    const Copy copy = ReadCopy(tmp / "copy.wav");
    EXPECT_EQ(copy.header.bytes,
              WaveInfo::Canonical(48000, static_cast<uint32_t>(4 * frames48)).bytes);
    ASSERT_EQ(copy.samples.size(), 2 * frames48);
    if (!exact.empty()) {
      EXPECT_EQ(copy.samples, exact);
    } else if (c.tolerance == 0) {
      // 8- and 16-bit sources at 48 kHz: the values themselves, mono on both channels.
      for (size_t i = 0; i < frames48; ++i)
        for (size_t ch = 0; ch < 2; ++ch)
          ASSERT_EQ(copy.samples[2 * i + ch],
                    std::lround(
                        decoded[i * static_cast<size_t>(c.channels) + (c.channels == 1 ? 0 : ch)] *
                        32768.0))
              << i;
    } else {
      const std::vector<double> expected =
          c.rate == 48000 ? decoded : SoxrReference(decoded, c.channels, c.rate, 48000, frames48);
      // The reference may be one frame shorter than the copy, through rounding of the length. A
      // larger gap has to fail here, since ExpectNear would skip the frames without a partner.
      ASSERT_GE(expected.size() / static_cast<size_t>(c.channels) + 1, frames48);
      ExpectNear(copy, expected, c.channels, c.tolerance);
    }
    // Both channels must be identical even when dithered; the tolerance above would let separate
    // dither on left and right go by.
    if (c.channels == 1) {
      for (size_t i = 0; i < frames48; ++i)
        ASSERT_EQ(copy.samples[2 * i], copy.samples[2 * i + 1]) << i;
    }
    // Two runs give the same copy: the dither is seeded.
    ASSERT_EQ(Run(src, "again.wav"), Code::Ok);
    EXPECT_EQ(ReadBytes(tmp / "again.wav"), ReadBytes(tmp / "copy.wav"));
  }
}

TEST_F(Import, RefusalsAndTheCodesWithImportOff) {
  // The paths are named variables because the table below holds references to them.
  const std::string list = tmp / "list.wav";
  WriteListWave(list, 100);
  const std::string flac = tmp / "x.flac";
  WriteSound(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, Tones(44100, 2, 1000));
  const std::string six = tmp / "six.wav";
  WriteSound(six, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 6, Tones(48000, 6, 1000));
  const std::string text = tmp / "notes.wav";
  testing::WriteText(text, "RIFF and some words, but not a sound file at all");
  struct Case {
    const std::string& path;
    // The codes CheckTrack gives with import off and on. Equal values mean that import does not
    // help; kWave48 in `on` means that it does.
    int off, on;
    const char* reason;  // what the line says
  } cases[] = {
      {list, kWaveBadFormat, kWave48,
       "reason: a \"LIST\" chunk before the sample data; --import takes it"},
      {flac, kWaveNotWave, kWave48, "reason: a FLAC file, not a WAVE file; --import takes it"},
      {six, kWaveBadFormat, kWaveBadFormat,
       "reason: an EXTENSIBLE format header, 6 channels; 6 channels cannot be imported (mono or "
       "stereo only)"},
      {text, kWaveNotWave, kWaveNotWave, "reason: not a WAVE file; --import cannot read it either"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CheckTrack(ctx.io, 0, false, c.path), c.off);
    EXPECT_EQ(CheckTrack(ctx.io, 0, true, c.path), c.on);
    EXPECT_EQ(RefusalLine(FindRefusal(ctx.io, c.path), text::Language::English), c.reason);
  }
  // The conversion refuses six channels by itself too, when no track check has come before it.
  EXPECT_EQ(Run(six), Code::WaveBadFormat);
  // A file the probe takes has no reason.
  const std::string good = tmp / "good.wav";
  WriteBytes(good, testing::MakeWave(48000, 2, 16, std::vector<int16_t>(8)));
  EXPECT_EQ(RefusalLine(FindRefusal(ctx.io, good), text::Language::English), "");
}

TEST(ImportReason, WhatTheHeaderDeclares) {
  struct Case {
    uint16_t tag, channels;
    uint32_t rate;
    uint16_t bits;
    const char* en;
  } cases[] = {
      {1, 2, 48000, 24, "24-bit samples"},
      {1, 2, 44100, 8, "8-bit samples"},
      {1, 1, 48000, 16, "mono"},
      {1, 2, 96000, 16, "96 kHz"},
      {1, 2, 22050, 16, "22.05 kHz"},
      {3, 2, 48000, 32, "floating-point samples"},
      {0xFFFE, 2, 96000, 24, "an EXTENSIBLE format header, 96 kHz, 24-bit samples"},
  };
  TempDir tmp;
  platform::Io io;
  for (const Case& c : cases) {
    std::vector<uint8_t> f =
        testing::MakeWave(c.rate, c.channels, c.bits, std::vector<int16_t>(16));
    // Offset 20 is the format tag. It is patched after MakeWave, and nothing else in the header
    // changes, so the 0xFFFE case has the extensible tag alone.
    PutLe16(f.data(), 20, c.tag);
    WriteBytes(tmp / "h.wav", f);
    const Refusal r = FindRefusal(io, tmp / "h.wav");
    // Checked apart from the text, so that a fault with no wording and a fault not found can be
    // told apart.
    EXPECT_TRUE(r.found) << c.en;
    EXPECT_EQ(r.What(text::Language::English), c.en);
  }
}

// A 24-bit or float source holding 16-bit audio loses no bits on the way to 16: the copy
// is those values bit for bit, undithered. A true 24-bit source is dithered.
TEST_F(Import, SixteenBitAudioInAWiderFileIsCopiedBitForBit) {
  const size_t frames = 70000;  // more than one read of the source
  std::vector<int16_t> values(frames * 2);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<int16_t>(i * 7919 % 65536 - 32768);
  std::vector<double> wide(values.size());
  for (size_t i = 0; i < values.size(); ++i) wide[i] = values[i] / 32768.0;
  struct Case {
    const char* name;
    int format, channels;
  } cases[] = {
      {"24-bit WAVE", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
      {"32-bit WAVE", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2},
      {"float WAVE", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
      {"24-bit FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2},
      {"24-bit mono AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1},
  };
  // Written as 32-bit integers: libsndfile scales doubles by 2^23 - 1 on the way to 24 bits,
  // integers it shifts.
  const auto write = [&](int format, int channels) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open((tmp / "src").c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    std::vector<int> ints;
    for (size_t i = 0; i < values.size(); i += channels == 2 ? 1 : 2)
      ints.push_back(values[i] * 65536);
    // Float samples take the values themselves.
    std::vector<double> doubles;
    for (int v : ints) doubles.push_back(v / 2147483648.0);
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT)
      sf_writef_double(sf, doubles.data(), static_cast<sf_count_t>(frames));
    else
      sf_writef_int(sf, ints.data(), static_cast<sf_count_t>(frames));
    sf_close(sf);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.format, c.channels);
    ASSERT_EQ(Run(tmp / "src"), Code::Ok);
    const Copy copy = ReadCopy(tmp / "copy.wav");
    ASSERT_EQ(copy.samples.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
      ASSERT_EQ(copy.samples[i], values[c.channels == 2 ? i : i / 2 * 2]) << i;
  }
  // Half an LSB more on every sample: bits below 16 to lose, so dither (not plain
  // rounding) brings it down.
  for (double& v : wide) v += 0.5 / 32768.0;
  WriteSound(tmp / "src", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, wide);
  ASSERT_EQ(Run(tmp / "src"), Code::Ok);
  const Copy copy = ReadCopy(tmp / "copy.wav");
  size_t changed = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    ASSERT_LE(std::abs(copy.samples[i] - values[i]), 2) << i;
    changed += copy.samples[i] != values[i];
  }
  EXPECT_GT(changed, values.size() / 4);
  EXPECT_LT(changed, values.size() * 3 / 4);
}

// Sources libsndfile reads that are no music all the same: float samples that are not
// numbers or infinite, an AIFF rate that is infinite or not a number, a FLAC of its
// STREAMINFO block alone. Refused by the track check with their reason, and by the copy.
TEST_F(Import, SamplesAndRatesThatAreNoNumbersAndEmptyFilesAreRefused) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  std::vector<double> good = Tones(48000, 2, 1000);
  std::vector<double> with_nan = good, with_inf = good;
  with_nan[1501] = nan;
  with_inf[7] = -inf;
  const std::string nan_wav = tmp / "nan.wav", inf_wav = tmp / "inf.wav";
  WriteSound(nan_wav, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, with_nan);
  WriteSound(inf_wav, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 48000, 2, with_inf);

  // AIFF: the 80-bit rate of its COMM chunk with the exponent of an infinity or a NaN.
  const std::string aiff_inf = tmp / "inf.aiff", aiff_nan = tmp / "nan.aiff";
  for (const std::string* path : {&aiff_inf, &aiff_nan}) {
    WriteSound(*path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000, 2, good);
    std::vector<uint8_t> f = ReadBytes(*path);
    bool patched = false;
    for (size_t at = 12; at + 26 <= f.size() && !patched;
         at += 8 + GetBe32(f.data(), at + 4) + (GetBe32(f.data(), at + 4) & 1)) {
      if (std::memcmp(f.data() + at, "COMM", 4) != 0) continue;
      const uint8_t rate[10] = {0x7F, 0xFF, path == &aiff_nan ? uint8_t{0xC0} : uint8_t{0x80}};
      std::memcpy(f.data() + at + 16, rate, sizeof rate);
      patched = true;
    }
    ASSERT_TRUE(patched);
    WriteBytes(*path, f);
  }

  // FLAC: "fLaC" and the STREAMINFO block, marked the last metadata block; its frame
  // count stays.
  const std::string bare = tmp / "bare.flac";
  WriteSound(bare, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, Tones(48000, 2, 251520));
  std::vector<uint8_t> f = ReadBytes(bare);
  ASSERT_EQ(std::memcmp(f.data(), "fLaC", 4), 0);
  f.resize(4 + 4 + 34);
  f[4] |= 0x80;
  WriteBytes(bare, f);

  struct Case {
    const std::string& path;
    int code;
    const char* reason;
  } cases[] = {
      {nan_wav, kWaveBadFormat,
       "reason: floating-point samples; --import refuses it: samples that are not numbers or "
       "infinite"},
      {inf_wav, kWaveBadFormat,
       "reason: floating-point samples; --import refuses it: samples that are not numbers or "
       "infinite"},
      {aiff_inf, kWaveNotWave,
       "reason: an AIFF file, not a WAVE file; --import refuses it: a sample rate that is "
       "infinite or not a number"},
      {aiff_nan, kWaveNotWave,
       "reason: an AIFF file, not a WAVE file; --import refuses it: a sample rate that is "
       "infinite or not a number"},
      {bare, kWaveNotWave,
       "reason: a FLAC file, not a WAVE file; --import refuses it: no audio frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CheckTrack(ctx.io, 0, true, c.path), c.code);
    EXPECT_EQ(RefusalLine(FindRefusal(ctx.io, c.path), text::Language::English), c.reason);
    EXPECT_EQ(Run(c.path), Code::WaveBadFormat);
  }
}

// The reduction to 16 bits is defined for every input: out-of-range values and
// infinities clip, a NaN becomes silence.
TEST(TpdfQuantizer, EveryInputGivesASample) {
  TpdfQuantizer q;
  EXPECT_EQ(q(std::nan("")), 0);
  EXPECT_EQ(q(HUGE_VAL), 32767);
  EXPECT_EQ(q(-HUGE_VAL), -32768);
  EXPECT_EQ(q(4.0), 32767);
  EXPECT_EQ(q(-4.0), -32768);
  EXPECT_EQ(RoundToSample(std::nan("")), 0);
}

// The length limit holds for the 48 kHz copy: a 24-bit stereo 48 kHz source whose copy is
// exactly the 48 kHz limit passes, one frame more does not. The files are sparse.
TEST_F(Import, TheLimitIsJudgedOnTheCopy) {
  const uint64_t limit = WaveSizeLimit(true, 0);
  // The limit includes the 44 header bytes, and a frame of the copy takes 4. The division rounds
  // down, so the first count is the longest that fits and the second goes over.
  for (uint64_t frames : {(limit - 44) / 4, (limit - 44) / 4 + 1}) {
    std::vector<uint8_t> h = testing::MakeWave(48000, 2, 24, {});
    // A 24-bit stereo frame takes 6 bytes, so the source is half as large again as its copy. A
    // limit applied to the source's own size would refuse the first count.
    PutLe32(h.data(), 40, static_cast<uint32_t>(frames * 6));
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header adds 36 to the data.
    PutLe32(h.data(), 4, static_cast<uint32_t>(frames * 6 + 36));
    WriteBytes(tmp / "long.wav", h);
    std::filesystem::resize_file(tmp / "long.wav", 44 + frames * 6);
    EXPECT_EQ(CheckTrack(ctx.io, 0, true, tmp / "long.wav"),
              44 + frames * 4 <= limit ? kWave48 : kWaveTooLarge)
        << frames;
  }
}

TEST_F(Import, ReadAndWriteErrorsAreNotTheEndOfTheData) {
  const std::string src = tmp / "x.flac";
  WriteSound(src, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2, Tones(96000, 2, 200000));
  // The eighth read fails. The result must be a read error, not Ok with a copy that stops early.
  ctx.io.InjectFault(platform::IoOp::Read, 8);
  EXPECT_EQ(Run(src), Code::ConvReadError);
  // The read fault has to go first, or the second run might stop on it before reaching the write
  // under test.
  ctx.io.ClearFaults();
  ctx.io.InjectFault(platform::IoOp::Write, 2, platform::FaultKind::NoSpace);
  EXPECT_EQ(Run(src), Code::ConvWriteError);
}

// RateConvType 2: libsoxr both ways, the kernels' header and length, the data within the
// dither of libsoxr's own result.
TEST_F(Import, HighQualityResamplerBothDirections) {
  ctx.authoring.RateConvType = kRateConvHq;
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "44.1 to 48 kHz" : "48 to 44.1 kHz");
    const int in_rate = up ? 44100 : 48000, out_rate = up ? 48000 : 44100;
    // Up, 300001 frames are 2040 blocks of 147 and 121 frames more; down, 1875 blocks of 160 and
    // one more. Both directions therefore end in a partly filled block.
    const size_t frames = 300001;  // one chunk and a part, and a frame beyond whole blocks
    std::vector<int16_t> s(frames * 2);
    std::vector<double> in(frames * 2);
    const std::vector<double> tones = Tones(in_rate, 2, frames, 0.7);
    // The reference input is taken from the rounded integers, not from the tones, so libsoxr and
    // the converter start from the same values.
    for (size_t i = 0; i < s.size(); ++i) {
      s[i] = static_cast<int16_t>(std::lround(tones[i] * 32767));
      in[i] = s[i] / 32768.0;
    }
    WriteBytes(tmp / "src.wav", testing::MakeWave(static_cast<uint32_t>(in_rate), 2, 16, s));
    const Code c = up ? Resample441To48(ctx.converter(), tmp / "src.wav", tmp / "dst.wav")
                      : Resample48To441(ctx.converter(), tmp / "src.wav", tmp / "dst.wav");
    ASSERT_EQ(c, Code::Ok);
    const Copy out = ReadCopy(tmp / "dst.wav");
    const size_t in_block = up ? 147 : 160, out_block = up ? 160 : 147;
    // A part block counts as a whole one: up, 2041 * 160 = 326560 frames; down, 1876 * 147 =
    // 275772.
    const size_t out_frames = (frames + in_block - 1) / in_block * out_block;
    EXPECT_EQ(out.header.bytes, WaveInfo::Canonical(static_cast<uint32_t>(out_rate),
                                                    static_cast<uint32_t>(4 * out_frames))
                                    .bytes);
    ASSERT_EQ(out.samples.size(), 2 * out_frames);
    // The reference length follows the exact ratio, rounded up: 326532 frames up and 275626 down.
    // That leaves 28 and 146 frames of block rounding at the end of the copy.
    const std::vector<double> expected = SoxrReference(
        in, 2, in_rate, out_rate,
        static_cast<size_t>(std::ceil(static_cast<double>(frames) * out_rate / in_rate)));
    ExpectNear(out, expected, 2, kDithered);
    // Past libsoxr's output the kernels' block rounding is filled with silence.
    ASSERT_GE(expected.size() + 2, 2 * frames * out_rate / in_rate);
    // Starts one stereo frame after the reference's end, as the two lengths may differ by a frame.
    // The samples must be exactly zero, so no dither may be added to the filling.
    for (size_t i = expected.size() + 2; i < out.samples.size(); ++i)
      ASSERT_EQ(out.samples[i], 0) << i;
  }
}

// A source whose header claims more data than the file holds: the libsoxr copy ends where
// the kernels' does, with the blocks of the bytes that came.
TEST_F(Import, HighQualityCopyOfATruncatedSourceIsAsLongAsTheKernels) {
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    // 4001 frames are 16004 bytes of data, while the header is made to claim 1000000. Going by the
    // bytes present, up gives 28 blocks (4480 frames) and down gives 26 (3822 frames).
    std::vector<uint8_t> f =
        testing::MakeWave(up ? 44100 : 48000, 2, 16, std::vector<int16_t>(2 * 4001, 1000));
    PutLe32(f.data(), 40, 1000000);
    WriteBytes(tmp / "short.wav", f);
    size_t sizes[2];
    // Type 1 runs a kernel and kRateConvHq runs libsoxr on the same source, each into its own
    // file.
    for (int type : {1, kRateConvHq}) {
      ctx.authoring.RateConvType = type;
      const std::string dst = tmp / ("out" + std::to_string(type) + ".wav");
      ASSERT_EQ(up ? Resample441To48(ctx.converter(), tmp / "short.wav", dst)
                   : Resample48To441(ctx.converter(), tmp / "short.wav", dst),
                Code::Ok);
      sizes[type == 1 ? 0 : 1] = ReadBytes(dst).size();
    }
    // The kernel's file size is the measure, so the test holds no length of its own and fails if
    // the two paths come to differ.
    EXPECT_EQ(sizes[1], sizes[0]);
  }
}

}  // namespace
}  // namespace brisalto::audio
