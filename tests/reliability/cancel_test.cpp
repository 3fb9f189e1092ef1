// Cancelling at the first, a middle and the last block of each long loop: the
// conversion of a 44.1 kHz track, the multiplexers, the VOBU pointer update, the
// extraction and its down-conversion. Each gives the cancel message and code, leaves
// what was finished intact and the rest cut off, and a later run into the same folder
// succeeds.
#include <gtest/gtest.h>

#include "app/context.h"
#include "extract/engine.h"
#include "reliability_support.h"
#include "support/doubles.h"
#include "text/messages.h"

namespace brisalto::reliability {
namespace {

using text::Msg;

// The pump numbers (1-based) of `pumps` that `pick` selects: first, middle, last.
std::vector<long> FirstMiddleLast(const std::vector<long>& pumps) {
  if (pumps.empty()) return {};
  return {pumps.front(), pumps[pumps.size() / 2], pumps.back()};
}

struct BuildPhases {
  std::vector<long> conversion, mux, pointers;
};

// Classifies the pumps of a run from `first_pump` on: the VOBU pointer update's by its
// caption; the multiplexer reports after each of its blocks, the converter does not.
BuildPhases Classify(const RecordingProgress& p, long first_pump) {
  BuildPhases ph;
  const std::string pointers(text::Text(Msg::ProgressVobuPointers, text::Language::Japanese));
  for (long i = first_pump; i <= static_cast<long>(p.pumps.size()); ++i) {
    const auto& e = p.pumps[static_cast<size_t>(i - 1)];
    if (e.caption == pointers)
      ph.pointers.push_back(i);
    else if (e.reported_after)
      ph.mux.push_back(i);
    else
      ph.conversion.push_back(i);
  }
  return ph;
}

// Runs the build of `bench` with a cancel at pump `at` and checks the cancel's outcome,
// then builds again into the same folder.
void CancelBuildAt(const BuildBench& bench, long at, const Files& done, const Files& muxed) {
  SCOPED_TRACE("cancel at pump " + std::to_string(at));
  EmptyFolder(bench.Out());
  platform::ScriptedPrompter prompter;
  auto ctx = bench.NewContext(prompter, nullptr);
  RecordingProgress progress(ctx->CancelRequested, at);
  ctx->progress = &progress;
  EXPECT_EQ(bench.Build(*ctx, bench.Out()), app::BuildOutcome::Cancelled);
  EXPECT_EQ(ctx->Busy, 0);
  EXPECT_EQ(progress.opens, progress.closes);
  ASSERT_FALSE(prompter.shown.empty());
  EXPECT_EQ(prompter.shown.back().caption, platform::Caption::Error);
  EXPECT_EQ(prompter.shown.back().text, text::BuildResultMessage(100, text::Language::Japanese));
  const Files got = Snapshot(bench.Out());
  EXPECT_FALSE(got.count("VIDEO_TS.IFO"));
  CheckPartialBuild(got, done, muxed, bench.Titles());
  EXPECT_TRUE(Snapshot(bench.Prog()).empty()) << "a temporary copy was left";

  // Again into the same folder: the old files go after the question, the volume is whole.
  platform::ScriptedPrompter again;
  again.answers = {true};
  auto next = bench.NewContext(again, nullptr);
  EXPECT_EQ(bench.Build(*next, bench.Out()), app::BuildOutcome::Done);
  const Files rebuilt = Snapshot(bench.Out());
  EXPECT_TRUE(rebuilt == done) << Difference(rebuilt, done);
}

// The reference run with its pump record.
Files RecordedReference(BuildBench& bench, RecordingProgress*& record, std::atomic<int>& flag) {
  static std::unique_ptr<RecordingProgress> keep;
  keep = std::make_unique<RecordingProgress>(flag);
  record = keep.get();
  EmptyFolder(bench.Out());
  platform::ScriptedPrompter prompter;
  auto ctx = bench.NewContext(prompter, record);
  EXPECT_EQ(bench.Build(*ctx, bench.Out()), app::BuildOutcome::Done);
  return Snapshot(bench.Out());
}

// Title 1 a short track with subtitles; title 2 a 44.1 kHz track of three conversion
// blocks and several multiplexer blocks, with subtitles so that its NAV packs are left to
// the VOBU pointer update. Every cancel falls in title 2.
TEST(Cancel, BuildInConversionMultiplexingAndVobuPointerUpdate) {
  BuildBench bench;
  bench.AddTrack(false, 48000, 1.0, 440, "@START\n@TIME 0.2\nsubtitle\n");
  bench.AddTrack(true, 44100, 8.0, 550, "@START\n@TIME 0.2\nsubtitle\n");
  std::atomic<int> flag{0};
  RecordingProgress* record = nullptr;
  const Files done = RecordedReference(bench, record, flag);
  AuthoringSettings plain = bench.settings;
  plain.DC_VobuPointer = 0;
  const Files muxed = bench.Reference(bench.Out(), &plain);

  // Title 2 starts with the first conversion block.
  BuildPhases all = Classify(*record, 1);
  ASSERT_GE(all.conversion.size(), 3u);
  BuildPhases t2 = Classify(*record, all.conversion.front());
  ASSERT_GE(t2.mux.size(), 3u);
  ASSERT_GE(t2.pointers.size(), 3u);
  for (const auto& [name, pumps] : {std::pair{"conversion", t2.conversion},
                                    std::pair{"mux", t2.mux}, std::pair{"pointers", t2.pointers}}) {
    SCOPED_TRACE(name);
    for (long at : FirstMiddleLast(pumps)) CancelBuildAt(bench, at, done, muxed);
  }
}

// A template title of several template VOBUs.
TEST(Cancel, BuildInTheTemplateMultiplexer) {
  BuildBench bench;
  bench.UseTemplate(8388608, 8);
  bench.AddTrack(false, 48000, 1.5, 440);
  std::atomic<int> flag{0};
  RecordingProgress* record = nullptr;
  const Files done = RecordedReference(bench, record, flag);
  AuthoringSettings plain = bench.settings;
  plain.DC_VobuPointer = 0;
  const Files muxed = bench.Reference(bench.Out(), &plain);
  const std::string pointers(text::Text(Msg::ProgressVobuPointers, text::Language::Japanese));
  std::vector<long> mux;
  for (size_t i = 0; i < record->pumps.size(); ++i)
    if (record->pumps[i].caption != pointers) mux.push_back(static_cast<long>(i + 1));
  ASSERT_GE(mux.size(), 3u);
  for (long at : FirstMiddleLast(mux)) CancelBuildAt(bench, at, done, muxed);
}

// Extraction: the run with its pump record; the pumps that start a read which brings
// sectors (the others only find the end of a file).
std::vector<long> ReadingPumps(const RecordingProgress& p) {
  std::vector<long> out;
  for (size_t i = 0; i < p.pumps.size(); ++i)
    if (p.pumps[i].reported_after) out.push_back(static_cast<long>(i + 1));
  return out;
}

void CancelExtractionAt(const ExtractionBench& bench, long at, const Files& done) {
  SCOPED_TRACE("cancel at pump " + std::to_string(at));
  EmptyFolder(bench.Out());
  platform::ScriptedPrompter prompter;
  auto ctx = bench.NewContext(prompter, nullptr);
  RecordingProgress progress(ctx->CancelRequested, at);
  ctx->progress = &progress;
  EXPECT_EQ(bench.Run(*ctx), extract::ExtractResult::Cancelled);
  EXPECT_EQ(ctx->Busy, 0);
  EXPECT_EQ(progress.opens, progress.closes);
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown.back().caption, platform::Caption::Info);
  EXPECT_EQ(prompter.shown.back().text,
            text::Text(Msg::ExtractionCancelled, text::Language::Japanese));
  CheckPartialTracks(Snapshot(bench.Out()), done);
  EXPECT_TRUE(Snapshot(bench.Prog()).empty()) << "a temporary copy was left";

  // Again into the same folder, through the command: old tracks go after the question.
  platform::ScriptedPrompter again;
  again.answers = {true};
  auto next = bench.NewContext(again, nullptr);
  const ExtractionSources sources = bench.sources;
  EXPECT_EQ(extract::ExtractAudio(next->extract_job(), bench.Out(),
                                  [&](ExtractionSources& s) {
                                    s = sources;
                                    return true;
                                  }),
            extract::ExtractResult::Done);
  const Files again_files = Snapshot(bench.Out());
  EXPECT_TRUE(again_files == done) << Difference(again_files, done);
}

TEST(Cancel, ExtractionAtEachBlock) {
  ExtractionBench bench;
  bench.MakeSource(3, 560, 1600);
  std::atomic<int> flag{0};
  RecordingProgress record(flag);
  EmptyFolder(bench.Out());
  platform::ScriptedPrompter prompter;
  auto ctx = bench.NewContext(prompter, &record);
  ASSERT_EQ(bench.Run(*ctx), extract::ExtractResult::Done);
  const Files done = Snapshot(bench.Out());
  const std::vector<long> reads = ReadingPumps(record);
  ASSERT_EQ(reads.size(), 3u);  // 1536 and 64 sectors of the first file, the second file
  for (long at : FirstMiddleLast(reads)) CancelExtractionAt(bench, at, done);
}

// Down-conversion of each track: its pumps are the ones a run without it does not have.
TEST(Cancel, ExtractionInTheDownConversion) {
  ExtractionBench bench;
  bench.MakeSource(3, 700, 1600);
  std::atomic<int> flag{0};
  RecordingProgress plain(flag);
  {
    EmptyFolder(bench.Out());
    platform::ScriptedPrompter prompter;
    auto ctx = bench.NewContext(prompter, &plain);
    ASSERT_EQ(bench.Run(*ctx), extract::ExtractResult::Done);
  }
  bench.settings.Downsample441 = 1;
  RecordingProgress record(flag);
  EmptyFolder(bench.Out());
  platform::ScriptedPrompter prompter;
  auto ctx = bench.NewContext(prompter, &record);
  ASSERT_EQ(bench.Run(*ctx), extract::ExtractResult::Done);
  const Files done = Snapshot(bench.Out());

  // Align the runs: what the plain run does not have belongs to the converter, grouped
  // by the track it converts (the blocks reported when it ran).
  std::vector<std::vector<long>> conversions;
  size_t e = 0;
  long group_at = -1;
  for (size_t i = 0; i < record.pumps.size(); ++i) {
    const auto& p = record.pumps[i];
    if (e < plain.pumps.size() && plain.pumps[e].reports_before == p.reports_before) {
      ++e;
      continue;
    }
    if (p.reports_before != group_at) conversions.emplace_back();
    group_at = p.reports_before;
    conversions.back().push_back(static_cast<long>(i + 1));
  }
  ASSERT_EQ(conversions.size(), 3u);
  ASSERT_GE(conversions[0].size(), 3u);
  // Track 1's conversion at each block; after its last block the next sector notices.
  for (long at : FirstMiddleLast(conversions[0])) CancelExtractionAt(bench, at, done);
  // The last track's conversion before its last block.
  CancelExtractionAt(bench, conversions[2].front(), done);
}

}  // namespace
}  // namespace brisalto::reliability
