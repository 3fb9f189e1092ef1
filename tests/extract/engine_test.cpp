#include "extract/engine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/session.h"
#include "audio/import.h"
#include "audio/resample.h"
#include "audio/wave.h"
#include "extract/sector.h"
#include "pack_builder.h"
#include "platform/endian.h"
#include "support/doubles.h"
#include "support/test_context.h"
#include "support/test_support.h"

namespace brisalto::extract {
namespace {

using testing::Ac3Pack;
using testing::LeBytes;
using testing::LpcmOptions;
using testing::LpcmPack;
using testing::NavPack;
using testing::PackSamples;
using testing::Sectors;
using testing::TempDir;
using testing::VideoPack;

namespace fs = std::filesystem;

// A stream under construction: sectors with an SCR that advances one pack time each,
// and the samples each qualifying audio pack carries.
struct Stream {
  Sectors sectors;
  // Clock value the next pack will carry, not that of the last one added; a test that sets it
  // moves the clock for what follows.
  uint32_t scr = 1000;
  int next_sample = 0;

  // cell_frames is the time elapsed within the cell: 0 marks the start of a cell, anything else a
  // later unit of the same one.
  void Nav(uint32_t cell_frames = 0) { Add(NavPack(scr, cell_frames)); }
  void Video() { Add(VideoPack(scr)); }
  void Ac3() { Add(Ac3Pack(scr)); }
  // A pack of distinct samples; returns them.
  std::vector<int16_t> Audio(const LpcmOptions& o = {}) {
    auto s = PackSamples(-1, next_sample);
    // A pack holds 1004 samples, or 2008 bytes. Moving the start value on by as much makes
    // successive packs differ, so a lost, repeated or swapped pack shows in the comparison. Packs
    // the engine should skip advance it too.
    next_sample += 1004;
    Add(LpcmPack(scr, s, o));
    return s;
  }
  // A pack whose every sample has absolute value `level`.
  std::vector<int16_t> Level(int level) {
    auto s = PackSamples(level);
    Add(LpcmPack(scr, s));
    return s;
  }
  void Add(const vob::Pack& p) {
    sectors.push_back(p);
    // Tests that reason about clock jumps rely on this fixed step of 147 per sector.
    scr += 147;
  }
};

void Append(std::vector<int16_t>& to, const std::vector<int16_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

class Engine : public ::testing::Test {
 protected:
  // Both folders must exist beforehand: the engine writes tracks to out without creating it, and
  // puts the temporary files of down-converted tracks in the program folder.
  Engine() {
    ctx.project.ProgramFolder = dir / "prog/";
    fs::create_directory(ctx.project.ProgramFolder);
    fs::create_directory(out);
    ctx.prompter = &prompter;
  }

  void AddSource(const Sectors& sectors, const std::vector<uint8_t>& tail = {}) {
    std::string path = dir / ("VTS_01_" + std::to_string(sources.InputFiles.size() + 1) + ".VOB");
    testing::WriteSectors(path, sectors, tail);
    sources.InputFiles.push_back(path);
  }
  ExtractResult Run() { return RunExtraction(ctx.extract_job(), out, sources); }
  ExtractResult Run(const Sectors& sectors) {
    AddSource(sectors);
    return Run();
  }

  std::string TrackPath(unsigned n) const { return out + TrackFileName(n); }
  std::vector<uint8_t> TrackBytes(unsigned n) const { return testing::ReadBytes(TrackPath(n)); }
  // The samples of a finished 48 kHz track, after checking its header.
  std::vector<uint8_t> Track(unsigned n, uint32_t rate = 48000) const {
    auto b = TrackBytes(n);
    EXPECT_GE(b.size(), 44u) << n;
    if (b.size() < 44) return {};
    auto expected = audio::WaveInfo::Canonical(rate, static_cast<uint32_t>(b.size() - 44));
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 44),
              std::vector<uint8_t>(expected.bytes.begin(), expected.bytes.end()))
        << "header of track " << n;
    return {b.begin() + 44, b.end()};
  }
  unsigned TrackCount() const {
    unsigned n = 0;
    for (auto& e : fs::directory_iterator(out))
      n += e.path().filename().string().rfind("Track", 0) == 0;
    return n;
  }
  // The one final message.
  std::string Final() const {
    EXPECT_FALSE(prompter.shown.empty());
    if (prompter.shown.empty()) return {};
    EXPECT_EQ(prompter.shown.back().caption, platform::Caption::Info);
    // The information icon for the one report of success, the exclamation icon for every
    // failure and a cancel.
    EXPECT_EQ(prompter.shown.back().exclamation, prompter.shown.back().text != "正常終了しました.")
        << prompter.shown.back().text;
    return prompter.shown.back().text;
  }
  size_t Questions() const {
    size_t n = 0;
    for (auto& s : prompter.shown) n += s.caption == platform::Caption::Confirm;
    return n;
  }

  // dir comes before out and is used in its initialiser; the constructor relies on both.
  TempDir dir;
  std::string out = dir / "out/";
  testing::TestContext ctx;
  platform::ScriptedPrompter prompter;
  ExtractionSources sources;
};

TEST_F(Engine, ThreeLpcmCellsInCellModeGiveThreeTracks) {
  Stream s;
  std::vector<int16_t> cells[3];
  s.Nav();
  s.Video();
  Append(cells[0], s.Audio());
  s.Nav(15);  // a later VOBU of the same cell
  Append(cells[0], s.Audio());
  s.Nav();
  Append(cells[1], s.Audio());
  s.Video();
  Append(cells[1], s.Audio());
  AddSource(s.sectors);
  Stream t;  // the third cell in the next VOB file
  t.Nav();
  Append(cells[2], t.Audio());
  AddSource(t.sectors);

  EXPECT_EQ(Run(), ExtractResult::Done);
  EXPECT_EQ(Final(), "正常終了しました.");
  EXPECT_EQ(prompter.shown.size(), 1u);
  ASSERT_EQ(TrackCount(), 3u);
  for (unsigned n = 1; n <= 3; ++n) EXPECT_EQ(Track(n), LeBytes(cells[n - 1])) << n;
  EXPECT_EQ(ctx.Busy, 0);
}

TEST_F(Engine, OnlyAc3AudioLeavesNoEmptyFirstTrack) {
  Stream s;
  s.Nav();
  s.Ac3();
  s.Video();
  s.Nav(15);
  s.Ac3();
  EXPECT_EQ(Run(s.sectors), ExtractResult::Nothing);
  EXPECT_EQ(Final(), "抽出可能な音声はありません.");
  EXPECT_EQ(TrackCount(), 0u);  // the track the NAV pack opened held nothing
}

TEST_F(Engine, NeitherNavNorQualifyingAudioCreatesNoFile) {
  Stream s;
  s.Video();
  s.Ac3();
  s.Audio({.format = 0x81});
  EXPECT_EQ(Run(s.sectors), ExtractResult::Nothing);
  EXPECT_EQ(Final(), "抽出可能な音声はありません.");
  EXPECT_EQ(TrackCount(), 0u);
}

TEST_F(Engine, OtherAudioFormatsAndStreamsAreSkippedAsIfAbsent) {
  Stream s;
  std::vector<int16_t> kept;
  s.Nav();
  Append(kept, s.Audio());
  s.Audio({.format = 0x81});         // 24 bits
  s.Audio({.format = 0x11});         // 96 kHz
  s.Audio({.dynamic_range = 0x7F});  // dynamic range changed
  s.Audio({.substream = 0xA1});      // second LPCM stream
  s.Audio({.extra_length = 2});      // audio would run past the sector
  Append(kept, s.Audio({.header_length = 0}));
  EXPECT_EQ(Run(s.sectors), ExtractResult::Done);
  EXPECT_EQ(Track(1), LeBytes(kept));
}

TEST_F(Engine, EmptyCellsAskOnceAndGiveTheirNumberToTheNextTrack) {
  Stream s;
  std::vector<int16_t> a, c, e;
  s.Nav();
  Append(a, s.Audio());
  s.Nav();
  s.Ac3();  // cell without LPCM
  s.Nav();
  Append(c, s.Audio());
  s.Nav();
  s.Ac3();  // another one: no second question
  s.Nav();
  Append(e, s.Audio());
  prompter.answers = {true};
  EXPECT_EQ(Run(s.sectors), ExtractResult::Done);
  EXPECT_EQ(Questions(), 1u);
  EXPECT_EQ(prompter.shown[0].text, "抽出不可能な音声を検出しました.\n処理を継続しますか？");
  ASSERT_EQ(TrackCount(), 3u);
  EXPECT_EQ(Track(1), LeBytes(a));
  EXPECT_EQ(Track(2), LeBytes(c));
  EXPECT_EQ(Track(3), LeBytes(e));
}

TEST_F(Engine, NoToTheUnextractableQuestionCancels) {
  Stream s;
  std::vector<int16_t> a;
  s.Nav();
  Append(a, s.Audio());
  s.Nav();
  s.Ac3();
  s.Nav();
  s.Audio();
  prompter.answers = {false};
  EXPECT_EQ(Run(s.sectors), ExtractResult::Cancelled);
  EXPECT_EQ(Final(), "音声抽出を中止しました.");
  EXPECT_EQ(Track(1), LeBytes(a));
  EXPECT_EQ(TrackCount(), 1u);  // the empty track goes
}

TEST_F(Engine, AnEmptyLastCellEndsWithNothingExtractableAfterEarlierTracks) {
  Stream s;
  std::vector<int16_t> a;
  s.Nav();
  Append(a, s.Audio());
  s.Nav();
  s.Ac3();
  EXPECT_EQ(Run(s.sectors), ExtractResult::Nothing);
  EXPECT_EQ(Final(), "抽出可能な音声はありません.");
  EXPECT_EQ(Track(1), LeBytes(a));
  EXPECT_EQ(TrackCount(), 1u);
}

// Silence mode without NAV packs: the first audio pack opens track 1 and restarts the
// hold-off, so silent packs count from the 476th (950 + 1st) pack on.
TEST_F(Engine, SilenceIsNotCountedDuringTheHoldoff) {
  struct Case {
    int interval_index;
    int silent_packs;
    unsigned tracks;
  } cases[] = {
      {0, 475 + 95, 1},
      {0, 475 + 96, 2},
      {1, 950 + 95, 1},
      {1, 950 + 96, 2},
  };
  for (const Case& c : cases) {
    TempDir d;
    out = d / "";
    sources = {};
    ctx.extraction = {};
    ctx.extraction.SplitMode = kSplitSilence;
    ctx.extraction.MinIntervalIndex = c.interval_index;
    Stream s;
    std::vector<int16_t> loud;
    for (int i = 0; i < c.silent_packs; ++i) s.Level(63);  // below the threshold 64
    for (int i = 0; i < 3; ++i) Append(loud, s.Level(64));
    EXPECT_EQ(Run(s.sectors), ExtractResult::Done);
    EXPECT_EQ(TrackCount(), c.tracks) << c.interval_index << " " << c.silent_packs;
    if (c.tracks == 2) {
      EXPECT_EQ(Track(2), LeBytes(loud));
    }
  }
}

TEST_F(Engine, ASilenceMustLastLongerThanItsPacks) {
  struct Case {
    int time_index;
    int silent_packs;
    int mode;
    unsigned tracks;
  } cases[] = {
      {0, 95, kSplitSilence, 1},  {0, 96, kSplitSilence, 2}, {1, 190, kSplitSilence, 1},
      {1, 191, kSplitSilence, 2}, {0, 96, kSplitCells, 1},  // the detector never splits outside
                                                            // silence mode
  };
  for (const Case& c : cases) {
    TempDir d;
    out = d / "";
    sources = {};
    ctx.extraction = {};
    ctx.extraction.SplitMode = c.mode;
    ctx.extraction.SilenceTimeIndex = c.time_index;
    Stream s;
    std::vector<int16_t> first, second;
    for (int i = 0; i < 500; ++i) Append(first, s.Level(1000));  // past the hold-off
    for (int i = 0; i < c.silent_packs; ++i) Append(first, s.Level(0));
    for (int i = 0; i < 3; ++i) Append(second, s.Level(1000));
    EXPECT_EQ(Run(s.sectors), ExtractResult::Done);
    ASSERT_EQ(TrackCount(), c.tracks) << c.time_index << " " << c.silent_packs;
    if (c.tracks == 2) {
      // The split falls on the first loud pack after the silence.
      EXPECT_EQ(Track(1), LeBytes(first));
      EXPECT_EQ(Track(2), LeBytes(second));
    }
  }
}

TEST_F(Engine, SilenceModeSplitsWhereTheClockJumpsEvenWithoutSilenceSplit) {
  struct Case {
    const char* what;
    int64_t jump;  // SCR step from the sector before the second NAV pack
    unsigned tracks;
  } cases[] = {
      {"150 ms and a tick short of 151", 151 * 90 - 1, 1},
      {"151 ms", 151 * 90, 2},
      {"backwards, as between two recordings", -100000, 2},
  };
  for (const Case& c : cases) {
    TempDir d;
    out = d / "";
    sources = {};
    ctx.extraction = {};
    ctx.extraction.SplitMode = kSplitSilence;
    ctx.extraction.SilenceSplit = 0;
    Stream s;
    s.scr = 200000;
    std::vector<int16_t> first, second;
    s.Nav();
    for (int i = 0; i < 500; ++i) Append(first, s.Level(1000));
    for (int i = 0; i < 200; ++i) Append(first, s.Level(0));  // a silence: no split
    Append(first, s.Level(1000));
    s.scr = static_cast<uint32_t>(s.scr - 147 + c.jump);
    s.Nav();
    Append(second, s.Level(1000));
    EXPECT_EQ(Run(s.sectors), ExtractResult::Done);
    ASSERT_EQ(TrackCount(), c.tracks) << c.what;
    if (c.tracks == 2) {
      EXPECT_EQ(Track(1), LeBytes(first));
      EXPECT_EQ(Track(2), LeBytes(second));
    }
  }
}

TEST_F(Engine, ChapterModeSplitsAtTheListedNavSectorsAcrossFiles) {
  ctx.extraction.SplitMode = kSplitChapters;
  Stream s;
  std::vector<int16_t> ch[3];
  s.Nav();  // sector 0
  Append(ch[0], s.Audio());
  s.Nav();  // sector 2: a cell start that is no chapter
  Append(ch[0], s.Audio());
  s.Nav();  // sector 4
  Append(ch[1], s.Audio());
  AddSource(s.sectors);
  Stream t;
  Append(ch[1], t.Audio());  // sector 6: listed, but no NAV pack
  t.Nav();                   // sector 7, in the second file
  Append(ch[2], t.Audio());
  AddSource(t.sectors);
  sources.ChapterSectors = {0, 4, 6, 7};
  EXPECT_EQ(Run(), ExtractResult::Done);
  ASSERT_EQ(TrackCount(), 3u);
  for (unsigned n = 1; n <= 3; ++n) EXPECT_EQ(Track(n), LeBytes(ch[n - 1])) << n;
}

TEST_F(Engine, ATrailingPartialSectorIsIgnored) {
  Stream s;
  std::vector<int16_t> kept;
  s.Nav();
  // Past one 3 MB read, so the partial sector ends the second read.
  for (int i = 0; i < 1537; ++i) Append(kept, s.Audio());
  auto partial = LpcmPack(s.scr, PackSamples(-1, 7, 480));
  AddSource(s.sectors, std::vector<uint8_t>(partial.begin(), partial.begin() + 1000));
  Stream t;
  t.next_sample = 99;
  Append(kept, t.Audio());
  AddSource(t.sectors);

  struct Recorder : platform::NullProgress {
    void Report(uint64_t d, uint64_t f, platform::BarColor) override { done = d, full = f; }
    uint64_t done = 0, full = 0;
  } progress;
  ctx.progress = &progress;
  EXPECT_EQ(Run(), ExtractResult::Done);
  EXPECT_EQ(Track(1), LeBytes(kept));
  EXPECT_EQ(progress.full, 1538u + 1);
  EXPECT_EQ(progress.done, 1539u);
}

TEST_F(Engine, DownsampledTracksGoThroughATemporaryFileThatIsGone) {
  Stream s;
  for (int cell = 0; cell < 2; ++cell) {
    s.Nav();
    for (int i = 0; i < 30; ++i) s.Audio();
  }
  AddSource(s.sectors);
  // Another copy of the program holds TMP1.WAV: it is left alone.
  const std::string foreign = ctx.project.ProgramFolder + "TMP1.WAV";
  testing::WriteText(foreign, "in use");

  // The same source at 48 kHz, for the converter's own result.
  ExtractionSources same = sources;
  TempDir plain;
  ASSERT_EQ(RunExtraction(ctx.extract_job(), plain.path(), same), ExtractResult::Done);

  ctx.extraction.Downsample441 = 1;
  prompter.shown.clear();
  EXPECT_EQ(Run(), ExtractResult::Done);
  EXPECT_EQ(Final(), "正常終了しました.");
  ASSERT_EQ(TrackCount(), 2u);
  for (unsigned n = 1; n <= 2; ++n) {
    const std::string expected = plain / ("expected" + std::to_string(n) + ".wav");
    ASSERT_EQ(audio::Resample48To441(ctx.converter(), plain / TrackFileName(n), expected),
              Code::Ok);
    EXPECT_EQ(TrackBytes(n), testing::ReadBytes(expected)) << n;
    Track(n, 44100);
  }
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(ctx.project.ProgramFolder))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"TMP1.WAV"});
  EXPECT_EQ(testing::ReadBytes(foreign), std::vector<uint8_t>({'i', 'n', ' ', 'u', 's', 'e'}));
}

TEST_F(Engine, AFailedConversionStopsWithItsMessageAndDropsTheTemporaryFile) {
  ctx.extraction.Downsample441 = 1;
  fs::create_directory(TrackPath(1));  // the converter cannot create its destination
  Stream s;
  s.Nav();
  s.Audio();
  EXPECT_EQ(Run(s.sectors), ExtractResult::WriteError);
  EXPECT_EQ(Final(), "出力ファイルが作成できません（サンプリング変換時）.");
  EXPECT_TRUE(fs::is_empty(ctx.project.ProgramFolder));
}

TEST_F(Engine, TheThousandthTrackIsTrack1000) {
  Stream s;
  for (int i = 0; i < 1000; ++i) {
    s.Nav();
    s.Audio();
  }
  EXPECT_EQ(Run(s.sectors), ExtractResult::Done);
  EXPECT_EQ(TrackCount(), 1000u);
  EXPECT_EQ(Track(999).size(), 2008u);
  EXPECT_EQ(Track(1000).size(), 2008u);
  EXPECT_TRUE(testing::FileExists(out + "Track1000.wav"));
}

// A track that would pass what a WAVE header counts goes on in the next track file, each
// file with its true header; the limit is lowered here to two packs of audio.
TEST_F(Engine, ATrackPastTheWaveLimitContinuesInTheNextFile) {
  Stream s;
  std::vector<int16_t> packs[5];
  s.Nav();
  for (auto& p : packs) p = s.Audio();  // one cell of five packs
  s.Nav();
  std::vector<int16_t> next_cell = s.Audio();
  AddSource(s.sectors);
  ExtractJob job = ctx.extract_job();
  job.track_limit = 2 * 2008 + 100;
  EXPECT_EQ(RunExtraction(job, out, sources), ExtractResult::Done);
  EXPECT_EQ(Final(), "正常終了しました.");
  ASSERT_EQ(TrackCount(), 4u);
  std::vector<int16_t> first = packs[0], second = packs[2];
  Append(first, packs[1]);
  Append(second, packs[3]);
  EXPECT_EQ(Track(1), LeBytes(first));
  EXPECT_EQ(Track(2), LeBytes(second));
  EXPECT_EQ(Track(3), LeBytes(packs[4]));
  EXPECT_EQ(Track(4), LeBytes(next_cell));  // the cell still opens a track of its own

  // The real limit is the largest data size whose RIFF size still fits 32 bits.
  const auto header = audio::WaveInfo::Canonical(48000, static_cast<uint32_t>(kMaxTrackBytes));
  EXPECT_EQ(GetLe32(header.bytes.data(), 4), 0xFFFFFFFCu);
  EXPECT_EQ(GetLe32(header.bytes.data(), 40), kMaxTrackBytes);
}

// A link under a track name (planted after the old tracks were cleared) is refused, not
// followed: the file it points to keeps its bytes and the run stops with the track's
// message, the down-converted track with the converter's.
TEST_F(Engine, ALinkUnderATrackNameStopsTheRunAndLeavesItsTargetAlone) {
  Stream s;
  for (int i = 0; i < 1000; ++i) {
    s.Nav();
    s.Audio();
  }
  AddSource(s.sectors);
  TempDir elsewhere;
  const std::string victim = elsewhere / "victim";
  testing::WriteText(victim, "keep");
  struct Case {
    unsigned track;
    int downsample;
    const char* message;
  } cases[] = {
      {1000, 0, "出力ファイルが作成できません."},
      {1, 0, "出力ファイルが作成できません."},
      {1, 1, "出力ファイルが作成できません（サンプリング変換時）."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    fs::remove_all(out);
    fs::create_directory(out);
    fs::create_symlink(victim, TrackPath(c.track));
    ctx.extraction.Downsample441 = c.downsample;
    prompter.shown.clear();
    EXPECT_NE(Run(), ExtractResult::Done);
    EXPECT_EQ(Final(), c.message);
    EXPECT_TRUE(fs::is_symlink(TrackPath(c.track)));
    EXPECT_EQ(testing::ReadBytes(victim), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
    if (c.track == 1000) {
      EXPECT_EQ(Track(999).size(), 2008u);
    }
  }
}

TEST_F(Engine, AReadErrorStopsTheRunAndKeepsTheFinishedTracks) {
  Stream s;
  std::vector<int16_t> a, b;
  s.Nav();
  for (int i = 0; i < 99; ++i) Append(a, s.Audio());
  s.Nav();
  for (int i = 0; i < 1500; ++i) Append(b, s.Audio());
  AddSource(s.sectors);
  ctx.io.InjectFault(platform::IoOp::Read, 2);  // the second 3 MB block
  EXPECT_EQ(Run(), ExtractResult::InputFailed);
  EXPECT_EQ(Final(), "ファイルの読み込みでエラーが発生しました.");
  EXPECT_EQ(Track(1), LeBytes(a));
  // The track being written stays as far as it got, with a header for what it holds.
  const auto open = Track(2);
  ASSERT_EQ(open.size(), 1435u * 2008);
  EXPECT_TRUE(std::equal(open.begin(), open.end(), LeBytes(b).begin()));
}

TEST_F(Engine, AMissingInputStopsTheRun) {
  Stream s;
  std::vector<int16_t> a;
  s.Nav();
  Append(a, s.Audio());
  AddSource(s.sectors);
  sources.InputFiles.push_back(dir / "gone.VOB");
  EXPECT_EQ(Run(), ExtractResult::InputFailed);
  EXPECT_EQ(Final(), "入力ファイルが見つかりません.");
  EXPECT_EQ(Track(1), LeBytes(a));

  prompter.shown.clear();
  sources.InputFiles = {dir / "gone.VOB"};
  EXPECT_EQ(Run(), ExtractResult::InputFailed);
  EXPECT_EQ(Final(), "入力ファイルが見つかりません.");
}

TEST_F(Engine, TrackFileFailures) {
  Stream s;
  s.Nav();
  s.Audio();
  AddSource(s.sectors);

  out = dir / "missing/";
  EXPECT_EQ(Run(), ExtractResult::CannotCreate);
  EXPECT_EQ(Final(), "出力ファイルが作成できません.");

  out = dir / "out/";
  ctx.io.InjectFault(platform::IoOp::Write, 1, platform::FaultKind::NoSpace);
  EXPECT_EQ(Run(), ExtractResult::WriteError);
  EXPECT_EQ(Final(), "書き込みエラーが発生しました.");

  ctx.io.ClearFaults();
  ctx.io.InjectFault(platform::IoOp::Seek, 1);  // rewriting the header
  EXPECT_EQ(Run(), ExtractResult::WriteError);
  EXPECT_EQ(Final(), "書き込みエラーが発生しました.");
  EXPECT_EQ(Track(1).size(), 2008u);  // the header comes true on the way out
  ctx.io.ClearFaults();

  // Down-converted tracks: the temporary file of the program folder cannot be made.
  fs::remove(TrackPath(1));
  ctx.extraction.Downsample441 = 1;
  const std::string program_folder = ctx.project.ProgramFolder;
  ctx.project.ProgramFolder = dir / "no-program-folder/";
  EXPECT_EQ(Run(), ExtractResult::CannotCreate);
  EXPECT_EQ(Final(), "出力ファイルが作成できません.");
  // The claim (second open, after the source) fails.
  ctx.project.ProgramFolder = program_folder;
  ctx.io.InjectFault(platform::IoOp::Open, 2);
  EXPECT_EQ(Run(), ExtractResult::CannotCreate);
  EXPECT_EQ(Final(), "出力ファイルが作成できません.");
  EXPECT_TRUE(fs::is_empty(ctx.project.ProgramFolder));
  EXPECT_EQ(TrackCount(), 0u);
}

TEST_F(Engine, CancelStopsAfterTheSectorAndKeepsWhatWasWritten) {
  Stream s;
  s.Nav();
  s.Audio();
  s.Audio();
  AddSource(s.sectors);
  ctx.CancelRequested = 1;  // from an earlier operation: cleared at the start
  platform::CancelAfterPumps cancel_at_first_block(ctx.CancelRequested, 2);
  ctx.progress = &cancel_at_first_block;
  EXPECT_EQ(Run(), ExtractResult::Done);

  prompter.shown.clear();
  platform::CancelAfterPumps cancel_now(ctx.CancelRequested, 1);
  ctx.progress = &cancel_now;
  EXPECT_EQ(Run(), ExtractResult::Cancelled);
  EXPECT_EQ(Final(), "音声抽出を中止しました.");
  EXPECT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(TrackCount(), 0u);  // opened by the NAV pack, no audio yet: gone
}

TEST_F(Engine, TheProgressWindowClosesBeforeTheOneFinalMessage) {
  struct Log : platform::Prompter, platform::NullProgress {
    explicit Log(Context& c) : ctx(c) {}
    void Open(const std::string& caption) override { events.push_back("open " + caption); }
    void Report(uint64_t, uint64_t, platform::BarColor) override { busy = busy && ctx.Busy == 1; }
    void Close() override { events.push_back("close"); }
    void Show(platform::Caption, const std::string& text) override {
      events.push_back("show " + text);
    }
    bool Ask(const std::string&) override { return false; }
    text::Language language() const override { return text::Language::Japanese; }
    Context& ctx;
    bool busy = true;
    std::vector<std::string> events;
  } log(ctx);
  ctx.progress = &log;
  ctx.prompter = &log;
  Stream s;
  s.Nav();
  s.Audio();
  {
    BusyGuard busy(ctx);  // the session's guard around the command
    EXPECT_EQ(Run(s.sectors), ExtractResult::Done);
  }
  EXPECT_EQ(log.events, (std::vector<std::string>{"open 音声抽出中（VOB/VRO→WAVE）", "close",
                                                  "show 正常終了しました."}));
  EXPECT_TRUE(log.busy);
  EXPECT_EQ(ctx.Busy, 0);
}

// Bytes of a coded stream: a counting pattern that never holds 0xFF (no false MPEG sync).
std::vector<uint8_t> CodedBytes(size_t n, int first) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((first + static_cast<int>(i)) % 251);
  return b;
}

void AppendBytes(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& b, size_t from, size_t to) {
  return {b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to)};
}

TEST_F(Engine, TheStreamChosenComesOutAsItIs) {
  // AC-3 first, then LPCM, then MPEG audio and DTS: auto takes the LPCM stream, a number
  // the stream that appeared so many-th; a coded stream goes out without any header.
  Stream s;
  s.Nav();
  const auto ac3 = CodedBytes(1500, 0);
  s.Add(testing::CodedPack(s.scr, 0x80, ac3, 1, 1));
  std::vector<int16_t> lpcm = s.Audio({.substream = 0xA1});
  const auto mpa = CodedBytes(1200, 7);
  s.Add(testing::MpegAudioPack(s.scr, 0xC1, mpa));
  const auto dts = CodedBytes(1000, 3);
  s.Add(testing::CodedPack(s.scr, 0x89, dts, 0, 0));
  s.Add(testing::CodedPack(s.scr, 0x80, ac3, 1, 1));
  AddSource(s.sectors);
  struct Case {
    int stream;
    const char* file;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> twice = ac3;
  AppendBytes(twice, ac3);
  const Case cases[] = {
      {kStreamAuto, "Track001.wav", {}},
      {1, "Track001.ac3", twice},
      {3, "Track001.mp2", mpa},
      {4, "Track001.dts", dts},
  };
  for (const Case& c : cases) {
    fs::remove_all(out);
    fs::create_directory(out);
    ctx.extraction.Stream = c.stream;
    // Down-conversion is for LPCM only: the coded streams are copied as they are.
    ctx.extraction.Downsample441 = c.stream == kStreamAuto ? 0 : 1;
    EXPECT_EQ(Run(), ExtractResult::Done) << c.stream;
    EXPECT_EQ(TrackCount(), 1u) << c.stream;
    if (c.stream == kStreamAuto)
      EXPECT_EQ(Track(1), LeBytes(lpcm));
    else
      EXPECT_EQ(testing::ReadBytes(out + c.file), c.bytes) << c.file;
    EXPECT_TRUE(fs::is_empty(ctx.project.ProgramFolder)) << c.stream;
  }
  ctx.extraction.Stream = 5;
  prompter.lang = text::Language::English;
  EXPECT_EQ(Run(), ExtractResult::Nothing);
  EXPECT_EQ(prompter.shown.back().text, "There is no audio stream 5 (the source has 4).");
}

TEST_F(Engine, ACodedTrackIsCutAtTheFirstFrameAfterTheSplit) {
  // Cells split at their NAV packs; the bytes before the first access unit of the next
  // pack (and all of a pack where no frame starts) still end the track before.
  ctx.extraction.Stream = 1;
  Stream s;
  std::vector<uint8_t> all;
  s.Nav();
  const auto a = CodedBytes(1800, 0);
  s.Add(testing::CodedPack(s.scr, 0x81, a, 2, 1));
  s.Nav();  // cell 2
  s.Video();
  const auto b = CodedBytes(1700, 11);
  s.Add(testing::CodedPack(s.scr, 0x81, b, 0, 0));  // no frame starts: still track 1
  const auto c = CodedBytes(1600, 22);
  s.Add(testing::CodedPack(s.scr, 0x81, c, 1, 301));  // a frame starts at its byte 300
  s.Nav();                                            // cell 3
  const auto d = CodedBytes(1500, 33);
  s.Add(testing::CodedPack(s.scr, 0x81, d, 1, 1));  // starts with a frame
  for (const auto* part : {&a, &b, &c, &d}) AppendBytes(all, *part);
  EXPECT_EQ(Run(s.sectors), ExtractResult::Done);
  ASSERT_EQ(TrackCount(), 3u);
  const auto t1 = testing::ReadBytes(out + "Track001.ac3");
  const auto t2 = testing::ReadBytes(out + "Track002.ac3");
  const auto t3 = testing::ReadBytes(out + "Track003.ac3");
  EXPECT_EQ(t1.size(), a.size() + b.size() + 300);
  EXPECT_EQ(t2, Slice(c, 300, c.size()));
  EXPECT_EQ(t3, d);
  std::vector<uint8_t> joined = t1;
  AppendBytes(joined, t2);
  AppendBytes(joined, t3);
  EXPECT_EQ(joined, all);
}

TEST_F(Engine, AnMpegAudioTrackIsCutAtAFrameHeader) {
  // MPEG-1 Layer II, 224 kbit/s, 48 kHz: 672-byte frames, whose headers are found where
  // the stream is cut; a header-like pair of bytes that no header follows is passed by.
  std::vector<uint8_t> stream;
  for (int f = 0; f < 8; ++f) {
    std::vector<uint8_t> frame = CodedBytes(672, f * 13);
    frame[0] = 0xFF, frame[1] = 0xFD, frame[2] = 0xB4, frame[3] = 0x04;
    AppendBytes(stream, frame);
  }
  stream[672 * 2 + 600] = 0xFF;  // a false header in frame 2, after the cut's NAV pack
  stream[672 * 2 + 601] = 0xFD;
  stream[672 * 2 + 602] = 0xB4;
  ctx.extraction.Stream = kStreamAuto;  // the only stream
  Stream s;
  s.Nav();
  s.Add(testing::MpegAudioPack(s.scr, 0xC0, Slice(stream, 0, 1900)));
  s.Nav();
  s.Add(testing::MpegAudioPack(s.scr, 0xC0, Slice(stream, 1900, 3800)));
  s.Add(testing::MpegAudioPack(s.scr, 0xC0, Slice(stream, 3800, stream.size())));
  EXPECT_EQ(Run(s.sectors), ExtractResult::Done);
  ASSERT_EQ(TrackCount(), 2u);
  EXPECT_EQ(testing::ReadBytes(out + "Track001.mp2"), Slice(stream, 0, 672 * 3));
  EXPECT_EQ(testing::ReadBytes(out + "Track002.mp2"), Slice(stream, 672 * 3, stream.size()));
}

TEST_F(Engine, ACodedCellWithoutItsStreamIsAskedAboutOnce) {
  ctx.extraction.Stream = 1;
  Stream s;
  const auto a = CodedBytes(1000, 0), c = CodedBytes(900, 5);
  s.Nav();
  s.Add(testing::CodedPack(s.scr, 0x80, a, 1, 1));
  s.Nav();
  s.Audio();  // only LPCM in this cell
  s.Nav();
  s.Add(testing::CodedPack(s.scr, 0x80, c, 1, 1));
  prompter.answers = {true};
  EXPECT_EQ(Run(s.sectors), ExtractResult::Done);
  EXPECT_EQ(Questions(), 1u);
  ASSERT_EQ(TrackCount(), 2u);
  EXPECT_EQ(testing::ReadBytes(out + "Track001.ac3"), a);
  EXPECT_EQ(testing::ReadBytes(out + "Track002.ac3"), c);
}

// The samples of a FLAC track as the little-endian bytes of WAVE data, read back through
// libsndfile at the format it was written in.
std::vector<uint8_t> FlacSamples(testing::TestContext& ctx, const std::string& path, int bits,
                                 int rate) {
  const audio::RateConverter conv = ctx.converter();  // the reader keeps it
  audio::FormatReader reader;
  EXPECT_EQ(reader.Open(conv, path, LpcmFormat{bits, rate, 2}), Code::Ok) << path;
  std::vector<uint8_t> bytes(static_cast<size_t>(reader.data_bytes()));
  size_t got = 0;
  EXPECT_EQ(reader.Read(bytes.data(), bytes.size(), got), Code::Ok);
  bytes.resize(got);
  return bytes;
}

TEST_F(Engine, FlacTracksKeepEveryBitAndAreNotSplitAtTheWaveLimit) {
  struct Case {
    uint8_t format;
    int bits, rate;
  } cases[] = {{0x01, 16, 48000}, {0x81, 24, 48000}, {0x91, 24, 96000}, {0x11, 16, 96000}};
  for (const Case& c : cases) {
    Stream s;
    s.Nav();
    for (int i = 0; i < 5; ++i) s.Audio({.format = c.format});  // one cell of five packs
    s.Nav();
    s.Audio({.format = c.format});
    sources = {};
    AddSource(s.sectors);
    ctx.extraction.AnyLpcm = true;
    // The WAVE tracks are the reference.
    fs::remove_all(out);
    fs::create_directory(out);
    ctx.extraction.Format = kFormatWave;
    ASSERT_EQ(Run(), ExtractResult::Done);
    const auto wave1 = TrackBytes(1), wave2 = TrackBytes(2);
    const size_t head = c.format == 0x01 || c.format == 0x11 ? 44 : 68;
    fs::remove_all(out);
    fs::create_directory(out);
    ctx.extraction.Format = kFormatFlac;
    ExtractJob job = ctx.extract_job();
    job.track_limit = 2 * 2008 + 100;  // a WAVE track would go on in the next file here
    ASSERT_EQ(RunExtraction(job, out, sources), ExtractResult::Done) << prompter.shown.back().text;
    EXPECT_EQ(TrackCount(), 2u) << c.bits << "/" << c.rate;
    EXPECT_EQ(FlacSamples(ctx, out + "Track001.flac", c.bits, c.rate),
              Slice(wave1, head, wave1.size()))
        << c.bits << "/" << c.rate;
    EXPECT_EQ(FlacSamples(ctx, out + "Track002.flac", c.bits, c.rate),
              Slice(wave2, head, wave2.size()))
        << c.bits << "/" << c.rate;
  }
}

TEST_F(Engine, HiResTracksAreDownsampledInTheirOwnWidth) {
  // 24-bit 96 kHz and 16-bit 96 kHz to 44.1 kHz with libsoxr, as WAVE and as FLAC; no
  // temporary copy outlives the run.
  for (const uint8_t format : {uint8_t{0x91}, uint8_t{0x11}, uint8_t{0x81}}) {
    for (const int file_format : {kFormatWave, kFormatFlac}) {
      Stream s;
      s.Nav();
      for (int i = 0; i < 40; ++i) s.Audio({.format = format});
      sources = {};
      AddSource(s.sectors);
      fs::remove_all(out);
      fs::create_directory(out);
      ctx.extraction.AnyLpcm = true;
      ctx.extraction.Downsample441 = 1;
      ctx.extraction.Format = file_format;
      ASSERT_EQ(Run(), ExtractResult::Done) << prompter.shown.back().text;
      EXPECT_TRUE(fs::is_empty(ctx.project.ProgramFolder));
      const LpcmTrackFormat f = LpcmTrackFormat::Of(format);
      // 40 packs of 2008 bytes (24 bits: 167 groups of 12 bytes kept of each).
      const double in_frames = f.bits == 16 ? 40.0 * 2008 / 4 : 40.0 * 167 * 12 / (2 * 3);
      const double out_frames = in_frames * 44100 / f.rate;
      if (file_format == kFormatWave) {
        const auto b = TrackBytes(1);
        const size_t head = f.bits == 16 ? 44 : 68;
        ASSERT_GE(b.size(), head);
        EXPECT_EQ(GetLe32(b.data(), 24), 44100u);
        EXPECT_EQ(GetLe16(b.data(), 34), f.bits == 16 ? 16 : 24);
        EXPECT_NEAR(static_cast<double>(b.size() - head) / f.WaveFrameBytes(), out_frames, 2);
      } else {
        const auto samples = FlacSamples(ctx, out + "Track001.flac", f.bits, 44100);
        EXPECT_NEAR(static_cast<double>(samples.size()) / f.WaveFrameBytes(), out_frames, 2);
      }
    }
  }
}

class Command : public Engine {
 protected:
  ExtractResult Extract(const std::string& folder) {
    chooser_called = false;
    return app::Extract(
        ctx, folder,
        [this](ExtractionSources& chosen) {
          chooser_called = true;
          chosen = sources;
          return choose;
        },
        *ctx.prompter, ctx.Progress());
  }
  bool choose = true;
  bool chooser_called = false;
};

TEST_F(Command, TheOutputFolderMustBeAFullPathAndIsCreatedLevelByLevel) {
  for (const char* bad : {"", "relative/out", "out"}) {
    prompter.shown.clear();
    EXPECT_EQ(Extract(bad), ExtractResult::NotRun) << bad;
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, platform::Caption::Error);
    EXPECT_EQ(prompter.shown[0].text,
              "出力先フォルダはフルパス（例：C:\\VIDEO_TS）で指定してください.");
    EXPECT_FALSE(chooser_called);
  }

  Stream s;
  s.Nav();
  s.Audio();
  AddSource(s.sectors);
  prompter.shown.clear();
  const std::string deep = dir / "a/b/c";
  EXPECT_EQ(Extract(deep), ExtractResult::Done);
  EXPECT_TRUE(testing::FileExists(deep + "/Track001.wav"));

  testing::WriteText(dir / "plain", "x");
  prompter.shown.clear();
  EXPECT_EQ(Extract(dir / "plain/sub"), ExtractResult::NotRun);
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].text, "出力先フォルダが作成できません.");
}

TEST_F(Command, NothingHappensWhileBusyOrWhenTheSourceDialogIsCancelled) {
  ctx.Busy = 1;
  EXPECT_EQ(Extract(out), ExtractResult::NotRun);
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_FALSE(chooser_called);
  ctx.Busy = 0;
  choose = false;
  EXPECT_EQ(Extract(out), ExtractResult::NotRun);
  EXPECT_TRUE(chooser_called);
  EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(Command, OldTracksGoOnlyAfterYes) {
  Stream s;
  s.Nav();
  auto fresh = s.Audio();
  AddSource(s.sectors);
  // Three or more digits are a track name (the engine writes Track1000.wav after
  // Track999.wav), in any case; fewer digits or other characters are not.
  const std::vector<std::string> old = {"Track001.wav", "track002.WAV", "Track1000.wav",
                                        "TRACK12345.Wav"};
  const std::vector<std::string> kept = {"Track01.wav", "Track1a1.wav", "Track001.wav.bak",
                                         "MyTrack001.wav"};
  for (const auto& name : old) testing::WriteText(out + name, "old");
  for (const auto& name : kept) testing::WriteText(out + name, "other");
  fs::permissions(out + "track002.WAV", fs::perms::owner_read);

  prompter.answers = {false};
  EXPECT_EQ(Extract(out), ExtractResult::NotRun);
  EXPECT_EQ(prompter.shown.size(), 1u);  // the question, and no further message
  EXPECT_EQ(
      prompter.shown[0].text,
      "出力先フォルダに『Track???.wav』が既に存在します.\nこれらをすべて削除してよいですか？");
  EXPECT_FALSE(chooser_called);
  for (const auto& name : old) EXPECT_TRUE(testing::FileExists(out + name)) << name;

  prompter.answers = {true};
  prompter.shown.clear();
  EXPECT_EQ(Extract(out), ExtractResult::Done);
  EXPECT_EQ(Track(1), LeBytes(fresh));
  for (const auto& name : old) {
    if (name != "Track001.wav") {
      EXPECT_FALSE(testing::FileExists(out + name)) << name;
    }
  }
  for (const auto& name : kept) EXPECT_TRUE(testing::FileExists(out + name)) << name;
}

TEST_F(Command, AFourDigitTrackAloneIsAskedAbout) {
  testing::WriteText(out + "Track1001.wav", "old");
  prompter.answers = {false};
  EXPECT_EQ(Extract(out), ExtractResult::NotRun);
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].caption, platform::Caption::Confirm);
  EXPECT_TRUE(testing::FileExists(out + "Track1001.wav"));
}

// Old tracks that are links: the links go, the read-only file behind one keeps its mode.
TEST_F(Command, OldTrackLinksGoAndTheirTargetsStay) {
  TempDir elsewhere;
  const std::string victim = elsewhere / "victim";
  testing::WriteText(victim, "keep");
  fs::permissions(victim, fs::perms::owner_read);
  fs::create_symlink(victim, out + "Track001.wav");
  fs::create_symlink(victim, out + "Track1000.wav");
  Stream s;
  s.Nav();
  s.Audio();
  AddSource(s.sectors);
  prompter.answers = {true};
  EXPECT_EQ(Extract(out), ExtractResult::Done);
  EXPECT_FALSE(fs::is_symlink(TrackPath(1)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(out + "Track1000.wav")));
  EXPECT_EQ(fs::status(victim).permissions() & fs::perms::all, fs::perms::owner_read);
  EXPECT_EQ(testing::ReadBytes(victim), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
}

TEST_F(Command, AFolderNamedLikeATrackStopsTheCommand) {
  fs::create_directory(out + "Track005.wav");
  prompter.answers = {true};
  EXPECT_EQ(Extract(out), ExtractResult::NotRun);
  ASSERT_EQ(prompter.shown.size(), 2u);
  EXPECT_EQ(prompter.shown[1].caption, platform::Caption::Error);
  EXPECT_EQ(prompter.shown[1].text, out + "Track005.wav はフォルダです. 削除できません.");
  EXPECT_FALSE(chooser_called);
}

}  // namespace
}  // namespace brisalto::extract
