// The high-quality path of the audio conversions: libsoxr at its very-high-quality
// setting, and the reduction of its high-precision output to 16-bit samples with TPDF
// dither. The dither comes from a fixed-seed generator, so that two builds of the same
// tracks give the same VOB files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file.h"

namespace brisalto::audio {

// Triangular-PDF dither of one LSB peak and the rounding to 16 bits. Samples are in full
// scale 1.0 (32768 steps); out-of-range values clip.
class TpdfQuantizer {
 public:
  int16_t operator()(double x);

 private:
  uint64_t Next();
  uint64_t state_ = 0x243F6A8885A308D3u;  // fixed: the same copy on every build
};

// One libsoxr stream of interleaved double samples. libsoxr is mapped when the first
// resampler of the process is made, not at start-up; ok() is false when it cannot be
// loaded as well as when it refuses the rates.
class HqResampler {
 public:
  HqResampler(double in_rate, double out_rate, unsigned channels);
  ~HqResampler();
  HqResampler(const HqResampler&) = delete;
  HqResampler& operator=(const HqResampler&) = delete;

  bool ok() const;
  // Feeds `frames` frames (none: the end of the input, the filter's tail follows) and
  // appends what comes out to `out`. False when libsoxr reports an error.
  bool Process(const double* in, size_t frames, std::vector<double>& out);
  bool Flush(std::vector<double>& out) { return Process(nullptr, 0, out); }

 private:
  struct Soxr;  // the library, its functions and the stream
  std::unique_ptr<Soxr> soxr_;
  unsigned channels_;
  double ratio_;
};

// Writes interleaved stereo frames as 16-bit little-endian samples, stopping at a frame
// count fixed in advance (the header's DataSize) and padding with silence up to it.
class FrameSink {
 public:
  FrameSink(platform::File& dst, uint64_t frames) : dst_(dst), left_(frames) {}
  // `samples` holds 2 × n values, left then right, in full scale 1.0, dithered here.
  bool PutDithered(const double* samples, size_t n);
  // Already 16-bit frames (2 × n samples).
  bool PutExact(const int16_t* samples, size_t n);
  // Silence up to the fixed count, and the buffered rest; false on a write error.
  bool Finish();
  // Fixes the count anew, as a whole (frames already put count against it).
  void SetTotal(uint64_t frames) { left_ = frames > written_ ? frames - written_ : 0; }

 private:
  bool Drain(bool all);
  platform::File& dst_;
  uint64_t left_;
  uint64_t written_ = 0;
  TpdfQuantizer q_;
  std::vector<uint8_t> buf_;
};

}  // namespace brisalto::audio
