// What the fault-injection and cancel tests share: folder snapshots, a progress that
// records every pump (and can cancel at one), a project on disk to build again and again
// and the checks of the files a failed or cancelled build leaves.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/author.h"
#include "app/context.h"
#include "platform/file.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "support/test_context.h"
#include "support/test_support.h"

namespace brisalto::reliability {

using Bytes = std::vector<uint8_t>;
// The regular files of a folder by name.
using Files = std::map<std::string, Bytes>;

Files Snapshot(const std::string& folder);
// Removes everything inside `folder`.
void EmptyFolder(const std::string& folder);
bool IsPrefix(const Bytes& part, const Bytes& whole);
// Names of the differing or missing files, for failure messages.
std::string Difference(const Files& got, const Files& want);

// Every pump with the caption shown at that moment and the number of reports made
// before it; sets the cancel flag at pump `cancel_at` (1-based; 0 never).
class RecordingProgress : public platform::Progress {
 public:
  explicit RecordingProgress(std::atomic<int>& cancel, long cancel_at = 0)
      : cancel_(cancel), cancel_at_(cancel_at) {}
  struct PumpEvent {
    std::string caption;
    long reports_before = 0;
    bool reported_after = false;  // a report came before the next pump
  };
  void Open(const std::string& caption) override;
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void Report(uint64_t, uint64_t, platform::BarColor) override;
  void Pump() override;
  void Close() override;

  std::vector<PumpEvent> pumps;
  long reports = 0;
  int opens = 0, closes = 0;

 private:
  std::atomic<int>& cancel_;
  long cancel_at_;
  std::string caption_;
};

// One I/O fault to inject: the call kind and how it fails.
struct FaultCase {
  platform::IoOp op;
  platform::FaultKind kind;
  const char* name;
};
// Every failing call the file layer can give: a read that returns half is not among them
// (to the caller it is the end of the file, not a failure).
const std::vector<FaultCase>& FaultCases();

// A project on disk: tracks (with caption files), an optional template, the program
// folder; each run gets a fresh Context with these settings.
class BuildBench {
 public:
  BuildBench();
  // A track of `seconds` of a sine at `freq`; `captions` (empty: none) is its caption file.
  void AddTrack(bool title_start, uint32_t rate, double seconds, double freq,
                const std::string& captions = "");
  // A template of `bytes` made of VOBUs of `audio` LPCM packs, in tpl/VTS_01_1.VOB.
  void UseTemplate(size_t bytes, int audio_packs);

  std::unique_ptr<testing::TestContext> NewContext(platform::Prompter& prompter,
                                                   platform::Progress* progress) const;
  app::BuildOutcome Build(testing::TestContext& ctx, const std::string& out_folder) const;
  // A run without faults or cancel into a fresh `out_folder`; its files.
  Files Reference(const std::string& out_folder, const AuthoringSettings* settings = nullptr);

  std::string Out() const { return dir.path() + "out/"; }
  std::string Prog() const { return dir.path() + "prog/"; }
  int Titles() const;

  testing::TempDir dir;
  AuthoringSettings settings;
  Project project;
  int max_vob_sectors = kMaxVobFileSectors;
  Bytes schedule;
  std::vector<std::string> caption_files;
};

// Source files for the extraction: `cells` cells of `packs` LPCM packs each (a NAV pack
// opening each cell, NAV packs every 10 sectors, a video pack after each), the sectors
// split over VTS_01_1.VOB and VTS_01_2.VOB at `split` (0: one file).
class ExtractionBench {
 public:
  ExtractionBench();
  void MakeSource(int cells, int packs, size_t split = 0);
  std::unique_ptr<testing::TestContext> NewContext(platform::Prompter& prompter,
                                                   platform::Progress* progress) const;
  extract::ExtractResult Run(testing::TestContext& ctx) const;
  // A run without faults or cancel into a fresh output folder; its tracks.
  Files Reference();

  std::string Out() const { return dir.path() + "out/"; }
  std::string Prog() const { return dir.path() + "prog/"; }

  testing::TempDir dir;
  ExtractionSettings settings;
  ExtractionSources sources;
};

// Every message an extraction may end with when a call of `op` fails.
std::set<std::string> ExtractionFailureMessages(platform::IoOp op);

// Every message a build may end with when a call of `op` fails (the fixed texts, the
// file-named ones for the project's tracks).
std::set<std::string> BuildFailureMessages(platform::IoOp op, const Project& project);
// The caption message's fixed start (the part before its first field).
std::string CaptionMessageStart();

// The files a failed or cancelled build leaves, against the run without faults (`done`)
// and the same run without the VOBU pointer update (`muxed`): every title set before
// the failing one complete, the failing one's VOB files as far as written (their
// sectors those of the multiplexer or already updated ones, the last one possibly cut
// off), its information files cut off at most, nothing of later titles, and
// VIDEO_TS.IFO/.BUP (cut off at most) only when every title set is complete.
void CheckPartialBuild(const Files& got, const Files& done, const Files& muxed, int titles);

// Tracks of an extraction that stopped: every file one of the run without faults,
// Track001.wav … up to the last one identical, the last one identical or cut off with a
// true header: a canonical one for the whole frames it holds, none of them missing.
void CheckPartialTracks(const Files& got, const Files& done);

}  // namespace brisalto::reliability
