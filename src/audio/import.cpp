#include "audio/import.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/hq_convert.h"
#include "audio/wave.h"
#include "platform/endian.h"
#include "platform/shared_library.h"
#include "text/messages.h"

namespace brisalto::audio {

using text::Msg;

namespace {

// libsndfile reads through our File, so that a read error stays a read error (libsndfile
// itself cannot tell it from the end of the file) and the test faults reach it.
struct VirtualFile {
  platform::File file;
  long long pos = 0;
  long long size = 0;
  bool failed = false;
};

sf_count_t VioLength(void* user) { return static_cast<VirtualFile*>(user)->size; }

sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
  auto* v = static_cast<VirtualFile*>(user);
  long long to = whence == SEEK_SET   ? offset
                 : whence == SEEK_CUR ? v->pos + offset
                                      : v->size + offset;
  if (to < 0) return -1;
  if (!v->file.Seek(static_cast<uint64_t>(to))) {
    v->failed = true;
    return -1;
  }
  v->pos = to;
  return to;
}

sf_count_t VioRead(void* ptr, sf_count_t count, void* user) {
  auto* v = static_cast<VirtualFile*>(user);
  if (count <= 0) return 0;
  long long got = v->file.Read(ptr, static_cast<size_t>(count));
  if (got < 0) {
    v->failed = true;
    return 0;
  }
  v->pos += got;
  return got;
}

sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return static_cast<VirtualFile*>(user)->pos; }

// libsndfile is mapped only when a file is imported or a refused file is judged, never at
// start-up: the functions import calls, bound all or none.
constexpr char kSndfileSoname[] = "libsndfile.so.1";

#define BRISALTO_SNDFILE_FUNCTIONS(X) \
  X(sf_open_virtual)                  \
  X(sf_readf_short)                   \
  X(sf_readf_int)                     \
  X(sf_readf_double)                  \
  X(sf_read_raw)                      \
  X(sf_seek)                          \
  X(sf_error)                         \
  X(sf_close)

BRISALTO_LIBRARY_FUNCTIONS(SndfileFunctions, BRISALTO_SNDFILE_FUNCTIONS);
struct Sndfile : platform::BoundLibrary<SndfileFunctions> {
  Sndfile() : BoundLibrary(kSndfileSoname) {}
};

#undef BRISALTO_SNDFILE_FUNCTIONS

// A source opened through libsndfile.
class Source {
 public:
  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source() {
    if (sf_) lib_.fn.sf_close(sf_);
  }
  // False when the file cannot be opened or libsndfile does not read it; `read_error`
  // tells the two apart from a failed read, `no_reader` from a libsndfile that could not
  // be loaded.
  // With a span, only its frames are there: the reads start at its first frame and end
  // after its last, and info() gives its length. A span that begins at or past the end of
  // the audio cannot be opened.
  bool Open(platform::Io& io, const std::string& path, const TrackSpan& span = {}) {
    if (!lib_.ok()) return false;
    if (!v_.file.Open(io, path, platform::OpenMode::Read)) return false;
    v_.size = v_.file.Size();
    if (v_.size < 0) {
      v_.failed = true;
      return false;
    }
    SF_VIRTUAL_IO vio{VioLength, VioSeek, VioRead, VioWrite, VioTell};
    std::memset(&info_, 0, sizeof info_);
    sf_ = lib_.fn.sf_open_virtual(&vio, SFM_READ, &info_, &v_);
    if (!sf_) return false;
    if (span.Whole()) return true;
    const sf_count_t frames = info_.frames;
    if (info_.samplerate <= 0 || frames < 0 || frames == SF_COUNT_MAX) return false;
    const sf_count_t first = span.First(info_.samplerate);
    sf_count_t last = span.Last(info_.samplerate);
    if (last < 0 || last > frames) last = frames;
    if (first >= last) return false;
    if (lib_.fn.sf_seek(sf_, first, SEEK_SET) != first) return false;
    info_.frames = last - first;
    left_ = last - first;
    return true;
  }
  bool no_reader() const { return !lib_.ok(); }
  bool read_error() const { return v_.failed; }
  const SF_INFO& info() const { return info_; }
  sf_count_t ReadShort(int16_t* frames, sf_count_t count) {
    return Took(lib_.fn.sf_readf_short(sf_, frames, Limit(count)));
  }
  sf_count_t ReadInt(int* frames, sf_count_t count) {
    return Took(lib_.fn.sf_readf_int(sf_, frames, Limit(count)));
  }
  sf_count_t ReadDouble(double* frames, sf_count_t count) {
    return Took(lib_.fn.sf_readf_double(sf_, frames, Limit(count)));
  }
  // Up to `count` frames of `frame_bytes` each, the data bytes as the file holds them
  // (within a span); the frames read.
  sf_count_t ReadRaw(void* bytes, sf_count_t count, sf_count_t frame_bytes) {
    const sf_count_t got = lib_.fn.sf_read_raw(sf_, bytes, Limit(count) * frame_bytes);
    return Took(got < 0 ? got : got / frame_bytes);
  }
  // The file's samples are `bits`-bit little-endian integers, as a stereo stream of that
  // width holds them: read raw, they are the stream itself.
  bool RawIsStream(int bits) const {
    const int type = info_.format & SF_FORMAT_TYPEMASK;
    const int sub = info_.format & SF_FORMAT_SUBMASK;
    const int endian = info_.format & SF_FORMAT_ENDMASK;
    const bool little = type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_W64 ||
                        type == SF_FORMAT_RF64;
    return little && (endian == SF_ENDIAN_FILE || endian == SF_ENDIAN_LITTLE) &&
           info_.channels == 2 &&
           ((bits == 16 && sub == SF_FORMAT_PCM_16) || (bits == 24 && sub == SF_FORMAT_PCM_24));
  }
  // Whether the decoder met an error (a damaged stream) on the way.
  bool Damaged() const { return lib_.fn.sf_error(sf_) != SF_ERR_NO_ERROR; }
  // A decoded sample of these forms is a 16-bit value exactly.
  bool Exact16() const {
    switch (info_.format & SF_FORMAT_SUBMASK) {
      case SF_FORMAT_PCM_S8:
      case SF_FORMAT_PCM_U8:
      case SF_FORMAT_PCM_16:
      case SF_FORMAT_ULAW:
      case SF_FORMAT_ALAW:
        return true;
      default:
        return false;
    }
  }
  // The resolution a decoded sample holds exactly: 16 or 24 bits, or 0 when it is finer
  // (32-bit integers, floating point) or lossy-coded and needs rounding to any width.
  int ExactBits() const {
    if (Exact16()) return 16;
    return (info_.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24 ? 24 : 0;
  }

 private:
  // A span's reads stop at its last frame.
  sf_count_t Limit(sf_count_t count) const { return left_ < 0 ? count : std::min(count, left_); }
  sf_count_t Took(sf_count_t got) {
    if (left_ >= 0 && got > 0) left_ -= got;
    return got;
  }

  Sndfile lib_;
  VirtualFile v_;
  SNDFILE* sf_ = nullptr;
  SF_INFO info_{};
  sf_count_t left_ = -1;  // frames of the span still to come; -1: a whole file
};

// The rates import takes: libsndfile reports an AIFF rate that is infinite or not a number
// as a huge one, which no audio has.
constexpr int kMinImportRate = 1000;
constexpr int kMaxImportRate = 768000;

bool Finite(const double* samples, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(samples[i])) return false;
  return true;
}

// Samples that are 16-bit values exactly (full scale 1.0 in 32768 steps): reducing them
// to 16 bits loses nothing, so they are taken as they are, without dither.
bool Exact16Values(const double* samples, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const double v = samples[i] * 32768.0;
    if (!(v >= -32768.0 && v <= 32767.0) || v != std::floor(v)) return false;
  }
  return true;
}

bool FloatSamples(const SF_INFO& i) {
  const int sub = i.format & SF_FORMAT_SUBMASK;
  return sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
}

// The sample size and the form's name of a libsndfile format.
void SampleForm(int format, ImportProbe& p) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      p.bits = 8;
      break;
    case SF_FORMAT_PCM_16:
      p.bits = 16;
      break;
    case SF_FORMAT_PCM_24:
      p.bits = 24;
      break;
    case SF_FORMAT_PCM_32:
      p.bits = 32;
      break;
    case SF_FORMAT_FLOAT:
      p.bits = 32;
      p.floating = true;
      break;
    case SF_FORMAT_DOUBLE:
      p.bits = 64;
      p.floating = true;
      break;
    default:
      p.bits = 0;
  }
  struct Name {
    int major;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {SF_FORMAT_WAV, "WAV"},   {SF_FORMAT_AIFF, "AIFF"}, {SF_FORMAT_AU, "AU"},
      {SF_FORMAT_W64, "W64"},   {SF_FORMAT_RF64, "RF64"}, {SF_FORMAT_WAVEX, "WAV"},
      {SF_FORMAT_FLAC, "FLAC"}, {SF_FORMAT_OGG, "Ogg"},   {SF_FORMAT_CAF, "CAF"},
      {SF_FORMAT_MPEG, "MPEG"},
  };
  p.form.clear();
  for (const Name& n : kNames)
    if ((format & SF_FORMAT_TYPEMASK) == n.major) p.form = n.name;
}

ImportProbe Judge(const Source& src, int exe_data_enable) {
  ImportProbe p;
  const SF_INFO& i = src.info();
  p.channels = i.channels;
  p.rate = i.samplerate;
  p.frames = i.frames;
  if (i.samplerate < kMinImportRate || i.samplerate > kMaxImportRate) {
    p.refused = Msg::RefImportRate;
    p.refused_field = std::to_string(i.samplerate);
  }
  if (i.frames == 0) p.refused = Msg::RefNoAudio;
  // An unknown length (a stream) cannot be held to the limit nor given a header.
  if (i.channels < 1 || i.channels > 2 || i.samplerate <= 0 || i.frames < 0 ||
      i.frames == SF_COUNT_MAX || p.refused)
    return p;
  SampleForm(i.format, p);
  p.dithered = !(i.samplerate == 48000 && src.Exact16());
  p.copy_bytes = 44 + FramesAt48k(i.frames, i.samplerate) * 4;
  p.code =
      p.copy_bytes >= (uint64_t{1} << 32) || p.copy_bytes > WaveSizeLimit(true, exe_data_enable)
          ? kWaveTooLarge
          : kWave48;
  return p;
}

constexpr size_t kReadFrames = 65536;
// Frames handed to libsoxr at a time when a copy is resampled.
constexpr size_t kResamplePieceFrames = 16384;

}  // namespace

namespace {

// The extensions of the forms import reads, as libsndfile's Debian build does.
const char* const kImportExtensions[] = {"wav",  "wave", "flac", "ogg",  "oga",
                                         "opus", "aif",  "aiff", "aifc", "w64",
                                         "rf64", "caf",  "au",   "snd",  "mp3"};

}  // namespace

bool IsImportName(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* e : kImportExtensions)
    if (ext == e) return true;
  return false;
}

std::vector<std::string> ImportMasks() {
  std::vector<std::string> masks;
  for (const char* e : kImportExtensions) masks.push_back(std::string("*.") + e);
  return masks;
}

bool ImportAvailable() { return Sndfile().ok(); }

uint64_t FramesAt48k(int64_t frames, int rate) { return FramesAtRate(frames, rate, 48000); }

uint64_t FramesAtRate(int64_t frames, int rate, int to_rate) {
  if (frames <= 0 || rate <= 0 || to_rate <= 0) return 0;
  if (rate == to_rate) return static_cast<uint64_t>(frames);
  unsigned __int128 n = static_cast<unsigned __int128>(frames) * static_cast<unsigned>(to_rate) +
                        static_cast<unsigned>(rate) - 1;
  return static_cast<uint64_t>(n / static_cast<unsigned>(rate));
}

namespace {

// Judge, and what only the samples tell: a source whose header promises frames that its
// decoder does not give (a FLAC of its STREAMINFO block alone) holds no audio; float
// samples that are not numbers or infinite are no music either. Reads from the start of
// `src`, which is left anywhere.
ImportProbe JudgeSamples(Source& src, int exe_data_enable) {
  ImportProbe p = Judge(src, exe_data_enable);
  if (p.code != kWave48 && p.code != kWaveTooLarge) return p;
  const size_t ch = static_cast<size_t>(p.channels);
  // Every sample of a float source is looked at; of any other the first frames only.
  const bool scan = FloatSamples(src.info());
  std::vector<double> in(kReadFrames * ch);
  sf_count_t total = 0;
  for (;;) {
    const sf_count_t got = src.ReadDouble(in.data(), scan ? kReadFrames : 1);
    if (src.read_error()) {
      p.code = kWaveTooShort;
      return p;
    }
    if (!Finite(in.data(), static_cast<size_t>(got) * ch)) {
      p.code = kWaveBadFormat;
      p.refused = Msg::RefNotFinite;
      return p;
    }
    total += got;
    if (!scan || got < static_cast<sf_count_t>(kReadFrames)) break;
  }
  if (total == 0) {
    p.code = kWaveBadFormat;
    p.refused = Msg::RefNoAudio;
  }
  return p;
}

}  // namespace

ImportProbe ProbeImport(platform::Io& io, int exe_data_enable, const std::string& path,
                        const TrackSpan& span) {
  Source src;
  if (!src.Open(io, path, span)) {
    ImportProbe p;
    p.code = src.read_error() ? kWaveTooShort : kWaveBadFormat;
    return p;
  }
  return JudgeSamples(src, exe_data_enable);
}

int CheckTrack(platform::Io& io, int exe_data_enable, bool import, const std::string& path,
               ImportProbe* imported, const TrackSpan& span) {
  if (!span.Whole()) {
    // A part of a file is read through libsndfile whatever its form, and held to the
    // length limit by its own length. A WAVE file needs no --import for it.
    const int wave = CheckWave(io, exe_data_enable, path);
    if (!import && wave != kWave441 && wave != kWave48 && wave != kWaveTooLarge) return wave;
    ImportProbe p = ProbeImport(io, exe_data_enable, path, span);
    if (imported) *imported = p;
    return p.code;
  }
  int code = CheckWave(io, exe_data_enable, path);
  if (!import || (code != kWaveNotWave && code != kWaveBadFormat)) return code;
  ImportProbe p = ProbeImport(io, exe_data_enable, path);
  if (imported) *imported = p;
  if (p.code == kWave48 || p.code == kWaveTooLarge || p.code == kWaveTooShort) return p.code;
  return code;
}

int CheckTrackInFormat(platform::Io& io, int exe_data_enable, bool import, const std::string& path,
                       const LpcmFormat& format, ImportProbe* imported, FormatProbe* in_format,
                       const TrackSpan& span) {
  if (format.IsDefault()) return CheckTrack(io, exe_data_enable, import, path, imported, span);
  const int code = CheckTrack(io, exe_data_enable, true, path, imported, span);
  if (code != kWave441 && code != kWave48 && code != kWaveTooLarge) return code;
  const FormatProbe p = ProbeInFormat(io, exe_data_enable, path, format, span);
  if (in_format) *in_format = p;
  return p.code == kWave48 ? (code == kWaveTooLarge ? kWave48 : code) : p.code;
}

uint64_t FormatLengthLimit(const LpcmFormat& format, int exe_data_enable) {
  return WaveSizeLimit(true, exe_data_enable) / format.BytesPerSecond();
}

std::string WaveAddMessageInFormat(int code, int exe_data_enable, const std::string& path,
                                   const LpcmFormat& format, text::Language lang) {
  if (format.IsDefault() || code != kWaveTooLarge)
    return text::WaveAddMessage(code, exe_data_enable, path, lang);
  return text::Fill(
      text::Text(Msg::WaveAddTooLongFormat, lang),
      {path, format.Name(), text::LengthText(FormatLengthLimit(format, exe_data_enable), lang)});
}

Code ImportTo48k(const RateConverter& conv, const std::string& path, platform::File& dst,
                 const TrackSpan& span) {
  Source src;
  if (!src.Open(conv.job.io, path, span))
    return src.read_error() ? Code::ConvReadError : Code::WaveBadFormat;
  ImportProbe p = Judge(src, conv.exe_data_enable);
  if (p.code != kWave48) return static_cast<Code>(p.code);
  const uint64_t frames48 = FramesAt48k(p.frames, p.rate);
  WaveInfo header = WaveInfo::Canonical(48000, static_cast<uint32_t>(frames48 * 4));
  if (!dst.Write(header.bytes.data(), header.bytes.size())) return Code::ConvWriteError;

  const int ch = p.channels;
  const bool resample = p.rate != 48000;
  // Only an exact 16-bit source at 48 kHz is copied as it is; everything else passes
  // through double precision and is dithered once on the way back to 16 bits.
  const bool exact = !resample && src.Exact16();
  FrameSink sink(dst, frames48);
  HqResampler rs(p.rate, 48000, static_cast<unsigned>(ch));
  if (resample && !rs.ok()) return Code::WaveBadFormat;
  TpdfQuantizer mono_q;
  std::vector<int16_t> pcm(kReadFrames * 2);
  std::vector<int16_t> stereo;
  std::vector<double> in(kReadFrames * static_cast<size_t>(ch));
  std::vector<double> out;

  // Frames in `samples` (interleaved, `ch` channels) to the copy; mono goes to both
  // channels with one dither value, so that left and right stay equal. A block of the
  // source at 48 kHz whose samples are all 16-bit values (a 24-bit or float file holding
  // 16-bit audio) loses no bits on the way and is copied bit for bit, undithered.
  auto emit = [&](const double* samples, size_t frames, bool may_be_exact) {
    const size_t n = frames * static_cast<size_t>(ch);
    if (may_be_exact && Exact16Values(samples, n)) {
      stereo.resize(frames * 2);
      for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < 2; ++c)
          stereo[2 * i + c] = static_cast<int16_t>(samples[ch == 2 ? 2 * i + c : i] * 32768.0);
      return sink.PutExact(stereo.data(), frames);
    }
    if (ch == 2) return sink.PutDithered(samples, frames);
    stereo.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono_q(samples[i]);
    return sink.PutExact(stereo.data(), frames);
  };
  sf_count_t total = 0;

  for (;;) {
    conv.job.progress.Pump();
    sf_count_t got;
    if (exact) {
      got = src.ReadShort(pcm.data(), kReadFrames);
      if (src.read_error()) return Code::ConvReadError;
      if (ch == 1)
        for (sf_count_t i = got; i-- > 0;) pcm[2 * i] = pcm[2 * i + 1] = pcm[i];
      if (!sink.PutExact(pcm.data(), static_cast<size_t>(got))) return Code::ConvWriteError;
    } else {
      got = src.ReadDouble(in.data(), kReadFrames);
      if (src.read_error()) return Code::ConvReadError;
      // Samples that are no numbers make no music: refused as the probe refuses them.
      if (!Finite(in.data(), static_cast<size_t>(got) * static_cast<size_t>(ch)))
        return Code::WaveBadFormat;
      const size_t frames = static_cast<size_t>(got);
      if (!resample) {
        if (!emit(in.data(), frames, true)) return Code::ConvWriteError;
      } else {
        // Through libsoxr in pieces, so that its output beside the read stays small.
        for (size_t at = 0; at < frames; at += kResamplePieceFrames) {
          const size_t n = std::min(frames - at, kResamplePieceFrames);
          out.clear();
          if (!rs.Process(in.data() + at * static_cast<size_t>(ch), n, out))
            return Code::WaveBadFormat;
          if (!emit(out.data(), out.size() / static_cast<size_t>(ch), false))
            return Code::ConvWriteError;
        }
      }
    }
    total += got;
    if (got < static_cast<sf_count_t>(kReadFrames)) break;
    if (conv.job.cancel) return Code::Cancelled;
  }
  // A decoder that stopped early on a damaged stream is no end of the data.
  if (src.Damaged()) return Code::ConvReadError;
  // A header's frames without a single decoded one: no audio, not a track of silence.
  if (total == 0) return Code::WaveBadFormat;
  if (resample) {
    out.clear();
    if (!rs.Flush(out)) return Code::WaveBadFormat;
    if (!emit(out.data(), out.size() / static_cast<size_t>(ch), false)) return Code::ConvWriteError;
  }
  return sink.Finish() ? Code::Ok : Code::ConvWriteError;
}

struct ImportDecoder::Impl {
  Source src;
  int channels = 0;
  std::vector<double> mono;
};

ImportDecoder::ImportDecoder() : impl_(std::make_unique<Impl>()) {}
ImportDecoder::~ImportDecoder() = default;

bool ImportDecoder::Open(platform::Io& io, int exe_data_enable, const std::string& path,
                         ImportProbe& probe, const TrackSpan& span) {
  if (!impl_->src.Open(io, path, span)) {
    probe = ImportProbe{};
    probe.code = impl_->src.read_error() ? kWaveTooShort : kWaveBadFormat;
    return false;
  }
  probe = Judge(impl_->src, exe_data_enable);
  impl_->channels = probe.channels;
  return probe.code == kWave48;
}

long long ImportDecoder::Read(double* out, size_t frames) {
  Impl& d = *impl_;
  double* into = out;
  if (d.channels == 1) {
    d.mono.resize(frames);
    into = d.mono.data();
  }
  const sf_count_t got = d.src.ReadDouble(into, static_cast<sf_count_t>(frames));
  if (d.src.read_error() || got < 0) return -1;
  const size_t n = static_cast<size_t>(got);
  if (!Finite(into, n * static_cast<size_t>(d.channels))) return -1;
  if (d.channels == 1)
    for (size_t i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = d.mono[i];
  // A decoder that stopped early on a damaged stream is no end of the data.
  if (n < frames && d.src.Damaged()) return -1;
  return static_cast<long long>(n);
}

// --- Why the probe refuses a file ---------------------------------------------------

namespace {

struct Reason {
  std::vector<RefusalPart> parts;
  void Add(text::Msg msg, std::string field = {}) { parts.push_back({msg, std::move(field)}); }
  bool empty() const { return parts.empty(); }
};

// A chunk id as text, unprintable bytes as '?'.
std::string ChunkId(const uint8_t* p) {
  std::string s(4, '?');
  for (int i = 0; i < 4; ++i)
    if (p[i] >= 0x20 && p[i] < 0x7F) s[static_cast<size_t>(i)] = static_cast<char>(p[i]);
  return s;
}

std::string Kilohertz(uint32_t rate) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", rate / 1000.0);
  return buf;
}

// The walk of the probe over the bytes in `h` (the head of the file, `n` bytes, `whole`
// when that is the whole file); the reason, or empty when the layout passes.
Reason Explain(const uint8_t* h, size_t n, bool whole) {
  Reason r;
  auto is = [&](size_t off, const char* tag) {
    size_t len = std::strlen(tag);
    return off + len <= n && std::memcmp(h + off, tag, len) == 0;
  };
  if (n < 36) return r;
  if (!is(0, "RIFF") || !is(8, "WAVEfmt ")) {
    if (is(0, "fLaC"))
      r.Add(Msg::RefFlacFile);
    else if (is(0, "OggS"))
      r.Add(Msg::RefOggFile);
    else if (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC")))
      r.Add(Msg::RefAiffFile);
    else if (is(0, "RF64") || is(0, "BW64"))
      r.Add(Msg::RefRf64File);
    else if (is(0, "riff") && n >= 16 && h[4] == 0x2E && h[5] == 0x91)
      r.Add(Msg::RefWave64File);
    else if (is(0, "RIFF") && is(8, "WAVE"))
      r.Add(Msg::RefChunkBeforeFormat, ChunkId(h + 12));
    else
      r.Add(Msg::RefNotWave);
    return r;
  }
  const uint16_t tag = GetLe16(h, 20);
  const uint16_t channels = GetLe16(h, 22);
  const uint32_t rate = GetLe32(h, 24);
  const uint16_t align = GetLe16(h, 32);
  const uint16_t bits = GetLe16(h, 34);
  if (tag == 0xFFFE)
    r.Add(Msg::RefExtensible);
  else if (tag == 3)
    r.Add(Msg::RefFloat);
  else if (tag != 1)
    r.Add(Msg::RefFormatTag, std::to_string(tag));
  if (channels == 1)
    r.Add(Msg::RefMono);
  else if (channels != 2)
    r.Add(Msg::RefChannels, std::to_string(channels));
  if (rate != 44100 && rate != 48000) r.Add(Msg::RefRate, Kilohertz(rate));
  if ((tag == 1 || tag == 0xFFFE) && bits != 16)
    r.Add(Msg::RefBits, std::to_string(bits));
  else if (tag == 1 && channels == 2 && align != 4)
    r.Add(Msg::RefBlockAlign, std::to_string(align));
  if (!r.empty()) return r;

  // The chunks between the format chunk and the data, as the probe walks them.
  const int64_t extra = static_cast<int32_t>(GetLe32(h, 16) - 16u);
  if (extra > 256) {
    r.Add(Msg::RefFormatChunkSize, std::to_string(extra + 16));
    return r;
  }
  size_t at = 36 + static_cast<size_t>(extra > 0 ? extra : 0);
  bool fact_seen = false;
  for (;;) {
    if (at + 8 > n) {
      if (whole) r.Add(Msg::RefNoData);
      return r;
    }
    const std::string id = ChunkId(h + at);
    const uint32_t size = GetLe32(h, at + 4);
    if (id == "data") return r;
    if (id == "fact" && !fact_seen && size <= 256) {
      fact_seen = true;
      at += 8 + size;
      continue;
    }
    if (id == "fact" && fact_seen) {
      r.Add(Msg::RefTwoFact);
    } else if (id == "fact") {
      r.Add(Msg::RefFactSize, std::to_string(size));
    } else {
      r.Add(Msg::RefChunkBeforeData, id);
    }
    return r;
  }
}

}  // namespace

namespace {

// Whether the head of an AIFF file holds a "COMM" chunk whose 80-bit sample rate has the
// all-ones exponent of an infinity or a NaN.
bool AiffRateNotANumber(const std::vector<uint8_t>& h) {
  if (h.size() < 12 || std::memcmp(h.data(), "FORM", 4) != 0) return false;
  for (size_t at = 12; at + 8 <= h.size();) {
    const uint32_t size = GetBe32(h.data(), at + 4);
    if (std::memcmp(h.data() + at, "COMM", 4) == 0)
      return size >= 18 && at + 8 + 18 <= h.size() &&
             (GetBe16(h.data(), at + 16) & 0x7FFF) == 0x7FFF;
    if (size > h.size()) return false;
    at += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace

Refusal FindRefusal(platform::Io& io, const std::string& path) {
  Refusal out;
  constexpr size_t kHead = 4096;
  std::vector<uint8_t> head(kHead);
  {
    platform::File f;
    if (!f.Open(io, path, platform::OpenMode::Read)) return out;
    long long got = f.Read(head.data(), head.size());
    if (got < 0) return out;
    head.resize(static_cast<size_t>(got));
  }
  Reason r = Explain(head.data(), head.size(), head.size() < kHead);
  if (r.empty()) return out;
  out.found = true;
  out.parts = std::move(r.parts);
  Source src;
  if (src.Open(io, path)) {
    out.channels = src.info().channels;
    const ImportProbe p = JudgeSamples(src, 0);
    out.importable = p.code == kWave48 || p.code == kWaveTooLarge;
    if (p.refused) {
      // An AIFF rate that is infinite or not a number reaches libsndfile as a huge one.
      out.import_parts.push_back(*p.refused == Msg::RefImportRate && AiffRateNotANumber(head)
                                     ? RefusalPart{Msg::RefRateNotNumber, {}}
                                     : RefusalPart{*p.refused, p.refused_field});
    }
  }
  out.no_reader = src.no_reader();
  return out;
}

std::string Refusal::What(text::Language lang) const {
  std::string out;
  for (const RefusalPart& p : parts) {
    if (!out.empty()) out += text::Text(Msg::RefSeparator, lang);
    out += text::Fill(text::Text(p.msg, lang), {p.field});
  }
  return out;
}

std::string RefusalLine(const Refusal& r, text::Language lang) {
  if (!r.found) return {};
  const std::string line = text::Fill(text::Text(Msg::RefLine, lang), {r.What(lang)});
  if (r.no_reader) return text::Fill(text::Text(Msg::RefNoReader, lang), {line});
  if (r.importable) return text::Fill(text::Text(Msg::RefImportable, lang), {line});
  if (!r.import_parts.empty()) {
    Refusal why;
    why.parts = r.import_parts;
    return text::Fill(text::Text(Msg::RefImportRefused, lang), {line, why.What(lang)});
  }
  if (r.channels > 2)
    return text::Fill(text::Text(Msg::RefTooManyChannels, lang),
                      {line, std::to_string(r.channels)});
  return text::Fill(text::Text(Msg::RefUnreadable, lang), {line});
}

// --- Tracks at a title's own LPCM format ----------------------------------------------

namespace {

// Triangular-PDF dither of one LSB peak at `bits` and the rounding to that width, from a
// fixed-seed generator: two builds of the same tracks give the same VOB files.
class WideQuantizer {
 public:
  explicit WideQuantizer(int bits) : scale_(static_cast<double>(int64_t{1} << (bits - 1))) {}
  int32_t operator()(double x) {
    double v = x * scale_ + (Uniform() - Uniform());
    double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r > scale_ - 1) r = scale_ - 1;
    if (r < -scale_) r = -scale_;
    return static_cast<int32_t>(r);
  }

 private:
  double Uniform() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
  }
  double scale_;
  uint64_t state_ = 0x9E3779B97F4A7C15u;
};

}  // namespace

struct FormatReader::Impl {
  struct Track {
    std::string path;
    int channels = 0;
    uint64_t frames = 0;  // at the source rate, as its header gives them
    TrackSpan span;       // the part of its file the track takes
  };
  platform::Io* io = nullptr;
  std::vector<Track> tracks;
  std::vector<uint64_t> starts;  // stream byte of each track's first sample
  size_t next = 0;               // the next track to open
  std::unique_ptr<Source> src;   // the open track
  uint64_t src_left = 0;         // its frames still to come
  int channels = 0;              // of the open track
  bool exact = false;            // the open track's samples fit the format's width
  bool raw = false;              // and its data bytes are the stream's
  LpcmFormat format;
  int rate = 0;         // the tracks' rate
  int rs_channels = 0;  // of the resampler: the tracks' count, 2 when they differ
  bool resample = false;
  std::unique_ptr<HqResampler> rs;
  WideQuantizer q{16};
  std::vector<int> ints;
  std::vector<double> in, wide, out;
  std::vector<uint8_t> bytes;  // converted and not yet delivered
  // 20 bits: the samples of a block, and a sample period waiting for the second one of
  // its group.
  std::vector<int32_t> vals;
  std::vector<int32_t> carry;
  size_t bytes_at = 0;
  bool source_done = false;
};

FormatReader::FormatReader() = default;
FormatReader::~FormatReader() = default;

namespace {

// A track's header as libsndfile gives it, judged for a title: one or two channels, a
// known length.
bool UsableInFormat(const SF_INFO& i) {
  return i.channels >= 1 && i.channels <= 2 && i.samplerate > 0 && i.frames >= 0 &&
         i.frames != SF_COUNT_MAX;
}

// Samples in full scale 1.0 that are values of `bits` exactly: taken as they are.
bool ExactValues(const double* samples, size_t n, int bits) {
  const double scale = static_cast<double>(int64_t{1} << (bits - 1));
  for (size_t i = 0; i < n; ++i) {
    const double v = samples[i] * scale;
    if (!(v >= -scale && v <= scale - 1) || v != std::floor(v)) return false;
  }
  return true;
}

}  // namespace

FormatProbe ProbeInFormat(platform::Io& io, int exe_data_enable, const std::string& path,
                          const LpcmFormat& format, const TrackSpan& span) {
  FormatProbe p;
  Source src;
  if (!src.Open(io, path, span)) {
    p.code = src.read_error() ? kWaveTooShort : kWaveBadFormat;
    return p;
  }
  const SF_INFO& i = src.info();
  p.channels = i.channels;
  p.rate = i.samplerate;
  if (!UsableInFormat(i)) return p;
  p.frames = static_cast<uint64_t>(i.frames);
  p.data_bytes = format.StreamBytes(FramesAtRate(i.frames, i.samplerate, format.rate));
  // The schedule for the format reaches as many stream bytes as the 16-bit 48 kHz one.
  p.code = p.data_bytes > WaveSizeLimit(true, exe_data_enable) ? kWaveTooLarge : kWave48;
  return p;
}

Code FormatReader::Open(const RateConverter& conv, const std::string& path,
                        const LpcmFormat& format, const TrackSpan& span) {
  return Open(conv, std::vector<std::string>{path}, format, {span});
}

Code FormatReader::Open(const RateConverter& conv, const std::vector<std::string>& paths,
                        const LpcmFormat& format, const std::vector<TrackSpan>& spans) {
  impl_ = std::make_unique<Impl>();
  Impl& m = *impl_;
  job_.emplace(conv.job);
  m.io = &conv.job.io;
  m.format = format;
  m.q = WideQuantizer(format.bits);
  uint64_t source = 0;
  for (size_t k = 0; k < paths.size(); ++k) {
    const std::string& path = paths[k];
    const TrackSpan span = k < spans.size() ? spans[k] : TrackSpan{};
    Source src;
    if (!src.Open(conv.job.io, path, span))
      return src.read_error() ? Code::WaveTooShort : Code::WaveBadFormat;
    const SF_INFO& i = src.info();
    if (!UsableInFormat(i)) return Code::WaveBadFormat;
    // One stream, one rate: tracks at different rates are not joined.
    if (m.rate != 0 && i.samplerate != m.rate) return Code::WaveBadFormat;
    m.rate = i.samplerate;
    m.rs_channels = m.rs_channels == 0 || m.rs_channels == i.channels ? i.channels : 2;
    m.starts.push_back(FramesAtRate(static_cast<int64_t>(source), m.rate, format.rate) *
                       static_cast<uint64_t>(format.FrameAlign()));
    m.tracks.push_back({path, i.channels, static_cast<uint64_t>(i.frames), span});
    source += static_cast<uint64_t>(i.frames);
  }
  if (m.tracks.empty()) return Code::WaveBadFormat;
  data_bytes_ = format.StreamBytes(FramesAtRate(static_cast<int64_t>(source), m.rate, format.rate));
  if (data_bytes_ > WaveSizeLimit(true, conv.exe_data_enable)) return Code::WaveTooLarge;
  m.resample = m.rate != format.rate;
  if (m.resample) {
    // One converter for the whole stream: its state runs on across the joins.
    m.rs = std::make_unique<HqResampler>(m.rate, format.rate, static_cast<unsigned>(m.rs_channels));
    if (!m.rs->ok()) return Code::WaveBadFormat;
  }
  left_ = data_bytes_;
  return Code::Ok;
}

uint64_t FormatReader::StartOf(size_t i) const {
  return impl_ && i < impl_->starts.size() ? impl_->starts[i] : 0;
}

size_t FormatReader::count() const { return impl_ ? impl_->tracks.size() : 0; }

Code FormatReader::Convert() {
  Impl& m = *impl_;
  m.bytes.clear();
  m.bytes_at = 0;
  const int width = m.format.WaveSampleBytes();
  const bool twenty = m.format.bits == 20;
  // Interleaved stereo out of `ch` channels, `width` little-endian bytes a sample; at 20
  // bits the values, grouped below.
  auto put_frames = [&](auto sample, size_t frames, int ch) {
    if (twenty) {
      for (size_t f = 0; f < frames; ++f) {
        const int32_t l = sample(f * static_cast<size_t>(ch));
        m.vals.push_back(l);
        m.vals.push_back(ch == 2 ? sample(f * 2 + 1) : l);
      }
      return;
    }
    const size_t at = m.bytes.size();
    m.bytes.resize(at + frames * 2 * static_cast<size_t>(width));
    uint8_t* o = m.bytes.data() + at;
    for (size_t f = 0; f < frames; ++f) {
      const int32_t l = sample(f * static_cast<size_t>(ch));
      const int32_t r = ch == 2 ? sample(f * 2 + 1) : l;  // mono goes to both channels
      for (int32_t v : {l, r}) {
        o[0] = static_cast<uint8_t>(v);
        o[1] = static_cast<uint8_t>(v >> 8);
        if (width == 3) o[2] = static_cast<uint8_t>(v >> 16);
        o += width;
      }
    }
  };
  auto dithered = [&](const double* samples, size_t frames, int ch) {
    put_frames([&](size_t i) { return m.q(samples[i]); }, frames, ch);
  };
  // 20 bits: the values of this block after the period left over from the last, two
  // stereo periods a group: the high 16 bits of the four samples, then their low 4 bits
  // two to a byte. A period left over waits for the next block; at the end of the stream
  // a silent one completes its group.
  auto group20 = [&](bool end) {
    if (!twenty) return;
    if (!m.carry.empty()) m.vals.insert(m.vals.begin(), m.carry.begin(), m.carry.end());
    m.carry.clear();
    if (m.vals.size() % 4 != 0) {
      if (end) {
        m.vals.resize(m.vals.size() + 2, 0);
      } else {
        m.carry.assign(m.vals.end() - 2, m.vals.end());
        m.vals.resize(m.vals.size() - 2);
      }
    }
    const size_t at = m.bytes.size();
    m.bytes.resize(at + m.vals.size() / 4 * 10);
    uint8_t* o = m.bytes.data() + at;
    for (size_t g = 0; g + 4 <= m.vals.size(); g += 4, o += 10) {
      const int32_t* v = m.vals.data() + g;
      for (int i = 0; i < 4; ++i)
        PutBe16(o, 2 * static_cast<size_t>(i), static_cast<uint16_t>(v[i] >> 4));
      o[8] = static_cast<uint8_t>((v[0] & 0xF) << 4 | (v[1] & 0xF));
      o[9] = static_cast<uint8_t>((v[2] & 0xF) << 4 | (v[3] & 0xF));
    }
    m.vals.clear();
  };
  if (m.source_done) return Code::Ok;
  if (!m.src) {
    if (m.next == m.tracks.size()) {
      // The end of the last track: the converter's tail.
      m.source_done = true;
      if (m.resample) {
        m.out.clear();
        if (!m.rs->Flush(m.out)) return Code::WaveBadFormat;
        dithered(m.out.data(), m.out.size() / static_cast<size_t>(m.rs_channels), m.rs_channels);
      }
      group20(true);
      return Code::Ok;
    }
    const Impl::Track& t = m.tracks[m.next++];
    m.src = std::make_unique<Source>();
    if (!m.src->Open(*m.io, t.path, t.span) || m.src->info().channels != t.channels ||
        m.src->info().samplerate != m.rate)
      return Code::ConvReadError;
    m.channels = t.channels;
    m.src_left = t.frames;
    // Samples that fit the format's width go in exactly (16 bits into 24 shifted); only
    // finer samples and resampled ones are rounded, with dither.
    m.exact = !m.resample && m.src->ExactBits() != 0 && m.src->ExactBits() <= m.format.bits;
    m.raw = !m.resample && m.src->RawIsStream(m.format.bits);
  }
  if (m.raw) {
    // The bytes themselves, read straight into the stream.
    const size_t frame = static_cast<size_t>(m.format.FrameAlign());
    const size_t want = static_cast<size_t>(std::min<uint64_t>(m.src_left, kReadFrames));
    m.bytes.assign(want * frame, 0);
    const sf_count_t got = m.src->ReadRaw(m.bytes.data(), static_cast<sf_count_t>(want),
                                          static_cast<sf_count_t>(frame));
    // Frames the header promised and the file did not hold stay silence.
    if (m.src->read_error() || got < 0) return Code::ConvReadError;
    m.src_left -= want;
    if (m.src_left == 0) {
      if (m.src->Damaged()) return Code::ConvReadError;
      m.src.reset();
    }
    return Code::Ok;
  }
  const int ch = m.channels;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(m.src_left, kReadFrames));
  size_t frames = want;
  if (m.exact) {
    m.ints.assign(want * static_cast<size_t>(ch), 0);
    const sf_count_t got = m.src->ReadInt(m.ints.data(), static_cast<sf_count_t>(want));
    if (m.src->read_error() || got < 0) return Code::ConvReadError;
    // Frames the header promised and the decoder did not give stay silence.
    const int shift = 32 - m.format.bits;
    put_frames([&](size_t i) { return m.ints[i] >> shift; }, want, ch);
  } else {
    m.in.assign(want * static_cast<size_t>(ch), 0.0);
    const sf_count_t got = m.src->ReadDouble(m.in.data(), static_cast<sf_count_t>(want));
    if (m.src->read_error() || got < 0) return Code::ConvReadError;
    const double* samples = m.in.data();
    int out_ch = ch;
    if (m.resample) {
      if (ch != m.rs_channels) {
        // A mono track among stereo ones: both channels before the one converter.
        m.wide.resize(2 * want);
        for (size_t f = 0; f < want; ++f) m.wide[2 * f] = m.wide[2 * f + 1] = m.in[f];
        samples = m.wide.data();
      }
      m.out.clear();
      if (!m.rs->Process(samples, want, m.out)) return Code::WaveBadFormat;
      samples = m.out.data();
      out_ch = m.rs_channels;
      frames = m.out.size() / static_cast<size_t>(out_ch);
    }
    if (!m.resample && ExactValues(samples, frames * static_cast<size_t>(ch), m.format.bits)) {
      // No bits to lose in this block: the values themselves, undithered.
      const double scale = static_cast<double>(int64_t{1} << (m.format.bits - 1));
      put_frames([&](size_t i) { return static_cast<int32_t>(samples[i] * scale); }, frames, ch);
    } else {
      dithered(samples, frames, out_ch);
    }
  }
  group20(false);
  m.src_left -= want;
  if (m.src_left == 0) {
    if (m.src->Damaged()) return Code::ConvReadError;
    m.src.reset();
  }
  return Code::Ok;
}

Code FormatReader::Read(uint8_t* dst, size_t want, size_t& got) {
  got = 0;
  Impl& m = *impl_;
  want = static_cast<size_t>(std::min<uint64_t>(want, left_));
  while (got < want) {
    if (m.bytes_at == m.bytes.size()) {
      if (m.source_done) {
        // A resampler's output may fall a few frames short of the length fixed in
        // advance: silence completes it.
        std::memset(dst + got, 0, want - got);
        got = want;
        break;
      }
      job_->progress.Pump();
      if (job_->cancel) return Code::Cancelled;
      if (Code rc = Convert(); rc != Code::Ok) return rc;
      continue;
    }
    const size_t n = std::min(want - got, m.bytes.size() - m.bytes_at);
    std::memcpy(dst + got, m.bytes.data() + m.bytes_at, n);
    m.bytes_at += n;
    got += n;
  }
  left_ -= got;
  return Code::Ok;
}

}  // namespace brisalto::audio
