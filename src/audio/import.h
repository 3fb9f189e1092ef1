// Import of audio in other forms: a file the WAVE probe refuses for its format or its
// chunks (FLAC, Ogg, AIFF, RF64/W64, EXTENSIBLE, float, 8/24/32-bit, mono, other rates)
// is read through libsndfile and written as a canonical 16-bit stereo 48 kHz WAVE copy,
// which then goes the way of any 48 kHz track. Mono is doubled to both channels; other
// rates go through libsoxr at its very-high-quality setting; anything finer than 16 bits
// is reduced with TPDF dither.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/resample.h"
#include "audio/wave.h"
#include "platform/file.h"
#include "project/lpcm_format.h"
#include "project/project.h"
#include "text/language.h"
#include "text/messages.h"

namespace brisalto::audio {

// Whether a file name has the extension of a form that import reads ("*.wav" among
// them), ignoring case: what a folder entry takes from a folder with import on.
bool IsImportName(const std::string& name);
// The same as file-list masks ("*.wav", "*.flac", …).
std::vector<std::string> ImportMasks();

// What libsndfile makes of a file.
struct ImportProbe {
  int code = kWaveBadFormat;  // kWave48: importable; 13 refused; 14 too long once converted
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;       // at the source's rate
  uint64_t copy_bytes = 0;  // the whole 48 kHz copy, header included
  // Why a file libsndfile reads is refused all the same (a rate no audio has, no audio
  // frames, samples that are no numbers), with the field it fills; none otherwise.
  std::optional<text::Msg> refused;
  std::string refused_field;
  // What the copy changes, for the account of a build: the source's sample size (0 when
  // the form has none, as a lossy one), whether its samples are floating point, the
  // name of its form ("FLAC", "WAV", "Ogg" …), and whether the way to 16 bits may be
  // dithered (everything but an exact 16-bit source at 48 kHz; a wider source at 48 kHz
  // is dithered only in the blocks whose samples are not 16-bit values).
  int bits = 0;
  bool floating = false;
  std::string form;
  bool dithered = false;
};

// Whether libsndfile can be loaded.
bool ImportAvailable();

// The frame count of a source of `frames` frames at `rate` once converted to 48 kHz.
uint64_t FramesAt48k(int64_t frames, int rate);

// The same at any rate.
uint64_t FramesAtRate(int64_t frames, int rate, int to_rate);

// A track judged for a title in another LPCM format than 16-bit 48 kHz: every form
// libsndfile reads with one or two channels; `data_bytes` is its stream at the title's
// format (little-endian samples of 16 or 24 bits, left then right).
struct FormatProbe {
  int code = kWaveBadFormat;  // kWave48: usable; 13 refused; 14 longer than the schedule
  int channels = 0;
  int rate = 0;
  uint64_t frames = 0;  // at the source's rate
  uint64_t data_bytes = 0;
};
// With a span (here and below), only that part of the file counts: read, judged and held
// to the length limit.
FormatProbe ProbeInFormat(platform::Io& io, int exe_data_enable, const std::string& path,
                          const LpcmFormat& format, const TrackSpan& span = {});

// Reads a track as the sample stream of a title in `format`, converted on the way: taken
// at its own resolution (16-bit samples go into 24 bits exactly, shifted), a track at
// another rate through libsoxr; only samples that must be rounded (finer than the format,
// floating point, resampled) get TPDF dither, and of those only the blocks whose samples
// are not values of the format's width already. Mono goes to both channels.
class FormatReader {
 public:
  FormatReader();
  ~FormatReader();
  FormatReader(const FormatReader&) = delete;
  FormatReader& operator=(const FormatReader&) = delete;
  // 0, or 13 (refused), 14 (too long), 10 (cannot be read).
  Code Open(const RateConverter& conv, const std::string& path, const LpcmFormat& format,
            const TrackSpan& span = {});
  // A gapless title's tracks as one stream: their samples joined at their shared rate and
  // converted by one resampler whose state runs on across the joins. 13 also when the
  // tracks do not share one rate; 14 when the stream is longer than the schedule.
  // `spans`, when given, beside `paths`: the part of its file each track takes.
  Code Open(const RateConverter& conv, const std::vector<std::string>& paths,
            const LpcmFormat& format, const std::vector<TrackSpan>& spans = {});
  // The stream byte of the first converted sample at or after track `i`'s first sample.
  uint64_t StartOf(size_t i) const;
  size_t count() const;
  // The stream's length in bytes, fixed when the track is opened.
  uint64_t data_bytes() const { return data_bytes_; }
  // Up to `want` bytes of the stream; `got` is short only at its end. 0, a read error
  // (2), a converter failure (13) or cancelled (100).
  Code Read(uint8_t* dst, size_t want, size_t& got);

 private:
  Code Convert();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  // The converter's job, held by value: the converter itself may be a temporary.
  std::optional<platform::Job> job_;
  uint64_t data_bytes_ = 0;
  uint64_t left_ = 0;
};

// Opens `path` with libsndfile and judges it: more than two channels, an unknown length,
// a rate outside 1–768 kHz, no audio frames, float samples that are not finite, a file
// libsndfile cannot read or a libsndfile that cannot be loaded gives 13; a copy longer than
// the 48 kHz limit of `exe_data_enable` gives 14. A float source is read whole for it.
ImportProbe ProbeImport(platform::Io& io, int exe_data_enable, const std::string& path,
                        const TrackSpan& span = {});

// The probe a track of the project passes: the WAVE probe's code, and with `import` on,
// a file refused with 12 or 13 that libsndfile reads counts as a 48 kHz track (its
// ImportProbe in `imported`, code kWave48 there). Other codes stand. A part of a file (a
// cue sheet's track) is judged by libsndfile alone, a WAVE file's part also with `import`
// off.
int CheckTrack(platform::Io& io, int exe_data_enable, bool import, const std::string& path,
               ImportProbe* imported = nullptr, const TrackSpan& span = {});

// The probe a track passes for titles in `format`: CheckTrack's for 16-bit 48 kHz. In
// another format every form libsndfile reads is taken, and held to what the schedule
// reaches at the format's byte rate (14 when longer; `in_format` tells its stream).
int CheckTrackInFormat(platform::Io& io, int exe_data_enable, bool import, const std::string& path,
                       const LpcmFormat& format, ImportProbe* imported = nullptr,
                       FormatProbe* in_format = nullptr, const TrackSpan& span = {});
// The longest track in whole seconds the schedule of `exe_data_enable` carries in `format`
// (1230 or 10,830 at 16-bit 48 kHz; 410 or 3610 at 24-bit 96 kHz).
uint64_t FormatLengthLimit(const LpcmFormat& format, int exe_data_enable);
// text::WaveAddMessage, with the length limit of `format` for a track too long in it.
std::string WaveAddMessageInFormat(int code, int exe_data_enable, const std::string& path,
                                   const LpcmFormat& format, text::Language lang);

// Writes the canonical 48 kHz copy of `src` into `dst` (open for writing, left open).
// 0 done; 13 refused (as ProbeImport, a libsndfile that cannot be loaded too); 14 too long; 2 read
// error; 7 write error; 100 cancelled.
Code ImportTo48k(const RateConverter& conv, const std::string& src, platform::File& dst,
                 const TrackSpan& span = {});

// A file of another form decoded for a stream of its own making (a gapless title's
// tracks joined before one conversion): its frames as interleaved stereo doubles in full
// scale 1.0, a mono source on both channels.
class ImportDecoder {
 public:
  ImportDecoder();
  ~ImportDecoder();
  ImportDecoder(const ImportDecoder&) = delete;
  ImportDecoder& operator=(const ImportDecoder&) = delete;
  // Opens and judges `path` as ImportTo48k does; kWave48 in `probe.code` when it can be
  // read. False when it cannot (then `probe` says why).
  bool Open(platform::Io& io, int exe_data_enable, const std::string& path, ImportProbe& probe,
            const TrackSpan& span = {});
  // Up to `frames` frames into `out` (2 × frames values): the count, fewer only at the end
  // of the data; -1 on a read error, a damaged stream or a sample that is no number.
  long long Read(double* out, size_t frames);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Why the WAVE probe refuses a file, for the line the command line prints after the
// fixed message: what the file is or declares, and whether an import would take it.
// One reason: its message and the one field it fills (a chunk id, a count), if any.
struct RefusalPart {
  text::Msg msg;
  std::string field;
};
struct Refusal {
  bool found = false;                     // a format or chunk reason was found
  bool importable = false;                // import takes it
  std::vector<RefusalPart> parts;         // in the order the probe meets them
  std::vector<RefusalPart> import_parts;  // why import refuses a file libsndfile reads
  int channels = 0;                       // from libsndfile, when it read the file
  bool no_reader = false;                 // libsndfile itself could not be loaded
  // The reasons in one language: "a \"LIST\" chunk before the sample data", "24-bit samples, 96
  // kHz".
  std::string What(text::Language lang) const;
};
Refusal FindRefusal(platform::Io& io, const std::string& path);
// The whole line: the reason, and that --import takes the file (or why it cannot).
std::string RefusalLine(const Refusal& r, text::Language lang);

}  // namespace brisalto::audio
