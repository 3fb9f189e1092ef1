// Pieces shared by the benchmark programs: the reporter that keeps each benchmark's time
// for the ratios they print, and the chunked copy they are measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/file.h"

namespace brisalto::bench {

// Keeps each benchmark's mean real time per iteration, in seconds; a run that failed
// leaves no time.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean") continue;
      if (r.error_occurred) continue;
      const std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate || !seconds.count(name))
        seconds[name] = r.GetAdjustedRealTime() / 1000.0;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

// Copies `from` to `to` through the file layer, `buffer.size()` bytes at a time: the
// plain copy the commands are compared with. Empty when done, else what failed.
inline std::string CopyThroughFileLayer(const std::string& from, const std::string& to,
                                        std::vector<uint8_t>& buffer) {
  platform::Io io;
  platform::File in, out;
  if (!in.Open(io, from, platform::OpenMode::Read) || !out.Open(io, to, platform::OpenMode::Write))
    return "cannot open";
  for (;;) {
    const long long got = in.Read(buffer.data(), buffer.size());
    if (got < 0) return "read failed";
    if (got == 0) break;
    if (!out.Write(buffer.data(), static_cast<size_t>(got))) return "write failed";
  }
  if (!out.Close()) return "close failed";
  return "";
}

}  // namespace brisalto::bench
