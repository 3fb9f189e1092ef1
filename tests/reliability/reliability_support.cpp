/*
 * Gives the reliability tests their inputs, their runs and their verdicts. A bench writes
 * synthetic tracks, a template or VOB sectors into its own folders, and every run gets a new
 * context filled from the bench, so an injected fault or a cancel does not carry over to the next
 * one. After a run the output folder is read back as a map from file name to bytes, and the
 * partial checks compare that map with one from an undisturbed run. The output folder has to be
 * emptied before a run, or files left by an earlier run would be judged as its output.
 */
#include "reliability_support.h"

#include <filesystem>
#include <sstream>

#include "app/context.h"
#include "app/settings_file.h"
#include "audio/wave.h"
#include "extract/engine.h"
#include "extract/pack_builder.h"
#include "platform/endian.h"
#include "platform/fs.h"
#include "support/doubles.h"
#include "text/messages.h"
#include "vob/pack.h"
#include "vob/schedule_gen.h"
#include "vob/template_builder.h"

namespace brisalto::reliability {

namespace fs = std::filesystem;
using text::Msg;

// Reads each regular file directly inside the folder whole into memory. Errors of the listing go
// into `ec`, so a folder that does not exist gives an empty map, the same as an empty folder.
Files Snapshot(const std::string& folder) {
  Files files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file()) continue;
    files[e.path().filename().string()] = testing::ReadBytes(e.path().string());
  }
  return files;
}

// Removes the entries, subfolders included, but keeps the folder itself. Errors are swallowed, and
// a missing folder is no failure.
void EmptyFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) fs::remove_all(e.path(), ec);
}

bool IsPrefix(const Bytes& part, const Bytes& whole) {
  // The size test has to come first: it keeps std::equal from reading past the end of `whole`. An
  // empty `part` is a prefix of anything.
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Equal maps give an empty string. Each entry starts with a space so that callers can append the
// result to a message; passing {} as `want` lists everything in `got` as extra.
std::string Difference(const Files& got, const Files& want) {
  std::ostringstream s;
  for (const auto& [name, bytes] : want) {
    auto it = got.find(name);
    if (it == got.end())
      s << " missing " << name << ";";
    else if (it->second != bytes)
      s << " differs " << name << " (" << it->second.size() << " of " << bytes.size() << ");";
  }
  for (const auto& [name, bytes] : got)
    if (!want.count(name)) s << " extra " << name << ";";
  return s.str();
}

void RecordingProgress::Open(const std::string& caption) {
  ++opens;
  caption_ = caption;
}

void RecordingProgress::Report(uint64_t, uint64_t, platform::BarColor) {
  ++reports;
  // Marks the latest pump as followed by a report, which is how the tests tell apart the loops
  // that report after a block and those that do not. A report before the first pump is only
  // counted.
  if (!pumps.empty()) pumps.back().reported_after = true;
}

// Stores the caption and the number of reports so far, then counts itself: pump numbers start at
// 1, so with `cancel_at_` 3 the third call raises the cancel flag. Zero or less never cancels.
void RecordingProgress::Pump() {
  pumps.push_back({caption_, reports, false});
  if (cancel_at_ > 0 && static_cast<long>(pumps.size()) == cancel_at_) cancel_ = 1;
}

void RecordingProgress::Close() { ++closes; }

const std::vector<FaultCase>& FaultCases() {
  using platform::FaultKind;
  using platform::IoOp;
  // Write appears once per fault kind, but the expected messages are chosen by the operation
  // alone, so all three write cases share one set.
  static const std::vector<FaultCase> cases = {
      {IoOp::Open, FaultKind::Eio, "open EIO"},
      {IoOp::Read, FaultKind::Eio, "read EIO"},
      {IoOp::Write, FaultKind::Eio, "write EIO"},
      {IoOp::Write, FaultKind::NoSpace, "write ENOSPC"},
      {IoOp::Write, FaultKind::Short, "short write"},
      {IoOp::Seek, FaultKind::Eio, "seek EIO"},
      {IoOp::Close, FaultKind::Eio, "close EIO"},
  };
  return cases;
}

BuildBench::BuildBench() {
  ::mkdir((dir.path() + "in").c_str(), 0755);
  ::mkdir(Prog().c_str(), 0700);
  ::mkdir(Out().c_str(), 0755);
  settings.PlayerPath = "/usr/bin/xdg-open";
  // Enough schedule for tracks of a few seconds.
  schedule = vob::GenerateSchedule({30 * vob::kAudioBytesPerSecond, vob::ScheduleEnd::OneVobuMore});
}

// The file number follows from the length of the project's source list, so the first track is
// track1.wav. A failed ASSERT here leaves only this function; the calling test goes on.
void BuildBench::AddTrack(bool title_start, uint32_t rate, double seconds, double freq,
                          const std::string& captions) {
  const std::string base =
      dir.path() + "in/track" + std::to_string(project.SRC_SrcFName.size() + 1);
  testing::WriteBytes(
      base + ".wav", testing::MakeWave(rate, 2, 16, testing::StereoSine(rate, freq, seconds, 0.3)));
  // The caption file is not handed to the project; it only shares the track's base name. Its path
  // is kept so that a test can rename it, and tracks without captions add no entry, so the index
  // is not the track number.
  if (!captions.empty()) {
    testing::WriteText(base + ".atr", captions);
    caption_files.push_back(base + ".atr");
  }
  ASSERT_TRUE(project.AddEntry({base + ".wav"}, title_start));
}

// Call this before NewContext, which copies the project and the settings as they stand at that
// moment.
void BuildBench::UseTemplate(size_t bytes, int audio_packs) {
  ::mkdir((dir.path() + "tpl").c_str(), 0755);
  vob::testing::TemplateBuilder b;
  b.FillTo(bytes, audio_packs);
  project.TemplatePath = dir.path() + "tpl/VTS_01_1.VOB";
  testing::WriteBytes(project.TemplatePath, b.bytes);
  settings.SmpEnable = 1;
}

// Project, settings and schedule are copied, so a run cannot change the bench. The prompter and
// the progress are kept as pointers and must outlive the context; `progress` may be null.
std::unique_ptr<testing::TestContext> BuildBench::NewContext(platform::Prompter& prompter,
                                                             platform::Progress* progress) const {
  auto ctx = std::make_unique<testing::TestContext>();
  ctx->project = project;
  ctx->project.ProgramFolder = Prog();
  ctx->authoring = settings;
  ctx->schedule.bytes = schedule;
  ctx->vob_writer.set_max_file_sectors(max_vob_sectors);
  ctx->prompter = &prompter;
  ctx->progress = progress;
  return ctx;
}

app::BuildOutcome BuildBench::Build(testing::TestContext& ctx,
                                    const std::string& out_folder) const {
  ctx.project.TemplatePath = project.TemplatePath;
  ctx.project.OutputFolder = out_folder;
  return app::Author(ctx, *ctx.prompter, ctx.Progress()).outcome;
}

// `with` replaces the bench's settings for this run only; the tests use it to get the volume
// without the VOBU pointer update. A build that fails is recorded by EXPECT, and whatever it wrote
// is still returned.
Files BuildBench::Reference(const std::string& out_folder, const AuthoringSettings* with) {
  fs::create_directories(out_folder);
  EmptyFolder(out_folder);
  platform::ScriptedPrompter prompter;
  std::atomic<int> unused{0};
  auto ctx = NewContext(prompter, nullptr);
  if (with) ctx->authoring = *with;
  EXPECT_EQ(Build(*ctx, out_folder), app::BuildOutcome::Done);
  return Snapshot(out_folder);
}

int BuildBench::Titles() const {
  TitleCounts counts;
  FormTitles(project, counts);
  return counts.DC_TitleNum;
}

ExtractionBench::ExtractionBench() {
  ::mkdir((dir.path() + "src").c_str(), 0755);
  ::mkdir(Prog().c_str(), 0700);
  ::mkdir(Out().c_str(), 0755);
}

// Writes `packs` audio packs per cell, a NAV pack before every tenth and one video pack before the
// second. With 3 cells of 560 packs a cell has 56 + 1 + 560 = 617 sectors, 1851 in all; a `split`
// of 1600 puts 1600 in the first file and 251 in the second.
void ExtractionBench::MakeSource(int cells, int packs, size_t split) {
  testing::Sectors s;
  uint32_t scr = 1000;
  int sample = 0;
  auto add = [&](const vob::Pack& p) {
    s.push_back(p);
    scr += 147;
  };
  for (int c = 0; c < cells; ++c) {
    for (int i = 0; i < packs; ++i) {
      if (i % 10 == 0) add(testing::NavPack(scr, static_cast<uint32_t>(i)));
      if (i == 1) add(testing::VideoPack(scr));
      add(testing::LpcmPack(scr, testing::PackSamples(-1, sample)));
      // Runs on across cells, while the value given to NavPack starts again at 0 in each cell.
      sample += 1004;
    }
  }
  sources.InputFiles.clear();
  const std::string first = dir.path() + "src/VTS_01_1.VOB";
  // A split of 0, or one at or past the last sector, gives a single file; the second one is never
  // empty.
  if (split == 0 || split >= s.size()) {
    testing::WriteSectors(first, s);
    sources.InputFiles.push_back(first);
    return;
  }
  testing::WriteSectors(first, testing::Sectors(s.begin(), s.begin() + static_cast<long>(split)));
  const std::string second = dir.path() + "src/VTS_01_2.VOB";
  testing::WriteSectors(second, testing::Sectors(s.begin() + static_cast<long>(split), s.end()));
  sources.InputFiles = {first, second};
}

std::unique_ptr<testing::TestContext> ExtractionBench::NewContext(
    platform::Prompter& prompter, platform::Progress* progress) const {
  auto ctx = std::make_unique<testing::TestContext>();
  ctx->project.ProgramFolder = Prog();
  ctx->extraction = settings;
  ctx->prompter = &prompter;
  ctx->progress = progress;
  return ctx;
}

extract::ExtractResult ExtractionBench::Run(testing::TestContext& ctx) const {
  // Calls the extraction directly instead of through the command, so the sources come from the
  // bench and not from a callback.
  return extract::RunExtraction(ctx.extract_job(), Out(), sources);
}

Files ExtractionBench::Reference() {
  EmptyFolder(Out());
  platform::ScriptedPrompter prompter;
  auto ctx = NewContext(prompter, nullptr);
  EXPECT_EQ(Run(*ctx), extract::ExtractResult::Done);
  return Snapshot(Out());
}

// Gives a set because the Nth call may fall in different places: the source, the track or the
// converter's temporary copy.
std::set<std::string> ExtractionFailureMessages(platform::IoOp op) {
  using platform::IoOp;
  std::set<std::string> m;
  auto code = [&](int c) {
    m.insert(std::string(text::BuildResultMessage(c, text::Language::Japanese)));
  };
  auto msg = [&](Msg x) { m.insert(std::string(text::Text(x, text::Language::Japanese))); };
  switch (op) {
    case IoOp::Open:
      msg(Msg::InputFileMissing);
      msg(Msg::TrackCannotCreate);
      code(1);  // converter: input
      code(6);  // converter: output
      break;
    case IoOp::Read:
      msg(Msg::InputReadError);
      code(2);
      break;
    case IoOp::Write:
    case IoOp::Seek:
    case IoOp::Close:
      msg(Msg::TrackWriteError);
      code(7);
      // Closing the freshly claimed temporary copy fails: it could not be made.
      if (op == IoOp::Close) msg(Msg::TrackCannotCreate);
      break;
  }
  return m;
}

std::string CaptionMessageStart() {
  // This message is a format, so only the text before its first '%' is fixed. Without a '%', find
  // gives npos and the whole text is returned.
  std::string_view fmt = text::BuildResultMessage(30, text::Language::Japanese);
  return std::string(fmt.substr(0, fmt.find('%')));
}

// Needs the project because the unusable-track message contains the path of the track, which gives
// one expected text per source.
std::set<std::string> BuildFailureMessages(platform::IoOp op, const Project& project) {
  using platform::IoOp;
  std::set<std::string> m;
  auto code = [&](int c) {
    m.insert(std::string(text::BuildResultMessage(c, text::Language::Japanese)));
  };
  auto msg = [&](Msg x) { m.insert(std::string(text::Text(x, text::Language::Japanese))); };
  // The information files, the VOBU pointer update: any failing call of theirs.
  msg(Msg::VtsInfoCannotCreate);
  msg(Msg::VideoTsCannotCreate);
  msg(Msg::VobuPointerFailed);
  switch (op) {
    case IoOp::Open:
      for (const std::string& t : project.SRC_SrcFName)
        m.insert(text::Fill(text::Text(Msg::TrackUnusable, text::Language::Japanese), {t}));
      msg(Msg::VobCannotCreate);
      code(1);   // converter: input
      code(6);   // converter: output
      code(10);  // the track
      code(15);  // the next VOB file
      code(20);  // the template
      m.insert(std::string(text::TemplateProbeMessage(1, text::Language::Japanese)));
      break;
    case IoOp::Read:
      for (const std::string& t : project.SRC_SrcFName)
        m.insert(text::Fill(text::Text(Msg::TrackUnusable, text::Language::Japanese), {t}));
      code(2);
      code(11);
      code(20);
      m.insert(std::string(text::TemplateProbeMessage(1, text::Language::Japanese)));
      break;
    case IoOp::Write:
      code(7);
      code(16);
      break;
    case IoOp::Close:
      code(6);  // the temporary file's name claimed, its close failed
      code(7);
      code(16);
      break;
    // Adds nothing, so a failed seek may end only in one of the three messages accepted for every
    // operation.
    case IoOp::Seek:
      break;
  }
  return m;
}

namespace {

// 0 for VIDEO_TS.*, else the title set number of VTS_tt_*.
int TitleOf(const std::string& name) {
  // "VTS_01_1.VOB" gives "01", hence 1. The length test keeps substr in range, but stoi throws on
  // anything but digits, so callers pass only names that belong to the complete volume.
  if (name.rfind("VTS_", 0) != 0 || name.size() < 8) return 0;
  return std::stoi(name.substr(4, 2));
}
bool IsVob(const std::string& name) {
  return name.size() > 4 && name.substr(name.size() - 4) == ".VOB";
}

}  // namespace

// Finds the first title set that is not complete, then judges each file by its place relative to
// it: earlier sets are already proven identical, later ones must not exist, and VIDEO_TS files may
// exist only if no set failed. `muxed` is needed because the pointer update changes VOB files in
// place, so a failing title can hold a mix of both states.
void CheckPartialBuild(const Files& got, const Files& done, const Files& muxed, int titles) {
  for (const auto& [name, bytes] : got)
    EXPECT_TRUE(done.count(name)) << name << " is no file of the volume";
  // The failing title set: the first one not complete.
  int failing = titles + 1;
  // Walks `done` rather than `got`, so a missing file also makes its title incomplete. With two
  // titles and VTS_02_1.VOB cut short, `failing` becomes 2; if all are complete it stays at titles
  // + 1.
  for (int t = 1; t <= titles && failing > titles; ++t) {
    for (const auto& [name, bytes] : done) {
      if (TitleOf(name) != t) continue;
      auto it = got.find(name);
      if (it == got.end() || it->second != bytes) {
        failing = t;
        break;
      }
    }
  }
  for (const auto& [name, bytes] : got) {
    auto want = done.find(name);
    if (want == done.end()) continue;
    const int t = TitleOf(name);
    if (t == 0) {
      EXPECT_GT(failing, titles) << name << " written before every title set was complete";
      EXPECT_TRUE(IsPrefix(bytes, want->second))
          << name << " is not the start of the complete file";
    } else if (t > failing) {
      ADD_FAILURE() << name << " belongs to a title after the failing title " << failing;
    } else if (t == failing && IsVob(name)) {
      const Bytes& updated = want->second;
      const Bytes& plain = muxed.at(name);
      // Equal sizes let one offset index both references below.
      ASSERT_EQ(plain.size(), updated.size()) << name;
      EXPECT_LE(bytes.size(), updated.size()) << name;
      // Each sector is the multiplexer's or already updated; a cut-off one the start
      // of the multiplexer's.
      for (size_t at = 0; at < bytes.size() && at < updated.size(); at += vob::kPackSize) {
        // The last sector may be short: a file of 5000 bytes has sectors at 0, 2048 and 4096, the
        // last with n = 904.
        const size_t n = std::min<size_t>(vob::kPackSize, bytes.size() - at);
        auto same = [&](const Bytes& ref) {
          return std::equal(bytes.begin() + at, bytes.begin() + at + n, ref.begin() + at);
        };
        // Without the update the multiplexer writes final values into the fields the
        // update rewrites (vobu_ea, VOBU_SRI); with it, the schedule's stand there.
        const bool nav = plain[at + 14] == 0 && plain[at + 15] == 0 && plain[at + 16] == 1 &&
                         plain[at + 17] == 0xBB;
        // A NAV pack is known by the system header start code 00 00 01 BB right after the 14-byte
        // pack header, read from `plain` because the written sector may end earlier. Only in such
        // packs are the rewritten fields ignored; elsewhere every byte has to match.
        auto same_muxed = [&] {
          for (size_t i = 0; i < n; ++i) {
            const bool rewritten = (i >= vob::nav::kVobuEa && i < vob::nav::kVobuEa + 4) ||
                                   (i >= vob::nav::kVobuSri && i < vob::nav::kASynca);
            if (!(nav && rewritten) && bytes[at + i] != plain[at + i]) return false;
          }
          return true;
        };
        // The updated form counts only for a whole sector.
        if (!same_muxed() && !(n == vob::kPackSize && same(updated))) {
          ADD_FAILURE() << name << ": sector " << at / vob::kPackSize
                        << " is neither written nor updated";
          break;
        }
      }
      // Only the last VOB file of the failing title may be cut off.
      std::string next = name;
      // Index 7 is the file digit, so VTS_01_1.VOB becomes VTS_01_2.VOB. If that file exists, this
      // one had been finished and must have its full length.
      next[7] = static_cast<char>(next[7] + 1);
      if (got.count(next)) {
        EXPECT_EQ(bytes.size(), updated.size()) << name << " cut off before " << next;
      }
    } else if (t == failing) {
      EXPECT_TRUE(IsPrefix(bytes, want->second))
          << name << " is not the start of the complete file";
    }
  }
}

// Only the last track by name may be incomplete, as tracks are written in order. An empty folder
// passes, which covers a failure before the first track.
void CheckPartialTracks(const Files& got, const Files& done) {
  std::string last;
  for (const auto& [name, bytes] : got) {
    EXPECT_TRUE(done.count(name)) << name << " is no track of the complete run";
    last = name;  // names sort by track number below Track1000.wav
  }
  for (const auto& [name, bytes] : got) {
    auto want = done.find(name);
    if (want == done.end()) continue;
    if (name != last) {
      EXPECT_TRUE(bytes == want->second) << name << " differs from the complete run";
      continue;
    }
    // The run may also have stopped after this track was finished.
    if (bytes == want->second) continue;
    const Bytes& w = want->second;
    // Cut off: the header tells exactly the whole frames the file holds, at the rate of
    // the complete track, and they are the start of the complete track's samples.
    ASSERT_GT(bytes.size(), 44u) << name << ": a cut-off track without audio was kept";
    // The header counts whole 4-byte frames only: a file of 10047 bytes holds 10003 after the
    // 44-byte header, of which 10000 are counted. The size check above keeps the subtraction from
    // wrapping.
    const uint32_t frames_bytes = static_cast<uint32_t>((bytes.size() - 44) & ~size_t{3});
    // The rate is read at offset 24 of the complete track's header, so the check also fits tracks
    // converted to 44.1 kHz.
    const auto header = audio::WaveInfo::Canonical(GetLe32(w.data(), 24), frames_bytes);
    EXPECT_TRUE(std::equal(header.bytes.begin(), header.bytes.end(), bytes.begin()))
        << name << ": the header does not tell the " << frames_bytes << " bytes it holds";
    // Compares everything after the header, including bytes of an unfinished frame that the header
    // leaves out.
    EXPECT_TRUE(bytes.size() <= w.size() &&
                std::equal(bytes.begin() + 44, bytes.end(), w.begin() + 44))
        << name << ": samples are not the start of the complete track";
  }
}

}  // namespace brisalto::reliability
