#include "audio/joined_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/wave.h"
#include "platform/endian.h"

namespace brisalto::audio {

namespace {

// Source frames read at a time: a piece of one track.
constexpr size_t kPieceFrames = 16384;
// The kernels' block: 147 frames at 44.1 kHz give 160 at 48 kHz.
constexpr uint64_t kInBlock = 147, kOutBlock = 160;

uint64_t Blocks(uint64_t frames) { return (frames + kInBlock - 1) / kInBlock; }

// The first 48 kHz frame at or after source frame `n`: output frame j stands at
// j × rate / 48000 source frames, for the kernels (147/160) as for libsoxr, which takes
// its filter's delay out.
uint64_t ConvertedFrame(uint64_t n, int rate) {
  const unsigned __int128 r = static_cast<unsigned>(rate);
  return static_cast<uint64_t>((static_cast<unsigned __int128>(n) * 48000u + r - 1) / r);
}

bool Exact16(const double* samples, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const double v = samples[i] * 32768.0;
    if (!(v >= -32768.0 && v <= 32767.0) || v != std::floor(v)) return false;
  }
  return true;
}

}  // namespace

JoinedStream::JoinedStream(const RateConverter& conv, bool import) : conv_(conv), import_(import) {}

JoinedStream::~JoinedStream() = default;

Code JoinedStream::Open(const std::vector<std::string>& paths,
                        const std::vector<TrackSpan>& spans) {
  platform::Io& io = conv_.job.io;
  bool any_imported = false;
  for (size_t k = 0; k < paths.size(); ++k) {
    const std::string& path = paths[k];
    Track t;
    t.path = path;
    if (k < spans.size()) t.span = spans[k];
    const bool part = !t.span.Whole();
    int rate = 0;
    platform::File f;
    WaveInfo info;
    const int code = OpenWave(io, conv_.exe_data_enable, path, f, info);
    if ((code == kWave441 || code == kWave48) && !part) {
      t.frames = info.DataSize() / 4;
      rate = code == kWave441 ? 44100 : 48000;
    } else if ((import_ && (code == kWaveNotWave || code == kWaveBadFormat)) ||
               (part &&
                (code == kWave441 || code == kWave48 || code == kWaveTooLarge || import_))) {
      ImportDecoder d;
      ImportProbe p;
      // A file libsndfile cannot read keeps the probe's own code.
      if (!d.Open(io, conv_.exe_data_enable, path, p, t.span))
        return static_cast<Code>(p.code == kWaveBadFormat && !part ? code : p.code);
      t.imported = any_imported = true;
      t.frames = static_cast<uint64_t>(p.frames);
      rate = p.rate;
    } else {
      return static_cast<Code>(code);
    }
    // One stream, one rate: the tracks of a title cannot be joined otherwise.
    if (rate_ != 0 && rate != rate_) return Code::WaveBadFormat;
    rate_ = rate;
    tracks_.push_back(std::move(t));
  }
  uint64_t source = 0;
  for (const Track& t : tracks_) {
    starts_.push_back(rate_ == 48000 ? source * 4 : ConvertedFrame(source, rate_) * 4);
    source += t.frames;
  }
  if (rate_ == 48000 || tracks_.empty()) {
    way_ = Way::Copy;
    total_frames_ = source;
  } else if (any_imported || conv_.type == kRateConvHq) {
    way_ = Way::Soxr;
    // As long as import makes a copy, or for WAVE files as long as the kernels would.
    total_frames_ = any_imported ? FramesAt48k(static_cast<int64_t>(source), rate_)
                                 : Blocks(source) * kOutBlock;
    soxr_ = std::make_unique<HqResampler>(rate_, 48000, 2);
    if (!soxr_->ok()) return any_imported ? Code::WaveBadFormat : Code::ConvNotPcm;
  } else {
    way_ = Way::Kernel;
    total_frames_ = Blocks(source) * kOutBlock;
    kernel_ = std::make_unique<UpConverter>(conv_.state, conv_.type);
  }
  return Code::Ok;
}

Code JoinedStream::ReadSource(size_t frames, size_t& got) {
  got = 0;
  platform::Io& io = conv_.job.io;
  while (!source_done_) {
    if (!open_) {
      if (next_track_ == tracks_.size()) {
        source_done_ = true;
        break;
      }
      const Track& t = tracks_[next_track_++];
      wave_.Close();
      decoder_.reset();
      if (t.imported) {
        decoder_ = std::make_unique<ImportDecoder>();
        ImportProbe p;
        if (!decoder_->Open(io, conv_.exe_data_enable, t.path, p, t.span))
          return static_cast<Code>(p.code == kWave48 ? ToInt(Code::WaveBadFormat) : p.code);
        mono_ = p.channels == 1;
      } else {
        WaveInfo info;
        const int code = OpenWave(io, conv_.exe_data_enable, t.path, wave_, info);
        if (code != kWave441 && code != kWave48) return static_cast<Code>(code);
        mono_ = false;
      }
      left_ = t.frames;
      open_ = true;
    }
    if (left_ == 0) {
      open_ = false;
      continue;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left_, frames));
    if (decoder_) {
      samples_.assign(2 * n, 0.0);
      const long long r = decoder_->Read(samples_.data(), n);
      if (r < 0) return Code::ConvReadError;
      // Frames the header promised and the decoder did not give stay silence, as in the
      // copy import makes.
    } else {
      pcm_.resize(4 * n);
      const long long r = wave_.Read(pcm_.data(), pcm_.size());
      // A read error, or the end of a file before the end of its data.
      if (r < static_cast<long long>(pcm_.size())) return Code::WaveTooShort;
      if (way_ == Way::Soxr) {
        samples_.resize(2 * n);
        for (size_t i = 0; i < 2 * n; ++i)
          samples_[i] = static_cast<int16_t>(GetLe16(pcm_.data(), 2 * i)) / 32768.0;
      }
    }
    left_ -= n;
    got = n;
    break;
  }
  return Code::Ok;
}

void JoinedStream::Quantize(const double* samples, size_t frames, bool may_be_exact) {
  const size_t at = out_.size();
  out_.resize(at + 4 * frames);
  uint8_t* p = out_.data() + at;
  if (may_be_exact && Exact16(samples, 2 * frames)) {
    // No bits to lose: the values themselves, undithered.
    for (size_t i = 0; i < 2 * frames; ++i)
      PutLe16(p, 2 * i, static_cast<uint16_t>(static_cast<int16_t>(samples[i] * 32768.0)));
  } else if (mono_ && way_ == Way::Copy) {
    // A mono source: one dither value for both channels, so that they stay equal.
    for (size_t i = 0; i < frames; ++i) {
      const uint16_t v = static_cast<uint16_t>(q_(samples[2 * i]));
      PutLe16(p, 4 * i, v);
      PutLe16(p, 4 * i + 2, v);
    }
  } else {
    for (size_t i = 0; i < 2 * frames; ++i)
      PutLe16(p, 2 * i, static_cast<uint16_t>(q_(samples[i])));
  }
}

Code JoinedStream::Pull() {
  out_.clear();
  out_at_ = 0;
  size_t frames = 0;
  if (Code rc = ReadSource(kPieceFrames, frames); rc != Code::Ok) return rc;
  if (frames == 0) {
    // The end of the last track: the converter's tail.
    if (way_ == Way::Kernel) kernel_->Finish(out_);
    if (way_ == Way::Soxr) {
      resampled_.clear();
      if (!soxr_->Flush(resampled_)) return Code::ConvNotPcm;
      Quantize(resampled_.data(), resampled_.size() / 2, false);
    }
    finished_ = true;
    return Code::Ok;
  }
  switch (way_) {
    case Way::Copy:
      if (decoder_)
        Quantize(samples_.data(), frames, true);
      else
        out_.insert(out_.end(), pcm_.begin(), pcm_.end());
      break;
    case Way::Kernel:
      kernel_->Put(pcm_.data(), pcm_.size(), out_);
      break;
    case Way::Soxr:
      resampled_.clear();
      if (!soxr_->Process(samples_.data(), frames, resampled_)) return Code::ConvNotPcm;
      Quantize(resampled_.data(), resampled_.size() / 2, false);
      break;
  }
  return Code::Ok;
}

Code JoinedStream::Read(uint8_t* dst, size_t want, size_t& got) {
  got = 0;
  const uint64_t total = TotalBytes();
  while (got < want && given_ < total) {
    if (out_at_ < out_.size()) {
      const size_t n = static_cast<size_t>(
          std::min<uint64_t>({out_.size() - out_at_, want - got, total - given_}));
      std::memcpy(dst + got, out_.data() + out_at_, n);
      out_at_ += n;
      got += n;
      given_ += n;
    } else if (finished_) {
      // The converter's output ends before the stream's length: silence up to it.
      const size_t n = static_cast<size_t>(std::min<uint64_t>(want - got, total - given_));
      std::memset(dst + got, 0, n);
      got += n;
      given_ += n;
    } else if (Code rc = Pull(); rc != Code::Ok) {
      return rc;
    }
  }
  return Code::Ok;
}

}  // namespace brisalto::audio
