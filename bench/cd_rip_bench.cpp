// The CD-rip path in one run: an album of 12 × 5 min 44.1 kHz tracks authored with each
// converter (TYPE-I, TYPE-II, hq) and imported from FLAC, each against `cp` of its sources
// and ffmpeg converting the same files to 48 kHz WAVE with libsoxr at precision 28, one
// file after the other; TYPE-II and hq again on one core (`taskset -c 0`); one 10-minute
// FLAC track imported through its copy and streamed without one. Times are
// medians of paired runs (in each round: cp, every CLI, ffmpeg, one after the other, warm
// page cache, everything on one file system); peak RSS is the largest of a row's runs.
//   bench_cd_rip_bench [--runs N] [--minutes M] [--cli PATH]...
// Every --cli is measured in the same rounds (the first is the one the goals are judged
// on); without one, the brisalto of this build. BRISALTO_BENCH_DIR chooses the scratch
// folder (default: the system's temporary folder), BRISALTO_BENCH_KEEP keeps it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/cores.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace brisalto;

struct Outcome {
  bool ok = false;
  double seconds = 0;
  long max_rss_kib = 0;
};

// Runs a program (no shell), its output discarded; its wall time and peak RSS.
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

std::string LoadAverage() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

// One command of a row: a label and its argv; the steps before it (outside the time).
struct Command {
  std::string label;
  std::vector<std::string> argv;
  std::vector<std::string> clear;  // removed before each run
};

struct Row {
  std::string name;
  std::vector<std::string> copy_from;  // the sources `cp` copies, one command
  std::vector<Command> commands;
  std::vector<double> median;  // per command
  std::vector<long> rss;       // per command, the largest
  double copy = 0;
};

// One round of a row: the copy, then each command, `sync` before each.
void Round(Row& row, const std::string& dir, std::vector<std::vector<double>>& times,
           std::vector<double>& copies) {
  const std::string copy_to = dir + "copy/";
  fs::remove_all(copy_to);
  fs::create_directories(copy_to);
  ::sync();
  std::vector<std::string> cp{"cp"};
  cp.insert(cp.end(), row.copy_from.begin(), row.copy_from.end());
  cp.push_back(copy_to);
  const Outcome c = Run(cp);
  if (!c.ok) std::fprintf(stderr, "%s: cp failed\n", row.name.c_str());
  copies.push_back(c.seconds);
  fs::remove_all(copy_to);
  for (size_t i = 0; i < row.commands.size(); ++i) {
    const Command& cmd = row.commands[i];
    for (const std::string& p : cmd.clear) fs::remove_all(p);
    ::sync();
    const Outcome o = Run(cmd.argv);
    if (!o.ok) {
      std::fprintf(stderr, "%s: %s failed\n", row.name.c_str(), cmd.label.c_str());
      std::exit(1);
    }
    times[i].push_back(o.seconds);
    row.rss[i] = std::max(row.rss[i], o.max_rss_kib);
  }
}

void Print(const Row& row) {
  std::printf("%s (cp of the sources %.1f ms)\n", row.name.c_str(), row.copy * 1e3);
  for (size_t i = 0; i < row.commands.size(); ++i) {
    const double t = row.median[i];
    std::printf("  %-34s %9.1f ms %6.2fx cp", row.commands[i].label.c_str(), t * 1e3, t / row.copy);
    if (i > 0) std::printf(" %6.2fx [%s]", t / row.median[0], row.commands[0].label.c_str());
    std::printf("  peak RSS %6.1f MB\n", static_cast<double>(row.rss[i]) / 1024.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int minutes = 5;
  std::vector<std::string> clis;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--minutes" && i + 1 < argc) {
      minutes = std::clamp(std::atoi(argv[++i]), 1, 20);
    } else if (a == "--cli" && i + 1 < argc) {
      clis.push_back(fs::absolute(argv[++i]).string());
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--minutes M] [--cli PATH]...\n", argv[0]);
      return 2;
    }
  }
  if (clis.empty()) clis.push_back(BRISALTO_CLI);
  const char* base = std::getenv("BRISALTO_BENCH_DIR");
  const std::string dir =
      (base ? std::string(base) : fs::temp_directory_path().string()) + "/brisalto-bench-cdrip/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string home = dir + "home";
  setenv("BRISALTO_HOME", home.c_str(), 1);  // the commands' program folder, same file system
  fs::create_directories(home);

  std::printf("usable cores %d (machine %u), load average %s\n", platform::UsableCores(),
              std::thread::hardware_concurrency(), LoadAverage().c_str());
  for (size_t i = 0; i < clis.size(); ++i) std::printf("[%zu] %s\n", i + 1, clis[i].c_str());
  std::printf("12 x %d min 44.1 kHz, %d paired runs, medians\n\n", minutes, runs);

  // The album: 12 tracks of two tones, as WAVE and as FLAC (made by ffmpeg, outside the
  // time; without ffmpeg the FLAC row and the ffmpeg columns are left out).
  std::vector<std::string> waves, flacs;
  const bool have_ffmpeg = Run({"ffmpeg", "-version"}).ok;
  for (int t = 0; t < 12; ++t) {
    const std::string name = dir + "track" + std::to_string(10 + t);
    const uint32_t bytes = 44100u * 4 * 60 * static_cast<uint32_t>(minutes) + 4 * 997 * t;
    bench::WriteTwoToneWave(name + ".wav", 44100, bytes);
    waves.push_back(name + ".wav");
    if (have_ffmpeg) {
      if (!Run({"ffmpeg", "-nostdin", "-y", "-i", name + ".wav", name + ".flac"}).ok) return 1;
      flacs.push_back(name + ".flac");
    }
  }

  const std::string out = dir + "out", conv = dir + "ffmpeg/";
  auto author = [&](const std::string& cli, std::vector<std::string> options,
                    const std::vector<std::string>& inputs, bool one_core) {
    std::vector<std::string> argv;
    if (one_core) argv = {"taskset", "-c", "0"};
    argv.insert(argv.end(), {cli, "author", "--yes", "-o", out + "/VIDEO_TS"});
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), inputs.begin(), inputs.end());
    return argv;
  };
  // ffmpeg converting the files one after the other, as a shell loop would.
  auto ffmpeg = [&](const std::vector<std::string>& inputs) {
    std::string script;
    for (size_t i = 0; i < inputs.size(); ++i)
      script += "ffmpeg -nostdin -loglevel error -y -i " + bench::ShellQuote(inputs[i]) +
                " -af aresample=resampler=soxr:precision=28 -ar 48000 -c:a pcm_s16le " +
                bench::ShellQuote(conv + std::to_string(i) + ".wav") + " && ";
    return std::vector<std::string>{
        "sh", "-c", "mkdir -p " + bench::ShellQuote(conv) + " && " + script + "true"};
  };

  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool flac;
    bool one_core;
  };
  const Case cases[] = {
      {"TYPE-I", {"--resampler", "1"}, false, false},
      {"TYPE-II (default)", {}, false, false},
      {"hq", {"--resampler", "hq"}, false, false},
      {"FLAC import", {"--import"}, true, false},
      {"TYPE-II, taskset -c 0", {}, false, true},
      {"hq, taskset -c 0", {"--resampler", "hq"}, false, true},
  };
  std::vector<Row> rows;
  for (const Case& c : cases) {
    if (c.flac && !have_ffmpeg) continue;
    Row row;
    row.name = c.name;
    const std::vector<std::string>& inputs = c.flac ? flacs : waves;
    row.copy_from = inputs;
    for (size_t i = 0; i < clis.size(); ++i)
      row.commands.push_back({"[" + std::to_string(i + 1) + "]",
                              author(clis[i], c.options, inputs, c.one_core),
                              {out}});
    if (have_ffmpeg && !c.one_core)
      row.commands.push_back({"ffmpeg soxr 28", ffmpeg(inputs), {conv}});
    row.rss.assign(row.commands.size(), 0);
    rows.push_back(std::move(row));
  }
  // One 10-minute FLAC track through its 48 kHz copy, and streamed into the multiplexer
  // without one (a gapless title of that one track), both without the VOBU pointer update
  // that a gapless title leaves to a pass of its own.
  if (have_ffmpeg) {
    const std::string one = dir + "one.wav", one_flac = dir + "one.flac";
    bench::WriteTwoToneWave(one, 44100, 44100u * 4 * 600);
    if (!Run({"ffmpeg", "-nostdin", "-y", "-i", one, one_flac}).ok) return 1;
    fs::remove(one);
    Row row;
    row.name = "one 10 min FLAC, --import --no-vobu-pointers";
    row.copy_from = {one_flac};
    for (size_t i = 0; i < clis.size(); ++i) {
      const std::string n = "[" + std::to_string(i + 1) + "]";
      row.commands.push_back(
          {n + " copy",
           author(clis[i], {"--import", "--no-vobu-pointers"}, {one_flac}, false),
           {out}});
      row.commands.push_back(
          {n + " streamed (--gapless)",
           author(clis[i], {"--import", "--no-vobu-pointers", "--gapless"}, {one_flac}, false),
           {out}});
    }
    row.commands.push_back({"ffmpeg soxr 28", ffmpeg({one_flac}), {conv}});
    row.rss.assign(row.commands.size(), 0);
    rows.push_back(std::move(row));
  }
  // Rounds over all rows, so that a busy spell of the machine falls on every row alike.
  std::vector<std::vector<std::vector<double>>> times(rows.size());
  std::vector<std::vector<double>> copies(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) times[r].resize(rows[r].commands.size());
  for (int k = 0; k < runs; ++k)
    for (size_t r = 0; r < rows.size(); ++r) Round(rows[r], dir, times[r], copies[r]);
  for (size_t r = 0; r < rows.size(); ++r) {
    rows[r].copy = Median(copies[r]);
    for (const auto& t : times[r]) rows[r].median.push_back(Median(t));
    Print(rows[r]);
  }
  std::printf("\nload average at the end %s\n", LoadAverage().c_str());
  if (!std::getenv("BRISALTO_BENCH_KEEP")) fs::remove_all(dir);
  return 0;
}
