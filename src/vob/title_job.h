// What the multiplexers read and fill while they write one title set: the settings and
// the project (read only), the schedule in use, the build state they fill (layout, VOBU
// table, time map, where the title's walk stands, sector counts), the VOB writer they
// write through, their working buffers, and the rate converter with the job it runs under
// (file layer, progress, cancel).
#pragma once

#include <cstdint>
#include <vector>

#include "audio/conversion_pool.h"
#include "audio/resample.h"
#include "audio/temp_wave.h"
#include "platform/zeroed_allocator.h"
#include "project/build_state.h"
#include "project/project.h"
#include "project/settings.h"
#include "text/result_code.h"
#include "vob/pack.h"
#include "vob/schedule_data.h"
#include "vob/vob_writer.h"

namespace brisalto::vob {

// Result codes both multiplexers return besides the VOB writer's, those passed on from
// the WAVE probe (10–14), the rate converter (1–7) and the caption source (30, 40).
constexpr Code kMuxOk = Code::Ok;
constexpr Code kMuxTooManyCells = Code::TooManyCells;
constexpr Code kMuxTooManyVobus = Code::TooLarge;  // the VOBU table is full
constexpr Code kMuxCancelled = Code::Cancelled;

// The multiplexers' working buffers, sized on first use and kept from one title (and
// build) to the next: fresh megabytes for every title cost more than a short title's
// whole multiplex. Only the bytes a multiplexer has filled are ever looked at.
struct MuxScratch {
  // The template multiplexer's read window.
  std::vector<uint8_t> TemplateWindow;
  // The schedule multiplexer's audio chunk and buffered packs.
  platform::ZeroedTable<uint8_t> MuxInput, MuxOutput;
};

// The still pictures shown beside the tracks in place of the black one, by track index
// of the project: a picture's video packs (PicturePacks), or none for the black still.
struct TrackPictures {
  std::vector<std::vector<Pack>> packs;
  const std::vector<Pack>* For(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= packs.size()) return nullptr;
    const std::vector<Pack>& p = packs[static_cast<size_t>(track)];
    return p.empty() ? nullptr : &p;
  }
};

struct TitleJob {
  const AuthoringSettings& settings;
  const Project& project;
  const ScheduleData& schedule;
  BuildState& build;
  VobWriter& writer;
  MuxScratch& scratch;
  audio::RateConverter conv;
  // Pictures of the tracks; none: every track beside the black still.
  const TrackPictures* pictures = nullptr;
  // The 48 kHz copies made ahead on converter threads; none: each is made when its track
  // is opened.
  audio::ConversionPool* ahead = nullptr;

  const platform::Job& job() const { return conv.job; }
  platform::Io& io() const { return conv.job.io; }
  int ExeDataEnable() const { return schedule.ExeDataEnable; }
  // What opening the project's track `track` at 48 kHz needs of this title's build.
  audio::TrackOpening TrackOpening(int track) const {
    return {conv,
            ExeDataEnable(),
            settings.Import,
            project.ProgramFolder,
            static_cast<uint64_t>(build.DoneSectors),
            static_cast<uint64_t>(build.EstimatedSectors),
            ahead,
            track};
  }
};

}  // namespace brisalto::vob
