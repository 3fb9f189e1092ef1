#include "app/author.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "app/debug_dump.h"
#include "app/output_folder.h"
#include "app/track_pictures.h"
#include "audio/conversion_pool.h"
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
#include "vob/schedule_gen.h"
#include "vob/template_mux.h"
#include "vob/template_probe.h"
#include "vob/vobu_pointers.h"

namespace brisalto::app {

using platform::Caption;
using text::Msg;

namespace {

class BuildRun {
 public:
  BuildRun(Context& ctx, platform::Prompter& prompter, platform::Progress& progress)
      : ctx_(ctx), prompter_(prompter), progress_(progress) {}
  BuildOutcome Run();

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
  // Adds a track's estimate to its title's and the volume's; false, with the message,
  // once either passes its limit.
  bool AddEstimate(int64_t sectors, int64_t& title_sum, std::string* failure);
  TitleResult RunTitle(int t, vob::CaptionSource& captions);
  // The converter threads for the build's 44.1 kHz and imported tracks, when there are
  // cores to run them on and copies enough to share out.
  void StartConversions();
  // The message and outcome of a title set that failed.
  BuildOutcome FailTitle(const TitleResult& r, const subtitle::CaptionPacks& captions);

  Context& ctx_;
  platform::Prompter& prompter_;
  platform::Progress& progress_;
  const text::Language lang_ = prompter_.language();
  int64_t template_bytes_ = 0;
  // Busy from the start of the build proper until its final message, which the user
  // reads with the window free again.
  std::optional<BusyGuard> busy_;
  // The output folder to this build alone from its preparation to the last file.
  platform::FolderLock output_lock_;
  // One line per track whose file ends before its header's data: built from what is
  // there, and said in the final message.
  std::vector<std::string> warnings_;
  // The tracks the build makes 48 kHz copies of, in order, and the threads making them
  // ahead of the multiplexer. The threads stop and every copy not yet used goes before
  // the build's last message, whatever way the build ends.
  std::vector<audio::PlannedCopy> copies_;
  std::unique_ptr<audio::ConversionPool> pool_;
  // The disc menu of the build, when asked for.
  std::optional<DiscMenu> menu_;
};

BuildOutcome BuildRun::Fail(std::string_view text, BuildOutcome outcome) {
  pool_.reset();
  busy_.reset();
  progress_.Close();
  prompter_.Show(Caption::Error, std::string(text));
  return outcome;
}

BuildOutcome BuildRun::FailTitle(const TitleResult& r, const subtitle::CaptionPacks& captions) {
  switch (r.failure) {
    case TitleFailure::VobCannotCreate:
      return Fail(text::Text(Msg::VobCannotCreate, lang_));
    case TitleFailure::InfoCannotCreate:
      return Fail(text::Text(Msg::VtsInfoCannotCreate, lang_));
    case TitleFailure::PointersFailed:
      return Fail(text::Text(Msg::VobuPointerFailed, lang_));
    case TitleFailure::MenuCannotCreate:
      return Fail(text::Fill(text::Text(Msg::MenuCannotMake, lang_),
                             {menu_ ? menu_->last_error() : std::string()}));
    case TitleFailure::None:
    case TitleFailure::Coded:
      break;
  }
  if (r.code == Code::CaptionInvalid || r.code == Code::CaptionTooLarge)
    return Fail(captions.Message(r.code, lang_));
  return FailCode(ToInt(r.code));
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

int64_t FormatEstimateSectors(uint64_t stream_bytes, const LpcmFormat& format) {
  // One audio pack per PayloadBytes(), a NAV pack per VOBU (26 frames of 1/29.97 s).
  const double packs = static_cast<double>(stream_bytes) / format.PayloadBytes();
  const double seconds =
      static_cast<double>(stream_bytes) / static_cast<double>(format.BytesPerSecond());
  return static_cast<int64_t>(packs + seconds * 30000.0 / 1001.0 / 26.0 + 4.0);
}

const vob::ScheduleData& ScheduleForTitles(Context& ctx) {
  const LpcmFormat f = ctx.authoring.Format();
  if (f.IsDefault()) return ctx.schedule;
  vob::ScheduleData& s = ctx.format_schedule;
  const vob::ScheduleExtent& reach =
      ctx.ExeDataEnable() == 1 ? vob::kExtendedSchedule : vob::kBuiltInSchedule;
  // Made only as far as the build needs it (a few seconds more, and one whole VOBU after
  // its last audio): a track walks the schedule from its start and stops at the VOBU after
  // its audio, so a longer schedule would give it the same packs.
  vob::ScheduleExtent extent = vob::ExtentInFormat(reach, f);
  const uint64_t need = ctx.format_schedule_need;
  if (need > 0 && need + 4 * f.BytesPerSecond() < reach.audio_bytes)
    extent = {need + 4 * f.BytesPerSecond(), vob::ScheduleEnd::OneVobuMore, f};
  if (s.bytes.empty() || ctx.format_schedule_format != f ||
      s.ExeDataEnable != ctx.schedule.ExeDataEnable || ctx.format_schedule_bytes < need ||
      (need == 0 && ctx.format_schedule_bytes < reach.audio_bytes)) {
    s = vob::ScheduleData{};
    s.bytes = vob::GenerateSchedule(extent);
    s.ExeDataEnable = ctx.schedule.ExeDataEnable;
    s.generated = true;
    ctx.format_schedule_format = f;
    ctx.format_schedule_bytes = extent.audio_bytes;
  }
  return s;
}

std::vector<subtitle::CaptionPacks::TrackExtra> CaptionExtras(const AuthoringSettings& s,
                                                              const Project& project,
                                                              const TitleCounts& titles) {
  std::vector<subtitle::CaptionPacks::TrackExtra> out;
  for (int t = 0; t < titles.DC_TitleNum && t < kTitleSlots; ++t)
    for (int k = 0; k < titles.DC_ListNum[static_cast<size_t>(t)]; ++k) {
      const size_t n = out.size();
      if (n >= project.SRC_SrcFName.size()) return out;
      subtitle::CaptionPacks::TrackExtra e;
      e.part = !project.Span(n).Whole();
      if (s.NowPlaying)
        e.now_playing = subtitle::NowPlayingLabel(k + 1, project.Names(n), project.SRC_SrcFName[n]);
      out.push_back(std::move(e));
    }
  return out;
}

BuildOutcome BuildRun::Run() {
  AuthoringSettings& s = ctx_.authoring;
  Project& project = ctx_.project;
  const bool smp = s.SmpEnable == 1;

  // The template path, whole: a path cut short would name another file. One too long
  // for the platform names no file at all.
  if (smp) {
    if (!platform::IsFullPath(project.TemplatePath))
      return Stop(text::Text(Msg::TemplateNotFullPath, lang_));
    if (!platform::AnyMatch(project.TemplatePath))
      return Stop(text::Text(Msg::TemplateMissing, lang_));
  }
  // The output folder as typed, whole, with its trailing slash.
  std::string folder = platform::EnsureTrailingSlash(project.OutputFolder);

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

  // Another LPCM format is made only along the schedule generated for it: a template's
  // audio is 16-bit 48 kHz.
  if (const LpcmFormat f = s.Format(); !f.IsDefault() && smp)
    return Stop(text::Fill(text::Text(Msg::TemplateNotLpcmFormat, lang_), {f.Name()}));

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

  // Nor may a track be among them, under any name: it would be gone before it is read.
  if (const std::string taken = InputAmongOldOutput(project.SRC_SrcFName, project.OutputFolder);
      !taken.empty())
    return Stop(text::Fill(text::Text(Msg::InputIsOldOutput, lang_), {taken}));

  // Earlier output.
  if (PrepareOutputFolder(project.OutputFolder, prompter_) == Prepare::Stop)
    return BuildOutcome::Stopped;

  // From here on the progress window is open.
  progress_.Open(std::string(text::Text(Msg::ProgressBuilding, lang_)));
  ctx_.build.EstimatedSectors = 0;
  ctx_.build.DoneSectors = 0;

  // The template probe, before its byte count enters the estimate.
  ctx_.template_info = vob::TemplateInfo{};
  if (smp) {
    const vob::ProbeResult r =
        vob::ProbeTemplate(ctx_.io, project.TemplatePath, ctx_.template_info);
    if (r != vob::ProbeResult::Ok)
      return Fail(text::TemplateProbeMessage(static_cast<int>(r), lang_));
  }
  template_bytes_ = smp ? ctx_.template_info.ByteCount : 0;

  // The size estimate.
  std::string failure;
  if (EstimateAndCheckTracks(&failure) != 0) return Fail(failure);

  // Beyond a single-layer disc.
  if (ctx_.build.EstimatedSectors > kSingleLayerSectors &&
      !prompter_.Ask(std::string(text::Text(Msg::SingleLayerQuestion, lang_)))) {
    progress_.Close();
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
  caption_packs.SetTrackExtras(CaptionExtras(s, project, ctx_.build.titles));

  // Every caption file is checked before any VOB file exists.
  std::string caption_error;
  if (subtitle::CheckAllCaptions(ctx_.io, s, project, ctx_.build.titles,
                                 ctx_.build.cursor.TrackIndex, ctx_.caption_state, lang_,
                                 caption_error) != 0)
    return Fail(caption_error);
  ctx_.build.cursor.TrackIndex = 0;

  // The tracks' pictures, each found and encoded before any VOB file exists.
  ctx_.pictures.packs.clear();
  if (!smp) {
    PicturesPrepared pictures = PrepareTrackPictures(s, project, ctx_.pictures, lang_);
    if (!pictures.refusal.empty()) return Fail(pictures.refusal);
    for (std::string& w : pictures.warnings) warnings_.push_back(std::move(w));
  }

  // The disc menu needs the fonts and FFmpeg's libraries: said before any VOB file exists.
  menu_.reset();
  if (s.Menu) {
    menu_.emplace(s, project, lang_);
    if (!menu_->Ready())
      return Fail(text::Fill(text::Text(Msg::MenuCannotMake, lang_),
                             {text::Text(Msg::MenuNoLibraries, lang_)}));
  }

  // Title by title; the copies of converted tracks are made ahead from the first on.
  for (int t = 0; t < ctx_.build.titles.DC_TitleNum; ++t) {
    progress_.Stage(t, ctx_.build.titles.DC_TitleNum, platform::Phase::Multiplex);
    if (t == 0) StartConversions();
    if (const TitleResult r = RunTitle(t, caption_packs); !r.ok())
      return FailTitle(r, caption_packs);
  }

  // The video manager, once every title set is on disk; without automatic play its
  // first-play still before it.
  // With a disc menu VIDEO_TS.VOB holds the title menu's pages instead.
  static_assert(vob::kFirstPlayStillSectors == ifo::kFirstPlayStillSectors);
  ifo::MenuPages title_menu;
  if (menu_) {
    const std::string why = menu_->WriteTitleMenu(ctx_.io, project.OutputFolder, ctx_.build.titles,
                                                  ctx_.build.layouts, title_menu);
    if (!why.empty()) return Fail(text::Fill(text::Text(Msg::MenuCannotMake, lang_), {why}));
  } else if (s.DC_FirstPlayPgc != 1 && !vob::WriteFirstPlayStill(ctx_.io, project.OutputFolder)) {
    return Fail(text::Text(Msg::VideoTsCannotCreate, lang_));
  }
  if (ifo::WriteVideoManagerInfo(ctx_.io, project.OutputFolder, s, ctx_.build.titles,
                                 ctx_.build.layouts,
                                 menu_ ? &title_menu : nullptr) != ifo::InfoWrite::Ok)
    return Fail(text::Text(Msg::VideoTsCannotCreate, lang_));

  // Lyrics the tracks ended before.
  for (std::string& w : caption_packs.UnshownLyricsWarnings(lang_))
    warnings_.push_back(std::move(w));

  // Success.
  pool_.reset();
  busy_.reset();
  progress_.Close();
  std::string finished(text::Text(Msg::Finished, lang_));
  for (const std::string& w : warnings_) (finished += '\n') += w;
  prompter_.Show(Caption::Info, finished);
  WriteDebugDump(ctx_);
  return BuildOutcome::Done;
}

std::string GaplessTooLongText(const LpcmFormat& format, int exe_data_enable, text::Language lang) {
  if (format.IsDefault())
    return std::string(text::Text(
        exe_data_enable == 1 ? Msg::GaplessTitleTooLong180 : Msg::GaplessTitleTooLong20, lang));
  return text::Fill(
      text::Text(Msg::GaplessTitleTooLongFormat, lang),
      {format.Name(), text::LengthText(audio::FormatLengthLimit(format, exe_data_enable), lang)});
}

bool FormatTitle::Add(const std::string& path, const audio::FormatProbe& p,
                      const LpcmFormat& format, int exe_data_enable, text::Language lang) {
  // One stream through one converter: one source rate for all the title's tracks.
  if (rate != 0 && p.rate != rate) {
    refusal = text::Fill(text::Text(Msg::GaplessMixedRates, lang),
                         {path, std::to_string(p.rate), std::to_string(rate)});
    return false;
  }
  rate = p.rate;
  frames += p.frames;
  if (Bytes(format) > audio::WaveSizeLimit(true, exe_data_enable)) {
    refusal = GaplessTooLongText(format, exe_data_enable, lang);
    return false;
  }
  return true;
}

uint64_t FormatTitle::Bytes(const LpcmFormat& format) const {
  return format.StreamBytes(audio::FramesAtRate(static_cast<int64_t>(frames), rate, format.rate));
}

bool GaplessTitleFits(uint64_t bytes_48k, uint64_t bytes_441k, int exe_data_enable) {
  // bytes_441k × 48000 / 44100 is their size at 48 kHz; both sides times 441.
  return 441 * bytes_48k + 480 * bytes_441k <= 441 * audio::WaveSizeLimit(true, exe_data_enable);
}

bool BuildRun::AddEstimate(int64_t sectors, int64_t& title_sum, std::string* failure) {
  ctx_.build.EstimatedSectors += sectors;
  title_sum += sectors;
  if (title_sum > kTitleSectorLimit) {
    *failure = text::Text(Msg::TitleOver9Gb, lang_);
    return false;
  }
  if (ctx_.build.EstimatedSectors > kVolumeSectorLimit) {
    *failure = text::Text(Msg::OutputTooLarge, lang_);
    return false;
  }
  return true;
}

int BuildRun::EstimateAndCheckTracks(std::string* failure) {
  const bool smp = ctx_.authoring.SmpEnable == 1;
  ctx_.format_schedule_need = 0;
  // With a template the template's own timing is copied track by track: no gapless title.
  const bool gapless = ctx_.authoring.Gapless && !smp;
  int n = 0;
  for (int t = 0; t < ctx_.build.titles.DC_TitleNum; ++t) {
    int64_t title_sum = 0;
    uint64_t bytes_48k = 0, bytes_441k = 0;
    int title_rate = 0;
    FormatTitle format_title;
    for (int i = 0; i < ctx_.build.titles.DC_ListNum[t]; ++i, ++n) {
      const std::string& path = ctx_.project.SRC_SrcFName[n];
      const TrackSpan& span = ctx_.project.Span(static_cast<size_t>(n));
      if (const LpcmFormat f = ctx_.authoring.Format(); !f.IsDefault()) {
        // Every form libsndfile reads, estimated by its stream in the title's format.
        const audio::FormatProbe p =
            audio::ProbeInFormat(ctx_.io, ctx_.ExeDataEnable(), path, f, span);
        if (p.code != audio::kWave48) {
          *failure = text::Fill(text::Text(Msg::TrackUnusable, lang_), {path});
          return 1;
        }
        const int64_t sectors = FormatEstimateSectors(p.data_bytes, f);
        if (!AddEstimate(sectors, title_sum, failure)) return 1;
        if (gapless && !format_title.Add(path, p, f, ctx_.ExeDataEnable(), lang_)) {
          *failure = format_title.refusal;
          return 1;
        }
        ctx_.format_schedule_need =
            std::max(ctx_.format_schedule_need, gapless ? format_title.Bytes(f) : p.data_bytes);
        continue;
      }
      uint64_t size = platform::FileSize(path).value_or(0);
      audio::ImportProbe imported;
      int code = audio::CheckTrack(ctx_.io, ctx_.ExeDataEnable(), ctx_.authoring.Import, path,
                                   &imported, span);
      // An imported track is estimated by its 48 kHz copy.
      if (imported.code == audio::kWave48) {
        size = imported.copy_bytes;
      } else if (code == audio::kWave441 || code == audio::kWave48) {
        // A file cut short is built from what is there, and said; the second look at
        // it must find it as the first did.
        std::string w;
        code = audio::ProbeCutShort(ctx_.io, ctx_.ExeDataEnable(), path, lang_, w);
        if (!w.empty()) warnings_.push_back(std::move(w));
      }
      if (code != audio::kWave441 && code != audio::kWave48) {
        *failure = text::Fill(text::Text(Msg::TrackUnusable, lang_), {path});
        return 1;
      }
      // A gapless title is one stream through one converter: one rate for all its tracks.
      const int rate = imported.code == audio::kWave48 ? imported.rate
                       : code == audio::kWave441       ? 44100
                                                       : 48000;
      if (gapless && title_rate != 0 && rate != title_rate) {
        *failure = text::Fill(text::Text(Msg::GaplessMixedRates, lang_),
                              {path, std::to_string(rate), std::to_string(title_rate)});
        return 1;
      }
      if (title_rate == 0) title_rate = rate;
      int64_t sectors = TrackEstimateSectors(size, code == audio::kWave48, smp, template_bytes_);
      if (!AddEstimate(sectors, title_sum, failure)) return 1;
      // A gapless title converts as one stream while it is multiplexed; a track of any
      // other title that is not 48 kHz 16-bit WAVE goes through a copy.
      if (!gapless && (code == audio::kWave441 || imported.code == audio::kWave48))
        copies_.push_back(
            {n, path,
             imported.code == audio::kWave48 ? imported.copy_bytes : size / 147 * 160 + 640, span,
             imported.code != audio::kWave48});
      (code == audio::kWave48 ? bytes_48k : bytes_441k) += size;
      if (gapless && !GaplessTitleFits(bytes_48k, bytes_441k, ctx_.ExeDataEnable())) {
        *failure = GaplessTooLongText({}, ctx_.ExeDataEnable(), lang_);
        return 1;
      }
    }
  }
  return 0;
}

void BuildRun::StartConversions() {
  // A fault planned in the file layer counts its calls in one order, on one thread.
  if (ctx_.io.FaultsPlanned()) return;
  const int workers = audio::ConversionWorkers(
      ctx_.conversion_workers, audio::ConversionJobs(copies_, ctx_.authoring.RateConvType));
  if (workers == 0) return;
  audio::PoolSettings p;
  p.type = ctx_.authoring.RateConvType;
  p.exe_data_enable = ctx_.ExeDataEnable();
  p.import = ctx_.authoring.Import;
  p.program_folder = ctx_.project.ProgramFolder;
  p.workers = workers;
  p.ahead = workers;
  p.ahead_bytes = audio::kCopiesAheadBytes;
  pool_ = std::make_unique<audio::ConversionPool>(std::move(p), std::move(copies_));
}

TitleResult BuildRun::RunTitle(int t, vob::CaptionSource& captions) {
  const TitleResult r = WriteTitleVobs(ctx_, t, captions, progress_, pool_.get());
  return r.ok() ? FinishTitleSet(ctx_, t, progress_, menu_ ? &*menu_ : nullptr) : r;
}

TitleResult WriteTitleVobs(Context& ctx, int t, vob::CaptionSource& captions,
                           platform::Progress& progress, audio::ConversionPool* ahead) {
  ctx.build.layouts[t].Clear();
  ctx.build.vobu.Clear();
  ctx.build.tmap.Clear();
  ctx.build.cursor.StartTitle();

  vob::VobWriter& writer = ctx.vob_writer;
  if (writer.Start(ctx.io, ctx.project.OutputFolder, t + 1) != vob::kVobOk)
    return TitleResult::Of(TitleFailure::VobCannotCreate);

  const vob::TitleJob job{ctx.authoring,  ctx.project,     ScheduleForTitles(ctx),  ctx.build,
                          ctx.vob_writer, ctx.mux_scratch, ctx.converter(progress), &ctx.pictures,
                          ahead};
  ctx.build.VobuPointersFinal = false;
  const Code r = ctx.authoring.SmpEnable == 1 ? vob::MuxTitleFromTemplate(job, t, captions)
                                              : vob::MuxTitle(job, t, captions);
  if (r != Code::Ok) {
    writer.Abandon();
    return TitleResult::Of(r);
  }
  return TitleResult::Of(writer.Finish());
}

ifo::InfoWrite WriteTitleSetInfo(Context& ctx, int t, const ifo::PictureSize& picture,
                                 const ifo::MenuPages* chapter_menu) {
  TitleLayout& layout = ctx.build.layouts[static_cast<size_t>(t)];
  const ifo::TitleSetPlan plan =
      ifo::BuildTitleSetInfo(ctx.authoring, layout, ctx.build.vobu, ctx.build.tmap,
                             t == ctx.build.titles.DC_TitleNum - 1, picture, chapter_menu);
  ctx.build.titles.DC_ChapterNum[static_cast<size_t>(t)] = plan.chapters;
  layout.VtsInfoBlockLen = plan.info_sectors;
  return ifo::WriteTitleSetInfo(ctx.io, ctx.project.OutputFolder, t, plan);
}

TitleResult FinishTitleSet(Context& ctx, int t, platform::Progress& progress, DiscMenu* menu) {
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
  // The chapter menu, drawn once the chapters' times are known.
  ifo::MenuPages chapter_menu;
  if (menu) {
    std::string why = menu->WriteChapterMenu(ctx.io, ctx.project.OutputFolder, ctx.build.titles,
                                             layout, t, chapter_menu);
    if (!why.empty()) {
      menu->set_last_error(std::move(why));
      return TitleResult::Of(TitleFailure::MenuCannotCreate);
    }
    layout.MenuSectors = static_cast<int>(chapter_menu.sectors.back());
  }
  if (WriteTitleSetInfo(ctx, t, picture, menu ? &chapter_menu : nullptr) != ifo::InfoWrite::Ok)
    return TitleResult::Of(TitleFailure::InfoCannotCreate);

  if (ctx.authoring.DC_VobuPointer == 1 && !ctx.build.VobuPointersFinal) {
    progress.Stage(t, ctx.build.titles.DC_TitleNum, platform::Phase::VobuPointers);
    progress.SetCaption(std::string(text::Text(Msg::ProgressVobuPointers, ctx.language)));
    const vob::PointersResult v =
        vob::UpdateVobuPointers(ctx.job(progress), ctx.build.vobu, ctx.project.OutputFolder,
                                ctx.vob_writer.max_file_sectors(), t);
    progress.SetCaption(std::string(text::Text(Msg::ProgressBuilding, ctx.language)));
    if (v == vob::PointersResult::Cancelled) return TitleResult::Of(Code::Cancelled);
    if (v != vob::PointersResult::Ok) return TitleResult::Of(TitleFailure::PointersFailed);
  }
  return {};
}

double BuildReport::total_bytes() const {
  double total = 0;
  for (const TitleReport& t : titles) total += t.size_bytes;
  return total;
}

BuildReport Author(Context& ctx, platform::Prompter& prompter, platform::Progress& progress) {
  BuildReport report;
  if (ctx.Busy == 1) {
    report.outcome = BuildOutcome::Ignored;
    return report;
  }
  // The now-playing pages are subpicture pages: the stored flag has them drawn with
  // subtitles off too, for this build only, as --now-playing gives them; the stored
  // subtitle choice stays as it was.
  const int caption_mode = ctx.authoring.CaptionMode;
  if (ctx.authoring.NowPlaying) ctx.authoring.CaptionMode = 1;
  report.outcome = BuildRun(ctx, prompter, progress).Run();
  ctx.authoring.CaptionMode = caption_mode;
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
      for (int k = 0; k < count && track < ctx.project.SRC_SrcFName.size(); ++k) {
        r.names.push_back(ctx.project.Names(track));
        r.tracks.push_back(ctx.project.SRC_SrcFName[track++]);
      }
      report.titles.push_back(std::move(r));
    }
  }
  return report;
}

}  // namespace brisalto::app
