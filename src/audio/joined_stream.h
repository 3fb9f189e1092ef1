// The audio of a gapless title as one 48 kHz stream: its tracks' samples joined at their
// source rate and converted by one converter whose state runs on across the joins, so
// that no join starts or ends the filter cold and the stream is rounded to whole blocks
// once, at its end. Each track's first sample has its place in the converted stream,
// where its chapter is marked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/hq_convert.h"
#include "audio/import.h"
#include "audio/resample.h"
#include "platform/file.h"

namespace brisalto::audio {

class JoinedStream {
 public:
  // `import`: files the WAVE probe refuses for their form are decoded as import does.
  JoinedStream(const RateConverter& conv, bool import);
  ~JoinedStream();
  JoinedStream(const JoinedStream&) = delete;
  JoinedStream& operator=(const JoinedStream&) = delete;

  // Probes every track: the WAVE probe's code (or import's) for one that cannot be read,
  // 13 when the tracks do not share one sample rate. Fixes the converter: none at 48 kHz;
  // the kernel of RateConvType for 44.1 kHz WAVE files; libsoxr with RateConvType 2 or
  // when a track is imported at another rate (as import converts).
  // `spans`, when given, beside `paths`: the part of its file each track takes (read as
  // import reads it).
  Code Open(const std::vector<std::string>& paths, const std::vector<TrackSpan>& spans = {});
  // Up to `want` bytes of 16-bit stereo 48 kHz frames; `got` falls short of `want` only
  // at the end of the stream. A WAVE track whose data ends before its header's DataSize
  // is a read error (11).
  Code Read(uint8_t* dst, size_t want, size_t& got);
  // The byte offset in the stream of the first converted frame at or after track `i`'s
  // first sample.
  uint64_t StartOf(size_t i) const { return starts_[i]; }
  uint64_t TotalBytes() const { return total_frames_ * 4; }
  // Bytes of the stream not yet read.
  uint64_t Left() const { return TotalBytes() - given_; }
  size_t count() const { return tracks_.size(); }
  // The rate the tracks share.
  int rate() const { return rate_; }

 private:
  enum class Way { Copy, Kernel, Soxr };
  struct Track {
    std::string path;
    TrackSpan span;
    bool imported = false;
    uint64_t frames = 0;
  };
  Code Pull();  // the next piece of the stream into out_
  Code ReadSource(size_t frames, size_t& got);
  void Quantize(const double* samples, size_t frames, bool may_be_exact);

  const RateConverter& conv_;
  bool import_;
  std::vector<Track> tracks_;
  std::vector<uint64_t> starts_;
  int rate_ = 0;
  Way way_ = Way::Copy;
  uint64_t total_frames_ = 0;  // of the converted stream
  uint64_t given_ = 0;         // bytes handed out

  // The source side: the open track and how many of its frames are still to come.
  size_t next_track_ = 0;
  bool open_ = false;
  uint64_t left_ = 0;
  bool mono_ = false;
  platform::File wave_;
  std::unique_ptr<ImportDecoder> decoder_;
  bool source_done_ = false;
  bool finished_ = false;

  std::vector<uint8_t> pcm_;     // source frames as 16-bit samples
  std::vector<double> samples_;  // source frames in full scale 1.0
  std::vector<double> resampled_;
  std::vector<uint8_t> out_;  // converted bytes not yet handed out
  size_t out_at_ = 0;
  std::unique_ptr<UpConverter> kernel_;
  std::unique_ptr<HqResampler> soxr_;
  TpdfQuantizer q_;
};

}  // namespace brisalto::audio
