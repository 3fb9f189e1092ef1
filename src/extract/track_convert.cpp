/*
 * Writes and reads the WAVE headers of extracted LPCM tracks, and converts a finished track file
 * to 44.1 kHz WAVE or to FLAC. Both conversions parse the source header first, which leaves the
 * file at its first sample byte, then stream the data in blocks of whole frames, so memory use
 * doesn't grow with the track. The resampling path reserves space for its header and fills it in
 * at the end, once the output length is known; the FLAC path hands the sample bytes to the encoder
 * as they are.
 */
#include "extract/track_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/flac_writer.h"
#include "audio/hq_convert.h"
#include "platform/endian.h"

namespace brisalto::extract {

// The length depends on the format alone, not on `data`: 20 + 16 + 8 = 44 bytes for 16-bit mono or
// stereo, 20 + 40 + 8 = 68 for everything else.
std::vector<uint8_t> WaveTrackHeader(const LpcmTrackFormat& f, uint32_t data) {
  const bool extensible = f.bits > 16 || f.channels > 2;
  const uint32_t fmt_size = extensible ? 40 : 16;
  std::vector<uint8_t> h(20 + fmt_size + 8, 0);
  const auto block = static_cast<uint32_t>(f.WaveFrameBytes());
  std::memcpy(h.data(), "RIFF", 4);
  PutLe32(h.data(), 4, static_cast<uint32_t>(h.size()) - 8 + data);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  PutLe32(h.data(), 16, fmt_size);
  PutLe16(h.data(), 20, extensible ? 0xFFFE : 1);
  PutLe16(h.data(), 22, static_cast<uint16_t>(f.channels));
  PutLe32(h.data(), 24, static_cast<uint32_t>(f.rate));
  PutLe32(h.data(), 28, static_cast<uint32_t>(f.rate) * block);
  PutLe16(h.data(), 32, static_cast<uint16_t>(block));
  // 20-bit samples sit in 3-byte containers, so this field says 24 and the valid-bits field below
  // says 20.
  PutLe16(h.data(), 34, static_cast<uint16_t>(f.bits == 16 ? 16 : 24));
  if (extensible) {
    // Speaker masks indexed by channel count, each with as many bits set as there are channels: 4
    // gives 0x33, front and back pairs.
    static constexpr uint32_t kMasks[9] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
    PutLe16(h.data(), 36, 22);
    PutLe16(h.data(), 38, static_cast<uint16_t>(f.bits));  // valid bits
    PutLe32(h.data(), 40, kMasks[std::clamp(f.channels, 0, 8)]);
    // KSDATAFORMAT_SUBTYPE_PCM
    static constexpr uint8_t kPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    std::memcpy(h.data() + 44, kPcm, 16);
  }
  std::memcpy(h.data() + 20 + fmt_size, "data", 4);
  PutLe32(h.data(), 24 + fmt_size, data);
  return h;
}

// Accepts just the two header shapes WaveTrackHeader makes, with `data` directly after the format
// chunk. The valid-bits field isn't read, so a 20-bit track comes back as 24 bits.
bool ReadWaveTrackLayout(platform::File& f, WaveTrackLayout& layout) {
  uint8_t h[68] = {};
  if (!f.Seek(0) || f.Read(h, sizeof h) < 44) return false;
  if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0) return false;
  const uint32_t fmt_size = GetLe32(h, 16);
  if (fmt_size != 16 && fmt_size != 40) return false;
  const uint16_t tag = GetLe16(h, 20);
  if (tag != (fmt_size == 16 ? 1 : 0xFFFE)) return false;
  LpcmTrackFormat t;
  t.channels = GetLe16(h, 22);
  t.rate = static_cast<int>(GetLe32(h, 24));
  t.bits = GetLe16(h, 34);
  if (t.channels < 1 || t.channels > 8 || t.rate <= 0 || (t.bits != 16 && t.bits != 24))
    return false;
  const size_t data_at = 20 + fmt_size;
  if (std::memcmp(h + data_at, "data", 4) != 0) return false;
  layout.format = t;
  layout.data_offset = data_at + 8;
  layout.data_bytes = GetLe32(h, data_at + 4);
  const long long size = f.Size();
  if (size < 0) return false;
  // A header that claims more than the file holds is taken at the file's word.
  const uint64_t held = static_cast<uint64_t>(size) > layout.data_offset
                            ? static_cast<uint64_t>(size) - layout.data_offset
                            : 0;
  // With a 44-byte header claiming 1000 bytes in a 644-byte file, 600 remain.
  layout.data_bytes = std::min(layout.data_bytes, held);
  return f.Seek(layout.data_offset);
}

namespace {

constexpr size_t kConvertFrames = 16384;

// A sample of `bytes` little-endian bytes (2 or 3) in full scale 1.0.
double SampleAt(const uint8_t* p, int bytes) {
  if (bytes == 2) return static_cast<int16_t>(p[0] | p[1] << 8) / 32768.0;
  // The three bytes go to the top of the word so that the shift back down extends the sign: FF FF
  // FF becomes 0xFFFFFF00, then -1.
  const int32_t v =
      static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                           static_cast<uint32_t>(p[2]) << 24) >>
      8;
  return v / 8388608.0;
}

// Rounds a full-scale sample to 24 bits, clipped; a NaN is silence.
int32_t Round24(double x) {
  double v = x * 8388608.0;
  // Must come before the clamp, which lets a NaN through to lround, whose result would then be
  // unspecified.
  if (std::isnan(v)) return 0;
  // Full scale 1.0 scales to 8388608, one more than 24 bits hold, and becomes 8388607.
  v = std::clamp(v, -8388608.0, 8388607.0);
  return static_cast<int32_t>(std::lround(v));
}

}  // namespace

TrackConversion DownsampleWideTrack(const audio::RateConverter& conv, const std::string& src_path,
                                    const std::string& dst_path) {
  platform::File src;
  if (!src.Open(conv.job.io, src_path, platform::OpenMode::Read))
    return {Code::ConvInputMissing, {}};
  WaveTrackLayout in;
  if (!ReadWaveTrackLayout(src, in)) return {Code::ConvNotWave, {}};
  const int bytes = in.format.bits / 8;
  const auto channels = static_cast<size_t>(in.format.channels);
  const size_t frame = channels * static_cast<size_t>(bytes);
  audio::HqResampler rs(in.format.rate, 44100, static_cast<unsigned>(channels));
  // Checked before the output is opened, so a resampler that can't start leaves the destination
  // untouched.
  if (!rs.ok()) return {Code::ConvNotPcm, "libsoxr.so.0"};
  platform::File dst;
  if (!dst.Open(conv.job.io, dst_path, platform::OpenMode::Write))
    return {Code::ConvCannotCreate, {}};
  LpcmTrackFormat out_format = in.format;
  out_format.rate = 44100;
  // Holds the header's place. Until the real one replaces it, the file starts with zeros, and
  // ReadWaveTrackLayout rejects it after a failure or cancel.
  const std::vector<uint8_t> zeros(WaveTrackHeader(out_format, 0).size(), 0);
  if (!dst.Write(zeros.data(), zeros.size())) return {Code::ConvWriteError, {}};

  std::vector<uint8_t> block(kConvertFrames * frame);
  std::vector<double> samples, out;
  std::vector<uint8_t> coded;
  audio::TpdfQuantizer dither;
  // Cut to whole frames: 1000 bytes of 6-byte frames count as 996.
  uint64_t left = in.data_bytes / frame * frame, written = 0;
  for (;;) {
    conv.job.progress.Pump();
    const size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), left));
    const long long got = want > 0 ? src.Read(block.data(), want) : 0;
    if (got < 0) return {Code::ConvReadError, {}};
    // A full read is not the last even when it empties `left`; the next pass then has `want` 0 and
    // does the flush. A short read ends the track at once, and its part frame is dropped.
    const bool last = static_cast<size_t>(got) < want || want == 0;
    const size_t whole = static_cast<size_t>(got) / frame * frame;
    left -= whole;
    samples.resize(whole / static_cast<size_t>(bytes));
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = SampleAt(block.data() + i * static_cast<size_t>(bytes), bytes);
    out.clear();
    if (!samples.empty() && !rs.Process(samples.data(), samples.size() / channels, out))
      return {Code::ConvNotPcm, "libsoxr"};
    // The resampler still holds delayed samples at the end; without this the track would lose its
    // tail.
    if (last && !rs.Flush(out)) return {Code::ConvNotPcm, "libsoxr"};
    coded.resize(out.size() * static_cast<size_t>(bytes));
    uint8_t* o = coded.data();
    for (double x : out) {
      if (bytes == 2) {
        // 16-bit output goes through the one ditherer kept for the whole track; 24-bit output is
        // just rounded.
        PutLe16(o, 0, static_cast<uint16_t>(dither(x)));
      } else {
        const auto v = static_cast<uint32_t>(Round24(x));
        o[0] = static_cast<uint8_t>(v), o[1] = static_cast<uint8_t>(v >> 8);
        o[2] = static_cast<uint8_t>(v >> 16);
      }
      o += bytes;
    }
    if (!coded.empty() && !dst.Write(coded.data(), coded.size())) return {Code::ConvWriteError, {}};
    written += coded.size();
    if (last) break;
    // Tested after the `last` exit, so a track whose final block is written still gets its header
    // and isn't reported as cancelled.
    if (conv.job.cancel) return {Code::Cancelled, {}};
  }
  // The cap leaves room for the RIFF size, which adds up to 60 header bytes and must still fit 32
  // bits.
  const std::vector<uint8_t> header =
      WaveTrackHeader(out_format, static_cast<uint32_t>(std::min<uint64_t>(written, 0xFFFFFF00u)));
  if (!dst.Seek(0) || !dst.Write(header.data(), header.size()) || !dst.Close())
    return {Code::ConvWriteError, {}};
  return {};
}

// Passes samples on at the source's own rate and width. A cancel stops the loop but still goes
// through both closes.
TrackConversion EncodeFlacTrack(const platform::Job& job, const std::string& src_path,
                                const std::string& dst_path) {
  platform::File src;
  if (!src.Open(job.io, src_path, platform::OpenMode::Read)) return {Code::ConvInputMissing, {}};
  WaveTrackLayout in;
  if (!ReadWaveTrackLayout(src, in)) return {Code::ConvNotWave, {}};
  platform::File dst;
  if (!dst.Open(job.io, dst_path, platform::OpenMode::Write)) return {Code::ConvCannotCreate, {}};
  audio::FlacWriter flac;
  if (!flac.Open(dst, in.format.rate, in.format.channels, in.format.bits))
    return {Code::ConvNotPcm, flac.error()};
  const size_t frame = static_cast<size_t>(in.format.WaveFrameBytes());
  std::vector<uint8_t> block(kConvertFrames * frame);
  uint64_t left = in.data_bytes / frame * frame;
  while (left > 0) {
    job.progress.Pump();
    const size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), left));
    const long long got = src.Read(block.data(), want);
    if (got < 0) return {Code::ConvReadError, {}};
    // The file gave less than its size promised; what was read is still finished as a FLAC file.
    if (got == 0) break;
    if (!flac.Write(block.data(), static_cast<size_t>(got))) return {Code::ConvWriteError, {}};
    left -= static_cast<uint64_t>(got);
    if (job.cancel) break;  // what is encoded so far stays a whole FLAC file
  }
  // The encoder was opened on `dst`, so it has to finish before the file beneath it closes.
  if (!flac.Close() || !dst.Close()) return {Code::ConvWriteError, {}};
  // The flag is read again here, so a cancel arriving after the last block also gives Cancelled.
  return {job.cancel ? Code::Cancelled : Code::Ok, {}};
}

}  // namespace brisalto::extract
