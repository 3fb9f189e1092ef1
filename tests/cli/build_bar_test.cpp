// The build's one progress bar on a fake clock: it never goes back (titles, the VOBU
// pointer updates between them, a short estimate), shows the title and the times, and
// paints at most ten times a second.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/terminal.h"

namespace brisalto::cli {
namespace {

using platform::Phase;
using std::chrono::milliseconds;

struct Fixture {
  std::chrono::steady_clock::time_point now{};
  std::vector<std::string> painted;
  BuildBar bar{[this] { return now; }, [this](const std::string& l) { painted.push_back(l); },
               text::Language::English};
};

TEST(BuildBar, TwoTitlesWithPointerUpdatesNeverGoBack) {
  Fixture f;
  f.bar.ExpectPointerUpdates(true);
  f.bar.Open("Making the DVD-Video volume");
  double last = 0;
  const auto step = [&](auto&& report) {
    f.now += milliseconds(30);
    report();
    EXPECT_GE(f.bar.shown(), last) << f.bar.Line();
    last = f.bar.shown();
  };
  // Title 1: 600 of 1000 estimated sectors, then its pointers; title 2: the rest, but the
  // estimate was short by 50 sectors.
  f.bar.Stage(0, 2, Phase::Multiplex);
  for (uint64_t s = 0; s <= 600; s += 50) step([&] { f.bar.Report(s, 1000); });
  f.bar.Stage(0, 2, Phase::VobuPointers);
  for (uint64_t v = 0; v <= 40; v += 5) step([&] { f.bar.Report(v, 40); });
  EXPECT_NEAR(f.bar.shown(), 0.6, 1e-9);  // 0.6 * 0.9 of the multiplex + 0.6 * 0.1
  f.bar.Stage(1, 2, Phase::Multiplex);
  for (uint64_t s = 600; s <= 1050; s += 50) step([&] { f.bar.Report(s, 1000); });
  f.bar.Stage(1, 2, Phase::VobuPointers);
  for (uint64_t v = 0; v <= 30; v += 5) step([&] { f.bar.Report(v, 30); });
  EXPECT_NEAR(f.bar.shown(), 1.0, 1e-9);
  EXPECT_NE(f.bar.Line().find("100%  title 2 of 2"), std::string::npos) << f.bar.Line();
}

// A title that got its pointers as it was multiplexed makes no update pass: its share
// counts as done when the next title starts.
TEST(BuildBar, ATitleWithoutItsPointerPassLeavesNoGap) {
  Fixture f;
  f.bar.ExpectPointerUpdates(true);
  f.bar.Open("x");
  f.bar.Stage(0, 2, Phase::Multiplex);
  f.bar.Report(400, 1000);
  f.bar.Stage(1, 2, Phase::Multiplex);
  f.bar.Report(1000, 1000);
  f.bar.Stage(1, 2, Phase::VobuPointers);
  f.bar.Report(10, 10);
  EXPECT_NEAR(f.bar.shown(), 1.0, 1e-9);
}

TEST(BuildBar, WithoutPointerUpdatesTheMultiplexFillsTheBar) {
  Fixture f;
  f.bar.Open("x");
  f.bar.Stage(0, 1, Phase::Multiplex);
  f.bar.Report(500, 1000);
  EXPECT_NEAR(f.bar.shown(), 0.5, 1e-9);
  f.bar.Report(400, 1000);  // a count that starts over holds the bar
  EXPECT_NEAR(f.bar.shown(), 0.5, 1e-9);
}

TEST(BuildBar, ShowsElapsedAndRemainingTime) {
  Fixture f;
  f.bar.Open("x");
  EXPECT_NE(f.bar.Line().find("0:00 elapsed, -:-- left"), std::string::npos) << f.bar.Line();
  f.now += std::chrono::seconds(30);
  f.bar.Report(250, 1000);
  EXPECT_EQ(f.bar.Line(), "x [########----------------------]  25%  0:30 elapsed, 1:30 left");
}

TEST(BuildBar, PaintsAtMostTenTimesASecond) {
  Fixture f;
  f.bar.Open("x");
  for (int i = 0; i < 1000; ++i) {
    f.now += milliseconds(2);  // 2 s of reports, one every 2 ms
    f.bar.Report(static_cast<uint64_t>(i), 1000);
  }
  EXPECT_LE(f.painted.size(), 21u);  // the opening paint and 10 a second
  EXPECT_GE(f.painted.size(), 19u);
}

}  // namespace
}  // namespace brisalto::cli
