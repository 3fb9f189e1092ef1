#include "audio/hq_convert.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

#include "platform/endian.h"
#include "platform/shared_library.h"

namespace brisalto::audio {

namespace {

constexpr char kSoxrSoname[] = "libsoxr.so.0";

#define BRISALTO_SOXR_FUNCTIONS(X) \
  X(soxr_io_spec)                  \
  X(soxr_quality_spec)             \
  X(soxr_runtime_spec)             \
  X(soxr_create)                   \
  X(soxr_process)                  \
  X(soxr_delete)

BRISALTO_LIBRARY_FUNCTIONS(SoxrFunctions, BRISALTO_SOXR_FUNCTIONS);

}  // namespace

// libsoxr, the functions the resampler calls (bound all or none) and its one stream.
struct HqResampler::Soxr {
  Soxr() = default;
  ~Soxr() {
    if (stream) fn.soxr_delete(stream);
  }
  Soxr(const Soxr&) = delete;
  Soxr& operator=(const Soxr&) = delete;

  platform::BoundLibrary<SoxrFunctions> soxr{kSoxrSoname};
  const SoxrFunctions& fn = soxr.fn;
  soxr_t stream = nullptr;
};

#undef BRISALTO_SOXR_FUNCTIONS

uint64_t TpdfQuantizer::Next() {
  // splitmix64: fast, well spread, and its sequence fixed by the seed.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

int16_t TpdfQuantizer::operator()(double x) {
  // The difference of two uniform values (the two halves of one draw): triangular over
  // ±1 LSB.
  const uint64_t r = Next();
  const double d = (static_cast<double>(static_cast<uint32_t>(r)) -
                    static_cast<double>(static_cast<uint32_t>(r >> 32))) *
                   0x1.0p-32;
  double v = x * 32768.0 + d + 0.5;
  // Clipped into range, a NaN to silence: the conversion to an integer below is defined
  // for every input (std::min and std::max pass a NaN through).
  if (std::isnan(v)) v = 0.5;
  v = v < -32768.0 ? -32768.0 : (v > 32767.5 ? 32767.5 : v);
  // Shifted to be positive, truncation is the floor.
  return static_cast<int16_t>(static_cast<int32_t>(v + 32768.0) - 32768);
}

HqResampler::HqResampler(double in_rate, double out_rate, unsigned channels)
    : soxr_(std::make_unique<Soxr>()), channels_(channels), ratio_(out_rate / in_rate) {
  const SoxrFunctions& fn = soxr_->fn;
  if (!fn.soxr_create) return;  // libsoxr could not be loaded
  soxr_io_spec_t io = fn.soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
  soxr_quality_spec_t q = fn.soxr_quality_spec(SOXR_VHQ, 0);
  // One thread: the machine's other work goes on, and the result does not depend on it.
  soxr_runtime_spec_t rt = fn.soxr_runtime_spec(1);
  soxr_error_t err = nullptr;
  soxr_->stream = fn.soxr_create(in_rate, out_rate, channels, &err, &io, &q, &rt);
  if (err) {
    fn.soxr_delete(soxr_->stream);
    soxr_->stream = nullptr;
  }
}

HqResampler::~HqResampler() = default;

bool HqResampler::ok() const { return soxr_->stream != nullptr; }

bool HqResampler::Process(const double* in, size_t frames, std::vector<double>& out) {
  if (!ok()) return false;
  if (in && frames == 0) return true;  // nothing to feed; an empty input is no end
  size_t room = static_cast<size_t>(std::ceil(static_cast<double>(frames) * ratio_)) + 1024;
  for (;;) {
    size_t base = out.size();
    out.resize(base + room * channels_);
    size_t idone = 0, odone = 0;
    soxr_error_t err =
        soxr_->fn.soxr_process(soxr_->stream, in, frames, &idone, out.data() + base, room, &odone);
    out.resize(base + odone * channels_);
    if (err) return false;
    if (in) {
      if (idone == 0 && odone == 0) return false;  // no progress: never loop on it
      in += idone * channels_;
      frames -= idone;
      if (frames == 0) return true;
    } else if (odone < room) {
      return true;  // the tail is out
    }
  }
}

bool FrameSink::PutDithered(const double* samples, size_t n) {
  n = static_cast<size_t>(std::min<uint64_t>(n, left_));
  size_t at = buf_.size();
  buf_.resize(at + n * 4);
  for (size_t i = 0; i < 2 * n; ++i)
    PutLe16(buf_.data(), at + 2 * i, static_cast<uint16_t>(q_(samples[i])));
  left_ -= n;
  written_ += n;
  return Drain(false);
}

bool FrameSink::PutExact(const int16_t* samples, size_t n) {
  n = static_cast<size_t>(std::min<uint64_t>(n, left_));
  size_t at = buf_.size();
  buf_.resize(at + n * 4);
  for (size_t i = 0; i < 2 * n; ++i)
    PutLe16(buf_.data(), at + 2 * i, static_cast<uint16_t>(samples[i]));
  left_ -= n;
  written_ += n;
  return Drain(false);
}

bool FrameSink::Drain(bool all) {
  constexpr size_t kWriteBytes = 1 << 18;
  if (buf_.empty() || (!all && buf_.size() < kWriteBytes)) return true;
  bool ok = dst_.Write(buf_.data(), buf_.size());
  buf_.clear();
  return ok;
}

bool FrameSink::Finish() {
  constexpr uint64_t kSilenceFrames = 16384;
  while (left_ > 0) {
    size_t n = static_cast<size_t>(std::min(left_, kSilenceFrames));
    buf_.resize(buf_.size() + n * 4, 0);
    left_ -= n;
    written_ += n;
    if (!Drain(false)) return false;
  }
  return Drain(true);
}

}  // namespace brisalto::audio
