#include "app/author.h"

#include <optional>

#include "app/debug_dump.h"
#include "app/output_folder.h"
#include "audio/import.h"
#include "audio/wave.h"
#include "ifo/title_set_info.h"
#include "ifo/video_manager_info.h"
#include "platform/folder_lock.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "subtitle/caption_packs.h"
#include "subtitle/captions.h"
#include "text/messages.h"
#include "vob/first_play_still.h"
#include "vob/mux_title.h"
#include "vob/nav_stamp.h"
#include "vob/template_mux.h"
#include "vob/template_probe.h"
#include "vob/vobu_pointers.h"

namespace brisalto::app {

using platform::Caption;
using text::Msg;

namespace {

class BuildRun {
 public:
  BuildRun(Context& ctx, platform::Prompter& prompter) : ctx_(ctx), prompter_(prompter) {}
  BuildOutcome Run(const std::string& template_text, const std::string& output_text);

 private:
  // Shown at once, before the progress window exists.
  BuildOutcome Stop(std::string_view text) {
    prompter_.Show(Caption::Error, std::string(text));
    return BuildOutcome::Stopped;
  }
  // The common failure exit.
  BuildOutcome Fail(std::string_view text, BuildOutcome outcome = BuildOutcome::Failed);
  BuildOutcome FailCode(int code) {
    return Fail(text::BuildResultMessage(code, lang_),
                code == ToInt(Code::Cancelled) ? BuildOutcome::Cancelled : BuildOutcome::Failed);
  }
  int EstimateAndCheckTracks(std::string* failure);
  int RunTitle(int t, vob::CaptionSource& captions);

  Context& ctx_;
  platform::Prompter& prompter_;
  const text::Language lang_ = prompter_.language();
  int64_t template_bytes_ = 0;
  // Busy from the start of the build proper until its final message, which the user
  // reads with the window free again.
  std::optional<BusyGuard> busy_;
  // The output folder to this build alone from its preparation to the last file.
  platform::FolderLock output_lock_;
};

BuildOutcome BuildRun::Fail(std::string_view text, BuildOutcome outcome) {
  busy_.reset();
  ctx_.Progress().Close();
  prompter_.Show(Caption::Error, std::string(text));
  return outcome;
}

}  // namespace

int64_t TrackEstimateSectors(uint64_t size, bool is_48k, bool template_used, int64_t b) {
  double bytes = static_cast<double>(size & 0xFFFFFFFFu);
  double factor;
  if (template_used && b > 0) {
    factor = 8388608.0 / static_cast<double>(b);
    if (!is_48k) factor *= 1.08843537414966;
  } else {
    factor = is_48k ? 1.03478 : 1.12629;
  }
  return static_cast<int64_t>(bytes * factor * (1.0 / 2048.0));
}

BuildOutcome BuildRun::Run(const std::string& template_text, const std::string& output_text) {
  AuthoringSettings& s = ctx_.authoring;
  Project& project = ctx_.project;
  const bool smp = s.SmpEnable == 1;

  // The template path, whole: a path cut short would name another file. One too long
  // for the platform names no file at all.
  if (smp) {
    project.TemplatePath = template_text;
    if (!platform::IsFullPath(project.TemplatePath))
      return Stop(text::Text(Msg::TemplateNotFullPath, lang_));
    if (!platform::AnyMatch(project.TemplatePath))
      return Stop(text::Text(Msg::TemplateMissing, lang_));
  }
  // The output folder as typed, whole, with its trailing slash.
  std::string folder = platform::EnsureTrailingSlash(output_text);

  // The titles.
  switch (FormTitles(project, ctx_.build.titles)) {
    case TitleFormResult::TooManyTitles:
      return Stop(text::Text(Msg::TooManyTitles, lang_));
    case TitleFormResult::TooManyTracks:
      return Stop(text::Text(Msg::TooManyTracks, lang_));
    case TitleFormResult::NoTracks:
      return Stop(text::Text(Msg::NoWaveFiles, lang_));
    case TitleFormResult::Ok:
      break;
  }

  // The output folder, created when missing.
  if (!platform::IsFullPath(folder)) return Stop(text::Text(Msg::OutputNotFullPath, lang_));
  if (!platform::EnsureFolder(folder)) return Stop(text::Text(Msg::OutputCannotCreate, lang_));
  project.OutputFolder = platform::EnsureTrailingSlash(folder);
  // A second build or an extraction into the same folder would delete or overwrite this
  // one's files and leave VOBs of one under the IFOs of the other.
  if (output_lock_.Lock(project.OutputFolder) == platform::FolderLock::Result::Busy)
    return Stop(text::Text(Msg::OutputFolderBusy, lang_));

  // The template must not lie in the output folder, whose *.VOB files are about
  // to be deleted. The names are compared as they are (folder names differing in case
  // are different folders here); the folders themselves too, so that no other spelling
  // of the same folder ("./", "..", a link) lets it through; and the template file itself,
  // which a link or a hard link can put among the entries to be deleted.
  if (smp) {
    std::string dir = platform::EnsureTrailingSlash(platform::DirName(project.TemplatePath));
    if (dir == project.OutputFolder || platform::SameFolder(dir, project.OutputFolder) ||
        IsOldOutputOf(project.TemplatePath, project.OutputFolder))
      return Stop(text::Text(Msg::TemplateFolderIsOutput, lang_));
  }

  // Earlier output.
  if (PrepareOutputFolder(project.OutputFolder, prompter_) == Prepare::Stop)
    return BuildOutcome::Stopped;

  // From here on the progress window is open.
  ctx_.Progress().Open(std::string(text::Text(Msg::ProgressBuilding, lang_)));
  ctx_.build.EstimatedSectors = 0;
  ctx_.build.DoneSectors = 0;

  // The template probe, before its byte count enters the estimate.
  ctx_.template_info = vob::TemplateInfo{};
  if (smp) {
    int r = vob::ProbeTemplate(ctx_.io, project.TemplatePath, ctx_.template_info);
    if (r != 0) return Fail(text::TemplateProbeMessage(r, lang_));
  }
  template_bytes_ = smp ? ctx_.template_info.ByteCount : 0;

  // The size estimate.
  std::string failure;
  if (EstimateAndCheckTracks(&failure) != 0) return Fail(failure);

  // Beyond a single-layer disc.
  if (ctx_.build.EstimatedSectors > kSingleLayerSectors &&
      !prompter_.Ask(std::string(text::Text(Msg::SingleLayerQuestion, lang_)))) {
    ctx_.Progress().Close();
    return BuildOutcome::Stopped;
  }

  // One chapter per track; the build proper starts.
  for (int t = 0; t < kTitleSlots; ++t)
    ctx_.build.titles.DC_ChapterNum[t] = ctx_.build.titles.DC_ListNum[t];
  busy_.emplace(ctx_);
  ctx_.CancelRequested = 0;

  // The caption source, whose canvas starts with the font the caption files left
  // current; the canvas and its fonts are made only once a page is drawn.
  subtitle::CaptionPacks caption_packs(ctx_.io, s, project.SRC_SrcFName, ctx_.caption_state);

  // Every caption file is checked before any VOB file exists.
  std::string caption_error;
  if (subtitle::CheckAllCaptions(ctx_.io, s, project, ctx_.build.titles,
                                 ctx_.build.cursor.TrackIndex, ctx_.caption_state,
                                 caption_error) != 0)
    return Fail(subtitle::CaptionErrorMessage(ctx_.caption_state.error, lang_));
  ctx_.build.cursor.TrackIndex = 0;

  // Title by title.
  for (int t = 0; t < ctx_.build.titles.DC_TitleNum; ++t) {
    ctx_.Progress().Stage(t, ctx_.build.titles.DC_TitleNum, platform::Phase::Multiplex);
    int r = RunTitle(t, caption_packs);
    if (r == kTitleVobCannotCreate) return Fail(text::Text(Msg::VobCannotCreate, lang_));
    if (r == kTitleInfoFailed) return Fail(text::Text(Msg::VtsInfoCannotCreate, lang_));
    if (r == kTitlePointersFailed) return Fail(text::Text(Msg::VobuPointerFailed, lang_));
    if (r == ToInt(Code::CaptionInvalid) || r == ToInt(Code::CaptionTooLarge))
      return Fail(caption_packs.Message(static_cast<Code>(r), lang_));
    if (r != 0) return FailCode(r);
  }

  // The video manager, once every title set is on disk; without automatic play its
  // first-play still before it.
  static_assert(vob::kFirstPlayStillSectors == ifo::kFirstPlayStillSectors);
  if (s.DC_FirstPlayPgc != 1 && !vob::WriteFirstPlayStill(ctx_.io, project.OutputFolder))
    return Fail(text::Text(Msg::VideoTsCannotCreate));
  if (ifo::WriteVideoManagerInfo(ctx_.io, project.OutputFolder, s, ctx_.build.titles,
                                 ctx_.build.layouts) != 0)
    return Fail(text::Text(Msg::VideoTsCannotCreate, lang_));

  // Success.
  busy_.reset();
  ctx_.Progress().Close();
  prompter_.Show(Caption::Info, std::string(text::Text(Msg::Finished, lang_)));
  WriteDebugDump(ctx_);
  return BuildOutcome::Done;
}

bool GaplessTitleFits(uint64_t bytes_48k, uint64_t bytes_441k, int exe_data_enable) {
  // bytes_441k × 48000 / 44100 is their size at 48 kHz; both sides times 441.
  return 441 * bytes_48k + 480 * bytes_441k <= 441 * audio::WaveSizeLimit(true, exe_data_enable);
}

int BuildRun::EstimateAndCheckTracks(std::string* failure) {
  const bool smp = ctx_.authoring.SmpEnable == 1;
  // With a template the template's own timing is copied track by track: no gapless title.
  const bool gapless = ctx_.authoring.Gapless && !smp;
  int n = 0;
  for (int t = 0; t < ctx_.build.titles.DC_TitleNum; ++t) {
    int64_t title_sum = 0;
    uint64_t bytes_48k = 0, bytes_441k = 0;
    for (int i = 0; i < ctx_.build.titles.DC_ListNum[t]; ++i, ++n) {
      const std::string& path = ctx_.project.SRC_SrcFName[n];
      uint64_t size = platform::FileSize(path).value_or(0);
      audio::ImportProbe imported;
      int code =
          audio::CheckTrack(ctx_.io, ctx_.ExeDataEnable(), ctx_.authoring.Import, path, &imported);
      // An imported track is estimated by its 48 kHz copy.
      if (imported.code == audio::kWave48) size = imported.copy_bytes;
      if (code != audio::kWave441 && code != audio::kWave48) {
        *failure = text::Fill(text::Text(Msg::TrackUnusable, lang_), {path});
        return 1;
      }
      int64_t sectors = TrackEstimateSectors(size, code == audio::kWave48, smp, template_bytes_);
      ctx_.build.EstimatedSectors += sectors;
      title_sum += sectors;
      if (title_sum > kTitleSectorLimit) {
        *failure = text::Text(Msg::TitleOver9Gb, lang_);
        return 1;
      }
      if (ctx_.build.EstimatedSectors > kVolumeSectorLimit) {
        *failure = text::Text(Msg::OutputTooLarge, lang_);
        return 1;
      }
      (code == audio::kWave48 ? bytes_48k : bytes_441k) += size;
      if (gapless && !GaplessTitleFits(bytes_48k, bytes_441k, ctx_.ExeDataEnable())) {
        *failure = text::Text(
            ctx_.ExeDataEnable() == 1 ? Msg::GaplessTitleTooLong180 : Msg::GaplessTitleTooLong20,
            lang_);
        return 1;
      }
    }
  }
  return 0;
}

// One title set; 0, a multiplexer code, or one of the title-set failures.
int BuildRun::RunTitle(int t, vob::CaptionSource& captions) {
  int r = WriteTitleVobs(ctx_, t, captions);
  return r != 0 ? r : FinishTitleSet(ctx_, t);
}

int WriteTitleVobs(Context& ctx, int t, vob::CaptionSource& captions) {
  ctx.build.layouts[t].Clear();
  ctx.build.vobu.Clear();
  ctx.build.tmap.Clear();
  ctx.build.cursor.StartTitle();

  vob::VobWriter& writer = ctx.vob_writer;
  if (writer.Start(ctx.io, ctx.project.OutputFolder, t + 1) != vob::kVobOk)
    return kTitleVobCannotCreate;

  const vob::TitleJob job = ctx.title_job();
  ctx.build.VobuPointersFinal = false;
  const Code r = ctx.authoring.SmpEnable == 1 ? vob::MuxTitleFromTemplate(job, t, captions)
                                              : vob::MuxTitle(job, t, captions);
  if (r != Code::Ok) {
    writer.Abandon();
    return ToInt(r);
  }
  return ToInt(writer.Finish());
}

int WriteTitleSetInfo(Context& ctx, int t, const ifo::PictureSize& picture) {
  TitleLayout& layout = ctx.build.layouts[static_cast<size_t>(t)];
  const ifo::TitleSetPlan plan =
      ifo::BuildTitleSetInfo(ctx.authoring, layout, ctx.build.vobu, ctx.build.tmap,
                             t == ctx.build.titles.DC_TitleNum - 1, picture);
  ctx.build.titles.DC_ChapterNum[static_cast<size_t>(t)] = plan.chapters;
  layout.VtsInfoBlockLen = plan.info_sectors;
  return ifo::WriteTitleSetInfo(ctx.io, ctx.project.OutputFolder, t, plan);
}

int FinishTitleSet(Context& ctx, int t) {
  TitleLayout& layout = ctx.build.layouts[t];
  const int sectors = ctx.vob_writer.sector();
  vob::CloseOpenCell(layout, ctx.build.cursor, sectors - 1);
  layout.cells[layout.PrgNum].StartIndex = sectors;

  ifo::ComputeCellTimes(layout);
  ifo::PictureSize picture;
  if (ctx.authoring.SmpEnable == 1) {
    picture.width = ctx.template_info.TemplateWidth;
    picture.height = ctx.template_info.TemplateHeight;
  }
  if (WriteTitleSetInfo(ctx, t, picture) != ifo::kIfoOk) return kTitleInfoFailed;

  if (ctx.authoring.DC_VobuPointer == 1 && !ctx.build.VobuPointersFinal) {
    ctx.Progress().Stage(t, ctx.build.titles.DC_TitleNum, platform::Phase::VobuPointers);
    ctx.Progress().SetCaption(std::string(text::Text(Msg::ProgressVobuPointers, ctx.language)));
    int v = vob::UpdateVobuPointers(ctx.job(), ctx.build.vobu, ctx.project.OutputFolder,
                                    ctx.vob_writer.max_file_sectors(), t);
    ctx.Progress().SetCaption(std::string(text::Text(Msg::ProgressBuilding, ctx.language)));
    if (v == vob::kPointersCancelled) return ToInt(Code::Cancelled);
    if (v != 0) return kTitlePointersFailed;
  }
  return 0;
}

double BuildReport::total_bytes() const {
  double total = 0;
  for (const TitleReport& t : titles) total += t.size_bytes;
  return total;
}

BuildReport Author(Context& ctx, const AuthorRequest& request, platform::Prompter& prompter,
                   platform::Progress& progress) {
  BuildReport report;
  if (ctx.Busy == 1) {
    report.outcome = BuildOutcome::Ignored;
    return report;
  }
  platform::Progress* before = ctx.progress;
  ctx.progress = &progress;
  report.outcome = BuildRun(ctx, prompter).Run(request.template_text, request.output_text);
  ctx.progress = before;
  if (report.outcome == BuildOutcome::Done) {
    report.output_folder = ctx.project.OutputFolder;
    size_t track = 0;
    for (int t = 0; t < ctx.build.titles.DC_TitleNum; ++t) {
      const TitleLayout& l = ctx.build.layout(t);
      TitleReport r;
      r.chapters = ctx.build.titles.DC_ChapterNum[static_cast<size_t>(t)];
      r.total_time = l.TotalTime;
      r.size_bytes = l.TotalSize;
      // A chapter is the run of cells from one that starts a chapter to the next.
      int64_t at_ms = 0;
      for (int c = 0; c < l.PrgNum && c < kMaxCellsPerTitle; ++c) {
        const CellTime& d = l.cells[static_cast<size_t>(c)].Time;
        const int64_t ms = ((d.hours * 60LL + d.minutes) * 60 + d.seconds) * 1000 + d.milliseconds;
        if (l.cells[static_cast<size_t>(c)].PrgChapterFlg == 1 || r.chapter_times.empty())
          r.chapter_times.push_back({at_ms, 0});
        r.chapter_times.back().duration_ms += ms;
        at_ms += ms;
      }
      const int count = ctx.build.titles.DC_ListNum[static_cast<size_t>(t)];
      for (int k = 0; k < count && track < ctx.project.SRC_SrcFName.size(); ++k)
        r.tracks.push_back(ctx.project.SRC_SrcFName[track++]);
      report.titles.push_back(std::move(r));
    }
  }
  return report;
}

}  // namespace brisalto::app
