// Authoring a 20-minute 48 kHz track end to end with `brisalto author` (VOBU pointers on),
// against a plain chunked copy of the same WAVE file and against the open-source route:
// ffmpeg making an MPEG-2 still-picture + LPCM DVD program stream from the WAVE, then
// dvdauthor making the title set and the video manager. Prints both ratios in one run.
// Run: bench_author_bench [--benchmark_repetitions=N]; BRISALTO_BENCH_DIR chooses the
// scratch folder (default: the system's temporary folder), BRISALTO_BENCH_KEEP keeps it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/wave.h"
#include "bench_support.h"
#include "platform/endian.h"
#include "platform/file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace brisalto;

constexpr uint32_t kSeconds = 20 * 60;
constexpr uint32_t kDataBytes = kSeconds * 192000;
constexpr size_t kCopyChunk = 1 << 20;

std::string g_dir;

std::string Wave() { return g_dir + "track.wav"; }

// 20 minutes of two tones.
void MakeWave() { bench::WriteTwoToneWave(Wave(), 48000, kDataBytes); }

// Runs a program (no shell) with stdout discarded and stderr kept in a file; prints that
// file when the program fails.
bool Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string err = g_dir + "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  std::string tail = text.str();
  if (tail.size() > 2000) tail = tail.substr(tail.size() - 2000);
  std::fprintf(stderr, "%s failed:\n%s\n", argv[0].c_str(), tail.c_str());
  return false;
}

void BM_Author(benchmark::State& state) {
  const std::string out = g_dir + "author/VIDEO_TS";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(g_dir + "author");
    ::sync();  // no write-back of the last round runs into this one
    state.ResumeTiming();
    if (!Spawn({BRISALTO_CLI, "author", "--yes", "--vobu-pointers", "-o", out, Wave()})) {
      state.SkipWithError("brisalto author failed");
      return;
    }
  }
  if (!fs::exists(out + "/VIDEO_TS.IFO")) state.SkipWithError("no VIDEO_TS.IFO");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(Wave())));
}

void BM_Copy(benchmark::State& state) {
  const std::string out = g_dir + "copy.wav";
  std::vector<uint8_t> buffer(kCopyChunk);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(out);
    ::sync();
    state.ResumeTiming();
    if (const std::string failed = bench::CopyThroughFileLayer(Wave(), out, buffer);
        !failed.empty()) {
      state.SkipWithError(failed.c_str());
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(Wave())));
}

// ffmpeg: a black NTSC still picture for as long as the audio, LPCM beside it, in a DVD
// program stream; dvdauthor: the title set from it, then the video manager.
void BM_OpenSource(benchmark::State& state) {
  const std::string mpg = g_dir + "open.mpg";
  const std::string dvd = g_dir + "open";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(mpg);
    fs::remove_all(dvd);
    ::sync();
    state.ResumeTiming();
    if (!Spawn({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                "-i", "color=black:s=720x480:r=30000/1001", "-i", Wave(), "-shortest", "-target",
                "ntsc-dvd", "-c:a", "pcm_s16be", mpg}) ||
        !Spawn({"dvdauthor", "-o", dvd, "-t", mpg}) || !Spawn({"dvdauthor", "-o", dvd, "-T"})) {
      state.SkipWithError("ffmpeg + dvdauthor failed");
      return;
    }
  }
  if (!fs::exists(dvd + "/VIDEO_TS/VIDEO_TS.IFO")) state.SkipWithError("no VIDEO_TS.IFO");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(Wave())));
}

BENCHMARK(BM_Author)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenSource)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* base = std::getenv("BRISALTO_BENCH_DIR");
  g_dir =
      (base ? std::string(base) : fs::temp_directory_path().string()) + "/brisalto-bench-author/";
  fs::create_directories(g_dir);
  setenv("BRISALTO_HOME", (g_dir + "home").c_str(), 1);  // the command's program folder
  setenv("VIDEO_FORMAT", "NTSC", 1);                     // dvdauthor's default format
  MakeWave();
  std::printf("track: %s, %u s, %.1f MB\n", Wave().c_str(), kSeconds, fs::file_size(Wave()) / 1e6);

  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  const double au = collector.seconds["BM_Author"];
  const double cp = collector.seconds["BM_Copy"];
  const double os = collector.seconds["BM_OpenSource"];
  std::printf("\nauthor %.3f s, copy %.3f s, ffmpeg + dvdauthor %.3f s\n", au, cp, os);
  if (au > 0 && cp > 0)
    std::printf("author / copy              = %.2f  (goal: at most 1.5)\n", au / cp);
  if (au > 0 && os > 0)
    std::printf("ffmpeg + dvdauthor / author = %.1f  (goal: at least 20)\n", os / au);
  if (!std::getenv("BRISALTO_BENCH_KEEP")) fs::remove_all(g_dir);
  benchmark::Shutdown();
  return 0;
}
