// The build with each failing call of the file layer in turn: the Nth open, read, write,
// seek or close of the whole run, for every N until a run gets through without reaching
// it. Every run must end with a fixed message of the failing call's kind, Busy cleared
// and the progress window closed, and leave complete title sets identical to a run
// without the fault and the rest cut off as the build leaves it.
#include <gtest/gtest.h>

#include "app/context.h"
#include "reliability_support.h"
#include "support/doubles.h"
#include "text/messages.h"

namespace brisalto::reliability {
namespace {

// Runs the loop over every fault case; `alternatives` are other complete outcomes a
// failed open may give (a caption file that cannot be opened is one the track does not
// have).
void FaultLoop(BuildBench& bench, const Files& done, const Files& muxed,
               const std::vector<Files>& alternatives) {
  const std::string out = bench.Out();
  const std::string caption_start = CaptionMessageStart();
  for (const FaultCase& fc : FaultCases()) {
    const std::set<std::string> messages = BuildFailureMessages(fc.op, bench.project);
    long n = 1;
    for (;; ++n) {
      SCOPED_TRACE(std::string(fc.name) + " at call " + std::to_string(n));
      EmptyFolder(out);
      platform::ScriptedPrompter prompter;
      prompter.answers.assign(4, true);
      std::atomic<int> unused{0};
      auto ctx = bench.NewContext(prompter, nullptr);
      RecordingProgress progress(ctx->CancelRequested);
      ctx->progress = &progress;
      ctx->io.InjectFault(fc.op, n, fc.kind);
      const app::BuildOutcome o = bench.Build(*ctx, out);
      const bool hit = ctx->io.Calls(fc.op) >= n;
      const Files got = Snapshot(out);

      EXPECT_EQ(ctx->Busy, 0);
      EXPECT_EQ(progress.opens, progress.closes) << "progress window left open";
      ASSERT_FALSE(prompter.shown.empty());
      const auto& last = prompter.shown.back();
      if (!hit) {
        EXPECT_EQ(o, app::BuildOutcome::Done);
        EXPECT_TRUE(got == done) << Difference(got, done);
        break;
      }
      if (o == app::BuildOutcome::Done) {
        // A failing call the build may pass over (closing a file it only read, the
        // diagnostics report): the volume must be the complete one all the same.
        EXPECT_EQ(last.text, text::Text(text::Msg::Finished, text::Language::Japanese));
        bool known = got == done;
        for (const Files& alt : alternatives) known = known || got == alt;
        EXPECT_TRUE(known) << "reported done, but" << Difference(got, done);
        continue;
      }
      ASSERT_EQ(o, app::BuildOutcome::Failed);
      EXPECT_EQ(last.caption, platform::Caption::Error);
      EXPECT_TRUE(messages.count(last.text) || last.text.rfind(caption_start, 0) == 0)
          << "unexpected message: " << last.text;
      CheckPartialBuild(got, done, muxed, bench.Titles());
      if (::testing::Test::HasFailure()) return;  // one broken case tells enough
      ASSERT_LT(n, 5000) << "the run never gets past its faults";
    }
    EXPECT_GT(n, 1) << fc.name << ": the build made no such call";
  }
}

// Two titles: a track with subtitles and a 44.1 kHz track (converted through a temporary
// file) in the first, one more track in the second; VOB files of 64 sectors so that each
// title is split; the diagnostics report on.
TEST(BuildFaults, EveryFailingCallOfAStillPictureBuild) {
  BuildBench bench;
  bench.AddTrack(false, 48000, 1.1, 440,
                 "@START\n@TIME 0\nfirst\n@TIME 0.5\n@POS 60,300\nsecond page\n");
  bench.AddTrack(false, 44100, 0.6, 550);
  bench.AddTrack(true, 48000, 0.5, 660);
  bench.max_vob_sectors = 64;
  testing::WriteText(bench.Prog() + "BRISALTO.OBJ", "");

  const Files done = bench.Reference(bench.Out());
  ASSERT_TRUE(done.count("VTS_01_3.VOB") && done.count("VTS_02_2.VOB") &&
              done.count("VIDEO_TS.BUP"))
      << Difference(done, {});
  AuthoringSettings plain = bench.settings;
  plain.DC_VobuPointer = 0;
  const Files muxed = bench.Reference(bench.Out(), &plain);
  // The same volume without the first track's subtitles.
  const std::string captions = bench.caption_files.at(0);
  std::rename(captions.c_str(), (captions + ".off").c_str());
  const Files without_captions = bench.Reference(bench.Out());
  std::rename((captions + ".off").c_str(), captions.c_str());
  ASSERT_NE(without_captions, done);

  FaultLoop(bench, done, muxed, {without_captions});
}

// One title over a template: the probe, the template multiplexer and a converted track.
TEST(BuildFaults, EveryFailingCallOfATemplateBuild) {
  BuildBench bench;
  bench.UseTemplate(8388608 + 40960, 8);
  bench.AddTrack(false, 48000, 0.5, 440);
  bench.AddTrack(false, 44100, 0.4, 550);
  const Files done = bench.Reference(bench.Out());
  ASSERT_TRUE(done.count("VTS_01_1.VOB") && done.count("VIDEO_TS.IFO")) << Difference(done, {});
  AuthoringSettings plain = bench.settings;
  plain.DC_VobuPointer = 0;
  const Files muxed = bench.Reference(bench.Out(), &plain);
  FaultLoop(bench, done, muxed, {});
}

}  // namespace
}  // namespace brisalto::reliability
