// The extraction engine on source files written from the input: the sector recognition
// (NAV packs, LPCM packs of the first stream), the three split modes, the silence
// detector, the unextractable-audio question and the down-conversion, with settings as
// the settings file may hold them (indexes out of their tables included).
// Option bytes: [0] bits 0–1 SplitMode, bit 2 Downsample441, bit 3 SilenceSplit, bit 4
// the answer to the question, bit 5 two source files, bits 6–7 SilenceLevelIndex;
// [1] SilenceTimeIndex, [2] MinIntervalIndex (signed); [3] the number of chapter
// sectors (low 3 bits), each then two bytes, the stream choice (bits 3–6) and FLAC
// tracks (bit 7); [..] two bytes: where the second source file starts, in sectors;
// [..] an I/O fault (0 none, else call b / 5 + 1 of kind b % 5 fails). The rest is the
// source.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/context.h"
#include "audio/wave.h"
#include "extract/engine.h"
#include "extract/sector.h"
#include "platform/fs.h"
#include "support/doubles.h"
#include "support/fuzz_support.h"
#include "support/test_support.h"
#include "text/messages.h"

using namespace brisalto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  fuzz::Options opt(data, size);
  const uint8_t flags = opt.Byte();
  const int8_t time_index = static_cast<int8_t>(opt.Byte());
  const int8_t interval_index = static_cast<int8_t>(opt.Byte());
  ExtractionSources sources;
  const uint8_t chapter_byte = opt.Byte();
  const int chapters = chapter_byte & 7;
  // The stream choice: 0 none, 1-8 that stream, 15 auto, the rest none.
  const int stream_bits = (chapter_byte >> 3) & 15;
  const int stream = stream_bits == 15 ? kStreamAuto : stream_bits <= 8 ? stream_bits : 0;
  for (int i = 0; i < chapters; ++i) sources.ChapterSectors.push_back(opt.Be16());
  const uint16_t split = opt.Be16();
  const uint8_t fault = opt.Byte();
  const std::span<const uint8_t> source = opt.Rest();

  const std::string in = scratch.Folder("in");
  const bool two = flags & 32;
  const size_t cut = two ? std::min<size_t>(size_t{split} * 2048, source.size()) : source.size();
  fuzz::WriteFile(in + "VTS_01_1.VOB", source.subspan(0, cut));
  sources.InputFiles.push_back(in + "VTS_01_1.VOB");
  if (two) {
    fuzz::WriteFile(in + "VTS_01_2.VOB", source.subspan(cut));
    sources.InputFiles.push_back(in + "VTS_01_2.VOB");
  }

  // The audio the tracks must hold between them: every qualifying LPCM pack's bytes, or
  // with a coded stream chosen every byte of its packs.
  std::vector<uint8_t> streams;
  for (const std::span<const uint8_t> file : {source.subspan(0, cut), source.subspan(cut)})
    for (size_t at = 0; at + 2048 <= file.size(); at += 2048)
      if (const uint8_t id = extract::AudioStreamOf(file.data() + at);
          id != 0 && std::find(streams.begin(), streams.end(), id) == streams.end())
        streams.push_back(id);
  const uint8_t chosen = stream != 0 ? extract::ChooseStream(streams, stream) : 0;
  const bool coded = chosen != 0 && extract::CodingOfStream(chosen) != extract::StreamCoding::Lpcm;
  uint64_t audio_bytes = 0;
  for (const std::span<const uint8_t> file : {source.subspan(0, cut), source.subspan(cut)}) {
    for (size_t at = 0; at + 2048 <= file.size(); at += 2048) {
      extract::AudioSpan span;
      extract::CodedSpan coded_span;
      if (coded) {
        if (extract::FindCodedAudio(file.data() + at, chosen, coded_span))
          audio_bytes += coded_span.length;
      } else if (extract::FindLpcmAudio(file.data() + at, span)) {
        audio_bytes += span.length;
      }
    }
  }

  // One context for every input, as one program runs many extractions (its tables and
  // buffers made once); what an input sets is set anew each time.
  static Context* const ctx = new Context;
  ctx->io = platform::Io{};
  ctx->Busy = 0;
  ctx->CancelRequested = 0;
  ctx->extraction = ExtractionSettings{};
  ctx->authoring = AuthoringSettings{};
  ctx->project.ProgramFolder = scratch.Folder("prog");
  const std::string out = scratch.Folder("out");
  ExtractionSettings& x = ctx->extraction;
  x.SplitMode = flags & 3;
  x.Downsample441 = (flags >> 2) & 1;
  x.SilenceSplit = (flags >> 3) & 1;
  x.SilenceLevelIndex = flags >> 6;
  x.SilenceTimeIndex = time_index;
  x.MinIntervalIndex = interval_index;
  x.Stream = stream;
  const bool flac = (chapter_byte & 0x80) != 0;
  x.Format = flac ? kFormatFlac : kFormatWave;
  platform::ScriptedPrompter prompter;
  prompter.answers.assign(1, (flags & 16) != 0);
  if (fault != 0)
    ctx->io.InjectFault(static_cast<platform::IoOp>(fault % 5), fault / 5 + 1,
                        static_cast<platform::FaultKind>(fault % 3));

  const extract::ExtractResult code =
      extract::RunExtraction(ctx->extract_job(prompter), out, sources);
  if (code < extract::ExtractResult::Done || code > extract::ExtractResult::Nothing) abort();
  if (ctx->Busy != 0) abort();
  // One final message, and at most the one question before it.
  if (prompter.shown.empty() || prompter.shown.back().caption != platform::Caption::Info) abort();
  if (prompter.shown.size() > 2) abort();
  if (fault == 0 &&
      (code == extract::ExtractResult::InputFailed ||
       code == extract::ExtractResult::CannotCreate || code == extract::ExtractResult::WriteError))
    abort();
  // The temporary copy never outlives the run.
  std::vector<platform::DirEntry> temps;
  platform::ListFolder(ctx->project.ProgramFolder, "*.*", platform::kListAll, temps);
  if (!temps.empty()) abort();

  // A coded stream's tracks hold its bytes, all of them, cut between the tracks only.
  // (The sources here are short: the stream scan sees all of them.)
  if (code == extract::ExtractResult::Done && fault == 0 && coded) {
    std::vector<platform::DirEntry> tracks;
    platform::ListFolder(out, "*.*", platform::kListAll, tracks);
    uint64_t total = 0;
    for (const platform::DirEntry& t : tracks) total += t.size;
    if (tracks.empty() || total != audio_bytes) abort();
  }
  if (code == extract::ExtractResult::Done && fault == 0 && stream == 0 && !flac) {
    std::vector<platform::DirEntry> tracks;
    platform::ListFolder(out, "*.*", platform::kListAll, tracks);
    if (tracks.empty()) abort();
    uint64_t total = 0;
    for (const platform::DirEntry& t : tracks) {
      platform::Io io;
      platform::File f;
      audio::WaveInfo info;
      const int probe = audio::OpenWave(io, 1, out + t.name, f, info);
      if (probe != (x.Downsample441 ? audio::kWave441 : audio::kWave48)) abort();
      if (uint64_t{info.DataSize()} + 44 != t.size) abort();
      total += info.DataSize();
    }
    if (!x.Downsample441 && total != audio_bytes) abort();
  }
  return 0;
}
