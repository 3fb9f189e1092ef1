// The one object that holds the program's state: project, settings, the per-title
// results of a build, the output cursor, counters and flags. Every operation gets it
// by reference; nothing here is global.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/rate_conv_state.h"
#include "extract/extraction_settings.h"
#include "platform/file.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "project/model.h"
#include "project/settings.h"
#include "subtitle/captions.h"
#include "vob/schedule_data.h"
#include "vob/template_info.h"

namespace brisalto {

struct Context {
  platform::Io io;
  Project project;
  AuthoringSettings authoring;
  ExtractionSettings extraction;
  std::string InputFolder;  // the input-file browser's folder

  TitleCounts titles;
  std::vector<TitleLayout> layouts = std::vector<TitleLayout>(kTitleSlots);
  VobuTable vobu;
  TimeMap tmap;
  MuxCursor cursor;
  // The caption font and pages; the font the caption files set stays current for the
  // next build, as the caption canvas is made with it.
  subtitle::CaptionState caption_state;
  vob::TemplateInfo template_info;  // from the template probe of this build

  int64_t EstimatedSectors = 0;
  int64_t DoneSectors = 0;
  std::atomic<int> CancelRequested{0};
  int Busy = 0;

  vob::ScheduleData schedule;
  audio::RateConvState rate_conv;

  // Where messages, questions and progress go; the caller owns them.
  platform::Prompter* prompter = nullptr;
  platform::Progress* progress = nullptr;

  int ExeDataEnable() const { return schedule.ExeDataEnable; }
  // The progress window, or a silent one when none was given.
  platform::Progress& Progress();

 private:
  platform::NullProgress null_progress_;
};

}  // namespace brisalto
