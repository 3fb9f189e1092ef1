// The title-set information reader of the extraction (chapter mode) on VTS_01_0.IFO
// written from the input, beside the VOB files the option byte names.
// Option bytes: [0] bits 0–7: VTS_01_1.VOB … VTS_01_8.VOB exist (bit 7 set: in lower
// case); [1] an I/O fault (0 none, else call b / 5 + 1 of kind b % 5 fails). The rest is
// the IFO file.
#include <cstdlib>

#include "extract/vtsi_reader.h"
#include "support/fuzz_support.h"

using namespace brisalto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  fuzz::Options opt(data, size);
  const uint8_t vobs = opt.Byte();
  const uint8_t fault = opt.Byte();
  const std::string folder = scratch.Folder("VIDEO_TS");
  fuzz::WriteFile(folder + "VTS_01_0.IFO", opt.Rest());
  const bool lower = vobs & 0x80;
  for (unsigned i = 1; i <= 7; ++i) {
    if (!(vobs & (1u << (i - 1)))) continue;
    std::string name =
        (lower ? "vts_01_" : "VTS_01_") + std::to_string(i) + (lower ? ".vob" : ".VOB");
    fuzz::WriteFile(folder + name, nullptr, 0);
  }
  unsigned expected = 0;
  while (expected < 7 && (vobs & (1u << expected))) ++expected;

  platform::Io io;
  if (fault != 0)
    io.InjectFault(static_cast<platform::IoOp>(fault % 5), fault / 5 + 1,
                   static_cast<platform::FaultKind>(fault % 3));
  ExtractionSources out;
  out.ChapterSectors.assign(3, 7);  // stale values from an earlier confirm
  const extract::TitleSetRead r = extract::ReadTitleSetInfo(io, folder, "VTS_01_0.IFO", out);
  switch (r) {
    case extract::TitleSetRead::Ok:
      if (out.ChapterSectors.size() > kMaxChapterSectors) abort();
      if (out.InputFiles.size() != expected || expected == 0) abort();
      break;
    case extract::TitleSetRead::CannotOpen:
      if (fault == 0) abort();
      [[fallthrough]];
    case extract::TitleSetRead::BadFormat:
      if (!out.ChapterSectors.empty() || !out.InputFiles.empty()) abort();
      break;
    case extract::TitleSetRead::NoVob:
      if (expected != 0 || !out.ChapterSectors.empty()) abort();
      break;
    default:
      abort();
  }
  if (r != extract::TitleSetRead::Ok &&
      extract::TitleSetReadMessage(r, text::Language::English).empty())
    abort();
  return 0;
}
