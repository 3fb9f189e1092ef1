// Whole-file rate conversion of a long track in both directions with both kernels, timed
// in the same run as sox, ffmpeg's default resampler and a plain copy of the same bytes.
//
//   bench_resample [benchmark flags]
//   BRISALTO_BENCH_DIR     folder for the generated files (default: a new one under /tmp)
//   BRISALTO_BENCH_SECONDS track length in seconds (default 600)
#include "audio/resample.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/context.h"
#include "audio/wave.h"
#include "bench_support.h"
#include "platform/endian.h"
#include "platform/file.h"

namespace {

using brisalto::bench::ShellQuote;

using brisalto::Context;
namespace audio = brisalto::audio;
namespace platform = brisalto::platform;

// A track of three tones and a little noise, written a second at a time.
bool WriteTrack(platform::Io& io, const std::string& path, uint32_t rate, uint32_t seconds) {
  platform::File f;
  if (!f.Open(io, path, platform::OpenMode::Write)) return false;
  // Four bytes per stereo frame: 600 seconds at 48 kHz make 115,200,000 bytes. The product is
  // 32-bit, which holds up to 22,369 seconds at that rate.
  audio::WaveInfo h = audio::WaveInfo::Canonical(rate, rate * 4 * seconds);
  if (!f.Write(h.bytes.data(), h.bytes.size())) return false;
  // One second of audio is held and refilled, so memory use does not grow with the track length.
  std::vector<uint8_t> second(rate * 4);
  uint32_t seed = 1;
  for (uint32_t s = 0; s < seconds; ++s) {
    for (uint32_t i = 0; i < rate; ++i) {
      // Time is computed from the counters rather than accumulated, so rounding errors do not
      // build up over a long track.
      double t = static_cast<double>(s) + static_cast<double>(i) / rate;
      seed = seed * 1664525u + 1013904223u;
      // The upper 16 bits scaled to the range -0.5 up to, but not including, 0.5.
      double noise = static_cast<double>(seed >> 16) / 65536.0 - 0.5;
      // The peak is at most 9000 + 5000 + 150 = 14,150, and 13,150 on the right, so neither
      // channel can overflow a 16-bit sample.
      double l =
          9000 * std::sin(2 * M_PI * 440 * t) + 5000 * std::sin(2 * M_PI * 3150 * t) + 300 * noise;
      double r =
          9000 * std::sin(2 * M_PI * 660 * t) + 4000 * std::sin(2 * M_PI * 9000 * t) - 300 * noise;
      // Left and right samples are interleaved. The cast keeps the two's complement bits, so -2 is
      // stored as 0xFFFE.
      brisalto::PutLe16(second.data(), 4 * i, static_cast<uint16_t>(std::lround(l)));
      brisalto::PutLe16(second.data(), 4 * i + 2, static_cast<uint16_t>(std::lround(r)));
    }
    if (!f.Write(second.data(), second.size())) return false;
  }
  // The result of Close is passed on, so a failure at that point counts as a failed write too.
  return f.Close();
}

// The caller supplies the buffer, which keeps its allocation out of the timed loop. Its size sets
// the size of each read.
bool CopyFile(platform::Io& io, const std::string& from, const std::string& to,
              std::vector<uint8_t>& buf) {
  platform::File in, out;
  if (!in.Open(io, from, platform::OpenMode::Read) || !out.Open(io, to, platform::OpenMode::Write))
    return false;
  for (;;) {
    long long n = in.Read(buf.data(), buf.size());
    if (n < 0) return false;
    if (n > 0 && !out.Write(buf.data(), static_cast<size_t>(n))) return false;
    // A read that does not fill the buffer ends the copy; a file that is an exact multiple of it
    // ends on a read of zero bytes.
    if (static_cast<size_t>(n) < buf.size()) break;
  }
  return out.Close();
}

// Keeps the console output and remembers each benchmark's real time per iteration.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  CollectingReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Failed runs are not recorded, so the final table treats them like benchmarks that never ran.
    // The key is the registered name without the iteration and real-time suffixes.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        ms[r.run_name.function_name] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> ms;
};

long PeakRssKb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left is a mistake; it is rejected
  // before any file is created.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::string dir;
  if (const char* d = std::getenv("BRISALTO_BENCH_DIR")) {
    dir = std::string(d) + "/";
    std::filesystem::create_directories(dir);
  } else {
    // An array rather than a pointer to a literal, because mkdtemp writes the chosen name into it.
    char tmpl[] = "/tmp/brisalto-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    dir = std::string(tmpl) + "/";
  }
  uint32_t seconds = 600;
  if (const char* s = std::getenv("BRISALTO_BENCH_SECONDS")) seconds = std::atoi(s);

  // Being static, this is not captured by the [=] lambdas below; they all work on this one object
  // instead of copies.
  static Context ctx;  // the converters' state: tables and the two work buffers
  audio::LoadRateConvTables(ctx.rate_conv);
  const std::string in441 = dir + "in441.wav", in48 = dir + "in48.wav", out = dir + "out.wav";
  if (!WriteTrack(ctx.io, in441, 44100, seconds) || !WriteTrack(ctx.io, in48, 48000, seconds)) {
    std::fprintf(stderr, "cannot write the tracks in %s\n", dir.c_str());
    return 1;
  }
  // Taken after both tracks are written, so their cost is already part of the baseline.
  long rss_before = PeakRssKb();

  struct Ours {
    const char* name;
    bool up;
    int type;
  };
  // Every benchmark writes to the same output path and overwrites the last result; the two input
  // tracks are only read.
  for (const Ours& o : {Ours{"ours/up/TYPE-I", true, 0}, Ours{"ours/up/TYPE-II", true, 1},
                        Ours{"ours/down/TYPE-I", false, 0}, Ours{"ours/down/TYPE-II", false, 1}}) {
    // Registration only stores the function, which runs later from RunSpecifiedBenchmarks.
    // Capturing by value keeps the settings and paths valid after the loop variable is gone.
    benchmark::RegisterBenchmark(o.name,
                                 [=](benchmark::State& st) {
                                   // Set at the start of each benchmark because the shared context
                                   // still holds the type used by the one before.
                                   ctx.authoring.RateConvType = o.type;
                                   for (auto _ : st) {
                                     brisalto::Code code =
                                         o.up ? audio::Resample441To48(ctx.converter(), in441, out)
                                              : audio::Resample48To441(ctx.converter(), in48, out);
                                     if (code != brisalto::Code::Ok)
                                       st.SkipWithError("conversion failed");
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
  struct Tool {
    const char* name;
    std::string command;
  };
  // Silences the tools so that their messages do not break up the benchmark table.
  const std::string quiet = " >/dev/null 2>&1";
  for (const Tool& t : {
           Tool{"sox/up", "sox " + ShellQuote(in441) + " -r 48000 " + ShellQuote(out) + quiet},
           Tool{"sox/down", "sox " + ShellQuote(in48) + " -r 44100 " + ShellQuote(out) + quiet},
           Tool{"ffmpeg/up", "ffmpeg -nostdin -y -i " + ShellQuote(in441) + " -ar 48000 " +
                                 ShellQuote(out) + quiet},
           Tool{"ffmpeg/down", "ffmpeg -nostdin -y -i " + ShellQuote(in48) + " -ar 44100 " +
                                   ShellQuote(out) + quiet},
       }) {
    benchmark::RegisterBenchmark(t.name,
                                 [=](benchmark::State& st) {
                                   // The time includes starting the shell and the tool. A tool
                                   // that is not installed gives a non-zero status and is reported
                                   // as an error.
                                   for (auto _ : st)
                                     if (std::system(t.command.c_str()) != 0)
                                       st.SkipWithError("tool failed");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
  // The baseline copies the input of each direction, so "up" moves the 44.1 kHz track and "down"
  // the larger 48 kHz one.
  for (bool up : {true, false}) {
    benchmark::RegisterBenchmark(up ? "copy/up" : "copy/down",
                                 [=](benchmark::State& st) {
                                   // Allocated before the timed loop, with the size taken from the
                                   // converter's own buffer constant.
                                   std::vector<uint8_t> buf(audio::kRateConvBufferBytes);
                                   for (auto _ : st)
                                     if (!CopyFile(ctx.io, up ? in441 : in48, out, buf))
                                       st.SkipWithError("copy failed");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }

  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Covers this process only: the memory of sox and ffmpeg, which run as child processes, is not
  // included.
  long rss_after = PeakRssKb();

  std::printf("\n%u-second track; times are real time per conversion\n", seconds);
  std::printf("%-20s %10s %10s %10s %10s\n", "", "ms", "sox/ours", "ffmpeg/ours", "ours/copy");
  auto& ms = reporter.ms;
  for (const char* name :
       {"ours/up/TYPE-I", "ours/up/TYPE-II", "ours/down/TYPE-I", "ours/down/TYPE-II"}) {
    // A conversion that was filtered out or failed gets no row.
    if (!ms.count(name)) continue;
    // Picks the rivals for the same direction: "ours/down/TYPE-II" gives "down", and so
    // "sox/down".
    std::string dirn = std::string(name).find("/up/") != std::string::npos ? "up" : "down";
    // With ours at 200 ms, sox at 500 ms and the copy at 100 ms, the row shows sox/ours 2.50 and,
    // inverted, ours/copy 2.00. The count check comes first because operator[] would insert a zero
    // time for a missing name.
    auto ratio = [&](const std::string& other, bool inverse) {
      if (!ms.count(other)) return std::string("-");
      char b[32];
      std::snprintf(b, sizeof b, "%.2f", inverse ? ms[name] / ms[other] : ms[other] / ms[name]);
      return std::string(b);
    };
    std::printf("%-20s %10.1f %10s %10s %10s\n", name, ms[name],
                ratio("sox/" + dirn, false).c_str(), ratio("ffmpeg/" + dirn, false).c_str(),
                ratio("copy/" + dirn, true).c_str());
  }
  std::printf("peak RSS: %ld kB after writing the tracks, %ld kB after every run\n", rss_before,
              rss_after);
  // Only a folder made by this run is deleted; one named in the environment is kept together with
  // its files.
  if (!std::getenv("BRISALTO_BENCH_DIR")) std::filesystem::remove_all(dir);
  return 0;
}
