// How long start-up spends on the built-in schedule (goal: well under 100 ms), and how
// long `brisalto schedule --extended` takes.
#include "vob/schedule_gen.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BuiltInSchedule(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> s = brisalto::vob::GenerateSchedule(brisalto::vob::kBuiltInSchedule);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetLabel("1453 VOBUs, 1,260,590 bytes");
}
BENCHMARK(BM_BuiltInSchedule)->Unit(benchmark::kMillisecond);

void BM_ExtendedSchedule(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> s = brisalto::vob::GenerateSchedule(brisalto::vob::kExtendedSchedule);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_ExtendedSchedule)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
