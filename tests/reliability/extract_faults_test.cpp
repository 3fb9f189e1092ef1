// The extraction with each failing call of the file layer in turn, for every N until a
// run gets through without reaching it: one final message of the failing call's kind
// and its code, Busy cleared, the tracks finished before the failure identical to a run
// without it, the track being written cut off (its header zero bytes), no temporary
// copy left.
#include <gtest/gtest.h>

#include "app/context.h"
#include "extract/engine.h"
#include "reliability_support.h"
#include "support/doubles.h"
#include "text/messages.h"

namespace brisalto::reliability {
namespace {

extract::ExtractResult CodeOf(const std::string& message) {
  using text::Msg;
  if (message == text::Text(Msg::InputFileMissing, text::Language::Japanese) ||
      message == text::Text(Msg::InputReadError, text::Language::Japanese))
    return extract::ExtractResult::InputFailed;
  if (message == text::Text(Msg::TrackCannotCreate, text::Language::Japanese))
    return extract::ExtractResult::CannotCreate;
  return extract::ExtractResult::WriteError;
}

void FaultLoop(ExtractionBench& bench, const Files& done) {
  for (const FaultCase& fc : FaultCases()) {
    const std::set<std::string> messages = ExtractionFailureMessages(fc.op);
    long n = 1;
    for (;; ++n) {
      SCOPED_TRACE(std::string(fc.name) + " at call " + std::to_string(n));
      EmptyFolder(bench.Out());
      platform::ScriptedPrompter prompter;
      auto ctx = bench.NewContext(prompter, nullptr);
      RecordingProgress progress(ctx->CancelRequested);
      ctx->progress = &progress;
      ctx->io.InjectFault(fc.op, n, fc.kind);
      const extract::ExtractResult code = bench.Run(*ctx);
      const bool hit = ctx->io.Calls(fc.op) >= n;
      const Files got = Snapshot(bench.Out());

      EXPECT_EQ(ctx->Busy, 0);
      EXPECT_EQ(progress.opens, progress.closes) << "progress window left open";
      ASSERT_EQ(prompter.shown.size(), 1u) << "one final message";
      const auto& last = prompter.shown.back();
      EXPECT_EQ(last.caption, platform::Caption::Info);
      EXPECT_TRUE(Snapshot(bench.Prog()).empty()) << "a temporary copy was left";
      if (!hit || code == extract::ExtractResult::Done) {
        // Not reached, or passed over (closing a source it only read).
        EXPECT_EQ(code, extract::ExtractResult::Done);
        EXPECT_EQ(last.text, text::Text(text::Msg::Finished, text::Language::Japanese));
        EXPECT_TRUE(got == done) << Difference(got, done);
        if (!hit) break;
        continue;
      }
      EXPECT_TRUE(messages.count(last.text)) << "unexpected message: " << last.text;
      EXPECT_EQ(code, CodeOf(last.text)) << last.text;
      CheckPartialTracks(got, done);
      if (::testing::Test::HasFailure()) return;
      ASSERT_LT(n, 5000) << "the run never gets past its faults";
    }
    EXPECT_GT(n, 1) << fc.name << ": the extraction made no such call";
  }
}

// Three cells over two source files (the first read in two blocks), one track each, each
// written in more than one piece.
TEST(ExtractFaults, EveryFailingCallOfACellExtraction) {
  ExtractionBench bench;
  bench.MakeSource(3, 560, 1600);
  const Files done = bench.Reference();
  ASSERT_EQ(done.size(), 3u) << Difference(done, {});
  FaultLoop(bench, done);
}

// Every track converted to 44.1 kHz through a temporary copy (in more than one block).
TEST(ExtractFaults, EveryFailingCallOfADownsamplingExtraction) {
  ExtractionBench bench;
  bench.MakeSource(3, 330, 500);
  bench.settings.Downsample441 = 1;
  const Files done = bench.Reference();
  ASSERT_EQ(done.size(), 3u) << Difference(done, {});
  FaultLoop(bench, done);
}

}  // namespace
}  // namespace brisalto::reliability
