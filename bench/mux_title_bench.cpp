// The audio title multiplexer and the VOBU pointer update on a 20-minute 48 kHz track,
// against a plain chunked copy of the same WAVE file through the same file layer. Prints
// the ratio of the two and the peak resident memory, in one run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/context.h"
#include "platform/endian.h"
#include "vob/caption_source.h"
#include "vob/mux_title.h"
#include "vob/schedule_gen.h"
#include "vob/vobu_pointers.h"

namespace {

using namespace brisalto;

constexpr uint32_t kSeconds = 20 * 60;
// 1200 s x 48000 frames x 4 bytes (16-bit stereo) = 230,400,000 bytes, which still fits the 32-bit
// size fields of the WAVE header.
constexpr uint32_t kDataBytes = kSeconds * 192000;

// The scratch folder lasts exactly as long as this object. A copy's destructor would delete the
// folder under the original, so share it by reference through Work().
struct Workspace {
  std::string dir;
  std::string wave;
  std::vector<uint8_t> schedule;

  Workspace() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/brisalto-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and the range copied
    // from the string brings no terminating NUL.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) std::abort();
    dir = std::string(buf.data()) + "/";
    wave = dir + "track.wav";
    // Generated once here, so that its cost stays out of the timed loops.
    schedule = vob::GenerateSchedule(vob::kBuiltInSchedule);
    WriteWave();
  }
  ~Workspace() {
    // The error_code overload reports a failed removal without throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void WriteWave() const {
    platform::Io io;
    platform::File f;
    if (!f.Open(io, wave, platform::OpenMode::Write)) std::abort();
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // The RIFF size leaves out its own 8-byte tag and length: 44 + 230,400,000 - 8 = data + 36.
    PutLe32(h, 4, kDataBytes + 36);
    PutLe32(h, 16, 16);
    PutLe16(h, 20, 1);
    PutLe16(h, 22, 2);
    PutLe32(h, 24, 48000);
    PutLe32(h, 28, 192000);
    PutLe16(h, 32, 4);
    PutLe16(h, 34, 16);
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    PutLe32(h, 40, kDataBytes);
    if (!f.Write(h, sizeof h)) std::abort();
    std::vector<uint8_t> chunk(1 << 20);
    uint32_t seed = 1;
    // The top byte is taken because the low bits of a generator modulo 2^32 repeat after short
    // periods.
    for (uint8_t& b : chunk) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    // The same 1 MiB of noise is written over and over: 219 full chunks, then a last one of
    // 761,856 bytes.
    for (uint64_t left = kDataBytes; left > 0;) {
      size_t n = left < chunk.size() ? static_cast<size_t>(left) : chunk.size();
      if (!f.Write(chunk.data(), n)) std::abort();
      left -= n;
    }
    if (!f.Close()) std::abort();
  }
};

// Built on the first call, which both benchmarks make before their timed loop, and destroyed at
// normal program exit.
Workspace& Work() {
  static Workspace w;
  return w;
}

// A high-water mark of the whole process (KiB on Linux): it never falls, whatever is freed.
long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_PlainCopy(benchmark::State& state) {
  Workspace& w = Work();
  std::vector<uint8_t> buf(vob::kChunkBytes);
  for (auto _ : state) {
    platform::Io io;
    platform::File in, out;
    if (!in.Open(io, w.wave, platform::OpenMode::Read) ||
        !out.Open(io, w.dir + "copy.wav", platform::OpenMode::Write)) {
      state.SkipWithError("open");
      return;
    }
    for (;;) {
      long long n = in.Read(buf.data(), buf.size());
      if (n < 0 || (n > 0 && !out.Write(buf.data(), static_cast<size_t>(n)))) {
        state.SkipWithError("copy");
        return;
      }
      // A read shorter than the buffer ends the copy. A file that is an exact multiple of the
      // buffer ends on a read of 0 bytes, for which nothing is written.
      if (static_cast<size_t>(n) < buf.size()) break;
    }
    if (!out.Close()) state.SkipWithError("close");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataBytes);
}

void BM_MuxTitleAndVobuPointers(benchmark::State& state) {
  Workspace& w = Work();
  auto ctx = std::make_unique<Context>();
  ctx->project.OutputFolder = w.dir;
  ctx->project.ProgramFolder = w.dir;
  ctx->schedule.bytes = w.schedule;
  ctx->project.AddEntry({w.wave}, false);
  FormTitles(ctx->project, ctx->build.titles);
  long rss_before = PeakRssKb();
  for (auto _ : state) {
    // The context outlives the iterations, so the position and the tables the last title filled
    // are reset before each one.
    ctx->build.cursor.StartTitle();
    ctx->build.cursor.TrackIndex = 0;
    ctx->build.vobu.Clear();
    ctx->build.tmap.Clear();
    ctx->build.layouts[0].Clear();
    ctx->build.EstimatedSectors = 1 << 30;
    ctx->build.DoneSectors = 0;
    if (ctx->vob_writer.Start(ctx->io, w.dir, 1) != vob::kVobOk) {
      state.SkipWithError("open");
      return;
    }
    vob::NoCaptions none;
    Code rc = vob::MuxTitle(ctx->title_job(), 0, none);
    // Finish stands first in the condition so that it runs even when MuxTitle failed.
    if (ctx->vob_writer.Finish() != vob::kVobOk || rc != Code::Ok) {
      state.SkipWithError("MuxTitle");
      return;
    }
    // Runs only after Finish, inside the timed loop, so the ratio covers both steps.
    if (vob::UpdateVobuPointers(ctx->job(), ctx->build.vobu, ctx->project.OutputFolder,
                                ctx->vob_writer.max_file_sectors(), 0) != vob::PointersResult::Ok) {
      state.SkipWithError("UpdateVobuPointers");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataBytes);
  state.counters["vobus"] = ctx->build.vobu.VobuCount;
  // Shows only growth beyond the peak reached before the loop, so memory that fits under an
  // earlier peak counts as 0.
  state.counters["rss_growth_MB"] = static_cast<double>(PeakRssKb() - rss_before) / 1024.0;
}

// Rates and run length go by wall time, since CPU time would leave out the waits for the disk.
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MuxTitleAndVobuPointers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Keeps the real time per iteration of each benchmark and prints their ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The function name is the key because the full run name also carries suffixes such as the
  // minimum time. With repetitions, the last one stays.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // A filter may leave out either benchmark, and then no ratio is printed. The memory figure is
  // the peak over everything that ran.
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto copy = times_.find("BM_PlainCopy");
    auto mux = times_.find("BM_MuxTitleAndVobuPointers");
    if (copy != times_.end() && mux != times_.end() && copy->second > 0)
      std::printf("MuxTitle + UpdateVobuPointers / plain copy of the WAVE file: %.2fx\n",
                  mux->second / copy->second);
    std::printf("peak resident memory: %.1f MB\n", PeakRssKb() / 1024.0);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
