// The WAVE probe on a file written from the input, then the reader: the samples read to
// the end of the data chunk, and a 44.1 kHz file converted to 48 kHz.
// Option bytes: [0] bit 0 ExeDataEnable, bits 1–2 the file grown (sparse) to the size
// limit, one byte past it or to 4 GiB, bit 3 RateConvType 2, bit 4 import of a refused
// file through libsndfile; [1] an I/O fault: 0 none,
// else call (b / 5) + 1 of kind b % 5 fails. The rest is the file.
#include <cstdlib>
#include <vector>

#include "app/context.h"
#include "audio/import.h"
#include "audio/resample.h"
#include "audio/wave.h"
#include "platform/fs.h"
#include "support/fuzz_support.h"

using namespace brisalto;

namespace {

bool IsProbeCode(int c) { return c == 0 || c == 1 || (c >= 10 && c <= 14); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  fuzz::Options opt(data, size);
  const uint8_t flags = opt.Byte();
  const uint8_t fault = opt.Byte();
  const int exe = flags & 1;
  const std::string path = scratch / "in.wav";
  fuzz::WriteFile(path, opt.Rest());
  const int grow = (flags >> 1) & 3;
  const bool grown = grow != 0 && opt.Rest().size() >= 36;
  if (grown) {
    const bool is48 = opt.Rest()[24] != 0x44;  // the rate's low byte of 44100 is 0x44
    const uint64_t limit = audio::WaveSizeLimit(is48, exe);
    fuzz::Resize(path, grow == 1 ? limit : grow == 2 ? limit + 1 : uint64_t{1} << 32);
  }

  // Kept across inputs: the converter's tables take a while to fill.
  static Context* ctx = new Context;
  ctx->io = platform::Io{};
  ctx->schedule.ExeDataEnable = exe;
  ctx->authoring.RateConvType = (flags & 8) ? 2 : 1;
  ctx->CancelRequested = 0;
  ctx->project.ProgramFolder = scratch.path();
  if (fault != 0)
    ctx->io.InjectFault(static_cast<platform::IoOp>(fault % 5), fault / 5 + 1,
                        static_cast<platform::FaultKind>(fault % 3));

  platform::File stream;
  audio::WaveInfo info;
  const int code = audio::OpenWave(ctx->io, exe, path, stream, info);
  if (!IsProbeCode(code)) abort();
  if ((code == audio::kWave441 || code == audio::kWave48) != stream.IsOpen()) abort();
  if (code == audio::kWave441 || code == audio::kWave48) {
    if (info.Channels() != 2 || info.FormatTag() != 1) abort();
    if (info.SampleRate() != (code == audio::kWave48 ? 48000u : 44100u)) abort();
    // Read the samples the header announces, in chunks, as the multiplexer does; at most
    // a few MB of a grown file.
    std::vector<uint8_t> chunk(65536);
    uint64_t left = std::min<uint64_t>(info.DataSize(), 4u << 20);
    while (left > 0) {
      long long got = stream.Read(chunk.data(), std::min<uint64_t>(left, chunk.size()));
      if (got <= 0) break;
      left -= static_cast<uint64_t>(got);
    }
    stream.Close();
    if (code == audio::kWave441 && !grown) {
      const std::string out = scratch / "out.wav";
      const Code rc = audio::Resample441To48(ctx->converter(), path, out);
      if (ToInt(rc) < 0 || ToInt(rc) > 7) abort();
      if (rc == Code::Ok && fault == 0) {
        platform::Io io;
        if (audio::CheckWave(io, exe, out) != audio::kWave48) abort();
      }
    }
  }
  // Why a file is refused, and its import: the copy must probe as a 48 kHz track. Copies
  // beyond a few MB (a tiny declared rate) are left out for speed.
  if (code != audio::kWave441 && code != audio::kWave48)
    (void)audio::RefusalLine(audio::FindRefusal(ctx->io, path), text::Language::English);
  if ((flags & 16) && !grown && (code == audio::kWaveNotWave || code == audio::kWaveBadFormat)) {
    audio::ImportProbe probe;
    const int c = audio::CheckTrack(ctx->io, exe, true, path, &probe);
    if (!IsProbeCode(c)) abort();
    if (c == audio::kWave48 && probe.copy_bytes < (8u << 20)) {
      const std::string copy = scratch / "copy.wav";
      platform::File dst;
      if (dst.Open(ctx->io, copy, platform::OpenMode::Write)) {
        const Code rc = audio::ImportTo48k(ctx->converter(), path, dst);
        const bool closed = dst.Close();
        if (rc == Code::Ok && fault == 0 && closed) {
          platform::Io io;
          if (audio::CheckWave(io, exe, copy) != audio::kWave48) abort();
          if (platform::FileSize(copy).value_or(0) != probe.copy_bytes) abort();
        }
      }
    }
  }
  if (fault == 0) {
    platform::Io io;
    if (audio::CheckWave(io, exe, path) != code) abort();
  }
  return 0;
}
