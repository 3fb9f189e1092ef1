// The disc-image reader of the extraction on an image written from the input: the
// volume descriptors, the root and VIDEO_TS directories, each title set's IFO and VOB
// ranges, and (with bit 0 of the option byte) the extraction of the first title set
// read in place, every audio stream taken.
// Option bytes: [0] bit 0 extract, bit 1 FLAC tracks; [1] an I/O fault (0 none, else
// call b / 5 + 1 of kind b % 5 fails). The rest is the image.
#include <cstdlib>

#include "app/context.h"
#include "extract/engine.h"
#include "extract/iso_source.h"
#include "platform/fs.h"
#include "support/doubles.h"
#include "support/fuzz_support.h"

using namespace brisalto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  fuzz::Options opt(data, size);
  const uint8_t flags = opt.Byte();
  const uint8_t fault = opt.Byte();
  const std::span<const uint8_t> image = opt.Rest();
  const std::string path = scratch.Folder("in") + "disc.iso";
  fuzz::WriteFile(path, image);

  platform::Io io;
  if (fault != 0)
    io.InjectFault(static_cast<platform::IoOp>(fault % 5), fault / 5 + 1,
                   static_cast<platform::FaultKind>(fault % 3));
  std::vector<extract::IsoFile> files;
  const extract::IsoRead r = extract::ListIsoVideoTs(io, path, files);
  if (r != extract::IsoRead::Ok && !files.empty()) abort();
  for (const extract::IsoFile& f : files)
    if (f.offset > image.size() || f.size > image.size() - f.offset) abort();
  ExtractionSources first;
  for (int n = 1; n <= 99 && r == extract::IsoRead::Ok; ++n) {
    ExtractionSources sources;
    sources.ChapterSectors.assign(2, 9);  // stale values from an earlier title set
    const extract::TitleSetRead t = extract::ReadIsoTitleSet(io, path, files, n, sources);
    if (t != extract::TitleSetRead::Ok) {
      if (!sources.InputFiles.empty() || !sources.ChapterSectors.empty()) abort();
      continue;
    }
    if (sources.InputFiles.empty() || sources.InputFiles.size() > kMaxTitleSetVobs ||
        sources.InputSpans.size() != sources.InputFiles.size() ||
        sources.ChapterSectors.size() > kMaxChapterSectors)
      abort();
    for (const auto& span : sources.InputSpans)
      if (span.offset > image.size() || span.size > image.size() - span.offset) abort();
    if (first.InputFiles.empty()) first = sources;
  }
  if (!(flags & 1) || first.InputFiles.empty()) return 0;

  static Context* const ctx = new Context;
  ctx->io = platform::Io{};
  ctx->Busy = 0;
  ctx->CancelRequested = 0;
  ctx->extraction = ExtractionSettings{};
  ctx->extraction.SplitMode = kSplitChapters;
  ctx->extraction.Stream = kStreamAuto;
  ctx->extraction.Format = (flags & 2) ? kFormatFlac : kFormatWave;
  ctx->project.ProgramFolder = scratch.Folder("prog");
  platform::ScriptedPrompter prompter;
  prompter.answers.assign(1, true);
  const extract::ExtractResult code =
      extract::RunExtraction(ctx->extract_job(prompter), scratch.Folder("out"), first);
  if (code < extract::ExtractResult::Done || code > extract::ExtractResult::Nothing) abort();
  if (prompter.shown.empty() || prompter.shown.back().caption != platform::Caption::Info) abort();
  return 0;
}
