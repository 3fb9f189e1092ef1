// What the multiplexers read and fill while they write one title set: the settings and
// the project (read only), the schedule in use, the build state they fill (layout, VOBU
// table, time map, output cursor, sector counts), and the rate converter with the job it
// runs under (file layer, progress, cancel).
#pragma once

#include "audio/resample.h"
#include "project/build_state.h"
#include "project/project.h"
#include "project/settings.h"
#include "vob/schedule_data.h"

namespace brisalto::vob {

struct TitleJob {
  const AuthoringSettings& settings;
  const Project& project;
  const ScheduleData& schedule;
  BuildState& build;
  audio::RateConverter conv;

  const platform::Job& job() const { return conv.job; }
  platform::Io& io() const { return conv.job.io; }
  int ExeDataEnable() const { return schedule.ExeDataEnable; }
};

}  // namespace brisalto::vob
