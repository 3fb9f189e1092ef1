// The one object that holds the program's state: project, settings, the results of the
// last build, caches, the cancel and busy flags. The session owns it; the layers below
// get only the slices they use (title_job, converter, job).
#pragma once

#include <atomic>
#include <string>

#include "audio/rate_conv_state.h"
#include "audio/resample.h"
#include "extract/engine.h"
#include "platform/file.h"
#include "platform/job.h"
#include "platform/progress.h"
#include "project/build_state.h"
#include "project/extraction_settings.h"
#include "project/project.h"
#include "project/settings.h"
#include "subtitle/captions.h"
#include "text/language.h"
#include "vob/schedule_data.h"
#include "vob/template_info.h"
#include "vob/title_job.h"
#include "vob/vob_writer.h"

namespace brisalto {

struct Context {
  platform::Io io;
  Project project;
  AuthoringSettings authoring;
  ExtractionSettings extraction;
  std::string InputFolder;  // the input-file browser's folder

  BuildState build;
  // The VOB files of the title set being written, and the multiplexers' working buffers
  // kept from one title and build to the next.
  vob::VobWriter vob_writer;
  vob::MuxScratch mux_scratch;
  // The extraction engine's buffers, kept from one extraction to the next.
  extract::ExtractScratch extract_scratch;
  // The still pictures beside the tracks of the build in progress (none: the black still).
  vob::TrackPictures pictures;
  // The caption font and pages; the font the caption files set stays current for the
  // next build, as the caption canvas is made with it.
  subtitle::CaptionState caption_state;
  vob::TemplateInfo template_info;  // from the template probe of this build

  std::atomic<int> CancelRequested{0};
  // 1 while a build or an extraction runs; set and cleared only by a BusyGuard.
  int Busy = 0;

  vob::ScheduleData schedule;
  // The schedule of titles in another LPCM format, made for the first build that needs it
  // (as far as that build needs, within the reach of `schedule`) and kept while the
  // format and reach stay and it is long enough.
  vob::ScheduleData format_schedule;
  LpcmFormat format_schedule_format{};
  // The stream bytes that schedule covers, and what the build at hand needs of it (its
  // longest track, or gapless title, in the format; 0: the whole reach).
  uint64_t format_schedule_bytes = 0;
  uint64_t format_schedule_need = 0;
  audio::RateConvState rate_conv;
  // Converter threads of a build's 48 kHz copies: 0 one per usable core, 1 none (every
  // copy made in the multiplexer's thread when its track comes).
  int conversion_workers = 0;

  // The language of the run's texts where no prompter is at hand (the progress captions,
  // the probe's refusals); the front end sets it with the one it gives its prompter.
  text::Language language = text::Language::Japanese;

  int ExeDataEnable() const { return schedule.ExeDataEnable; }

  // The slices handed down, with the progress window of the running job.
  platform::Job job(platform::Progress& progress) { return {io, progress, CancelRequested}; }
  audio::RateConverter converter(platform::Progress& progress) {
    return {job(progress), rate_conv, authoring.RateConvType, ExeDataEnable()};
  }
  vob::TitleJob title_job(platform::Progress& progress) {
    return {authoring,           project,  schedule, build, vob_writer, mux_scratch,
            converter(progress), &pictures};
  }
  extract::ExtractJob extract_job(platform::Prompter& prompter, platform::Progress& progress) {
    return {converter(progress),     prompter,        extraction, project.ProgramFolder,
            extract::kMaxTrackBytes, &extract_scratch};
  }
  // The same for work that shows no progress (tools and tests).
  platform::Job job() { return job(silent_progress_); }
  audio::RateConverter converter() { return converter(silent_progress_); }
  vob::TitleJob title_job() { return title_job(silent_progress_); }
  extract::ExtractJob extract_job(platform::Prompter& prompter) {
    return extract_job(prompter, silent_progress_);
  }

 private:
  platform::NullProgress silent_progress_;
};

// Busy for as long as it lives: every editing command, a second build and an extraction
// are refused meanwhile. Cleared on every way out of the job.
class BusyGuard {
 public:
  explicit BusyGuard(Context& ctx) : ctx_(ctx) { ctx_.Busy = 1; }
  ~BusyGuard() { ctx_.Busy = 0; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  Context& ctx_;
};

}  // namespace brisalto
