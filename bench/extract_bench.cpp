// Extraction of a 20-minute title (five 4-minute cells of 16-bit 48 kHz stereo LPCM with
// a NAV pack every half second), against ffmpeg taking the same audio out of the same VOB
// and against a plain copy of the VOB; and the peak memory of the command on a 5- and a
// 20-minute title. Run: bench_extract_bench [--benchmark_repetitions=N]; BRISALTO_BENCH_DIR
// chooses the scratch folder (default: the system's temporary folder), BRISALTO_BENCH_KEEP
// keeps it.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/context.h"
#include "bench_support.h"
#include "extract/engine.h"
#include "platform/file.h"
#include "support/doubles.h"
#include "vob/pack.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace brisalto;

// A 2048-byte pack is 16384 bits, which take 1.625 ms at this rate, or 146.3 ticks, rounded down.
constexpr uint32_t kPackTicks90 = 146;  // one pack at 10.08 Mbit/s, 90 kHz ticks
constexpr uint32_t kVobuTicks = 45000;  // half a second
// Stereo pairs of 16-bit samples in one audio pack, 2008 bytes. It must equal kPayloadSize / 4, or
// the tones would jump or repeat from one pack to the next.
constexpr uint32_t kPackSamplePairs = 502;

// Ends in a slash, since paths are made by appending to it; main sets it before any title is made.
std::string g_dir;

// Writes `minutes` of audio in cells of four minutes as an audio-only title's VOB.
void MakeTitle(const std::string& path, int minutes) {
  platform::Io io;
  platform::File f;
  if (!f.Open(io, path, platform::OpenMode::Write)) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::vector<uint8_t> block;
  block.reserve(4 << 20);
  auto flush = [&] {
    if (!f.Write(block.data(), block.size())) {
      std::perror(path.c_str());
      std::exit(1);
    }
    block.clear();
  };
  // Only whole packs are written, so the title may run over a little: 20 minutes are 57,600,000
  // pairs, and the 114,742 packs hold 484 more.
  const uint64_t total_pairs = uint64_t{48000} * 60 * static_cast<uint64_t>(minutes);
  const uint64_t cell_pairs = uint64_t{48000} * 60 * 4;
  uint64_t pairs = 0, k = 0, vobu_start = 0, cell_start = 0;
  uint32_t scr = 0;
  bool first_nav = true;
  while (pairs < total_pairs) {
    // Taken from the running total, not summed pack by pack, so the rounding of 941.25 ticks a
    // pack does not add up.
    const uint64_t pts90 = pairs * 90000 / 48000;
    // A NAV pack comes before the first audio pack at or past the half second: 47 packs reach
    // 44,238 ticks and 48 reach 45,180, so a full VOBU holds 48. A new cell cuts the running VOBU
    // short, and first_nav covers pair 0, where neither distance has been reached.
    if (first_nav || pts90 >= vobu_start + kVobuTicks || pairs >= cell_start + cell_pairs) {
      const bool cell = first_nav || pairs >= cell_start + cell_pairs;
      // Must precede in_cell, so that the elapsed time in a cell's first NAV pack is zero.
      if (cell) cell_start = pairs;
      vob::Pack nav = vob::NavTemplateNext();
      vob::WriteScr(nav.data(), scr, 0);
      // Elapsed time in the cell as whole frames at 30 a second; 24,096 pairs give 15.
      const uint64_t in_cell = (pairs - cell_start) * 30 / 48000;
      vob::WriteBcd(nav.data(), vob::nav::kPciCEltm,
                    vob::FramesToBcd(static_cast<uint32_t>(in_cell)));
      block.insert(block.end(), nav.begin(), nav.end());
      scr += kPackTicks90;
      vobu_start = pts90;
      first_nav = false;
    }
    vob::Pack p{};
    const auto& head = vob::AudioHeaderNext();
    std::copy(head.begin(), head.end(), p.begin());
    vob::WriteScr(p.data(), scr, 0);
    vob::WritePts(p.data(), vob::lpcm::kPts, 5400 + pts90);
    // k counts audio packs through the whole title and does not restart at a cell.
    const auto info = vob::LpcmFrameInfo(static_cast<uint32_t>(k++));
    std::copy(info.begin(), info.end(), p.begin() + vob::lpcm::kFrameInfo);
    for (size_t i = 0; i < vob::lpcm::kPayloadSize; i += 4) {
      const uint64_t n = pairs + i / 4;
      // The subtraction wraps in unsigned arithmetic and the cast to int16_t brings the sign back:
      // n = 0 gives -10000. These are the tones of WriteTwoToneWave, stored big-endian here as
      // LPCM on a DVD requires.
      const auto l = static_cast<uint16_t>(static_cast<int16_t>((n * 37) % 20000 - 10000));
      const auto r = static_cast<uint16_t>(static_cast<int16_t>((n * 91) % 16000 - 8000));
      PutBe16(p.data(), vob::lpcm::kPayload + i, l);
      PutBe16(p.data(), vob::lpcm::kPayload + i + 2, r);
    }
    block.insert(block.end(), p.begin(), p.end());
    // Packs follow each other at the full rate until the clock would fall more than 9000 ticks
    // behind pts90; from the 13th audio pack on (pts90 11,295, next SCR 2295) it is held at that
    // distance. The comparison with 9000 keeps the unsigned subtraction from wrapping at the
    // start.
    scr = static_cast<uint32_t>(
        std::max<uint64_t>(scr + kPackTicks90, pts90 > 9000 ? pts90 - 9000 : 0));
    pairs += kPackSamplePairs;
    // One turn adds at most a NAV and an audio pack, 4096 bytes, so the block never outgrows its
    // reserve.
    if (block.size() >= (4u << 20) - 4096) flush();
  }
  flush();
  if (!f.Close()) std::exit(1);
}

std::string Vob(int minutes) { return g_dir + "VTS_" + std::to_string(minutes) + "_1.VOB"; }

// Runs the extraction inside this process, with a scripted prompter in place of a user. A failure
// prints the last message shown and ends the whole program.
void Extract(const std::string& vob, const std::string& out) {
  fs::remove_all(out);
  fs::create_directories(out);
  Context ctx;
  ctx.project.ProgramFolder = g_dir;
  platform::ScriptedPrompter prompter;
  ExtractionSources sources;
  sources.InputFiles = {vob};
  if (extract::RunExtraction(ctx.extract_job(prompter), out + "/", sources) !=
      extract::ExtractResult::Done) {
    std::fprintf(stderr, "extraction failed: %s\n",
                 prompter.shown.empty() ? "" : prompter.shown.back().text.c_str());
    std::exit(1);
  }
}

// Runs a program with arguments (no shell); its wall time in seconds and peak RSS in KiB.
bool Spawn(const std::vector<std::string>& argv, double* seconds, long* max_rss_kib) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  struct rusage ru {};
  // wait4 reports the usage of this one child, so the peak of an earlier, larger run cannot leak
  // into a later one.
  if (wait4(pid, &status, 0, &ru) != pid) return false;
  if (seconds)
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (max_rss_kib) *max_rss_kib = ru.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Extract(benchmark::State& state) {
  for (auto _ : state) Extract(Vob(20), g_dir + "tracks");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(Vob(20))));
}

void BM_Ffmpeg(benchmark::State& state) {
  const std::string out = g_dir + "ffmpeg.wav";
  for (auto _ : state) {
    if (!Spawn({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", Vob(20),
                "-map", "0:a", "-c:a", "pcm_s16le", out},
               nullptr, nullptr)) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(Vob(20))));
}

void BM_Copy(benchmark::State& state) {
  // The same read size as the extractor's, so the ratio does not reflect different chunk sizes.
  std::vector<uint8_t> buffer(extract::kExtractReadBytes);
  for (auto _ : state) {
    if (const std::string failed = bench::CopyThroughFileLayer(Vob(20), g_dir + "copy.VOB", buffer);
        !failed.empty()) {
      state.SkipWithError(failed.c_str());
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(Vob(20))));
}

// Real time is needed because ffmpeg works in a child process, whose CPU time is not this
// process's. Keep the unit at milliseconds: Collector divides by 1000 to get seconds.
BENCHMARK(BM_Extract)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Ffmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* base = std::getenv("BRISALTO_BENCH_DIR");
  g_dir =
      (base ? std::string(base) : fs::temp_directory_path().string()) + "/brisalto-bench-extract/";
  fs::create_directories(g_dir);
  // Spawn hands environ on, so the commands started below inherit this.
  setenv("BRISALTO_HOME", (g_dir + "home").c_str(), 1);  // the command's program folder
  MakeTitle(Vob(20), 20);
  MakeTitle(Vob(5), 5);
  std::printf("title: %s, %.1f MB\n", Vob(20).c_str(), fs::file_size(Vob(20)) / 1e6);

  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  // Collector files times under the bare function name, without the iteration suffix. A benchmark
  // that was filtered out or failed reads as 0 here, and its ratio is left out.
  const double ex = collector.seconds["BM_Extract"];
  const double ff = collector.seconds["BM_Ffmpeg"];
  const double cp = collector.seconds["BM_Copy"];
  std::printf("\nextract %.3f s, ffmpeg %.3f s, copy %.3f s\n", ex, ff, cp);
  if (ff > 0 && ex > 0) std::printf("extract / ffmpeg = %.2f  (goal: below 1)\n", ex / ff);
  if (cp > 0 && ex > 0) std::printf("extract / copy   = %.2f  (goal: at most 1.5)\n", ex / cp);

  // Peak memory of the command on 5 and 20 minutes: it must not grow with the input.
  for (int minutes : {5, 20}) {
    const std::string out = g_dir + "cli" + std::to_string(minutes);
    fs::remove_all(out);
    long rss = 0;
    double secs = 0;
    // Measured in a process of its own, since this one's peak already includes the benchmarks.
    const bool ok = Spawn({BRISALTO_CLI, "extract", "--yes", "--split", "cells", "--no-downsample",
                           "-o", out, Vob(minutes)},
                          &secs, &rss);
    std::printf("brisalto extract, %2d minutes: %s, %.3f s, peak RSS %ld KiB\n", minutes,
                ok ? "done" : "FAILED", secs, rss);
  }
  if (!std::getenv("BRISALTO_BENCH_KEEP")) fs::remove_all(g_dir);
  benchmark::Shutdown();
  return 0;
}
