// What the window costs a build: the same project built from the window (offscreen, the
// tracks dropped on it, the build button pressed, the progress window open and pumped as
// a user sees it), with `brisalto author`, and in this process with no window at all, in
// turn (each run starting with the next of the three), on the same bytes; the medians of
// wall and CPU time and the window's ratio to the command line.
//   bench_window_build [--runs N] [--only album|single] [--cli PATH]
// The projects: 12 tracks of 20 minutes at 44.1 kHz (converted on the way) and one of
// 20 minutes at 48 kHz. An uncounted first run warms up and compares the window's volume
// with the command line's byte for byte. BRISALTO_BENCH_DIR chooses the scratch folder (default:
// the system's temporary folder), BRISALTO_BENCH_KEEP keeps it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/session.h"
#include "bench_support.h"
#include "support/doubles.h"
#include "ui/control_id.h"
#include "ui/frame_window.h"
#include "ui/main_dialog.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace brisalto;

struct Times {
  double wall = 0, cpu = 0;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double CpuOf(const rusage& r) { return Seconds(r.ru_utime) + Seconds(r.ru_stime); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// `brisalto author --yes -o OUT TRACKS…`, its wall and CPU time; false when it failed.
bool RunCli(const std::string& cli, const std::string& out, const std::vector<std::string>& tracks,
            Times& t) {
  std::vector<std::string> words = {cli, "author", "--yes", "-o", out};
  words.insert(words.end(), tracks.begin(), tracks.end());
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = CpuOf(usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The window's build of what was dropped on it, into `out`.
bool RunWindow(ui::MyFrameWindow& frame, platform::ScriptedPrompter& prompter,
               const std::string& out, Times& t) {
  ui::FindControl<QLineEdit>(frame.dialog(), 113)->setText(QString::fromStdString(out));
  prompter.shown.clear();
  prompter.answers.assign(4, true);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  frame.dialog()->BuildVolume();
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  getrusage(RUSAGE_SELF, &after);
  t.cpu = CpuOf(after) - CpuOf(before);
  for (const auto& s : prompter.shown)
    if (s.caption == platform::Caption::Info) return true;
  return false;
}

// The same build in this process with no window at all: what the window itself adds.
bool RunBare(app::Session& session, platform::ScriptedPrompter& prompter, const std::string& out,
             Times& t) {
  session.project().OutputFolder = out;
  prompter.answers.assign(4, true);
  platform::NullProgress none;
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  const app::BuildReport report = session.Author(prompter, none);
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  getrusage(RUSAGE_SELF, &after);
  t.cpu = CpuOf(after) - CpuOf(before);
  return report.outcome == app::BuildOutcome::Done;
}

bool SameFiles(const std::string& a, const std::string& b) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(a)) names.push_back(e.path().filename());
  size_t files_b = 0;
  for (const auto& e : fs::directory_iterator(b)) files_b += e.is_regular_file();
  if (names.size() != files_b) return false;
  for (const std::string& n : names) {
    std::ifstream fa(a + n, std::ios::binary), fb(b + n, std::ios::binary);
    if (!fa || !fb ||
        !std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>()))
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string only, cli = BRISALTO_CLI;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (a == "--cli" && i + 1 < argc) {
      cli = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: bench_window_build [--runs N] [--only album|single] [--cli PATH]\n");
      return 2;
    }
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* base = std::getenv("BRISALTO_BENCH_DIR");
  const std::string dir = (fs::path(base ? base : fs::temp_directory_path().string()) /
                           ("brisalto-window-bench-" + std::to_string(::getpid())))
                              .string() +
                          "/";
  fs::create_directories(dir + "home");
  ::setenv("BRISALTO_HOME", (dir + "home").c_str(), 1);

  QApplication qapp(argc, argv);
  struct Project {
    const char* name;
    int tracks;
    uint32_t rate;
  };
  const Project projects[] = {{"album", 12, 44100}, {"single", 1, 48000}};
  int failures = 0;
  for (const Project& p : projects) {
    if (!only.empty() && only != p.name) continue;
    std::vector<std::string> tracks;
    for (int k = 0; k < p.tracks; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "%s/%02d.wav", p.name, k + 1);
      tracks.push_back(dir + name);
      fs::create_directories(fs::path(tracks.back()).parent_path());
      bench::WriteTwoToneWave(tracks.back(), p.rate, p.rate * 4 * 20 * 60);
    }
    // A session and a window of their own for each project, the tracks dropped on it.
    app::Session session;
    std::string error;
    if (!session.Start(&error)) {
      std::fprintf(stderr, "the session does not start: %s\n", error.c_str());
      return 1;
    }
    platform::ScriptedPrompter prompter;
    ui::MyFrameWindow frame(session, prompter);
    frame.show();
    QApplication::processEvents();
    frame.dialog()->Drop(tracks);
    std::vector<double> gui_wall, gui_cpu, cli_wall, cli_cpu, bare_wall, ratio;
    // Run 0 warms the caches and the window up and compares the volumes; it is not counted.
    for (int r = 0; r <= runs; ++r) {
      const std::string gui_out = dir + "gui/VIDEO_TS/", cli_out = dir + "cli/VIDEO_TS/";
      Times g, c, b;
      // The three in turn, each run starting with the next, so that none always meets a
      // fresher cache.
      for (int k = 0; k < 3; ++k) {
        // The volume before is written back first: its dirty pages would slow the next
        // build's writes, whichever that is.
        ::sync();
        const int which = (r + k) % 3;
        if (which == 0) {
          fs::create_directories(gui_out);
          if (!RunWindow(frame, prompter, gui_out, g)) {
            std::fprintf(stderr, "%s: the window's build failed\n", p.name);
            ++failures;
          }
        } else if (which == 1) {
          if (!RunCli(cli, cli_out, tracks, c)) {
            std::fprintf(stderr, "%s: the command line's build failed\n", p.name);
            ++failures;
          }
        } else {
          const std::string bare_out = dir + "bare/VIDEO_TS/";
          fs::create_directories(bare_out);
          if (!RunBare(session, prompter, bare_out, b)) {
            std::fprintf(stderr, "%s: the build without a window failed\n", p.name);
            ++failures;
          }
          fs::remove_all(dir + "bare");
        }
      }
      if (r == 0 && !SameFiles(gui_out, cli_out)) {
        std::fprintf(stderr, "%s: the two volumes differ\n", p.name);
        ++failures;
      }
      fs::remove_all(dir + "gui");
      fs::remove_all(dir + "cli");
      if (r == 0) continue;
      gui_wall.push_back(g.wall), gui_cpu.push_back(g.cpu);
      cli_wall.push_back(c.wall), cli_cpu.push_back(c.cpu);
      bare_wall.push_back(b.wall);
      ratio.push_back(c.wall > 0 ? g.wall / c.wall : 0);
      std::printf(
          "%s run %d: window %.3f s (cpu %.3f), command line %.3f s (cpu %.3f), no window "
          "%.3f s (cpu %.3f)\n",
          p.name, r, g.wall, g.cpu, c.wall, c.cpu, b.wall, b.cpu);
      std::fflush(stdout);
    }
    std::printf(
        "%s (%d x 20 min, %u Hz), median of %d pairs: window %.3f s (cpu %.3f), command line "
        "%.3f s (cpu %.3f), no window %.3f s; window / command line %.3f (median of the pairs' "
        "ratios %.3f)\n",
        p.name, p.tracks, p.rate, runs, Median(gui_wall), Median(gui_cpu), Median(cli_wall),
        Median(cli_cpu), Median(bare_wall),
        Median(cli_wall) > 0 ? Median(gui_wall) / Median(cli_wall) : 0, Median(ratio));
    for (const std::string& t : tracks) fs::remove(t);
    session.project().entries.clear();  // the window closes without asking
  }
  if (!std::getenv("BRISALTO_BENCH_KEEP")) fs::remove_all(dir);
  return failures == 0 ? 0 : 1;
}
