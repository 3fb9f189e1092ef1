// The build's 48 kHz copies made ahead on converter threads: the same volume as with the
// copies made one by one in the multiplexer's thread, a failure told at its own track,
// and no copy left in the program folder whichever way the build ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "app/author.h"
#include "app/schedule_load.h"
#include "app/settings_file.h"
#include "audio/conversion_pool.h"
#include "support/doubles.h"
#include "support/test_support.h"
#include "text/messages.h"

namespace brisalto {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using Files = std::map<std::string, std::vector<uint8_t>>;

Files Snapshot(const std::string& folder) {
  Files f;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    f[e.path().filename().string()] = testing::ReadBytes(e.path().string());
  return f;
}

int CopiesIn(const std::string& folder) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("TMP", 0) == 0) ++n;
  }
  return n;
}

// Watches the build: the most copies the program folder held at any block, an action at
// the start of the first title's multiplex (the copies are started right after it), and a
// cancel at a given block.
class Watch : public platform::NullProgress {
 public:
  Watch(Context& ctx, std::string program) : ctx_(ctx), program_(std::move(program)) {}
  void Stage(int title, int, platform::Phase phase) override {
    if (title == 0 && phase == platform::Phase::Multiplex && at_first_title) at_first_title();
  }
  void Pump() override {
    ++pumps;
    if (pumps == 1 && copies_at_first_block > 0) WaitForCopies();
    most_copies = std::max(most_copies, CopiesIn(program_));
    if (pumps == cancel_at) ctx_.CancelRequested = 1;
  }
  std::function<void()> at_first_title;
  long cancel_at = 0;
  long pumps = 0;
  int most_copies = 0;
  // Held at the first block until the folder holds this many copies. No copy taken by the
  // multiplexer can be used up before that block, so the threads get there on their own
  // however the machine schedules them; only a pool that fails to run ahead never does.
  int copies_at_first_block = 0;

 private:
  void WaitForCopies() const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (CopiesIn(program_) < copies_at_first_block && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  Context& ctx_;
  std::string program_;
};

struct Album {
  TempDir program, home, dir;
  std::vector<std::string> tracks;

  // `count` tracks of different lengths (one a single frame), 44.1 kHz unless `rates`
  // names others; `mono` writes them as mono, which only import takes.
  // With `long_seconds`, the first and the sixth track are that long (long enough, at a
  // minute, for their copies to be made in stretches).
  void Make(int count, const std::vector<uint32_t>& rates = {}, bool mono = false,
            double long_seconds = 0) {
    for (int i = 0; i < count; ++i) {
      const uint32_t rate = rates.empty() ? 44100 : rates[static_cast<size_t>(i) % rates.size()];
      double seconds = i == 3 ? 1.0 / rate : 0.35 + 0.13 * (i % 5);
      if (long_seconds > 0 && (i == 0 || i == 5)) seconds = long_seconds;
      std::vector<int16_t> s = testing::StereoSine(rate, 300 + 70 * i, seconds, 0.4);
      const std::string path = dir / ("t" + std::to_string(100 + i) + ".wav");
      testing::WriteBytes(path, testing::MakeWave(rate, mono ? 1 : 2, 16, s));
      tracks.push_back(path);
    }
  }

  std::unique_ptr<Context> NewContext(int workers) const {
    auto ctx = std::make_unique<Context>();
    ctx->project.ProgramFolder = program.path();
    app::ChooseSchedule(*ctx);
    app::SetDefaults(*ctx, home.path());
    ctx->authoring.CaptionMode = 0;
    ctx->conversion_workers = workers;
    return ctx;
  }

  // Builds the tracks as titles of `per_title` tracks into `out`.
  app::BuildOutcome Build(Context& ctx, Watch& watch, const std::string& out, int per_title,
                          platform::ScriptedPrompter& prompter) const {
    for (size_t i = 0; i < tracks.size(); i += static_cast<size_t>(per_title)) {
      std::vector<std::string> title(
          tracks.begin() + static_cast<long>(i),
          tracks.begin() + static_cast<long>(std::min(tracks.size(), i + per_title)));
      EXPECT_TRUE(ctx.project.AddEntry(title, true));
    }
    ctx.project.OutputFolder = out;
    return app::Author(ctx, prompter, watch).outcome;
  }
};

struct Outcome {
  app::BuildOutcome outcome;
  Files files;
  std::vector<std::string> shown;
  int most_copies = 0;
  int copies_after = 0;
  long pumps = 0;
};

// One build of `album` with `workers` converter threads (1: none), `set` applied to the
// settings first.
Outcome BuildWith(const Album& album, int workers, int per_title,
                  const std::function<void(Context&, Watch&)>& set = {}) {
  auto ctx = album.NewContext(workers);
  Watch watch(*ctx, album.program.path());
  if (set) set(*ctx, watch);
  const std::string out = album.dir / ("out" + std::to_string(workers));
  fs::remove_all(out);
  platform::ScriptedPrompter prompter;
  Outcome r;
  r.outcome = album.Build(*ctx, watch, out, per_title, prompter);
  r.files = Snapshot(out);
  for (const auto& s : prompter.shown) r.shown.push_back(s.text);
  r.most_copies = watch.most_copies;
  r.pumps = watch.pumps;
  r.copies_after = CopiesIn(album.program.path());
  EXPECT_EQ(ctx->Busy, 0);
  return r;
}

// A 12-track album converted by each kernel (and, from mono files, by import) gives the
// same bytes with eight converter threads as with none; the program folder never holds
// more copies than the bound allows and none at the end.
TEST(ConversionThreads, AnAlbumBuildsTheSameBytesWithOneOrManyThreads) {
  struct Case {
    const char* name;
    int type;
    bool import;
    std::vector<uint32_t> rates;
    int per_title;
    double long_seconds = 0;
  };
  const Case cases[] = {
      {"TYPE-I", 0, false, {}, 12},
      {"TYPE-II, two titles, 48 kHz tracks between", 1, false, {44100, 44100, 48000}, 6},
      {"hq", 2, false, {}, 12},
      {"import of mono files", 1, true, {44100, 32000}, 12},
      {"TYPE-I, two copies in stretches", 0, false, {}, 12, 61.3},
      {"TYPE-II, two copies in stretches", 1, false, {}, 12, 61.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Album album;
    album.Make(12, c.rates, c.import, c.long_seconds);
    auto set = [&](Context& ctx, Watch&) {
      ctx.authoring.RateConvType = c.type;
      ctx.authoring.Import = c.import;
    };
    const Outcome one = BuildWith(album, 1, c.per_title, set);
    ASSERT_EQ(one.outcome, app::BuildOutcome::Done) << (one.shown.empty() ? "" : one.shown[0]);
    ASSERT_TRUE(one.files.count("VIDEO_TS.IFO"));
    const Outcome many = BuildWith(album, 8, c.per_title, set);
    EXPECT_EQ(many.outcome, app::BuildOutcome::Done);
    EXPECT_EQ(many.shown, one.shown);
    EXPECT_TRUE(many.files == one.files);
    for (const auto& [name, bytes] : one.files)
      EXPECT_TRUE(many.files.count(name) && many.files.at(name) == bytes) << name;
    // The copy in use and at most one per thread ahead of it.
    EXPECT_LE(many.most_copies, 9);
    EXPECT_EQ(many.copies_after, 0);
  }
}

// Track k fails when the build reaches it, with its own message, after the tracks before
// it and before anything of it or after it: the same message and files as without
// converter threads, and the copies made ahead of it gone.
TEST(ConversionThreads, AFailingTrackIsToldAtItsPlace) {
  struct Case {
    const char* name;
    std::vector<uint32_t> rates;
    std::function<void(Album&, Context&)> at_first_title;
    int code;  // of the message
  };
  const Case cases[] = {
      // The seventh file goes once the build has judged it; the tracks after it are
      // converted ahead meanwhile.
      {"a file gone", {}, [](Album& a, Context&) { fs::remove(a.tracks[6]); }, 10},
      // No copy can be created: the first 44.1 kHz track, after three 48 kHz ones, fails.
      {"no copy can be created",
       {48000, 48000, 48000, 44100},
       [](Album&, Context& ctx) { ctx.project.ProgramFolder = "/nonexistent/brisalto/"; },
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Outcome> runs;
    for (int workers : {1, 6}) {
      Album album;
      album.Make(12, c.rates);
      runs.push_back(BuildWith(album, workers, 12, [&](Context& ctx, Watch& w) {
        w.at_first_title = [&album, &ctx, &c] { c.at_first_title(album, ctx); };
      }));
      const Outcome& r = runs.back();
      EXPECT_EQ(r.outcome, app::BuildOutcome::Failed);
      ASSERT_EQ(r.shown.size(), 1u);
      EXPECT_EQ(r.shown[0], text::BuildResultMessage(c.code, text::Language::Japanese));
      EXPECT_EQ(r.copies_after, 0);
      EXPECT_FALSE(r.files.count("VTS_01_0.IFO"));
    }
    EXPECT_TRUE(runs[0].files == runs[1].files);
    ASSERT_TRUE(runs[1].files.count("VTS_01_1.VOB"));
    EXPECT_GT(runs[1].files.at("VTS_01_1.VOB").size(), 0u);
  }
}

// A cancel while several threads convert: the cancel message, and no copy left behind,
// at the first blocks (the build waits for the first copy) and later ones (copies ahead
// of the track being multiplexed).
TEST(ConversionThreads, ACancelLeavesNoCopy) {
  Album album;
  album.Make(12);
  // The first block comes before any copy is taken and used up: by then the four threads
  // have made (or are making) the first four copies, one each, ahead of the multiplexer.
  const Outcome full =
      BuildWith(album, 4, 12, [](Context&, Watch& w) { w.copies_at_first_block = 4; });
  ASSERT_EQ(full.outcome, app::BuildOutcome::Done);
  EXPECT_GE(full.most_copies, 4) << "the copies did not run ahead";
  // At least a block per track, however long the waits for copies took.
  ASSERT_GE(full.pumps, 12) << "fewer blocks than tracks";
  for (long at : {1L, 2L, 5L, 12L}) {
    SCOPED_TRACE("cancel at block " + std::to_string(at));
    const Outcome r = BuildWith(album, 4, 12, [at](Context&, Watch& w) { w.cancel_at = at; });
    EXPECT_EQ(r.outcome, app::BuildOutcome::Cancelled);
    EXPECT_EQ(r.shown, (std::vector<std::string>{
                           std::string(text::BuildResultMessage(100, text::Language::Japanese))}));
    EXPECT_EQ(r.copies_after, 0);
    EXPECT_FALSE(r.files.count("VIDEO_TS.IFO"));
  }
}

// The thread count: one per usable core up to the cap, none for one copy or one core.
TEST(ConversionThreads, ThreadCount) {
  EXPECT_EQ(audio::ConversionWorkers(1, 12), 0);
  EXPECT_EQ(audio::ConversionWorkers(4, 1), 0);
  EXPECT_EQ(audio::ConversionWorkers(4, 12), 4);
  EXPECT_EQ(audio::ConversionWorkers(4, 3), 3);
  EXPECT_EQ(audio::ConversionWorkers(64, 100), audio::kMaxConversionWorkers);
  EXPECT_GE(audio::ConversionWorkers(0, 2), 0);
}

}  // namespace
}  // namespace brisalto
