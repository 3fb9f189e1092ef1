// The template multiplexer on a template written from the input: its refill across
// VTS_01_1.VOB and VTS_01_2.VOB, the VOBU scan, the audio replacement and the NAV pack
// renumbering, then the title-set file and the VOBU pointer update of the result.
// Option bytes: [0] bit 0 44.1 kHz track, bit 1 no VOBU pointer update, bits 2–3
// DC_CellIdCnt, bit 4 two tracks; [1] track length in 2008-byte steps (the low four bits with 44.1
// kHz); [2–3] where the template continues in VTS_01_2.VOB (0: it does not); [4] VOB file size
// limit in sectors (0: the normal one); [5] an I/O fault (0 none, else call b / 5 + 1 of kind b % 5
// fails). The rest is the template.
#include <cstdlib>

#include "app/context.h"
#include "support/build_harness.h"
#include "support/doubles.h"
#include "support/fuzz_support.h"

using namespace brisalto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  fuzz::Options opt(data, size);
  const uint8_t flags = opt.Byte();
  const uint8_t length = opt.Byte();
  const uint16_t split = opt.Be16();
  const uint8_t file_limit = opt.Byte();
  const uint8_t fault = opt.Byte();
  const std::span<const uint8_t> tpl = opt.Rest();

  const std::string folder = scratch.Folder("tpl");
  const size_t cut = split == 0 ? tpl.size() : std::min<size_t>(split, tpl.size());
  fuzz::WriteFile(folder + "VTS_01_1.VOB", tpl.subspan(0, cut));
  if (split != 0) fuzz::WriteFile(folder + "VTS_01_2.VOB", tpl.subspan(cut));

  Context* ctx = &fuzz::FreshContext();
  platform::ScriptedPrompter prompter;
  fuzz::TrackSetup setup;
  setup.rate441 = flags & 1;
  setup.tracks = (flags & 16) ? 2 : 1;
  // The up-conversion costs per sample and would take most of each run: a 44.1 kHz track
  // is kept short (its low four bits), which still spans several VOBUs.
  setup.audio_bytes = 2008u * (setup.rate441 ? length & 15 : length);
  fuzz::PrepareProject(*ctx, prompter, setup);
  ctx->authoring.SmpEnable = 1;
  ctx->authoring.DC_VobuPointer = (flags & 2) ? 0 : 1;
  ctx->authoring.DC_CellIdCnt = (flags >> 2) & 3;
  ctx->project.TemplatePath = folder + "VTS_01_1.VOB";
  ctx->template_info = {720, 480, 1};
  if (file_limit != 0) ctx->vob_writer.set_max_file_sectors(file_limit);
  if (fault != 0)
    ctx->io.InjectFault(static_cast<platform::IoOp>(fault % 5), fault / 5 + 1,
                        static_cast<platform::FaultKind>(fault % 3));

  const int r = fuzz::RunOneTitle(*ctx, fault != 0);
  switch (r) {
    case 0:
    case 17:  // a tenth VOB file with a small size limit
    case 18:
    case 22:
    case 23:
    case 24:
      break;
    default:
      // Anything else only comes from a failing call.
      if (fault == 0) abort();
      if (r != -1 && r != -2 && r != -3 && !(r >= 1 && r <= 7) && !(r >= 10 && r <= 16) && r != 20)
        abort();
  }
  // What this input made goes with it: what a run leaves behind makes libFuzzer run the
  // input once more to look for a leak.
  fuzz::FreshContext();
  return 0;
}
