// A 12-track album authored with each track's own cover beside it (`--pictures`, a
// 1000 × 1000 JPEG of fine grain named like each track) against the same album beside the
// black still, and the picture work of one track on its own: decoding, scaling and
// encoding one cover (PictureEncoder), and laying out the schedule for its pack count.
// Run: bench_cover_pictures; BRISALTO_BENCH_DIR chooses the scratch folder (default: the
// system's temporary folder), BRISALTO_BENCH_KEEP keeps it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "vob/cover_picture.h"
#include "vob/schedule_gen.h"
#include "vob/still_picture.h"

namespace {

namespace fs = std::filesystem;
using namespace brisalto;

constexpr int kTracks = 12;
constexpr uint32_t kSeconds = 30;  // per track: the picture work does not grow with it

std::string g_dir;

std::string Track(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%02d Song.wav", i + 1);
  return g_dir + "album/" + name;
}
std::string Cover(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%02d Song.jpg", i + 1);
  return g_dir + "album/" + name;
}

bool Make() {
  fs::create_directories(g_dir + "album");
  for (int i = 0; i < kTracks; ++i) {
    bench::WriteTwoToneWave(Track(i), 48000, kSeconds * 192000);
    const std::string cmd =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
        "'color=c=0x" +
        std::to_string(100000 + 70000 * i) + ":s=1000x1000,noise=alls=25:allf=t' -frames:v 1 " +
        bench::ShellQuote(Cover(i));
    if (std::system(cmd.c_str()) != 0) return false;
  }
  return true;
}

bool Author(bool pictures) {
  std::string cmd = "BRISALTO_HOME=" + bench::ShellQuote(g_dir + "home") + " " +
                    bench::ShellQuote(BRISALTO_CLI) + " author --yes -o " +
                    bench::ShellQuote(g_dir + "out/VIDEO_TS") + (pictures ? " --pictures" : "");
  for (int i = 0; i < kTracks; ++i) cmd += " " + bench::ShellQuote(Track(i));
  return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

void BM_Album(benchmark::State& state) {
  const bool pictures = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(g_dir + "out");
    ::sync();
    state.ResumeTiming();
    if (!Author(pictures)) {
      state.SkipWithError("brisalto author failed");
      return;
    }
  }
  state.SetLabel(pictures ? "12 covers" : "black still");
}
BENCHMARK(BM_Album)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeCover(benchmark::State& state) {
  vob::PictureEncoder encoder;
  if (!encoder.available()) {
    state.SkipWithError("FFmpeg's libraries are not installed");
    return;
  }
  size_t bytes = 0;
  int q = 0;
  for (auto _ : state) {
    const vob::EncodedPicture p = encoder.FromFile(Cover(0), vob::PictureAspect::Standard);
    if (!p.ok()) {
      state.SkipWithError("the cover was not encoded");
      return;
    }
    bytes = p.stream.size();
    q = p.quantiser;
  }
  state.counters["stream_bytes"] = static_cast<double>(bytes);
  state.counters["quantiser"] = q;
}
BENCHMARK(BM_EncodeCover)->Unit(benchmark::kMillisecond);

void BM_PictureSchedule(benchmark::State& state) {
  vob::PictureEncoder encoder;
  const vob::EncodedPicture p = encoder.FromFile(Cover(0), vob::PictureAspect::Standard);
  if (!p.ok()) {
    state.SkipWithError("the cover was not encoded");
    return;
  }
  const std::vector<vob::Pack> packs = vob::PicturePacks(p.stream);
  const vob::ScheduleExtent extent{kSeconds * vob::kAudioBytesPerSecond,
                                   vob::ScheduleEnd::OneVobuMore};
  for (auto _ : state) benchmark::DoNotOptimize(vob::GenerateSchedule(extent, packs));
  state.counters["packs"] = static_cast<double>(packs.size());
}
BENCHMARK(BM_PictureSchedule)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const char* base = std::getenv("BRISALTO_BENCH_DIR");
  g_dir = (base ? std::string(base) : fs::temp_directory_path().string()) + "/brisalto_covers." +
          std::to_string(::getpid()) + "/";
  if (!Make()) {
    std::fprintf(stderr, "could not make the album (ffmpeg?)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!std::getenv("BRISALTO_BENCH_KEEP")) fs::remove_all(g_dir);
  return 0;
}
