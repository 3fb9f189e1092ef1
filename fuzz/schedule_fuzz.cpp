// The multiplex schedule from outside (what start-up takes from "BRISALTO.EXT"): the
// schedule reader walked alone, then short tracks multiplexed by it title by title as
// the build does, with the title-set files, the VOBU pointer update and the
// video-manager files after them.
// Option bytes: [0] bit 0 ExeDataEnable, bit 1 44.1 kHz tracks, bit 2 no VOBU pointer
// update, bits 3–4 DC_CellIdCnt (3: as 2, with gapless titles), bit 5 captions, bit 6 two
// tracks, bit 7 two titles;
// [1] track length in 1004-byte steps (the low four bits with 44.1 kHz tracks); [2] VOB file size
// limit in sectors (0: the normal one); [3] an I/O fault (0 none, else call b / 5 + 1 of kind b % 5
// fails). The rest is the schedule.
#include <cstdlib>
#include <vector>

#include "app/context.h"
#include "app/schedule_load.h"
#include "platform/fs.h"
#include "support/build_harness.h"
#include "support/doubles.h"
#include "support/fuzz_support.h"
#include "vob/schedule.h"

using namespace brisalto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  fuzz::Options opt(data, size);
  const uint8_t flags = opt.Byte();
  const uint8_t length = opt.Byte();
  const uint8_t file_limit = opt.Byte();
  const uint8_t fault = opt.Byte();
  const std::span<const uint8_t> schedule = opt.Rest();

  // The walk alone: every entry lies inside the bytes, the offsets only grow.
  {
    vob::ScheduleReader r(schedule.data(), schedule.size());
    vob::ScheduleEntry e;
    size_t last = 0;
    while (r.Next(e)) {
      if (r.offset() <= last || r.offset() > schedule.size()) abort();
      last = r.offset();
    }
  }

  Context* ctx = &fuzz::FreshContext();
  // Start-up's reading of the schedule file.
  const std::string path = app::ScheduleFilePath(scratch.Folder("prog"));
  fuzz::WriteFile(path, schedule);
  const bool read = app::ReadScheduleFile(ctx->io, path, ctx->schedule.bytes);
  if (read == schedule.empty()) abort();
  if (ctx->schedule.bytes.size() != schedule.size()) abort();
  ctx->schedule.ExeDataEnable = flags & 1;

  platform::ScriptedPrompter prompter;
  fuzz::TrackSetup setup;
  setup.rate441 = flags & 2;
  setup.captions = flags & 32;
  setup.tracks = (flags & 64) ? 2 : 1;
  setup.titles = (flags & 128) ? 2 : 1;
  // The up-conversion costs per sample: 44.1 kHz tracks are kept short (the low four
  // bits), still several VOBUs and, with the small caption file, its pages.
  setup.audio_bytes = 1004u * (setup.rate441 ? length & 15 : length);
  fuzz::PrepareProject(*ctx, prompter, setup);
  ctx->authoring.DC_VobuPointer = (flags & 4) ? 0 : 1;
  ctx->authoring.DC_CellIdCnt = (flags >> 3) & 3;
  ctx->authoring.Gapless = ((flags >> 3) & 3) == 3;
  if (file_limit != 0) ctx->vob_writer.set_max_file_sectors(file_limit);
  if (fault != 0)
    ctx->io.InjectFault(static_cast<platform::IoOp>(fault % 5), fault / 5 + 1,
                        static_cast<platform::FaultKind>(fault % 3));
  const int r = fuzz::RunTitles(*ctx, fault != 0);
  for (int t = 0; t < setup.titles; ++t) fuzz::CheckVobFiles(*ctx, t, false, fault != 0);
  switch (r) {
    case 0:
      fuzz::CheckVobFiles(*ctx, setup.titles - 1, true, fault != 0);
      break;
    case 14:  // the schedule ends before the track does
    case 17:  // a tenth VOB file with a small size limit
      break;
    default:
      // Anything else only comes from a failing call.
      if (fault == 0) abort();
      // (30: a caption file that cannot be read.)
      if (r != -1 && r != -2 && r != -3 && r != -4 && !(r >= 1 && r <= 7) &&
          !(r >= 10 && r <= 16) && r != 30)
        abort();
  }
  // What this input made goes with it: what a run leaves behind makes libFuzzer run the
  // input once more to look for a leak.
  fuzz::FreshContext();
  return 0;
}
