// What the multiplexers read and fill while they write one title set: the settings and
// the project (read only), the schedule in use, the build state they fill (layout, VOBU
// table, time map, output cursor, sector counts), and the rate converter with the job it
// runs under (file layer, progress, cancel).
#pragma once

#include "audio/resample.h"
#include "audio/temp_wave.h"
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
  // What opening a track at 48 kHz needs of this title's build.
  audio::TrackOpening TrackOpening() const {
    return {conv,
            ExeDataEnable(),
            settings.Import,
            project.ProgramFolder,
            static_cast<uint64_t>(build.DoneSectors),
            static_cast<uint64_t>(build.EstimatedSectors)};
  }
};

}  // namespace brisalto::vob
