// Import of a 10-minute 44.1 kHz/16 FLAC into its 48 kHz copy, timed in paired runs
// against ffmpeg's soxr resampler and sox; then THD+N and image rejection of TYPE-I,
// TYPE-II and the libsoxr option (hq) at 1, 10 and 18 kHz in both directions (44.1 → 48 kHz
// as a build does, 48 → 44.1 kHz as extract --downsample does), measured the same way for
// every converter, sox and ffmpeg included.
//
//   bench_import_quality
//   BRISALTO_BENCH_DIR     folder for the generated files (default: a new one under /tmp)
//   BRISALTO_BENCH_SECONDS length of the FLAC in seconds (default 600)
//   BRISALTO_BENCH_ROUNDS  paired timing rounds (default 5)
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/context.h"
#include "audio/import.h"
#include "audio/resample.h"
#include "bench_support.h"
#include "platform/endian.h"
#include "platform/file.h"

namespace {

using brisalto::bench::ShellQuote;

using brisalto::Code;
using brisalto::Context;
namespace audio = brisalto::audio;
namespace platform = brisalto::platform;

// Times the import of a generated FLAC against ffmpeg and sox, then compares the sound quality of
// several rate converters. main writes the FLAC, runs the contenders in turn for a number of
// rounds and prints medians. For quality, each converter gets the same sine from WriteSine, and
// Measure fits the tone in the result, subtracts it and reports what remains. The brisalto
// converters share one Context, whose rate tables have to be loaded before they run. Have tries
// both spellings of the version option, and a tool that answers neither is left out of the tables.
bool Have(const char* tool) {
  return std::system((std::string(tool) + " -version >/dev/null 2>&1 || " + tool +
                      " --version >/dev/null 2>&1")
                         .c_str()) == 0;
}

// A music-like FLAC: three tones and a little noise, 16-bit stereo.
bool WriteFlac(const std::string& path, int rate, int seconds) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  std::vector<double> buf(static_cast<size_t>(rate) * 2);
  // Holds one second of interleaved stereo and is refilled, so memory does not grow with the
  // length.
  uint32_t seed = 1;
  for (int s = 0; s < seconds; ++s) {
    for (int i = 0; i < rate; ++i) {
      // Time runs on from the start of the file, so the tones have no phase jump where one second
      // meets the next. The product is taken in double and cannot overflow an int.
      double t = (static_cast<double>(s) * rate + i) / rate;
      // The generator wraps modulo 2^32 and starts from a fixed seed, so the samples are the same
      // in every run.
      seed = seed * 1664525u + 1013904223u;
      // The upper 24 bits give 0 up to 1, hence noise within ±0.01. The left channel peaks at 0.3
      // + 0.2 + 0.01 = 0.51 at most, well clear of clipping.
      double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.02;
      buf[2 * static_cast<size_t>(i)] =
          0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 3300 * t) + noise;
      buf[2 * static_cast<size_t>(i) + 1] =
          0.3 * std::sin(2 * M_PI * 330 * t) + 0.1 * std::sin(2 * M_PI * 9100 * t) - noise;
    }
    // The count is in frames, not samples: rate frames are the 2 x rate values of buf.
    sf_writef_double(sf, buf.data(), rate);
  }
  sf_close(sf);
  return true;
}

// Times one run and folds its result into *ok. The run stands before the && so that it still takes
// place after an earlier failure, and one failure keeps *ok false for good.
double Seconds(const std::function<bool()>& run, bool* ok) {
  auto t0 = std::chrono::steady_clock::now();
  *ok = run() && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Takes a copy, so the caller's order is kept. An even count yields the upper of the two middle
// values (the third of four), and no values yield 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// --- Quality ------------------------------------------------------------------------

struct Fit {
  // Weights of sine and cosine; the tone's mean power is (a² + b²) / 2, whatever its phase.
  double a = 0, b = 0;
};

// Least-squares amplitude of sin and cos at `freq` (after the mean is removed).
Fit Project(const std::vector<double>& x, double freq, double rate) {
  // Sums for the two normal equations, a·ss + b·sc = xs and a·sc + b·cc = xc. The cross term sc is
  // kept because the samples need not span whole cycles, and then sine and cosine are not
  // orthogonal.
  double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
  for (size_t n = 0; n < x.size(); ++n) {
    double w = 2 * M_PI * freq * static_cast<double>(n) / rate;
    double s = std::sin(w), c = std::cos(w);
    ss += s * s, cc += c * c, sc += s * c, xs += x[n] * s, xc += x[n] * c;
  }
  // Goes to zero at 0 Hz and at half the rate, where the sine vanishes at the sample points, so
  // callers must keep `freq` away from both.
  double det = ss * cc - sc * sc;
  return {(xs * cc - xc * sc) / det, (xc * ss - xs * sc) / det};
}

// Subtracts a fitted tone in place. The phase counts from x[0] as in Project, so both need the
// same vector, frequency and rate.
void Remove(std::vector<double>& x, const Fit& f, double freq, double rate) {
  for (size_t n = 0; n < x.size(); ++n) {
    double w = 2 * M_PI * freq * static_cast<double>(n) / rate;
    x[n] -= f.a * std::sin(w) + f.b * std::cos(w);
  }
}

// For power ratios, hence 10 and not 20: 0.0001 gives -40 dB. The floor turns a ratio of zero into
// -300 dB instead of minus infinity.
double Db(double ratio) { return 10 * std::log10(std::max(ratio, 1e-30)); }

// A frequency folded into 0 … rate / 2.
double Fold(double f, double rate) {
  // With a 1 kHz tone going from 44.1 to 48 kHz, the image at 43100 Hz lands on 4900 Hz and the
  // one at 45100 Hz on 2900 Hz.
  f = std::fmod(std::fabs(f), rate);
  return f > rate / 2 ? rate - f : f;
}

// Both values are in dB relative to the tone, lower being better, and mean something only when ok
// is set.
struct Figures {
  double thdn = 0, image = 0;
  bool ok = false;
};

// The left channel of a converted file, the first and last quarter second left out
// (the filters' edges), judged against a tone at `freq`: THD+N is everything but the tone;
// the image is the larger of the two components at in_rate ± freq folded into the band.
Figures Measure(const std::string& path, double freq, double in_rate) {
  Figures fig;
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf) return fig;
  std::vector<double> all(static_cast<size_t>(info.frames * info.channels));
  sf_readf_double(sf, all.data(), info.frames);
  sf_close(sf);
  // The rate of the converted file, not in_rate: the fit and the folding both happen in the
  // output's band.
  const double rate = info.samplerate;
  const size_t skip = static_cast<size_t>(rate / 4);
  // Leaves at least a quarter second to judge after both edges are cut. At 48 kHz the 2-second
  // sine has 96000 frames, and 12000 off either end leaves 72000, or 1.5 s.
  if (all.size() / 2 < 3 * skip) return fig;
  std::vector<double> x;
  for (size_t i = skip; i + skip < all.size() / 2; ++i) x.push_back(all[2 * i]);
  // The mean goes first, since Project has no constant term and an offset would otherwise be
  // counted as noise.
  double mean = 0;
  for (double v : x) mean += v;
  mean /= static_cast<double>(x.size());
  for (double& v : x) v -= mean;
  Fit tone = Project(x, freq, rate);
  double signal = (tone.a * tone.a + tone.b * tone.b) / 2;
  // Must come before the sums below: with the tone gone, `rest` is noise and distortion alone, and
  // the image fits are not disturbed by the much stronger tone.
  Remove(x, tone, freq, rate);
  double rest = 0;
  for (double v : x) rest += v * v;
  rest /= static_cast<double>(x.size());
  double image = 0;
  for (double g : {Fold(in_rate - freq, rate), Fold(in_rate + freq, rate)}) {
    // An image this close to the tone cannot be told from it, and near 0 Hz the fit breaks down.
    // The three tones used in main do not reach either case.
    if (std::fabs(g - freq) < 50 || g < 50) continue;
    Fit f = Project(x, g, rate);
    image = std::max(image, (f.a * f.a + f.b * f.b) / 2);
  }
  fig.thdn = Db(rest / signal);
  fig.image = Db(image / signal);
  fig.ok = true;
  return fig;
}

// A 16-bit stereo sine at -1 dBFS, rounded, 2 seconds.
void WriteSine(const std::string& path, int rate, double freq) {
  // Two seconds of two channels. The peak is 0.891 x 32767, about 29195, so the rounded values fit
  // in 16 bits.
  std::vector<int16_t> s(static_cast<size_t>(rate) * 2 * 2);
  for (size_t i = 0; i < s.size() / 2; ++i) {
    double v =
        std::lround(0.891 * 32767 * std::sin(2 * M_PI * freq * static_cast<double>(i) / rate));
    s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(v);
  }
  // The samples start right after the 44-byte header; at 48 kHz the file is 44 + 384000 bytes.
  std::vector<uint8_t> bytes(44 + s.size() * 2);
  audio::WaveInfo h =
      audio::WaveInfo::Canonical(static_cast<uint32_t>(rate), static_cast<uint32_t>(s.size() * 2));
  std::copy(h.bytes.begin(), h.bytes.end(), bytes.begin());
  for (size_t i = 0; i < s.size(); ++i)
    brisalto::PutLe16(bytes.data(), 44 + 2 * i, static_cast<uint16_t>(s[i]));
  platform::Io io;
  platform::WriteWholeFile(io, path, bytes.data(), bytes.size());
}

}  // namespace

int main() {
  const char* dir_env = std::getenv("BRISALTO_BENCH_DIR");
  std::string dir;
  if (dir_env) {
    dir = dir_env;
    std::filesystem::create_directories(dir);
  } else {
    char tmpl[] = "/tmp/brisalto-import-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
    if (!mkdtemp(tmpl)) return 1;
    dir = tmpl;
  }
  dir += "/";
  // atoi turns text that is not a number into 0.
  const int seconds = std::getenv("BRISALTO_BENCH_SECONDS")
                          ? std::atoi(std::getenv("BRISALTO_BENCH_SECONDS"))
                          : 600;
  const int rounds =
      std::getenv("BRISALTO_BENCH_ROUNDS") ? std::atoi(std::getenv("BRISALTO_BENCH_ROUNDS")) : 5;
  const bool ffmpeg = Have("ffmpeg"), sox = Have("sox");

  Context ctx;
  // Done once, ahead of the timed rounds, so loading is not charged to the first import.
  audio::LoadRateConvTables(ctx.rate_conv);

  // Speed.
  const std::string flac = dir + "x.flac";
  if (!WriteFlac(flac, 44100, seconds)) {
    std::fprintf(stderr, "cannot write %s\n", flac.c_str());
    return 1;
  }
  std::vector<double> ours, theirs_ffmpeg, theirs_ffmpeg_vhq, theirs_sox;
  bool ok = true;
  // The contenders take turns within a round, so a slow spell of the machine tends to hit them all
  // rather than one.
  for (int r = 0; r < rounds; ++r) {
    ours.push_back(Seconds(
        [&] {
          platform::File dst;
          if (!dst.Open(ctx.io, dir + "ours.wav", platform::OpenMode::Write)) return false;
          bool done = audio::ImportTo48k(ctx.converter(), flac, dst) == Code::Ok;
          // Close stands first so that it is called even when the import failed, and its own
          // failure counts too.
          return dst.Close() && done;
        },
        &ok));
    if (ffmpeg)
      theirs_ffmpeg.push_back(Seconds(
          [&] {
            // The time includes starting the shell and the tool. -y lets later rounds overwrite
            // the output without a question.
            return std::system(("ffmpeg -v error -y -i " + ShellQuote(flac) +
                                " -af aresample=resampler=soxr -ar 48000 " +
                                ShellQuote(dir + "ffmpeg.wav"))
                                   .c_str()) == 0;
          },
          &ok));
    // The same command at libsoxr's very-high-quality precision, the one import uses.
    if (ffmpeg)
      theirs_ffmpeg_vhq.push_back(Seconds(
          [&] {
            return std::system(("ffmpeg -v error -y -i " + ShellQuote(flac) +
                                " -af aresample=resampler=soxr:precision=28 -ar 48000 " +
                                ShellQuote(dir + "ffmpeg.wav"))
                                   .c_str()) == 0;
          },
          &ok));
    if (sox)
      theirs_sox.push_back(Seconds(
          [&] {
            return std::system(
                       ("sox " + ShellQuote(flac) + " -r 48000 " + ShellQuote(dir + "sox.wav"))
                           .c_str()) == 0;
          },
          &ok));
  }
  if (!ok) std::fprintf(stderr, "a timed run failed\n");
  std::printf(
      "Import of a %d-second 44.1 kHz/16 FLAC into the 48 kHz copy, median of %d paired runs\n",
      seconds, rounds);
  std::printf("  brisalto import (libsoxr VHQ, TPDF)       %7.3f s\n", Median(ours));
  if (ffmpeg)
    std::printf("  ffmpeg -af aresample=resampler=soxr      %7.3f s\n", Median(theirs_ffmpeg));
  if (ffmpeg)
    std::printf("  ffmpeg ... resampler=soxr:precision=28   %7.3f s\n", Median(theirs_ffmpeg_vhq));
  if (sox) std::printf("  sox x.flac -r 48000 x.wav                %7.3f s\n", Median(theirs_sox));

  // Quality.
  std::printf("\nTHD+N / image, dB relative to a -1 dBFS tone (left channel, 1.5 s)\n");
  std::printf("  %-28s %18s %18s %18s\n", "converter", "1 kHz", "10 kHz", "18 kHz");
  // `up` selects the rate of the test tone, so it has to agree with the direction `run` converts
  // in.
  struct Converter {
    const char* name;
    bool up;
    std::function<bool(const std::string&, const std::string&)> run;
  };
  auto ours_with = [&](int type, bool up) {
    return [&ctx, type, up](const std::string& src, const std::string& dst) {
      // Set when the converter runs, not when it is built: all six are built before the first one
      // runs and share ctx, so an earlier setting would be overwritten by the last.
      ctx.authoring.RateConvType = type;
      Code c = up ? audio::Resample441To48(ctx.converter(), src, dst)
                  : audio::Resample48To441(ctx.converter(), src, dst);
      return c == Code::Ok;
    };
  };
  auto tool = [](std::string command_before, std::string command_after) {
    // Captures the command pieces by value, because the parameters are gone by the time the
    // converter runs. The pieces bring the spaces around the quoted paths themselves.
    return [=](const std::string& src, const std::string& dst) {
      return std::system(
                 (command_before + ShellQuote(src) + command_after + ShellQuote(dst)).c_str()) == 0;
    };
  };
  std::vector<Converter> converters = {
      {"TYPE-I   44.1 -> 48", true, ours_with(0, true)},
      {"TYPE-II  44.1 -> 48", true, ours_with(1, true)},
      {"hq       44.1 -> 48", true, ours_with(2, true)},
      {"TYPE-I   48 -> 44.1", false, ours_with(0, false)},
      {"TYPE-II  48 -> 44.1", false, ours_with(1, false)},
      {"hq       48 -> 44.1", false, ours_with(2, false)},
  };
  if (sox) {
    converters.push_back({"sox      44.1 -> 48", true, tool("sox ", " -r 48000 ")});
    converters.push_back({"sox      48 -> 44.1", false, tool("sox ", " -r 44100 ")});
  }
  if (ffmpeg) {
    converters.push_back(
        {"ffmpeg soxr 44.1 -> 48", true,
         tool("ffmpeg -v error -y -i ", " -af aresample=resampler=soxr -ar 48000 ")});
    converters.push_back(
        {"ffmpeg soxr 48 -> 44.1", false,
         tool("ffmpeg -v error -y -i ", " -af aresample=resampler=soxr -ar 44100 ")});
  }
  for (const Converter& c : converters) {
    std::printf("  %-28s", c.name);
    const int in_rate = c.up ? 44100 : 48000;
    for (double f : {1000.0, 10000.0, 18000.0}) {
      const std::string src = dir + "sine.wav", dst = dir + "sine_out.wav";
      WriteSine(src, in_rate, f);
      // A fresh result per tone: if the run fails, ok stays false and the output left by an
      // earlier converter under the same name is not measured.
      Figures fig;
      if (c.run(src, dst)) fig = Measure(dst, f, in_rate);
      if (fig.ok)
        std::printf("   %7.1f / %7.1f", fig.thdn, fig.image);
      else
        std::printf("   %17s", "failed");
    }
    std::printf("\n");
  }
  return 0;
}
