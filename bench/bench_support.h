// Pieces shared by the benchmark programs: the reporter that keeps each benchmark's time
// for the ratios they print, and the chunked copy they are measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "audio/wave.h"
#include "platform/endian.h"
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

// `s` quoted for /bin/sh, for the peer tools the benchmarks run through std::system.
inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A canonical WAVE of `data_bytes` of two tones at `rate` that never repeat a chunk,
// written in 1 MiB pieces; a benchmark without its input cannot go on, so a failure exits.
inline void WriteTwoToneWave(const std::string& path, uint32_t rate, uint32_t data_bytes) {
  platform::Io io;
  platform::File f;
  const audio::WaveInfo header = audio::WaveInfo::Canonical(rate, data_bytes);
  if (!f.Open(io, path, platform::OpenMode::Write) ||
      !f.Write(header.bytes.data(), header.bytes.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::vector<uint8_t> chunk(1 << 20);
  uint64_t n = 0;
  for (uint32_t done = 0; done < data_bytes;) {
    const size_t len = std::min<size_t>(chunk.size(), data_bytes - done);
    for (size_t i = 0; i < len; i += 4, ++n) {
      PutLe16(chunk.data(), i,
              static_cast<uint16_t>(static_cast<int16_t>((n * 37) % 20000 - 10000)));
      PutLe16(chunk.data(), i + 2,
              static_cast<uint16_t>(static_cast<int16_t>((n * 91) % 16000 - 8000)));
    }
    if (!f.Write(chunk.data(), len)) {
      std::perror(path.c_str());
      std::exit(1);
    }
    done += static_cast<uint32_t>(len);
  }
  if (!f.Close()) std::exit(1);
}

}  // namespace brisalto::bench
