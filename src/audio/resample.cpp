#include "audio/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/hq_convert.h"
#include "audio/wave.h"

namespace brisalto::audio {

namespace {

// One conversion direction: block sizes in bytes, the read chunk (997 blocks) and the
// history frames kept in front of the data.
struct Direction {
  size_t in_block;
  size_t out_block;
  size_t chunk;
  size_t history;
  void (*convert)(RateConvState& state, bool type2, const uint8_t* block, uint8_t* out);
};

constexpr size_t kFrame = 4;
constexpr size_t kUpInFrames = 147, kUpOutFrames = 160;
constexpr size_t kDownInFrames = 160, kDownOutFrames = 147;

// The last block's taps reach two frames past its 147 (160) frames; zeroing the block
// length plus these two frames behind the data keeps every tap of the last block on
// data or zeros, however few frames the block holds.
constexpr size_t kTailReach = 2 * kFrame;

// Cubic convolution, a = -1.
double K1(double x) {
  double a = std::fabs(x);
  if (a <= 1) return a * a * a - 2 * a * a + 1;
  if (a < 2) return -a * a * a + 5 * a * a - 8 * a + 4;
  return 0;
}

// Piecewise quadratic with knots at multiples of 0.5.
double K2(double x) {
  double a = std::fabs(x);
  if (a <= 0.5) return 1 - 1.75 * a * a;
  if (a <= 1) return 1.25 * a * a - 3 * a + 1.75;
  if (a <= 1.5) return 0.75 * a * a - 2 * a + 1.25;
  if (a <= 2) return -0.25 * a * a + a - 1;
  return 0;
}

int16_t Sample(const uint8_t* p, size_t off) { return static_cast<int16_t>(GetLe16(p, off)); }

// Half away from zero (0.5 added to a sum of 0 or more, subtracted from a negative one),
// truncated toward zero, clipped to 16 bits. Clipping before the truncation gives the
// same values and keeps the conversion in range; no branch on the sign of the sample.
inline int16_t Round(double sum) {
  double t = sum + std::copysign(0.5, sum);
  if (std::isnan(t)) return 0;  // no sum of 16-bit samples is one; defined all the same
  t = std::min(std::max(t, -32768.0), 32767.0);
  return static_cast<int16_t>(static_cast<int32_t>(t));
}

// A frame's left and right samples side by side, so that each tap is one multiply-add
// for both channels.
using Pair = double __attribute__((vector_size(16)));

void Unpack(const uint8_t* p, size_t count, Pair* frames) {
  for (size_t f = 0; f < count; ++f)
    frames[f] = Pair{static_cast<double>(Sample(p, f * kFrame)),
                     static_cast<double>(Sample(p, f * kFrame + 2))};
}

using Bits = int64_t __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(8)));

int16_t Clip(int32_t v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// Round() on both channels at once. A block's sums stay far inside the int32 range
// (16-bit samples, weights of magnitude below 2), so truncating first and clipping
// after gives the same samples.
[[gnu::always_inline]] inline void PutFrame(uint8_t* out, size_t j, Pair sum) {
  const Bits sign_bit = {INT64_MIN, INT64_MIN};
  const Pair half = {0.5, 0.5};
  Pair t = sum + (Pair)(((Bits)sum & sign_bit) | (Bits)half);
  Ints v = __builtin_convertvector(t, Ints);
  PutLe16(out, j * kFrame, static_cast<uint16_t>(Clip(v[0])));
  PutLe16(out, j * kFrame + 2, static_cast<uint16_t>(Clip(v[1])));
}

// TYPE-II up-conversion weights: the phase f of output frame j is the fractional part
// of j × 147 / 160, and each of the four taps lies on a fixed piece of the kernel for
// f below one half and on the neighbouring piece above.
void ComputeType2Up(RateConvState& s) {
  for (size_t j = 0; j < kUpOutFrames; ++j) {
    double t = static_cast<double>(j * 147) * 0.00625;
    double f = t - std::floor(t);
    double x0 = 1 + f, x1 = f, x2 = 1 - f, x3 = 2 - f;
    if (f < 0.5) {
      s.type2_up[0][j] = 0.75 * x0 * x0 - 2 * x0 + 1.25;
      s.type2_up[1][j] = 1 - 1.75 * x1 * x1;
      s.type2_up[2][j] = 1.25 * x2 * x2 - 3 * x2 + 1.75;
      s.type2_up[3][j] = -0.25 * x3 * x3 + x3 - 1;
    } else {
      s.type2_up[0][j] = -0.25 * x0 * x0 + x0 - 1;
      s.type2_up[1][j] = 1.25 * x1 * x1 - 3 * x1 + 1.75;
      s.type2_up[2][j] = 1 - 1.75 * x2 * x2;
      s.type2_up[3][j] = 0.75 * x3 * x3 - 2 * x3 + 1.25;
    }
  }
}

// k = floor(147 j / 160): the input frame at or before output frame j of an up block.
constexpr std::array<uint8_t, kUpOutFrames> kUpBase = [] {
  std::array<uint8_t, kUpOutFrames> a{};
  for (size_t j = 0; j < kUpOutFrames; ++j)
    a[j] = static_cast<uint8_t>(kUpInFrames * j / kUpOutFrames);
  return a;
}();

// One block of 147 frames to 160. `block` points at the history frame (frame -1); frames
// 147 and 148 are the first two of the next block (or zeros after the last one).
void ConvertBlockUp(RateConvState& s, bool type2, const uint8_t* block, uint8_t* out) {
  if (type2 && s.type2_up_armed) {
    ComputeType2Up(s);
    s.type2_up_armed = false;
  }
  const auto& w = type2 ? s.type2_up : s.type1_up;
  constexpr size_t kSpan = 1 + kUpInFrames + 2;  // frames -1 to 148
  Pair in[kSpan];
  Unpack(block, kSpan, in);
  for (size_t j = 0; j < kUpOutFrames; ++j) {
    const Pair* f = in + kUpBase[j];  // frame k-1
    PutFrame(out, j, f[0] * w[0][j] + f[1] * w[1][j] + f[2] * w[2][j] + f[3] * w[3][j]);
  }
}

// One block of 160 frames to 147. `block` points at the first of the three history
// frames; frame 160 is the first of the next block (or zero after the last one). The
// weights of both kernels come in tap order from a flat table.
void ConvertBlockDown(RateConvState& s, bool type2, const uint8_t* block, uint8_t* out) {
  const double* w = type2 ? s.type2_down.data() : s.type1_down.data();
  constexpr size_t kSpan = 3 + kDownInFrames + 1;  // frames -3 to 160
  Pair in[kSpan];
  Unpack(block, kSpan, in);
  const Pair* frame0 = in + 3;
  // Row 0 has five taps (the outer two weigh nothing), every other row four.
  Pair sum = {0, 0};
  for (int32_t i = s.tap_range[0].first; i <= s.tap_range[0].second; ++i) sum += frame0[i] * *w++;
  PutFrame(out, 0, sum);
  for (size_t j = 1; j < kDownOutFrames; ++j, w += 4) {
    const Pair* f = frame0 + s.tap_range[j].first;
    PutFrame(out, j, f[0] * w[0] + f[1] * w[1] + f[2] * w[2] + f[3] * w[3]);
  }
}

constexpr Direction kUp = {kUpInFrames * kFrame, kUpOutFrames* kFrame, 586236, 1 * kFrame,
                           ConvertBlockUp};
constexpr Direction kDown = {kDownInFrames * kFrame, kDownOutFrames* kFrame, 638080, 3 * kFrame,
                             ConvertBlockDown};

static_assert(kUp.chunk == 997 * kUp.in_block && kDown.chunk == 997 * kDown.in_block);
// The largest pass: the kept block, a read just short of a full chunk, the zero tail.
static_assert(kUp.history + kUp.in_block + kUp.chunk + kUp.in_block + kTailReach <=
              kRateConvBufferBytes);
static_assert(kDown.history + kDown.in_block + kDown.chunk + kDown.in_block + kTailReach <=
              kRateConvBufferBytes);
static_assert(998 * kUp.out_block <= kRateConvBufferBytes);

// The data part of a conversion: reads at most `data_size` bytes from `src` chunk by
// chunk and writes the converted blocks to `dst`. 0 done, 2 read error, 7 write error,
// 100 cancelled after a chunk that was not the last.
Code ConvertData(const RateConverter& conv, const Direction& d, platform::File& src,
                 platform::File& dst, uint32_t data_size) {
  RateConvState& s = conv.state;
  bool type2 = conv.type != 0;
  uint8_t* in = s.in.data();
  uint8_t* out = s.out.data();
  std::memset(in, 0, d.history);  // each file starts from silence
  size_t carried = 0;             // P: bytes of the kept block
  uint64_t total = 0;             // T
  for (;;) {
    conv.job.progress.Pump();
    size_t want = static_cast<size_t>(std::min<uint64_t>(d.chunk, data_size - total));
    long long got = want > 0 ? src.Read(in + d.history + carried, want) : 0;
    if (got < 0) return Code::ConvReadError;  // a read error is not the end of the data
    total += static_cast<uint64_t>(got);
    size_t held = carried + static_cast<size_t>(got);
    size_t blocks = (held + d.in_block - 1) / d.in_block;
    bool last = static_cast<size_t>(got) < d.chunk;
    size_t run;
    if (last) {
      std::memset(in + d.history + held, 0, d.in_block + kTailReach);
      run = blocks;
    } else {
      run = blocks - 1;
    }
    for (size_t b = 0; b < run; ++b)
      d.convert(s, type2, in + b * d.in_block, out + b * d.out_block);
    if (run > 0 && !dst.Write(out, run * d.out_block)) return Code::ConvWriteError;
    if (last) return Code::Ok;
    // The block that needs the next chunk's first frames moves to the front, with the
    // history frames that precede it.
    carried = held - run * d.in_block;
    std::memmove(in, in + run * d.in_block, d.history + carried);
    if (conv.job.cancel) return Code::Cancelled;
  }
}

// Frames handed to libsoxr at a time by the high-quality conversion.
constexpr size_t kHqPieceFrames = 16384;

// The data part with libsoxr (RateConvType 2): the same reads of at most `data_size`
// bytes and the same codes as ConvertData, and as many frames as the kernels would write
// (their block-rounded count, `out_frames` for a source that holds all its data), so the
// copy has their header and length. The filter's delay is libsoxr's to take out; the
// output is dithered to 16 bits.
Code ConvertDataHq(const RateConverter& conv, const Direction& d, platform::File& src,
                   platform::File& dst, uint32_t data_size, uint64_t out_frames) {
  const bool up = d.in_block == kUpInFrames * kFrame;
  HqResampler rs(up ? 44100 : 48000, up ? 48000 : 44100, 2);
  if (!rs.ok()) return Code::ConvNotPcm;
  FrameSink sink(dst, out_frames);
  uint8_t* in = conv.state.in.data();
  std::vector<double> samples;
  std::vector<double> out;
  uint64_t total = 0;
  for (;;) {
    conv.job.progress.Pump();
    size_t want = static_cast<size_t>(std::min<uint64_t>(d.chunk, data_size - total));
    long long got = want > 0 ? src.Read(in, want) : 0;
    if (got < 0) return Code::ConvReadError;
    total += static_cast<uint64_t>(got);
    bool last = static_cast<size_t>(got) < d.chunk;
    size_t bytes = static_cast<size_t>(got);
    if (last && bytes % kFrame != 0) {
      // A frame cut short by the end of the data is completed with zeros, as the
      // kernels complete their last block.
      std::memset(in + bytes, 0, kFrame - bytes % kFrame);
      bytes += kFrame - bytes % kFrame;
    }
    // A source shorter than its header says ends the copy where the kernels' would: the
    // blocks of the bytes that came, not of the header's DataSize.
    if (last) sink.SetTotal((total + d.in_block - 1) / d.in_block * (d.out_block / kFrame));
    // The chunk goes through libsoxr in pieces, so that the samples in double precision
    // on either side of it stay small beside the chunk (the stream is the same however
    // its input is cut).
    for (size_t at = 0; at < bytes; at += kHqPieceFrames * kFrame) {
      const size_t n = std::min(bytes - at, kHqPieceFrames * kFrame) / 2;
      samples.resize(n);
      for (size_t i = 0; i < n; ++i) samples[i] = Sample(in + at, 2 * i) / 32768.0;
      out.clear();
      if (!rs.Process(samples.data(), n / 2, out)) return Code::ConvNotPcm;
      if (!sink.PutDithered(out.data(), out.size() / 2)) return Code::ConvWriteError;
    }
    if (last) {
      out.clear();
      if (!rs.Flush(out)) return Code::ConvNotPcm;
      if (!sink.PutDithered(out.data(), out.size() / 2)) return Code::ConvWriteError;
      return sink.Finish() ? Code::Ok : Code::ConvWriteError;
    }
    if (conv.job.cancel) return Code::Cancelled;
  }
}

// Header `DataSize` for `blocks` output blocks. Only a source header claiming far more
// data than a usable file holds gives a size beyond 32 bits; the field keeps its low bits.
uint32_t OutputDataSize(uint64_t blocks, size_t out_block) {
  return static_cast<uint32_t>(blocks * out_block);
}

// Writes the header and the converted data into `dst` from its current position.
Code WriteConvertedInto(const RateConverter& conv, const Direction& d, platform::File& src,
                        uint32_t data_size, uint32_t rate, platform::File& dst) {
  uint64_t blocks = (uint64_t{data_size} + d.in_block - 1) / d.in_block;
  WaveInfo header = WaveInfo::Canonical(rate, OutputDataSize(blocks, d.out_block));
  if (!dst.Write(header.bytes.data(), header.bytes.size())) return Code::ConvWriteError;
  if (conv.type == kRateConvHq)
    return ConvertDataHq(conv, d, src, dst, data_size, blocks * (d.out_block / kFrame));
  return ConvertData(conv, d, src, dst, data_size);
}

// Creates the destination, writes its header and converts; closes both files.
Code WriteConverted(const RateConverter& conv, const Direction& d, platform::File& src,
                    uint32_t data_size, uint32_t rate, const std::string& dst_path) {
  platform::File dst;
  if (!dst.Open(conv.job.io, dst_path, platform::OpenMode::Write)) return kConvCannotCreate;
  Code code = WriteConvertedInto(conv, d, src, data_size, rate, dst);
  src.Close();
  // A failed close may have lost written data.
  if (!dst.Close() && code == Code::Ok) return Code::ConvWriteError;
  return code;
}

void EnsureLoaded(RateConvState& s) {
  if (!s.loaded) LoadRateConvTables(s);
}

}  // namespace

int16_t RoundToSample(double sum) { return Round(sum); }

UpConverter::UpConverter(RateConvState& s, int type) : s_(s), type2_(type != 0) {
  EnsureLoaded(s);
  in_.assign(kUp.history, 0);  // the stream starts from silence
}

void UpConverter::Put(const uint8_t* frames, size_t bytes, std::vector<uint8_t>& out) {
  in_.insert(in_.end(), frames, frames + bytes);
  Run(out, false);
}

void UpConverter::Run(std::vector<uint8_t>& out, bool last) {
  const size_t held = in_.size() - kUp.history;
  size_t blocks;
  if (last) {
    blocks = (held + kUp.in_block - 1) / kUp.in_block;
    in_.resize(kUp.history + blocks * kUp.in_block + kTailReach, 0);
  } else {
    // A block goes once the two frames after it are in.
    if (held < kUp.in_block + kTailReach) return;
    blocks = (held - kTailReach) / kUp.in_block;
  }
  if (blocks == 0) return;
  const size_t at = out.size();
  out.resize(at + blocks * kUp.out_block);
  for (size_t b = 0; b < blocks; ++b)
    ConvertBlockUp(s_, type2_, in_.data() + b * kUp.in_block, out.data() + at + b * kUp.out_block);
  // The last frame of the last block stays as the next block's history.
  in_.erase(in_.begin(), in_.begin() + static_cast<long>(blocks * kUp.in_block));
  if (last) in_.assign(kUp.history, 0);
}

constexpr size_t kStretchReadBlocks = 128;

void UpConverter::StartAfter(const uint8_t* frame) { in_.assign(frame, frame + kUp.history); }

Code ConvertUpStretch(const RateConverter& conv, const std::string& src, uint64_t first,
                      uint64_t count, platform::File& dst) {
  platform::File in;
  WaveInfo info;
  if (OpenWave(conv.job.io, conv.exe_data_enable, src, in, info) != kWave441)
    return Code::ConvReadError;
  const uint64_t data_size = info.DataSize();
  const uint64_t blocks = UpBlocks(data_size);
  if (count == 0 || first + count > blocks) return Code::ConvReadError;
  const long long data_at = in.Position();
  if (data_at < 0) return Code::ConvReadError;
  // From the frame before the first block to the two frames after the last one, within
  // the data.
  const uint64_t from = first * kUp.in_block;
  const bool last = first + count == blocks;
  const uint64_t needed = last ? data_size : (first + count) * kUp.in_block + kTailReach;
  const uint64_t to = std::min<uint64_t>(needed, data_size);
  UpConverter up(conv.state, conv.type);
  uint8_t history[kFrame] = {};
  if (first > 0) {
    if (!in.Seek(static_cast<uint64_t>(data_at) + from - kFrame) ||
        in.Read(history, kFrame) != static_cast<long long>(kFrame))
      return Code::ConvReadError;
    up.StartAfter(history);
  }
  // Small reads: the stretches of one copy run side by side, each with its own buffers.
  std::vector<uint8_t> chunk(kStretchReadBlocks * kUp.in_block);
  std::vector<uint8_t> out;
  uint64_t written = 0;
  for (uint64_t at = from; at < to;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), to - at));
    if (in.Read(chunk.data(), want) != static_cast<long long>(want)) return Code::ConvReadError;
    at += want;
    out.clear();
    up.Put(chunk.data(), want, out);
    if (at == to && needed > to) {
      // The lookahead past the end of the data is silence, as after the whole file.
      std::fill(chunk.begin(), chunk.begin() + static_cast<long>(needed - to), 0);
      up.Put(chunk.data(), static_cast<size_t>(needed - to), out);
    }
    if (at == to && last) up.Finish(out);
    // Never past the stretch: a middle stretch's lookahead frames make no block of it.
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(out.size(), count * kUp.out_block - written));
    if (n > 0 && !dst.Write(out.data(), n)) return Code::ConvWriteError;
    written += n;
    if (at < to && conv.job.cancel) return Code::Cancelled;
  }
  return written == count * kUp.out_block ? Code::Ok : Code::ConvReadError;
}

void LoadRateConvTables(RateConvState& s) {
  s.in.assign(kRateConvBufferBytes, 0);
  s.out.assign(kRateConvBufferBytes, 0);
  for (size_t j = 0; j < kUpOutFrames; ++j) {
    double f = static_cast<double>(kUpInFrames * j % kUpOutFrames) / kUpOutFrames;
    s.type1_up[0][j] = K1(1 + f);
    s.type1_up[1][j] = K1(f);
    s.type1_up[2][j] = K1(1 - f);
    s.type1_up[3][j] = K1(2 - f);
  }
  // Output frame j of a down block lies at p = 160 j / 147 input frames; its taps are
  // the frames from floor(p) - 1 to floor(p) + 2. Row 0 lists -2 to 2, the outer two
  // taps carrying weight 0.
  size_t n = 0;
  for (size_t j = 0; j < kDownOutFrames; ++j) {
    int32_t base = static_cast<int32_t>(kDownInFrames * j / kDownOutFrames);
    int32_t first = j == 0 ? -2 : base - 1;
    int32_t last = base + 2;
    s.tap_range[j] = {first, last};
    for (int32_t i = first; i <= last; ++i) {
      double x = static_cast<double>(static_cast<int32_t>(kDownInFrames * j) -
                                     static_cast<int32_t>(kDownOutFrames) * i) /
                 kDownOutFrames;
      s.type1_down[n] = K1(x);
      // TYPE-II places the instant at j / 0.91875 and leaves out taps more than two
      // frames away; a left-out tap adds nothing, like a zero weight.
      double x2 = static_cast<double>(j) / 0.91875 - i;
      s.type2_down[n] = std::fabs(x2) > 2 ? 0.0 : K2(x2);
      ++n;
    }
  }
  s.type2_up_armed = true;
  s.loaded = true;
}

namespace {

// The source of an up-conversion, probed: it must be a 44.1 kHz track.
Code OpenUpSource(const RateConverter& conv, const std::string& src_path, platform::File& src,
                  WaveInfo& info) {
  EnsureLoaded(conv.state);
  int probe = OpenWave(conv.job.io, conv.exe_data_enable, src_path, src, info);
  if (probe != kWave441 && probe != kWave48) return static_cast<Code>(ConvCodeOfProbe(probe));
  if (probe == kWave48) return Code::ConvNotPcm;
  return Code::Ok;
}

}  // namespace

Code Resample441To48(const RateConverter& conv, const std::string& src_path,
                     const std::string& dst_path) {
  platform::File src;
  WaveInfo info;
  if (Code rc = OpenUpSource(conv, src_path, src, info); rc != Code::Ok) return rc;
  return WriteConverted(conv, kUp, src, info.DataSize(), 48000, dst_path);
}

Code Resample441To48(const RateConverter& conv, const std::string& src_path, platform::File& dst) {
  platform::File src;
  WaveInfo info;
  if (Code rc = OpenUpSource(conv, src_path, src, info); rc != Code::Ok) return rc;
  return WriteConvertedInto(conv, kUp, src, info.DataSize(), 48000, dst);
}

Code Resample48To441(const RateConverter& conv, const std::string& src_path,
                     const std::string& dst_path) {
  EnsureLoaded(conv.state);
  platform::File src;
  if (!src.Open(conv.job.io, src_path, platform::OpenMode::Read)) return Code::ConvInputMissing;
  WaveInfo info;
  uint8_t* h = info.bytes.data();
  long long got = src.Read(h, info.bytes.size());
  if (got < static_cast<long long>(info.bytes.size())) return Code::ConvReadError;
  // Only the canonical layout: no chunk walk.
  if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0 ||
      std::memcmp(h + 36, "data", 4) != 0)
    return Code::ConvNotWave;
  if (info.FormatTag() != 1 || info.Channels() != 2 || info.SampleRate() != 48000)
    return Code::ConvNotPcm;
  return WriteConverted(conv, kDown, src, info.DataSize(), 44100, dst_path);
}

}  // namespace brisalto::audio
