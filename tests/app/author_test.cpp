#include "app/author.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/schedule_load.h"
#include "app/settings_file.h"
#include "audio/wave.h"
#include "support/doubles.h"
#include "support/test_support.h"
#include "text/messages.h"
#include "vob/schedule_gen.h"

namespace brisalto {
namespace {

namespace fs = std::filesystem;
using platform::Caption;
using testing::TempDir;
using text::Msg;

// Records what the build shows and lets a test look around at that moment.
class WatchingPrompter : public platform::ScriptedPrompter {
 public:
  std::function<void()> on_prompt;
  void Show(Caption caption, const std::string& text) override {
    if (on_prompt) on_prompt();
    ScriptedPrompter::Show(caption, text);
  }
  bool Ask(const std::string& text) override {
    if (on_prompt) on_prompt();
    return ScriptedPrompter::Ask(text);
  }
};

// Counts the blocks of work and remembers how the window was used; with `cancel_at`
// set it cancels at that block.
class CountingProgress : public platform::NullProgress {
 public:
  explicit CountingProgress(Context& ctx) : ctx_(ctx) {}
  void Open(const std::string&) override {
    open = true;
    ++opened;
  }
  void Stage(int, int, platform::Phase phase) override {
    if (phase == platform::Phase::Multiplex) pumps_at_title_start.push_back(pumps);
  }
  void Pump() override {
    ++pumps;
    if (ctx_.Busy != 1) ++pumps_while_idle;
    if (pumps == cancel_at) ctx_.CancelRequested = 1;
  }
  void Close() override { open = false; }

  bool open = false;
  int opened = 0;
  long pumps = 0;
  long pumps_while_idle = 0;
  long cancel_at = 0;
  // The pump count as each title's multiplexing starts.
  std::vector<long> pumps_at_title_start;

 private:
  Context& ctx_;
};

// The extension schedule, made once for the whole test program.
const std::vector<uint8_t>& ExtensionSchedule() {
  static const std::vector<uint8_t> bytes = vob::GenerateSchedule(vob::kExtendedSchedule);
  return bytes;
}

// A 48 kHz file whose estimate is `sectors`: the size sits mid-way in the byte range
// that truncates to that count, so rounding inside the estimate cannot move it.
uint64_t BytesForSectors(int64_t sectors) {
  return static_cast<uint64_t>((static_cast<double>(sectors) + 0.5) * 2048.0 / 1.03478);
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool AnyVob(const std::string& folder) {
  for (const std::string& n : Names(folder))
    if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".VOB") == 0) return true;
  return false;
}

class BuildDriver : public ::testing::Test {
 public:  // the case tables set the fixture up through a reference
  void SetUp() override { StartUp(false); }

  // A fresh context set up as start-up does it: program folder, schedule (the extension
  // schedule when `extended`), default settings.
  void StartUp(bool extended) {
    ctx = std::make_unique<Context>();
    progress = std::make_unique<CountingProgress>(*ctx);
    prompter = WatchingPrompter{};
    ctx->project.ProgramFolder = program.path();
    std::string ext = app::ScheduleFilePath(program.path());
    if (extended) {
      testing::WriteBytes(ext, ExtensionSchedule());
    } else {
      fs::remove(ext);
    }
    app::ChooseSchedule(*ctx);
    ASSERT_EQ(ctx->ExeDataEnable(), extended ? 1 : 0);
    app::SetDefaults(*ctx, home.path());
  }

  std::string Track(const std::string& name, double seconds, double freq = 440,
                    uint32_t rate = 48000) {
    std::string path = dir / (name + ".wav");
    testing::WriteBytes(
        path, testing::MakeWave(rate, 2, 16, testing::StereoSine(rate, freq, seconds, 0.3)));
    return path;
  }

  // A sparse 48 kHz file of `sectors` estimated sectors: a real header, then a hole.
  // A build that gets as far as multiplexing it is cancelled at once, so a fault
  // never writes gigabytes.
  std::string SparseTrack(const std::string& name, int64_t sectors) {
    progress->cancel_at = 1;
    std::string path = dir / (name + ".wav");
    uint64_t size = BytesForSectors(sectors);
    EXPECT_EQ(app::TrackEstimateSectors(size, true, false, 0), sectors);
    audio::WaveInfo header = audio::WaveInfo::Canonical(48000, static_cast<uint32_t>(size - 44));
    testing::WriteBytes(path, std::vector<uint8_t>(header.bytes.begin(), header.bytes.end()));
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    return path;
  }

  void AddTitle(const std::vector<std::string>& tracks) {
    ASSERT_TRUE(ctx->project.AddEntry(tracks, true));
  }

  // Runs the build; whatever the outcome, Busy is 0 and the progress window is closed.
  app::BuildOutcome Run(const std::string& output, const std::string& template_path = "") {
    ctx->project.TemplatePath = template_path;
    ctx->project.OutputFolder = output;
    app::BuildOutcome o = app::Author(*ctx, prompter, *progress).outcome;
    EXPECT_EQ(ctx->Busy, 0);
    EXPECT_FALSE(progress->open);
    EXPECT_EQ(progress->pumps_while_idle, 0);
    return o;
  }

  std::vector<std::pair<Caption, std::string>> Shown() const {
    std::vector<std::pair<Caption, std::string>> out;
    for (const auto& s : prompter.shown) out.emplace_back(s.caption, s.text);
    return out;
  }

  TempDir program, home, dir;
  std::unique_ptr<Context> ctx;
  std::unique_ptr<CountingProgress> progress;
  WatchingPrompter prompter;
};

std::pair<Caption, std::string> Error(Msg m) {
  return {Caption::Error, std::string(text::Text(m, text::Language::Japanese))};
}
std::pair<Caption, std::string> Error(const std::string& s) { return {Caption::Error, s}; }
std::pair<Caption, std::string> Question(Msg m) {
  return {Caption::Confirm, std::string(text::Text(m, text::Language::Japanese))};
}

TEST(TrackEstimate, FactorsForRateAndTemplate) {
  struct Case {
    uint64_t size;
    bool is_48k, template_used;
    int64_t b, sectors;
  };
  const Case cases[] = {
      {1000000, true, false, 0, 505},         // × 1.03478
      {1000000, false, false, 0, 549},        // × 1.12629
      {1000000, true, true, 4194304, 976},    // × 8388608 / b
      {1000000, false, true, 4194304, 1062},  // × 8388608 / b × 48000 / 44100
      {1000000, true, true, 0, 505},          // a template without audio counts as none
      {(uint64_t{1} << 32) + 1000000, true, false, 0, 505},  // low 32 bits of the size
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::TrackEstimateSectors(c.size, c.is_48k, c.template_used, c.b), c.sectors)
        << c.size;
}

// Each refusal before the progress window: the first check that fails gives its message
// (or, for a declined deletion, none), nothing is written and no window opens.
TEST_F(BuildDriver, EarlyStopsInOrder) {
  struct Case {
    const char* name;
    std::function<void(BuildDriver&)> setup;
    std::string template_path, output;
    std::vector<std::pair<Caption, std::string>> shown;
  };
  const std::string out = dir / "out";
  const std::string a = dir / "a.wav";
  auto one_track = [a](BuildDriver& f) { f.AddTitle({a}); };
  auto with_template = [a](BuildDriver& f) {
    f.ctx->authoring.SmpEnable = 1;
    f.AddTitle({a});
  };
  const std::vector<Case> cases = {
      // The template path is judged before the titles and before the output folder.
      {"relative template",
       [](BuildDriver& f) { f.ctx->authoring.SmpEnable = 1; },
       "SAMPLE/VTS_01_1.VOB",
       "relative/out",
       {Error(Msg::TemplateNotFullPath)}},
      {"missing template", with_template, dir / "none.vob", out, {Error(Msg::TemplateMissing)}},
      {"100 titles",
       [a](BuildDriver& f) {
         for (int i = 0; i < 100; ++i) f.AddTitle({a});
       },
       "",
       "relative/out",
       {Error(Msg::TooManyTitles)}},
      {"128 tracks in one title",
       [a](BuildDriver& f) {
         f.AddTitle(std::vector<std::string>(100, a));
         ASSERT_TRUE(f.ctx->project.AddEntry(std::vector<std::string>(28, a), false));
       },
       "",
       out,
       {Error(Msg::TooManyTracks)}},
      {"no tracks", [](BuildDriver&) {}, "", "relative/out", {Error(Msg::NoWaveFiles)}},
      {"relative output folder", one_track, "", "VIDEO_TS", {Error(Msg::OutputNotFullPath)}},
      {"output folder below a file",
       [a](BuildDriver& f) {
         testing::WriteText(f.dir / "file", "x");
         f.AddTitle({a});
       },
       "",
       dir / "file/out",
       {Error(Msg::OutputCannotCreate)}},
      {"template in the output folder",
       [with_template](BuildDriver& f) {
         fs::create_directories(f.dir / "Out");
         testing::WriteText(f.dir / "Out/t.vob", "x");
         with_template(f);
       },
       dir / "Out/t.vob",
       dir / "Out",
       {Error(Msg::TemplateFolderIsOutput)}},
      {"old output kept",
       [out, one_track](BuildDriver& f) {
         fs::create_directories(out);
         testing::WriteText(out + "/old.vob", "x");
         f.prompter.answers = {false};
         one_track(f);
       },
       "",
       out,
       {Question(Msg::DeleteOldOutputQuestion)}},
      {"folder named like old output",
       [out, one_track](BuildDriver& f) {
         fs::create_directories(out + "/X.IFO");
         f.prompter.answers = {true};
         one_track(f);
       },
       "",
       out,
       {Question(Msg::DeleteOldOutputQuestion),
        Error(text::Fill(text::Text(Msg::EntryIsFolder, text::Language::Japanese),
                         {out + "/X.IFO"}))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    fs::remove_all(dir / "Out");
    StartUp(false);
    c.setup(*this);
    EXPECT_EQ(Run(c.output, c.template_path), app::BuildOutcome::Stopped);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(progress->opened, 0);
    for (const std::string& name : Names(out)) EXPECT_NE(name.rfind("VTS_", 0), 0u) << name;
  }
}

TEST_F(BuildDriver, ARelativeTemplateIsRefusedBeforeTheOutputFolderIsMade) {
  ctx->authoring.SmpEnable = 1;
  AddTitle({Track("a", 0.5)});
  EXPECT_EQ(Run(dir / "new/out", "t.vob"), app::BuildOutcome::Stopped);
  EXPECT_EQ(Shown(), (std::vector{Error(Msg::TemplateNotFullPath)}));
  EXPECT_FALSE(fs::exists(dir / "new"));
}

// A path too long for the platform is refused whole, with the message of a path that
// names nothing; not one level of the output folder is made.
TEST_F(BuildDriver, PathsTooLongForThePlatformAreRefusedWhole) {
  std::string deep = dir / "deep";
  while (deep.size() <= PATH_MAX) deep += "/" + std::string(200, 'd');
  const std::string a = Track("a", 0.5);
  AddTitle({a});
  EXPECT_EQ(Run(deep), app::BuildOutcome::Stopped);
  EXPECT_EQ(Shown(), (std::vector{Error(Msg::OutputCannotCreate)}));
  EXPECT_FALSE(fs::exists(dir / "deep"));

  StartUp(false);
  ctx->authoring.SmpEnable = 1;
  AddTitle({a});
  EXPECT_EQ(Run(dir / "out", deep + "/VTS_01_1.VOB"), app::BuildOutcome::Stopped);
  EXPECT_EQ(Shown(), (std::vector{Error(Msg::TemplateMissing)}));
  EXPECT_EQ(progress->opened, 0);
}

// A track that is itself one of the *.VOB, *.IFO and *.BUP entries the preparation would
// delete, by its own name or through a link: the build stops before the question, and
// every file stays.
TEST_F(BuildDriver, ATrackAmongTheOldOutputIsRefusedAndKept) {
  const std::string out = dir / "out/";
  const std::string elsewhere = Track("elsewhere", 0.2);
  struct Case {
    const char* what;
    std::string track, entry;  // the entry is made in the output folder
    std::function<void()> make;
  } cases[] = {
      {"a WAVE named like a VOB", out + "song.vob", out + "song.vob",
       [&] { fs::copy_file(elsewhere, out + "song.vob"); }},
      {"a hard link named like an IFO", elsewhere, out + "old.IFO",
       [&] { fs::create_hard_link(elsewhere, out + "old.IFO"); }},
      {"a symbolic link named like a BUP", elsewhere, out + "x.bup",
       [&] { fs::create_symlink(elsewhere, out + "x.bup"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartUp(false);
    fs::remove_all(out);
    fs::create_directory(out);
    c.make();
    AddTitle({c.track});
    const std::vector<uint8_t> before = testing::ReadBytes(c.track);
    prompter.answers = {true};
    EXPECT_EQ(Run(out), app::BuildOutcome::Stopped);
    EXPECT_EQ(Shown(),
              (std::vector{Error(text::Fill(
                  text::Text(Msg::InputIsOldOutput, text::Language::Japanese), {c.track}))}));
    EXPECT_TRUE(fs::exists(fs::symlink_status(c.entry)));
    EXPECT_EQ(testing::ReadBytes(c.track), before);
  }
  // A copy of a track among the old output goes as old output does.
  StartUp(false);
  fs::remove_all(out);
  fs::create_directory(out);
  fs::copy_file(elsewhere, out + "copy.vob");
  AddTitle({elsewhere});
  prompter.answers = {true};
  EXPECT_EQ(Run(out), app::BuildOutcome::Done);
  EXPECT_FALSE(fs::exists(out + "copy.vob"));
}

// A track cut short builds from what is there; the final message says so, one line per
// such track, after the fixed text.
TEST_F(BuildDriver, ATrackCutShortBuildsWithAWarningInTheFinalMessage) {
  const std::string whole = Track("whole", 0.5);
  const std::string cut = Track("cut", 1.0);
  const std::string cut441 = Track("cut441", 1.0, 440, 44100);
  for (const std::string& path : {cut, cut441}) {
    std::vector<uint8_t> bytes = testing::ReadBytes(path);
    bytes.resize(bytes.size() / 2);
    testing::WriteBytes(path, bytes);
  }
  AddTitle({whole, cut, cut441});
  EXPECT_EQ(Run(dir / "out"), app::BuildOutcome::Done);
  const std::string want = std::string(text::Text(Msg::Finished, text::Language::Japanese)) + "\n" +
                           audio::CutShortWarning(ctx->io, 0, cut, text::Language::Japanese) +
                           "\n" +
                           audio::CutShortWarning(ctx->io, 0, cut441, text::Language::Japanese);
  EXPECT_EQ(Shown(), (std::vector{std::pair{Caption::Info, want}}));
  EXPECT_NE(want.find("96022 バイト（0.500 秒）"), std::string::npos) << want;
  EXPECT_NE(want.find("88222 バイト（0.500 秒）"), std::string::npos) << want;
}

// The packs of subpicture stream 0 in a VOB (private stream 1, sub-stream 0x20).
int SubpicturePacks(const std::vector<uint8_t>& vob) {
  int packs = 0;
  for (size_t at = 0; at + 2048 <= vob.size(); at += 2048) {
    const uint8_t* p = vob.data() + at + 14;  // the PES packet after the pack header
    if (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xBD && p[9 + p[8]] == 0x20) ++packs;
  }
  return packs;
}

// The stored now-playing flag draws its page with subtitles off as well, for the build
// only: the subtitle setting is what it was afterwards.
TEST_F(BuildDriver, StoredNowPlayingDrawsItsPageWithSubtitlesOff) {
  const std::string track = Track("song", 1.0);
  AddTitle({track});
  for (bool now_playing : {false, true}) {
    SCOPED_TRACE(now_playing);
    ctx->authoring.CaptionMode = 0;
    ctx->authoring.NowPlaying = now_playing;
    const std::string out = dir / (now_playing ? "on" : "off");
    ASSERT_EQ(Run(out), app::BuildOutcome::Done);
    EXPECT_EQ(SubpicturePacks(testing::ReadBytes(out + "/VTS_01_1.VOB")) > 0, now_playing);
    EXPECT_EQ(ctx->authoring.CaptionMode, 0);
  }
}

TEST_F(BuildDriver, NothingHappensWhileBusy) {
  AddTitle({Track("a", 0.5)});
  ctx->Busy = 1;
  ctx->project.OutputFolder = dir / "out";
  EXPECT_EQ(app::Author(*ctx, prompter, *progress).outcome, app::BuildOutcome::Ignored);
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(BuildDriver, UnusableTrackFailsTheEstimate) {
  AddTitle({Track("a", 0.5), dir / "missing.wav"});
  EXPECT_EQ(Run(dir / "out"), app::BuildOutcome::Failed);
  EXPECT_EQ(Shown(),
            (std::vector{Error(text::Fill(text::Text(Msg::TrackUnusable, text::Language::Japanese),
                                          {dir / "missing.wav"}))}));
  EXPECT_EQ(progress->opened, 1);
  EXPECT_TRUE(Names(dir / "out").empty());
}

// The 9 GB limit of one title: sparse tracks whose estimates add up to exactly the limit
// or one sector more. A title at the limit is over a single layer, so the question
// follows; answered No, nothing is written.
TEST_F(BuildDriver, NineGigabyteLimitOfOneTitle) {
  struct Case {
    const char* name;
    std::vector<std::vector<int64_t>> titles;  // estimated sectors of each track
    std::vector<std::pair<Caption, std::string>> shown;
    app::BuildOutcome outcome;
  };
  const std::vector<int64_t> at = {1000000, 1000000, 1000000, 1000000, 666154};
  const std::vector<int64_t> over = {1000000, 1000000, 1000000, 1000000, 666155};
  const std::vector<Case> cases = {
      {"exactly at the limit",
       {at},
       {Question(Msg::SingleLayerQuestion)},
       app::BuildOutcome::Stopped},
      {"one sector over", {over}, {Error(Msg::TitleOver9Gb)}, app::BuildOutcome::Failed},
      {"the limit is per title",
       {at, at},
       {Question(Msg::SingleLayerQuestion)},
       app::BuildOutcome::Stopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartUp(true);
    int64_t total = 0;
    int n = 0;
    for (const auto& title : c.titles) {
      std::vector<std::string> tracks;
      for (int64_t s : title) {
        std::string name = "t";  // not "t" + …: g++ 12 at -O3 warns of an overlapping copy
        name += std::to_string(++n);
        tracks.push_back(SparseTrack(name, s));
        total += s;
      }
      AddTitle(tracks);
    }
    std::string out = dir / (std::string("out") + std::to_string(&c - cases.data()));
    EXPECT_EQ(Run(out), c.outcome);
    EXPECT_EQ(Shown(), c.shown);
    if (c.outcome == app::BuildOutcome::Stopped) {
      EXPECT_EQ(ctx->build.EstimatedSectors, total);
    }
    EXPECT_TRUE(Names(out).empty());
  }
}

// A gapless title is one walk of the schedule: its tracks together may last as long as
// one track may, judged on the file sizes at each rate.
TEST(GaplessEstimate, TheTracksOfATitleTogetherFitTheSchedule) {
  const uint64_t s48 = 1230ull * 192000, s441 = 1230ull * 176400;
  struct Case {
    uint64_t bytes_48k, bytes_441k;
    int exe_data_enable;
    bool fits;
  } cases[] = {
      {s48, 0, 0, true},
      {s48 + 1, 0, 0, false},
      {0, s441, 0, true},
      {0, s441 + 1, 0, false},
      {s48 / 2, s441 / 2, 0, true},
      {s48 / 2 + 1, s441 / 2, 0, false},
      {10830ull * 192000, 0, 1, true},
      {10830ull * 192000 + 1, 0, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::GaplessTitleFits(c.bytes_48k, c.bytes_441k, c.exe_data_enable), c.fits)
        << c.bytes_48k << " + " << c.bytes_441k;
}

// Two sparse 48 kHz tracks in one title: each within a track's limit, together over the
// built-in schedule. Gapless, the estimate refuses them with its own message; without the
// option it lets them through and the build goes on to its first block of work, where it
// is cancelled.
// A gapless title is one stream through one converter: tracks at 44.1 and 48 kHz in one
// title are refused before any VOB, naming the track; titles of one rate each build.
TEST_F(BuildDriver, AGaplessTitleOfTwoRatesIsRefused) {
  const std::string a44 = Track("a44", 0.3, 440, 44100), b44 = Track("b44", 0.2, 550, 44100);
  const std::string c48 = Track("c48", 0.3);
  ctx->authoring.Gapless = true;
  AddTitle({a44, b44, c48});
  EXPECT_EQ(Run(dir / "out1"), app::BuildOutcome::Failed);
  EXPECT_EQ(
      Shown(),
      (std::vector{Error(text::Fill(text::Text(Msg::GaplessMixedRates, text::Language::Japanese),
                                    {c48, "48000", "44100"}))}));
  EXPECT_FALSE(AnyVob(dir / "out1"));

  StartUp(false);
  ctx->authoring.Gapless = true;
  AddTitle({a44, b44});
  AddTitle({c48, c48});
  EXPECT_EQ(Run(dir / "out2"), app::BuildOutcome::Done);
}

TEST_F(BuildDriver, GaplessTitleLongerThanTheScheduleFailsTheEstimate) {
  auto sparse = [&](const std::string& name, uint64_t size) {
    std::string path = dir / (name + ".wav");
    audio::WaveInfo header = audio::WaveInfo::Canonical(48000, static_cast<uint32_t>(size - 44));
    testing::WriteBytes(path, std::vector<uint8_t>(header.bytes.begin(), header.bytes.end()));
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    return path;
  };
  const uint64_t half = 1230ull * 192000 / 2;
  AddTitle({sparse("a", half), sparse("b", half + 4)});
  progress->cancel_at = 1;
  ctx->authoring.Gapless = true;
  EXPECT_EQ(Run(dir / "out1"), app::BuildOutcome::Failed);
  EXPECT_EQ(Shown(), (std::vector{Error(Msg::GaplessTitleTooLong20)}));
  EXPECT_TRUE(Names(dir / "out1").empty());

  prompter = WatchingPrompter{};
  ctx->authoring.Gapless = false;
  EXPECT_EQ(Run(dir / "out2"), app::BuildOutcome::Cancelled);
}

// A gapless title in another format is held to the schedule's length at that format's
// byte rate (410 s at 24/96 with the built-in schedule), and to one source rate.
TEST_F(BuildDriver, AHiresGaplessTitleIsHeldToItsFormatsLengthAndToOneRate) {
  auto sparse = [&](const std::string& name, double seconds) {
    std::string path = dir / (name + ".wav");
    const auto data = static_cast<uint32_t>(seconds * 48000) * 4;
    audio::WaveInfo header = audio::WaveInfo::Canonical(48000, data);
    testing::WriteBytes(path, std::vector<uint8_t>(header.bytes.begin(), header.bytes.end()));
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(44 + data)), 0);
    return path;
  };
  const std::string a = sparse("a", 205), b = sparse("b", 205), c = sparse("c", 205.01);
  struct Case {
    LpcmChoice lpcm;
    std::vector<std::string> tracks;
    std::string refusal;  // none: the build goes as far as the multiplexer
  };
  const Case cases[] = {
      {LpcmChoice::L24_96, {a, b}, ""},
      {LpcmChoice::L24_96,
       {a, c},
       text::Fill(text::Text(Msg::GaplessTitleTooLongFormat, text::Language::Japanese),
                  {"24/96", "6分50秒"})},
      {LpcmChoice::L16_96, {a, c}, ""},
      {LpcmChoice::L24_48,
       {Track("d44", 0.3, 440, 44100), Track("e48", 0.3)},
       text::Fill(text::Text(Msg::GaplessMixedRates, text::Language::Japanese),
                  {dir / "e48.wav", "48000", "44100"})},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(n);
    StartUp(false);
    progress->cancel_at = 1;
    ctx->authoring.Gapless = true;
    ctx->authoring.Lpcm = k.lpcm;
    AddTitle(k.tracks);
    const std::string out = dir / ("out" + std::to_string(n++));
    if (k.refusal.empty()) {
      EXPECT_EQ(Run(out), app::BuildOutcome::Cancelled);
    } else {
      EXPECT_EQ(Run(out), app::BuildOutcome::Failed);
      EXPECT_EQ(Shown(), (std::vector{Error(k.refusal)}));
      EXPECT_FALSE(AnyVob(out));
    }
  }
}

// The single-layer question: an estimate of exactly 2,254,438 sectors asks nothing,
// one more asks. A bad caption file in the last track stops a build that goes on
// before it writes anything.
TEST_F(BuildDriver, SingleLayerQuestion) {
  struct Case {
    const char* name;
    int64_t last;  // estimated sectors of the third track
    std::deque<bool> answers;
    bool ask, go_on;
  };
  const Case cases[] = {
      {"exactly a single layer", 254438, {}, false, true},
      {"one over, declined", 254439, {false}, true, false},
      {"one over, accepted", 254439, {true}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartUp(true);
    std::string last = SparseTrack("c", c.last);
    testing::WriteText(dir / "c.atr", "@START\n@TIME 1\n@POS 800,2\n");
    AddTitle({SparseTrack("a", 1000000), SparseTrack("b", 1000000), last});
    prompter.answers = c.answers;
    std::vector<int> busy_at_prompt;
    prompter.on_prompt = [&] { busy_at_prompt.push_back(ctx->Busy); };
    std::string out = dir / (std::string("out") + std::to_string(&c - cases));

    std::vector<std::pair<Caption, std::string>> want;
    if (c.ask) want.push_back(Question(Msg::SingleLayerQuestion));
    if (c.go_on)
      want.push_back(Error("字幕ファイルの記述が正しくありません.\n\nファイル名：\n\"" +
                           dir / "c.atr" +
                           "\"\n\n行番号＝3：\n\"@POS "
                           "800,2\"\n位置情報（Ｘ）が正しくありません（有効値＝0～719）."));
    EXPECT_EQ(Run(out), c.go_on ? app::BuildOutcome::Failed : app::BuildOutcome::Stopped);
    EXPECT_EQ(Shown(), want);
    EXPECT_EQ(ctx->build.EstimatedSectors, 2000000 + c.last);
    EXPECT_EQ(busy_at_prompt, std::vector<int>(want.size(), 0));
    EXPECT_TRUE(Names(out).empty());
  }
}

TEST_F(BuildDriver, CaptionErrorInTheLastTrackComesBeforeAnyVob) {
  std::string a = Track("a", 0.5), b = Track("b", 0.5), c = Track("c", 0.5);
  testing::WriteText(dir / "a.atr", "@START\n@TIME 0.1\nA\n");
  testing::WriteText(dir / "c.atr", "@START\n@TIME 1\n@POS 800,2\n");
  AddTitle({a});
  AddTitle({b, c});
  const std::string out = dir / "out";
  bool vob_at_message = true;
  prompter.on_prompt = [&] { vob_at_message = AnyVob(out); };
  EXPECT_EQ(Run(out), app::BuildOutcome::Failed);
  EXPECT_EQ(Shown(),
            (std::vector{Error("字幕ファイルの記述が正しくありません.\n\nファイル名：\n\"" +
                               dir / "c.atr" +
                               "\"\n\n行番号＝3：\n\"@POS 800,2\"\n"
                               "位置情報（Ｘ）が正しくありません（有効値＝0～719）.")}));
  EXPECT_FALSE(vob_at_message);
  EXPECT_TRUE(Names(out).empty());
}

TEST_F(BuildDriver, TwoTitlesAndTheDiagnosticsDump) {
  testing::WriteText(program / "BRISALTO.OBJ", "");
  AddTitle({Track("a", 1.0), Track("b", 0.7, 550, 44100)});
  AddTitle({Track("c", 0.6, 660)});
  const std::string out = dir / "out";
  bool dump_at_message = true;
  prompter.on_prompt = [&] { dump_at_message = testing::FileExists(program / "DEBUG.TXT"); };
  EXPECT_EQ(Run(out + "/"), app::BuildOutcome::Done);
  EXPECT_EQ(Shown(),
            (std::vector<std::pair<Caption, std::string>>{{Caption::Info, "正常終了しました."}}));
  EXPECT_EQ(Names(out), (std::vector<std::string>{"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP",
                                                  "VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_02_0.BUP",
                                                  "VTS_02_0.IFO", "VTS_02_1.VOB"}));
  EXPECT_EQ(ctx->build.titles.DC_ChapterNum[0], 2);
  EXPECT_EQ(ctx->build.titles.DC_ChapterNum[1], 1);
  EXPECT_EQ(ctx->project.OutputFolder, out + "/");
  // The report is written after the final message was dismissed.
  EXPECT_FALSE(dump_at_message);
  EXPECT_TRUE(testing::FileExists(program / "DEBUG.TXT"));
  EXPECT_FALSE(testing::FileExists(program / "TMP1.WAV"));  // the 44.1 kHz track's copy
}

// A 44.1 kHz track at its length limit (1230 s of 44.1 kHz audio in the file, header
// included) builds: its 48 kHz copy holds exactly 1230 s, 44 bytes of file more than a
// 48 kHz track may be, and the built-in schedule's 1260 s cover it. The track is a sparse
// file of silence.
TEST_F(BuildDriver, A44kTrackAtItsLengthLimitBuilds) {
  ctx->authoring.CaptionMode = 0;
  const uint64_t size = audio::WaveSizeLimit(false, 0);
  ASSERT_EQ(size, 216972000u);
  const std::string track = dir / "long.wav";
  const audio::WaveInfo header =
      audio::WaveInfo::Canonical(44100, static_cast<uint32_t>(size - 44));
  testing::WriteBytes(track, std::vector<uint8_t>(header.bytes.begin(), header.bytes.end()));
  ASSERT_EQ(::truncate(track.c_str(), static_cast<off_t>(size)), 0);
  AddTitle({track});

  ctx->project.OutputFolder = dir / "out";
  const app::BuildReport report = app::Author(*ctx, prompter, *progress);
  EXPECT_EQ(report.outcome, app::BuildOutcome::Done);
  EXPECT_EQ(
      Shown(),
      (std::vector<std::pair<Caption, std::string>>{
          {Caption::Info, std::string(text::Text(Msg::Finished, text::Language::Japanese))}}));
  // Every byte of the copy's 1230 s is in the title: 2008 audio bytes a pack at most.
  const auto vob = fs::file_size(dir / "out/VTS_01_1.VOB");
  EXPECT_GE(vob / 2048 * 2008, 1230u * 192000);
  ASSERT_EQ(report.titles.size(), 1u);
  EXPECT_EQ(report.titles[0].total_time[1], 0x20) << "20:30 of playing time";
  EXPECT_EQ(report.titles[0].total_time[2], 0x30);
  EXPECT_FALSE(testing::FileExists(program / "TMP1.WAV"));
}

// Any open, read, write or seek of the build that fails ends it with an error message,
// never with the success message.
TEST_F(BuildDriver, NoFailingFileCallEndsInSuccess) {
  ctx->authoring.CaptionMode = 0;  // no caption file is looked for
  const std::string a = Track("a", 0.8), b = Track("b", 0.6, 550, 44100);
  AddTitle({a});
  AddTitle({b});
  const platform::Io before = ctx->io;  // start-up's own calls are not the build's
  ASSERT_EQ(Run(dir / "ref"), app::BuildOutcome::Done);
  const platform::Io after = ctx->io;
  for (platform::IoOp op :
       {platform::IoOp::Open, platform::IoOp::Read, platform::IoOp::Write, platform::IoOp::Seek}) {
    const long count = after.Calls(op) - before.Calls(op);
    EXPECT_GT(count, 0);
    for (long k = 1; k <= count; ++k) {
      SCOPED_TRACE(::testing::Message() << "call " << k << " of op " << static_cast<int>(op));
      StartUp(false);
      ctx->authoring.CaptionMode = 0;
      AddTitle({a});
      AddTitle({b});
      ctx->io.InjectFault(op, k);
      prompter.answers = {true};  // delete what the last attempt left
      EXPECT_EQ(Run(dir / "out"), app::BuildOutcome::Failed);
      ASSERT_FALSE(prompter.shown.empty());
      EXPECT_EQ(prompter.shown.back().caption, Caption::Error) << prompter.shown.back().text;
    }
  }
}

// Each failure of a title set's own files shows its own message: the first VOB file, the
// information files and the VOBU pointer update, each made to fail as its step begins.
TEST_F(BuildDriver, EachTitleSetFailureShowsItsOwnMessage) {
  struct AtStage : platform::NullProgress {
    std::function<void(platform::Phase)> at;
    void Stage(int, int, platform::Phase phase) override { at(phase); }
  };
  const std::string a = Track("a", 0.5);
  const std::string out = dir / "out/";
  struct Case {
    const char* what;
    bool gapless;  // a title whose pointers are left to the update pass
    platform::Phase phase;
    std::function<void()> fail;
    Msg message;
  } cases[] = {
      {"VTS_01_1.VOB", false, platform::Phase::Multiplex,
       [&] { fs::create_directory(out + "VTS_01_1.VOB"); }, Msg::VobCannotCreate},
      {"VTS_01_0.IFO", false, platform::Phase::Multiplex,
       [&] { fs::create_directory(out + "VTS_01_0.IFO"); }, Msg::VtsInfoCannotCreate},
      {"the pointer update", true, platform::Phase::VobuPointers,
       [&] { fs::remove(out + "VTS_01_1.VOB"); }, Msg::VobuPointerFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartUp(false);
    ctx->authoring.Gapless = c.gapless ? 1 : 0;
    AddTitle({a});
    fs::remove_all(out);
    AtStage progress;
    progress.at = [&](platform::Phase phase) {
      if (phase == c.phase) c.fail();
    };
    ctx->project.OutputFolder = out;
    EXPECT_EQ(app::Author(*ctx, prompter, progress).outcome, app::BuildOutcome::Failed);
    EXPECT_EQ(Shown(), (std::vector{Error(c.message)}));
    EXPECT_EQ(ctx->Busy, 0);
  }
}

// A title whose last pack fills its VOB file to the limit: the next file, opened by the
// split, stays empty and is removed; the volume equals one made with room to spare.
TEST_F(BuildDriver, SplitAtTheEndOfTheTitleLeavesNoEmptyFile) {
  const std::string track = Track("a", 2.0);
  auto build = [&](const std::string& out, int max_sectors) {
    StartUp(false);
    AddTitle({track});
    ctx->vob_writer.set_max_file_sectors(max_sectors);
    EXPECT_EQ(Run(out), app::BuildOutcome::Done);
  };
  build(dir / "free", kMaxVobFileSectors);
  const auto whole = testing::ReadBytes(dir / "free/VTS_01_1.VOB");
  ASSERT_EQ(whole.size() % 2048, 0u);
  const int sectors = static_cast<int>(whole.size() / 2048);

  build(dir / "exact", sectors);
  EXPECT_EQ(Names(dir / "exact"), Names(dir / "free"));
  for (const std::string& name : Names(dir / "free"))
    EXPECT_EQ(testing::ReadBytes(dir / ("exact/" + name)),
              testing::ReadBytes(dir / ("free/" + name)))
        << name;

  // One sector less: the last pack goes into VTS_01_2.VOB.
  build(dir / "short", sectors - 1);
  auto first = testing::ReadBytes(dir / "short/VTS_01_1.VOB");
  auto second = testing::ReadBytes(dir / "short/VTS_01_2.VOB");
  EXPECT_EQ(first.size(), whole.size() - 2048);
  first.insert(first.end(), second.begin(), second.end());
  EXPECT_EQ(first, whole);
}

// Cancelled while title 2 is multiplexed: title 1 is complete, title 2's VOB holds what
// was written up to then, and no video manager exists.
TEST_F(BuildDriver, CancelDuringTheSecondTitle) {
  const std::string a = Track("a", 3.0), b = Track("b", 12.0, 550);
  AddTitle({a});
  AddTitle({b});
  ASSERT_EQ(Run(dir / "full"), app::BuildOutcome::Done);
  ASSERT_EQ(progress->pumps_at_title_start.size(), 2u);
  const long title1_pumps = progress->pumps_at_title_start[1];

  StartUp(false);
  AddTitle({a});
  AddTitle({b});
  // The second block of title 2: its first block is written by then.
  platform::CancelAfterPumps cancel(ctx->CancelRequested, title1_pumps + 2);
  int busy_at_message = -1;
  prompter.on_prompt = [&] { busy_at_message = ctx->Busy; };
  const std::string out = dir / "out";
  ctx->project.OutputFolder = out;
  EXPECT_EQ(app::Author(*ctx, prompter, cancel).outcome, app::BuildOutcome::Cancelled);
  EXPECT_EQ(ctx->Busy, 0);
  EXPECT_EQ(busy_at_message, 0);
  EXPECT_EQ(Shown(), (std::vector{Error("DVD-Video Volumeの作成を中止しました.")}));

  EXPECT_EQ(Names(out), (std::vector<std::string>{"VTS_01_0.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB",
                                                  "VTS_02_1.VOB"}));
  for (const char* name : {"VTS_01_0.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB"})
    EXPECT_EQ(testing::ReadBytes(out + "/" + name),
              testing::ReadBytes(dir / ("full/" + std::string(name))))
        << name;
  uint64_t partial = fs::file_size(out + "/VTS_02_1.VOB");
  EXPECT_GT(partial, 0u);
  EXPECT_EQ(partial % 2048, 0u);
  EXPECT_LT(partial, fs::file_size(dir / "full/VTS_02_1.VOB"));
}

}  // namespace
}  // namespace brisalto
