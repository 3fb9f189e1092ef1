/*
 * Turns a burn request into xorriso arguments, runs the program and reads its text output, either
 * to list drives or to follow a burn. The parsers work on plain strings and keep no state, so they
 * can be called without a drive. A burn feeds each output line to the progress parser as it
 * arrives, while a drive listing is collected in a temporary file and parsed once the run is over.
 */
#include "app/burn.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/run_program.h"
#include "text/messages.h"

namespace brisalto::app {

using text::Msg;

std::vector<std::string> BurnArguments(const BurnRequest& r) {
  // "-as cdrecord" has to lead, since it makes xorriso read the arguments after it in cdrecord
  // form.
  std::vector<std::string> args = {"-as", "cdrecord", "-v", "dev=" + r.device};
  if (r.speed > 0) args.push_back("speed=" + std::to_string(r.speed));
  if (r.blank) args.emplace_back("blank=as_needed");
  // The image's own name, never an option: a leading "-" would be taken as one.
  args.push_back(r.image);
  return args;
}

double BurnProgressOf(const std::string& line) {
  const size_t at = line.find("UPDATE :");
  if (at == std::string::npos) return -1;
  unsigned long long done = 0, full = 0;
  char unit[8] = {};
  // The offset 8 skips "UPDATE :" itself, and %7s leaves room in `unit` for the terminator. "12 of
  // 59 MB" gives about 0.203; a zero total is turned away before it can divide.
  if (std::sscanf(line.c_str() + at + 8, " %llu of %llu %7s written", &done, &full, unit) != 3 ||
      std::strcmp(unit, "MB") != 0 || full == 0 || done > full)
    return -1;
  return static_cast<double>(done) / static_cast<double>(full);
}

std::vector<std::string> DrivesIn(const std::string& result_lines) {
  std::vector<std::string> drives;
  std::istringstream in(result_lines);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find("-dev '");
    if (at == std::string::npos) continue;
    // With "0  -dev '/dev/sr0' rwrw--", `at` is 3, `from` 9 and `to` 17, which cuts out /dev/sr0.
    // An empty or unclosed name is skipped.
    const size_t from = at + 6, to = line.find('\'', from);
    if (to != std::string::npos && to > from) drives.push_back(line.substr(from, to - from));
  }
  return drives;
}

std::vector<std::string> ListDrives(const std::string& program, const std::atomic<int>& cancel,
                                    bool* missing) {
  // The result lines go to a file of ours that xorriso writes as /dev/fd/3.
  char path[] = "/tmp/brisalto-drives-XXXXXX";
  const int fd = ::mkstemp(path);
  if (missing) *missing = false;
  // `missing` stays false here, because the program was not tried.
  if (fd < 0) return {};
  ::unlink(path);
  const platform::ProgramRun run = platform::RunProgram(
      program, {"-logfile", "R", "/dev/fd/3", "-devices"}, [](const std::string&) {}, [] {}, cancel,
      fd);
  if (missing) *missing = !run.started;
  std::string text;
  ::lseek(fd, 0, SEEK_SET);
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return DrivesIn(text);
}

BurnReport BurnImage(const BurnRequest& request, platform::Progress& progress,
                     const std::atomic<int>& cancel) {
  BurnReport report;
  const text::Language lang = request.lang;
  progress.Open(text::Fill(text::Text(Msg::BurnProgress, lang), {request.device}));
  std::string last;  // the last line that is not a progress count, for a failure
  const platform::ProgramRun run = platform::RunProgram(
      request.program, BurnArguments(request),
      [&](const std::string& line) {
        // 12 of 59 MB is reported as 2033 of 10000. Of the other lines, the first is kept as a
        // fallback and then replaced only by ones with FAILURE or SORRY.
        if (const double f = BurnProgressOf(line); f >= 0)
          progress.Report(static_cast<uint64_t>(f * 10000), 10000, platform::BarColor::Blue);
        else if (line.find("FAILURE") != std::string::npos || last.empty() ||
                 line.find("SORRY") != std::string::npos)
          last = line;
      },
      [&] { progress.Pump(); }, cancel);
  progress.Close();
  // Cancellation is tested before the exit status, so a cancelled run is not reported as failed
  // whatever status it ended with.
  if (!run.started) {
    report.outcome = BurnOutcome::ProgramMissing;
    report.message = text::Fill(text::Text(Msg::BurnProgramMissing, lang), {request.program});
  } else if (run.cancelled) {
    report.outcome = BurnOutcome::Cancelled;
    report.message = std::string(text::Text(Msg::BurnCancelled, lang));
  } else if (run.exit_status != 0) {
    report.outcome = BurnOutcome::Failed;
    report.message = text::Fill(text::Text(Msg::BurnFailed, lang),
                                {request.program, std::to_string(run.exit_status), last});
  } else {
    report.outcome = BurnOutcome::Done;
  }
  return report;
}

}  // namespace brisalto::app
