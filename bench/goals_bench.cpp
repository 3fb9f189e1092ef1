// The time goals of the command line in one run, each as the median of paired runs
// against `cp` of the same bytes (warm page cache, output on the same file system):
//   authoring a 1-second track          at most 2 x cp + 5 ms
//   `brisalto settings`, `--help`       under 5 ms
//   authoring 10 and 20 minutes, 48 kHz at most 1.5 x cp of the WAVE (VOBU pointers on)
//   extracting those titles             at most 1.5 x cp of the VOB
//   authoring 10 minutes of 24-bit 96 kHz as a 24/96 title   at most 1.5 x cp of the WAVE
//   extracting that title (--any-lpcm)                        at most 1.5 x cp of the VOB
// (`cp` copies inside the kernel where it can; the same copy through read and write, as
// the commands must, is printed beside it) and, for comparison, authoring 10 minutes of 44.1 kHz
// (through the 48 kHz copy), ffmpeg + dvdauthor making the 10-minute volume and ffmpeg taking its
// audio out of the VOB (once each), and the peak memory of authoring 1 and 180 minutes.
//   bench_goals_bench [--runs N] [--skip-long] [--cli PATH]...
// Every --cli is measured in the same pairs (the first is the reference the others are
// compared with); without one, the brisalto of this build. BRISALTO_BENCH_DIR chooses the
// scratch folder (default: the system's temporary folder), BRISALTO_BENCH_KEEP keeps it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

std::string g_dir;

// `seconds` of two tones at `rate`.
void MakeWave(const std::string& path, uint32_t rate, uint32_t seconds) {
  bench::WriteTwoToneWave(path, rate, rate * 4 * seconds);
}

// `seconds` of 24-bit 96 kHz stereo noise-like samples, a canonical header with 24 bits.
void MakeWave2496(const std::string& path, uint32_t seconds) {
  const uint32_t rate = 96000, block = 6;
  const uint32_t data_bytes = rate * block * seconds;
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  PutLe32(h, 4, data_bytes + 36);
  PutLe32(h, 16, 16);
  PutLe16(h, 20, 1);
  PutLe16(h, 22, 2);
  PutLe32(h, 24, rate);
  PutLe32(h, 28, rate * block);
  PutLe16(h, 32, static_cast<uint16_t>(block));
  PutLe16(h, 34, 24);
  std::memcpy(h + 36, "data", 4);
  PutLe32(h, 40, data_bytes);
  platform::Io io;
  platform::File f;
  if (!f.Open(io, path, platform::OpenMode::Write) || !f.Write(h, sizeof h)) std::exit(1);
  std::vector<uint8_t> chunk(6 << 20);
  uint32_t x = 1;
  for (uint32_t done = 0; done < data_bytes;) {
    const size_t len = std::min<size_t>(chunk.size(), data_bytes - done);
    for (size_t i = 0; i < len; ++i) {
      x = x * 1664525u + 1013904223u;
      chunk[i] = static_cast<uint8_t>(x >> 24);
    }
    if (!f.Write(chunk.data(), len)) std::exit(1);
    done += static_cast<uint32_t>(len);
  }
  if (!f.Close()) std::exit(1);
}

struct Outcome {
  bool ok = false;
  double seconds = 0;
  long max_rss_kib = 0;
};

// Runs a program (no shell), stdout and stderr discarded; its wall time and peak RSS.
Outcome Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Outcome out;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return out;
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid) return out;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out.max_rss_kib = ru.ru_maxrss;
  out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One piece of work with its preparation (outside the time), run by each CLI.
struct Work {
  std::string name;
  std::vector<std::string> args;  // after the CLI
  std::string clear;              // removed before each run
};

struct Row {
  std::string name;
  double copy = 0;                         // median of the paired copies
  double rw_copy = 0;                      // the same through read and write, 1 MiB at a time
  std::vector<double> command;             // median per CLI
  std::string goal;                        // how the goal reads
  double (*limit)(double copy) = nullptr;  // the goal's limit for a copy time, or none
};

void Clear(const std::string& path) {
  if (!path.empty()) fs::remove_all(path);
}

// Pairs: in each round the copy, then every CLI, in turn; `sync` first so that no
// write-back of the round before runs into the time.
Row Paired(const std::string& name, const std::string& copy_from,
           const std::vector<std::string>& clis, const Work& w, int runs) {
  Row row;
  row.name = name;
  std::vector<double> copies, rw_copies;
  std::vector<uint8_t> buffer(1 << 20);
  std::vector<std::vector<double>> times(clis.size());
  const std::string copy_to = g_dir + "copy.bin";
  for (int r = 0; r < runs; ++r) {
    if (!copy_from.empty()) {
      fs::remove(copy_to);
      ::sync();
      const Outcome c = Run({"cp", copy_from, copy_to});
      if (!c.ok) std::fprintf(stderr, "cp %s failed\n", copy_from.c_str());
      copies.push_back(c.seconds);
      fs::remove(copy_to);
      ::sync();
      const auto start = std::chrono::steady_clock::now();
      if (!bench::CopyThroughFileLayer(copy_from, copy_to, buffer).empty())
        std::fprintf(stderr, "copy of %s failed\n", copy_from.c_str());
      rw_copies.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    for (size_t i = 0; i < clis.size(); ++i) {
      Clear(w.clear);
      ::sync();
      std::vector<std::string> argv{clis[i]};
      argv.insert(argv.end(), w.args.begin(), w.args.end());
      const Outcome o = Run(argv);
      if (!o.ok) {
        std::fprintf(stderr, "%s: %s failed\n", name.c_str(), clis[i].c_str());
        std::exit(1);
      }
      times[i].push_back(o.seconds);
    }
  }
  row.copy = Median(copies);
  row.rw_copy = Median(rw_copies);
  for (auto& t : times) row.command.push_back(Median(t));
  return row;
}

void Print(const Row& row, const std::vector<std::string>& clis) {
  std::printf("%-30s", row.name.c_str());
  if (row.copy > 0)
    std::printf(" cp %8.2f ms, read/write copy %8.2f ms |", row.copy * 1e3, row.rw_copy * 1e3);
  for (size_t i = 0; i < clis.size(); ++i) {
    const double t = row.command[i];
    std::printf(" [%zu] %8.2f ms", i + 1, t * 1e3);
    if (row.copy > 0) std::printf(" %5.2fx cp (%5.2fx r/w)", t / row.copy, t / row.rw_copy);
    if (row.limit) std::printf(" %s", t <= row.limit(row.copy) ? "ok  " : "OVER");
    if (i > 0) std::printf(" (%.2f of [1])", t / row.command[0]);
  }
  std::printf("   goal: %s\n", row.goal.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  bool skip_long = false;
  std::vector<std::string> clis;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--cli" && i + 1 < argc) {
      clis.push_back(fs::absolute(argv[++i]).string());
    } else if (a == "--skip-long") {
      skip_long = true;
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--skip-long] [--cli PATH]...\n", argv[0]);
      return 2;
    }
  }
  if (clis.empty()) clis.push_back(BRISALTO_CLI);
  const char* base = std::getenv("BRISALTO_BENCH_DIR");
  g_dir =
      (base ? std::string(base) : fs::temp_directory_path().string()) + "/brisalto-bench-goals/";
  fs::remove_all(g_dir);
  fs::create_directories(g_dir);
  const std::string home = g_dir + "home";
  setenv("BRISALTO_HOME", home.c_str(), 1);  // the commands' program folder
  setenv("VIDEO_FORMAT", "NTSC", 1);         // dvdauthor's default format
  fs::create_directories(home);

  const std::string w1 = g_dir + "one.wav", w10 = g_dir + "ten.wav", w20 = g_dir + "twenty.wav",
                    w10_441 = g_dir + "ten441.wav";
  MakeWave(w1, 48000, 1);
  MakeWave(w10, 48000, 600);
  MakeWave(w20, 48000, 1200);
  MakeWave(w10_441, 44100, 600);
  const std::string w10_2496 = g_dir + "ten2496.wav";
  MakeWave2496(w10_2496, 600);
  for (size_t i = 0; i < clis.size(); ++i) std::printf("[%zu] %s\n", i + 1, clis[i].c_str());
  std::printf("%d paired runs, medians\n\n", runs);

  auto author = [&](const std::string& wave, const std::string& out) {
    return Work{"", {"author", "--yes", "--vobu-pointers", "-o", out + "/VIDEO_TS", wave}, out};
  };
  std::vector<Row> rows;
  Row r = Paired("author 1 s", w1, clis, author(w1, g_dir + "a1"), runs);
  r.goal = "<= 2 x cp + 5 ms";
  r.limit = [](double cp) { return 2 * cp + 0.005; };
  rows.push_back(r);
  r = Paired("settings", "", clis, Work{"", {"settings"}, ""}, runs);
  r.goal = "< 5 ms";
  r.limit = [](double) { return 0.005; };
  rows.push_back(r);
  r = Paired("--help", "", clis, Work{"", {"--help"}, ""}, runs);
  r.goal = "< 5 ms";
  r.limit = [](double) { return 0.005; };
  rows.push_back(r);
  for (const auto& [name, wave, out] :
       {std::tuple{"author 10 min", w10, g_dir + "a10"}, {"author 20 min", w20, g_dir + "a20"}}) {
    r = Paired(name, wave, clis, author(wave, out), runs);
    r.goal = "<= 1.5 x cp of the WAVE";
    r.limit = [](double cp) { return 1.5 * cp; };
    rows.push_back(r);
  }
  r = Paired("author 10 min 44.1 kHz", w10_441, clis, author(w10_441, g_dir + "a441"), runs);
  r.goal = "(through the 48 kHz copy)";
  rows.push_back(r);
  {
    Work w = author(w10_2496, g_dir + "a2496");
    // Ten minutes at 24/96 reach past the built-in schedule (410 s at that rate): --long.
    w.args.insert(w.args.begin() + 2, {"--lpcm", "24/96", "--long"});
    r = Paired("author 10 min 24/96", w10_2496, clis, w, runs);
    r.goal = "<= 1.5 x cp of the WAVE";
    r.limit = [](double cp) { return 1.5 * cp; };
    rows.push_back(r);
  }
  // The volumes of the last authoring runs are the extraction inputs.
  for (const auto& [name, vob] : {std::pair{"extract 10 min", g_dir + "a10/VIDEO_TS/VTS_01_1.VOB"},
                                  {"extract 20 min", g_dir + "a20/VIDEO_TS/VTS_01_1.VOB"}}) {
    const std::string out = g_dir + "x";
    r = Paired(name, vob, clis, Work{"", {"extract", "--yes", "-o", out, vob}, out}, runs);
    r.goal = "<= 1.5 x cp of the VOB";
    r.limit = [](double cp) { return 1.5 * cp; };
    rows.push_back(r);
  }
  {
    // Every 24-bit 96 kHz track back as a 24-bit WAVE: --any-lpcm.
    const std::string vob = g_dir + "a2496/VIDEO_TS/VTS_01_1.VOB", out = g_dir + "x2496";
    r = Paired("extract 10 min 24/96", vob, clis,
               Work{"", {"extract", "--yes", "--any-lpcm", "-o", out, vob}, out}, runs);
    r.goal = "<= 1.5 x cp of the VOB";
    r.limit = [](double cp) { return 1.5 * cp; };
    rows.push_back(r);
  }
  for (const Row& row : rows) Print(row, clis);
  // The rows the open-source route is set beside.
  auto row_named = [&](const char* name) -> const Row& {
    for (const Row& row : rows)
      if (row.name == name) return row;
    return rows.front();
  };

  // The open-source route once: ffmpeg making an MPEG-2 still-picture + LPCM DVD program
  // stream, dvdauthor the title set and the video manager; ffmpeg taking the audio out.
  {
    const std::string mpg = g_dir + "open.mpg", dvd = g_dir + "open";
    ::sync();
    const Outcome a =
        Run({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", "color=black:s=720x480:r=30000/1001",
             "-i", w10, "-shortest", "-target", "ntsc-dvd", "-c:a", "pcm_s16be", mpg});
    const Outcome b = a.ok ? Run({"dvdauthor", "-o", dvd, "-t", mpg}) : Outcome{};
    const Outcome c = b.ok ? Run({"dvdauthor", "-o", dvd, "-T"}) : Outcome{};
    if (c.ok)
      std::printf("\nffmpeg + dvdauthor, 10 min: %.3f s (%.1fx the authoring of [1])\n",
                  a.seconds + b.seconds + c.seconds,
                  (a.seconds + b.seconds + c.seconds) / row_named("author 10 min").command[0]);
    else
      std::printf("\nffmpeg + dvdauthor: not run (missing or failed)\n");
    const Outcome x = Run({"ffmpeg", "-nostdin", "-y", "-i", g_dir + "a10/VIDEO_TS/VTS_01_1.VOB",
                           "-map", "0:a", "-c:a", "pcm_s16le", g_dir + "ffmpeg.wav"});
    if (x.ok)
      std::printf("ffmpeg extraction, 10 min: %.3f s (%.1fx the extraction of [1])\n", x.seconds,
                  x.seconds / row_named("extract 10 min").command[0]);
  }

  // Peak memory: 1 minute, and 180 minutes with the extension schedule.
  std::printf("\n");
  for (const std::string& cli : clis) {
    const std::string w = g_dir + "rss.wav";
    for (uint32_t minutes : {1u, 180u}) {
      if (minutes == 180 && skip_long) continue;
      if (minutes == 180 && !Run({cli, "schedule", "--extended", "-o", home + "/BRISALTO.EXT"}).ok)
        std::exit(1);
      MakeWave(w, 48000, minutes * 60);
      Clear(g_dir + "rss");
      const Outcome o =
          Run({cli, "author", "--yes", "--vobu-pointers", "-o", g_dir + "rss/VIDEO_TS", w});
      std::printf("%s author %3u min: %s, %.3f s, peak RSS %ld KiB\n", cli.c_str(), minutes,
                  o.ok ? "done" : "FAILED", o.seconds, o.max_rss_kib);
      fs::remove(home + "/BRISALTO.EXT");
    }
    fs::remove(w);
    Clear(g_dir + "rss");
  }
  if (!std::getenv("BRISALTO_BENCH_KEEP")) fs::remove_all(g_dir);
  return 0;
}
