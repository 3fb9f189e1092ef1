#include "extract/engine.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "audio/flac_writer.h"
#include "audio/resample.h"
#include "audio/temp_wave.h"
#include "audio/wave.h"
#include "extract/sector.h"
#include "extract/track_convert.h"
#include "platform/endian.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/sample_bytes.h"
#include "platform/zeroed_allocator.h"
#include "text/messages.h"

namespace brisalto::extract {

using text::Msg;

std::string TrackFileName(unsigned number, const char* extension) {
  char name[48];
  std::snprintf(name, sizeof name, "Track%03u.%s", number, extension);
  return name;
}

const char* TrackExtension(uint8_t id) {
  switch (CodingOfStream(id)) {
    case StreamCoding::Ac3:
      return "ac3";
    case StreamCoding::Dts:
      return "dts";
    case StreamCoding::Mpeg:
      return "mp2";  // MPEG-1 Layer II, the MPEG audio of DVD-Video
    default:
      return "wav";
  }
}

namespace {

// Opens input `index` at its first byte; `left` is how many of its bytes belong to it.
bool OpenSource(platform::Io& io, const ExtractionSources& sources, size_t index, platform::File& f,
                uint64_t& left) {
  if (!f.Open(io, sources.InputFiles[index], platform::OpenMode::Read)) return false;
  left = UINT64_MAX;
  if (index < sources.InputSpans.size()) {
    left = sources.InputSpans[index].size;
    if (!f.Seek(sources.InputSpans[index].offset)) return false;
  }
  return true;
}

uint64_t SourceSize(const ExtractionSources& sources, size_t index) {
  if (index < sources.InputSpans.size()) return sources.InputSpans[index].size;
  return platform::FileSize(sources.InputFiles[index]).value_or(0);
}

}  // namespace

std::vector<uint8_t> ScanAudioStreams(platform::Io& io, const ExtractionSources& sources) {
  std::vector<uint8_t> found;
  std::vector<uint8_t> block(256 * kSectorSize);
  uint64_t left = kStreamScanSectors;
  for (size_t index = 0; index < sources.InputFiles.size(); ++index) {
    platform::File f;
    uint64_t in_file = 0;
    if (!OpenSource(io, sources, index, f, in_file)) break;
    while (left > 0) {
      const long long got =
          f.Read(block.data(), static_cast<size_t>(std::min<uint64_t>(block.size(), in_file)));
      if (got > 0) in_file -= static_cast<uint64_t>(got);
      if (got <= 0) break;
      const size_t sectors = std::min<uint64_t>(static_cast<size_t>(got) / kSectorSize, left);
      for (size_t i = 0; i < sectors; ++i) {
        const uint8_t id = AudioStreamOf(block.data() + i * kSectorSize);
        if (id != 0 && std::find(found.begin(), found.end(), id) == found.end())
          found.push_back(id);
      }
      left -= sectors;
      if (sectors == 0) break;
    }
    if (left == 0) break;
  }
  return found;
}

uint8_t ChooseStream(const std::vector<uint8_t>& streams, int choice) {
  if (choice == kStreamAuto) {
    for (uint8_t id : streams)
      if (CodingOfStream(id) == StreamCoding::Lpcm) return id;
    return streams.empty() ? 0 : streams.front();
  }
  if (choice < 1 || static_cast<size_t>(choice) > streams.size()) return 0;
  return streams[static_cast<size_t>(choice) - 1];
}

namespace {

// A name the engine writes or could write: "Track", three or more digits (Track1000.wav
// follows Track999.wav), ".wav", in any case.
bool IsTrackFileName(const std::string& name) {
  constexpr size_t kPrefix = 5, kSuffix = 4;
  if (name.size() < kPrefix + 3 + kSuffix) return false;
  if (strncasecmp(name.c_str(), "Track", kPrefix) != 0 ||
      strcasecmp(name.c_str() + name.size() - kSuffix, ".wav") != 0)
    return false;
  return std::all_of(name.begin() + kPrefix, name.end() - kSuffix,
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsOldTrackOf(const std::string& file, const std::string& folder) {
  return platform::IsListedIn(file, folder, IsTrackFileName);
}

namespace {

bool ListOldTracks(const std::string& folder, std::vector<platform::DirEntry>& entries) {
  if (!platform::ListFolder(folder, "*.*", platform::kListAll, entries)) return false;
  std::erase_if(entries, [](const platform::DirEntry& e) { return !IsTrackFileName(e.name); });
  return true;
}

}  // namespace

bool DeleteOldTracks(const std::string& folder, platform::Prompter& prompter) {
  std::vector<platform::DirEntry> entries;
  if (!ListOldTracks(folder, entries) || entries.empty()) return true;
  if (!prompter.Ask(std::string(text::Text(Msg::DeleteOldTracksQuestion, prompter.language()))))
    return false;
  ListOldTracks(folder, entries);
  return DeleteListedFiles(folder, entries, prompter);
}

namespace {

constexpr size_t kWaveHeaderSize = 44;
// Audio is gathered per track and written in blocks of this size.
constexpr size_t kTrackBufferBytes = 1 << 20;
// A forward SCR jump of more than this (or any step back) is a recording break.
constexpr uint32_t kScrBreakMs = 150;

// The track file being written, with its pending bytes; a FLAC track's samples go
// through its encoder.
class TrackFile {
 public:
  explicit TrackFile(std::vector<uint8_t>& buffer) : pending_(buffer) { pending_.clear(); }

  platform::File& file() { return file_; }
  audio::FlacWriter& flac() { return flac_; }
  bool IsOpen() const { return file_.IsOpen(); }

  bool Write(const uint8_t* data, size_t n) {
    if (pending_.size() + n > pending_.capacity() && !Flush()) return false;
    if (n >= pending_.capacity()) return Put(data, n);
    pending_.insert(pending_.end(), data, data + n);
    return true;
  }
  bool Flush() {
    if (pending_.empty()) return true;
    bool ok = Put(pending_.data(), pending_.size());
    pending_.clear();
    return ok;
  }
  // Ends a FLAC stream (what was written stays a whole file) and closes; false when
  // anything of it failed.
  bool FinishFlac() {
    bool ok = Flush();
    ok = flac_.IsOpen() && flac_.Close() && ok;
    return file_.Close() && ok;
  }
  // Drops what is pending and closes; for a file that will not be kept as it is.
  void Discard() {
    pending_.clear();
    if (flac_.IsOpen()) flac_.Close();
    file_.Close();
  }

 private:
  bool Put(const uint8_t* data, size_t n) {
    return flac_.IsOpen() ? flac_.Write(data, n) : file_.Write(data, n);
  }
  platform::File file_;
  audio::FlacWriter flac_;
  std::vector<uint8_t>& pending_;
};

// The WAVE header of a track of LPCM format byte `format` holding `data` sample bytes
// (the canonical 44 bytes for 16-bit 48 kHz stereo, as always).
std::vector<uint8_t> TrackHeader(uint8_t format, uint32_t data) {
  return WaveTrackHeader(LpcmTrackFormat::Of(format), data);
}

// MPEG audio tells no first access unit: the frame headers are looked for. The length in
// bytes of the frame whose header is `h`, or 0 when `h` is no MPEG audio frame header.
size_t MpegFrameLength(const uint8_t* h) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
  const unsigned version = (h[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  const unsigned layer = (h[1] >> 1) & 3;    // 3 Layer I, 2 Layer II, 1 Layer III
  const unsigned rate_index = h[2] >> 4, freq_index = (h[2] >> 2) & 3, pad = (h[2] >> 1) & 1;
  if (version == 1 || layer == 0 || rate_index == 0 || rate_index == 15 || freq_index == 3)
    return 0;
  static constexpr uint16_t kKbps[5][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // 1, III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2, I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2, II/III
  };
  static constexpr uint32_t kHz[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const int row = mpeg1 ? 3 - static_cast<int>(layer) : (layer == 3 ? 3 : 4);
  const uint32_t bps = kKbps[row][rate_index] * 1000u;
  const uint32_t hz = kHz[freq_index] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  if (layer == 3) return (12 * bps / hz + pad) * 4;
  return (layer == 1 && !mpeg1 ? 72 : 144) * bps / hz + pad;
}

// The offset in `data` of the first MPEG audio frame header whose version, layer and
// sampling frequency are those of `like` (when given) and, where the frame's end lies in
// `data` too, which another header follows; -1 when none is found.
long FindMpegFrame(const uint8_t* data, size_t length, const uint8_t* like) {
  for (size_t i = 0; i + 4 <= length; ++i) {
    const size_t n = MpegFrameLength(data + i);
    if (n == 0) continue;
    if (like && ((data[i + 1] ^ like[1]) & 0x1E) != 0) continue;
    if (like && ((data[i + 2] ^ like[2]) & 0x0C) != 0) continue;
    if (i + n + 4 <= length && MpegFrameLength(data + i + n) == 0) continue;
    return static_cast<long>(i);
  }
  return -1;
}

class Extraction {
 public:
  Extraction(const ExtractJob& job, const std::string& output_folder,
             const ExtractionSources& sources)
      : job_(job),
        io_(job.conv.job.io),
        settings_(job.settings),
        output_folder_(output_folder),
        sources_(sources),
        prompter_(job.prompter),
        progress_(job.conv.job.progress),
        buffer_(job.scratch ? job.scratch->read : own_.read),
        track_buffer_(job.scratch ? job.scratch->track : own_.track),
        track_(track_buffer_) {}

  ExtractResult Run() {
    progress_.Open(std::string(text::Text(Msg::ProgressExtracting, lang_)));
    for (size_t i = 0; i < sources_.InputFiles.size(); ++i)
      total_sectors_ += SourceSize(sources_, i) / kSectorSize;
    job_.conv.job.cancel = 0;
    buffer_.resize(kExtractReadBytes);
    track_buffer_.reserve(kTrackBufferBytes);

    ExtractResult code = PickStream();
    if (code == ExtractResult::Done) code = Loop();

    input_.Close();
    if (track_.IsOpen()) {
      // A cancelled or failed run keeps the track being written as far as it got, with a
      // header for the audio it holds, so that no file claims more than it has; a track
      // without audio goes. A temporary copy waiting for down-conversion goes too (its
      // name first, while its lock still keeps the number ours).
      if (temp_path_.empty()) {
        track_.Flush();
        if (coded_) {
          // An elementary stream has no header: it stays as far as it was written.
          if (!track_.file().Close() || track_bytes_ == 0) platform::DeleteFile(track_path_);
        } else if (flac_) {
          // So does a FLAC track, its stream ended where the audio stopped.
          if (!track_.FinishFlac() || track_bytes_ == 0) platform::DeleteFile(track_path_);
        } else if (any_lpcm_ && track_format_ != 0x01)
          KeepWideAsFarAsWritten();
        else
          KeepAsFarAsWritten(track_.file(), 48000, track_path_);
      } else {
        platform::DeleteFile(temp_path_);
        track_.Discard();
      }
    }
    if (!temp_path_.empty()) platform::DeleteFile(temp_path_);
    progress_.Close();
    // One final report under "情報": the information icon when done, the exclamation icon
    // for a failure or a cancel.
    if (code == ExtractResult::Done)
      prompter_.Show(platform::Caption::Info, message_);
    else
      prompter_.ShowInfoWarning(message_);
    return code;
  }

 private:
  ExtractResult Stop(ExtractResult code, std::string_view message) {
    message_ = std::string(message);
    return code;
  }

  // With a stream chosen: which one, from the sources' first sectors.
  ExtractResult PickStream() {
    if (settings_.Stream == 0) return ExtractResult::Done;
    const std::vector<uint8_t> streams = ScanAudioStreams(io_, sources_);
    stream_id_ = ChooseStream(streams, settings_.Stream);
    if (stream_id_ == 0) {
      if (streams.empty() || settings_.Stream == kStreamAuto)
        return Stop(ExtractResult::Nothing, text::Text(Msg::NoExtractableAudio, lang_));
      return Stop(ExtractResult::Nothing,
                  text::Fill(text::Text(Msg::StreamMissing, lang_),
                             {std::to_string(settings_.Stream), std::to_string(streams.size())}));
    }
    coded_ = CodingOfStream(stream_id_) != StreamCoding::Lpcm;
    // Down-conversion and FLAC are for LPCM; a coded stream is copied as it is.
    downsample_ = downsample_ && !coded_;
    flac_ = flac_ && !coded_ && !downsample_;
    flac_after_ = flac_after_ && !coded_;
    return ExtractResult::Done;
  }

  // An input is a whole file or (inside a disc image) its span of one.
  bool OpenInput(size_t index) { return OpenSource(io_, sources_, index, input_, input_left_); }

  ExtractResult Loop() {
    size_t index = 0;
    if (sources_.InputFiles.empty() || !OpenInput(index))
      return Stop(ExtractResult::InputFailed, text::Text(Msg::InputFileMissing, lang_));
    for (;;) {
      progress_.Pump();
      long long got = input_.Read(
          buffer_.data(), static_cast<size_t>(std::min<uint64_t>(buffer_.size(), input_left_)));
      if (got > 0) input_left_ -= static_cast<uint64_t>(got);
      if (got < 0) return Stop(ExtractResult::InputFailed, text::Text(Msg::InputReadError, lang_));
      // Only whole sectors count; the bytes of a trailing partial sector are ignored.
      const size_t sectors = static_cast<size_t>(got) / kSectorSize;
      if (sectors == 0) {
        input_.Close();
        if (++index == sources_.InputFiles.size()) break;
        if (!OpenInput(index))
          return Stop(ExtractResult::InputFailed, text::Text(Msg::InputFileMissing, lang_));
        continue;
      }
      for (size_t i = 0; i < sectors; ++i) {
        if (ExtractResult code = ProcessSector(buffer_.data() + i * kSectorSize);
            code != ExtractResult::Done)
          return code;
      }
      progress_.Report(done_sectors_, total_sectors_, platform::BarColor::Blue);
    }
    if (track_bytes_ == 0)
      return Stop(ExtractResult::Nothing, text::Text(Msg::NoExtractableAudio, lang_));
    if (ExtractResult code = FinishTrack(); code != ExtractResult::Done) return code;
    if (downsample_) {
      if (ExtractResult code = DownsampleTrack(); code != ExtractResult::Done) return code;
    }
    return Stop(ExtractResult::Done, text::Text(Msg::Finished, lang_));
  }

  bool IsChapterStart() const {
    const auto& c = sources_.ChapterSectors;
    return std::find(c.begin(), c.end(), sector_count_) != c.end();
  }

  ExtractResult ProcessSector(uint8_t* s) {
    const uint32_t scr = SectorScr(s);
    AudioSpan audio;
    if (IsNavPack(s)) {
      bool split = false;
      switch (settings_.SplitMode) {
        case kSplitCells:
          split = CellElapsedIsZero(s);
          break;
        case kSplitChapters:
          split = IsChapterStart();
          break;
        case kSplitSilence:
          // Unsigned: a clock that went back counts as a large jump forward.
          split = (scr - last_scr_) / 90 > kScrBreakMs;
          break;
        default:
          break;
      }
      if (split) {
        if (ExtractResult code = SplitStep(); code != ExtractResult::Done) return code;
      }
    } else if (CodedSpan coded; coded_) {
      if (FindCodedAudio(s, stream_id_, coded)) {
        if (ExtractResult code = WriteCoded(s, coded); code != ExtractResult::Done) return code;
      }
    } else if (uint8_t format = 0x01;
               (stream_id_  ? FindLpcmStreamAudio(s, stream_id_, audio, format)
                : any_lpcm_ ? FindAnyLpcmAudio(s, audio, format)
                            : FindLpcmAudio(s, audio)) &&
               (!track_.IsOpen() || header_pending_ || format == track_format_)) {
      // (A pack of another format than its track's is skipped as if absent.)
      uint8_t* data = s + audio.offset;
      size_t length = audio.length;
      const bool wide = (format >> 6) != 0;
      uint32_t wide_level = 0;
      if (wide) {
        const int channels = LpcmTrackFormat::Of(format).channels;
        wide_level = (format >> 6) == 1 ? Unpack20AndLevel(data, audio.length, channels, wide_)
                                        : Unpack24AndLevel(data, audio.length, channels, wide_);
        data = wide_.data();
        length = wide_.size();
      }
      if (splits_at_silence_) {
        const uint32_t level = wide ? wide_level : SwapAndLevel(data, audio.length);
        if (holdoff_ > 0) --holdoff_;
        bool split = false;
        if (level < SilenceThreshold(settings_)) {
          if (loud_ && holdoff_ == 0 && ++silent_packs_ > SilencePacks(settings_)) loud_ = false;
        } else {
          silent_packs_ = 0;
          if (!loud_) {
            loud_ = true;
            split = true;
          }
        }
        if (split) {
          if (ExtractResult code = SplitStep(); code != ExtractResult::Done) return code;
        }
      } else if (!wide) {
        // The level decides nothing: only the samples' byte order changes.
        platform::SwapSampleBytes(data, audio.length);
      }
      if (!track_.IsOpen()) {
        if (ExtractResult code = SplitStep(); code != ExtractResult::Done) return code;
      } else if (!flac_ && track_bytes_ > 0 &&
                 track_bytes_ + length > std::min(job_.track_limit, kMaxTrackBytes)) {
        // (A FLAC track counts its samples in 36 bits: it is not split.)
        if (ExtractResult code = ContinueTrack(); code != ExtractResult::Done) return code;
      }
      if (header_pending_) {
        // The track's first audio fixes its format, and the size of its header.
        track_format_ = format;
        header_pending_ = false;
        if (flac_) {
          const LpcmTrackFormat f = LpcmTrackFormat::Of(format);
          // 20-bit samples go into FLAC's 24 bits, their low 4 bits zero.
          if (!track_.flac().Open(track_.file(), f.rate, f.channels, f.bits == 16 ? 16 : 24))
            return Stop(ExtractResult::WriteError,
                        text::Fill(text::Text(Msg::TrackConvertFailed, lang_),
                                   {"FLAC", track_.flac().error()}));
        } else {
          const std::vector<uint8_t> zeros(TrackHeader(format, 0).size(), 0);
          if (!track_.Write(zeros.data(), zeros.size()))
            return Stop(ExtractResult::WriteError, text::Text(Msg::TrackWriteError, lang_));
        }
      }
      if (!track_.Write(data, length))
        return Stop(ExtractResult::WriteError, text::Text(Msg::TrackWriteError, lang_));
      track_bytes_ += length;
    }
    last_scr_ = scr;
    if (job_.conv.job.cancel)
      return Stop(ExtractResult::Cancelled, text::Text(Msg::ExtractionCancelled, lang_));
    if (done_sectors_ != total_sectors_) ++done_sectors_;
    ++sector_count_;
    return ExtractResult::Done;
  }

  // The bytes of a coded stream's pack. A cut waits for the first frame that starts after
  // the split point, so that each track holds whole frames: the bytes before it still end
  // the track before.
  ExtractResult WriteCoded(const uint8_t* s, const CodedSpan& c) {
    const uint8_t* data = s + c.offset;
    size_t length = c.length;
    const bool mpeg = CodingOfStream(stream_id_) == StreamCoding::Mpeg;
    if (mpeg && !mpeg_seen_ && length >= 4 && MpegFrameLength(data) != 0) {
      std::copy(data, data + 4, mpeg_header_);
      mpeg_seen_ = true;
    }
    if (cut_pending_) {
      const long first =
          mpeg ? FindMpegFrame(data, length, mpeg_seen_ ? mpeg_header_ : nullptr) : c.first_frame;
      const size_t head = first < 0 ? length : static_cast<size_t>(first);
      if (head > 0) {
        if (!track_.Write(data, head))
          return Stop(ExtractResult::WriteError, text::Text(Msg::TrackWriteError, lang_));
        track_bytes_ += head;
      }
      if (first < 0) return ExtractResult::Done;
      data += head;
      length -= head;
      cut_pending_ = false;
      if (ExtractResult code = CutTrack(); code != ExtractResult::Done) return code;
    }
    if (!track_.IsOpen()) {
      if (ExtractResult code = SplitStep(); code != ExtractResult::Done) return code;
    }
    if (length > 0 && !track_.Write(data, length))
      return Stop(ExtractResult::WriteError, text::Text(Msg::TrackWriteError, lang_));
    track_bytes_ += length;
    return ExtractResult::Done;
  }

  ExtractResult SplitStep() {
    if (coded_ && track_number_ > 0 && track_bytes_ > 0) {
      // A split of a coded stream: a cut already waiting for its frame is made here (the
      // track that follows it is then empty); a new one waits for the next frame.
      if (!cut_pending_) {
        cut_pending_ = true;
        return ExtractResult::Done;
      }
      cut_pending_ = false;
      if (ExtractResult code = CutTrack(); code != ExtractResult::Done) return code;
    }
    return CutTrack();
  }

  // The split step itself: the track before is finished (or, empty, asked about and
  // dropped) and the next one opened.
  ExtractResult CutTrack() {
    if (track_number_ > 0) {
      if (track_bytes_ == 0) {
        if (!warned_unextractable_) {
          if (!prompter_.Ask(std::string(text::Text(Msg::UnextractableQuestion, lang_))))
            return Stop(ExtractResult::Cancelled, text::Text(Msg::ExtractionCancelled, lang_));
          warned_unextractable_ = true;
        }
        // The empty track's number goes to the next track; its file goes now.
        if (temp_path_.empty()) {
          track_.Discard();
          platform::DeleteFile(track_path_);
        } else {
          platform::DeleteFile(temp_path_);
          track_.Discard();
          temp_path_.clear();
        }
        --track_number_;
      } else {
        if (ExtractResult code = FinishTrack(); code != ExtractResult::Done) return code;
        if (downsample_) {
          if (ExtractResult code = DownsampleTrack(); code != ExtractResult::Done) return code;
        }
      }
    }
    loud_ = true;
    silent_packs_ = 0;
    holdoff_ = MinIntervalPacks(settings_);
    ++track_number_;
    track_bytes_ = 0;
    return OpenTrack();
  }

  // A track that would outgrow what its WAVE header can count is closed with its true
  // size, and the audio goes on in the next track file; no cut of the recording, so the
  // silence watch carries on as it was.
  ExtractResult ContinueTrack() {
    if (ExtractResult code = FinishTrack(); code != ExtractResult::Done) return code;
    if (downsample_) {
      if (ExtractResult code = DownsampleTrack(); code != ExtractResult::Done) return code;
    }
    ++track_number_;
    track_bytes_ = 0;
    return OpenTrack();
  }

  // The 48 kHz copy waiting for down-conversion goes into a TMPn.WAV of the program
  // folder that no other running copy of the program holds. It is written through the
  // descriptor that created it, whose lock marks the file as in use until it is deleted.
  bool OpenTemp() {
    audio::TempWave temp;
    if (!audio::ClaimTempWave(io_, job_.program_folder, temp)) return false;
    track_.file() = std::move(temp.file);
    temp_path_ = std::exchange(temp.path, std::string());
    return true;
  }

  ExtractResult OpenTrack() {
    track_path_ = output_folder_ + TrackFileName(track_number_, coded_ ? TrackExtension(stream_id_)
                                                                : flac_ || flac_after_ ? "flac"
                                                                                       : "wav");
    if (coded_) {
      if (!track_.file().Open(io_, track_path_, platform::OpenMode::Write))
        return Stop(ExtractResult::CannotCreate, text::Text(Msg::TrackCannotCreate, lang_));
      return ExtractResult::Done;
    }
    const bool opened =
        downsample_ ? OpenTemp() : track_.file().Open(io_, track_path_, platform::OpenMode::Write);
    if (!opened)
      return Stop(ExtractResult::CannotCreate, text::Text(Msg::TrackCannotCreate, lang_));
    if (any_lpcm_ || flac_) {
      // The header (or the FLAC stream) is begun with the track's first audio, which tells
      // its format.
      header_pending_ = true;
      return ExtractResult::Done;
    }
    static constexpr uint8_t kZeroHeader[kWaveHeaderSize] = {};
    if (!track_.Write(kZeroHeader, sizeof kZeroHeader))
      return Stop(ExtractResult::WriteError, text::Text(Msg::TrackWriteError, lang_));
    return ExtractResult::Done;
  }

  ExtractResult FinishTrack() {
    if (flac_) {
      if (!track_.FinishFlac()) {
        platform::DeleteFile(track_path_);
        return Stop(ExtractResult::WriteError, text::Text(Msg::TrackWriteError, lang_));
      }
      return ExtractResult::Done;
    }
    if (coded_) {
      if (!track_.Flush() || !track_.file().Close()) {
        platform::DeleteFile(track_path_);
        return Stop(ExtractResult::WriteError, text::Text(Msg::TrackWriteError, lang_));
      }
      return ExtractResult::Done;
    }
    // ContinueTrack keeps track_bytes_ within kMaxTrackBytes, which fits the header.
    const std::vector<uint8_t> header =
        TrackHeader(any_lpcm_ ? track_format_ : 0x01, static_cast<uint32_t>(track_bytes_));
    platform::File& f = track_.file();
    bool ok = track_.Flush();
    ok = ok && f.Seek(0) && f.Write(header.data(), header.size());
    // A track that cannot be finished stays open: the end of the run keeps it as far as
    // it was written. A temporary copy stays open, and so locked, until it is converted
    // and deleted.
    if (!ok) return Stop(ExtractResult::WriteError, text::Text(Msg::TrackWriteError, lang_));
    if (temp_path_.empty() && !f.Close()) {
      // Written data may be lost: the header may claim more than the file holds.
      platform::DeleteFile(track_path_);
      return Stop(ExtractResult::WriteError, text::Text(Msg::TrackWriteError, lang_));
    }
    return ExtractResult::Done;
  }

  // Closes a track that was cut short with a canonical header for the whole frames it
  // holds; a track holding no audio, or one whose header cannot be written, is deleted.
  void KeepAsFarAsWritten(platform::File& f, uint32_t rate, const std::string& path) {
    const long long size = f.Size();
    const uint64_t held = size > static_cast<long long>(kWaveHeaderSize)
                              ? static_cast<uint64_t>(size) - kWaveHeaderSize
                              : 0;
    // Whole stereo 16-bit frames, and never past what the 32-bit field can say.
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(held, 0xFFFFFFFCu) & ~3u);
    const audio::WaveInfo header = audio::WaveInfo::Canonical(rate, data);
    bool ok = data > 0 && f.Seek(0) && f.Write(header.bytes.data(), header.bytes.size());
    ok = f.Close() && ok;
    if (!ok) platform::DeleteFile(path);
  }

  // The same for a track of another format: its header for the whole sample frames held.
  void KeepWideAsFarAsWritten() {
    platform::File& f = track_.file();
    const size_t head = TrackHeader(track_format_, 0).size();
    const long long size = f.Size();
    const uint64_t held =
        size > static_cast<long long>(head) ? static_cast<uint64_t>(size) - head : 0;
    const auto frame = static_cast<uint64_t>(LpcmTrackFormat::Of(track_format_).WaveFrameBytes());
    const uint64_t data = std::min<uint64_t>(held, 0xFFFFFF00u) / frame * frame;
    const std::vector<uint8_t> header = TrackHeader(track_format_, static_cast<uint32_t>(data));
    bool ok = data > 0 && f.Seek(0) && f.Write(header.data(), header.size());
    ok = f.Close() && ok;
    if (!ok) platform::DeleteFile(track_path_);
  }

  ExtractResult DownsampleTrack() {
    // 16-bit 48 kHz stereo with the chosen kernel; every other format with libsoxr.
    const bool wide = any_lpcm_ && track_format_ != 0x01;
    // A FLAC track is encoded from a second temporary copy, the converted one.
    audio::TempWave converted;
    if (flac_after_ && !audio::ClaimTempWave(io_, job_.program_folder, converted)) {
      platform::DeleteFile(temp_path_);
      track_.Discard();
      temp_path_.clear();
      return Stop(ExtractResult::CannotCreate, text::Text(Msg::TrackCannotCreate, lang_));
    }
    const std::string& dst = flac_after_ ? converted.path : track_path_;
    TrackConversion rc;
    if (wide)
      rc = DownsampleWideTrack(job_.conv, temp_path_, dst);
    else
      rc.code = audio::Resample48To441(job_.conv, temp_path_, dst);
    platform::DeleteFile(temp_path_);
    track_.Discard();
    temp_path_.clear();
    const char* what = "44.1 kHz";
    if (flac_after_ && rc.code == Code::Ok) {
      what = "FLAC";
      rc = EncodeFlacTrack(job_.conv.job, converted.path, track_path_);
      // A cancelled encoding leaves a whole FLAC file of what it encoded; any other
      // failure leaves nothing.
      if (rc.code != Code::Ok && rc.code != Code::Cancelled && rc.code != Code::ConvCannotCreate)
        platform::DeleteFile(track_path_);
    } else if (rc.code != Code::Ok && rc.code != Code::ConvCannotCreate && !flac_after_) {
      // A destination that could not be created is not ours (a link refused, say): it
      // stays. A conversion cut short leaves its track with the header of the whole
      // track: a 16-bit stereo one is given the header of the converted part; another
      // format's goes.
      platform::File partial;
      if (!wide && partial.Open(io_, track_path_, platform::OpenMode::ReadWrite))
        KeepAsFarAsWritten(partial, 44100, track_path_);
      else
        platform::DeleteFile(track_path_);
    }
    switch (rc.code) {
      case Code::Ok:
        return ExtractResult::Done;
      case Code::ConvNotPcm:
        if (!rc.why.empty())
          return Stop(ExtractResult::WriteError,
                      text::Fill(text::Text(Msg::TrackConvertFailed, lang_), {what, rc.why}));
        return Stop(ExtractResult::WriteError, text::Text(Msg::ConvNot48kStereo, lang_));
      case Code::Cancelled:
        return Stop(ExtractResult::Cancelled, text::Text(Msg::ExtractionCancelled, lang_));
      default:
        return Stop(ExtractResult::WriteError, text::BuildResultMessage(rc.code, lang_));
    }
  }

  const ExtractJob& job_;
  platform::Io& io_;
  const ExtractionSettings settings_;
  const std::string output_folder_;
  const ExtractionSources& sources_;
  platform::Prompter& prompter_;
  const text::Language lang_ = prompter_.language();
  platform::Progress& progress_;

  // Page-aligned: the kernel copies from the page cache into an aligned buffer several
  // times faster than into one a few bytes off a page boundary, where a heap block lies.
  ExtractScratch own_;  // when the job brings none
  platform::ZeroedTable<uint8_t>& buffer_;
  std::vector<uint8_t>& track_buffer_;
  platform::File input_;
  uint64_t input_left_ = 0;  // the bytes of the input still to come
  TrackFile track_;
  std::string track_path_;
  std::string temp_path_;  // the TMPn.WAV being written or waiting for conversion
  std::string message_;

  // Run state.
  unsigned track_number_ = 0;
  uint64_t track_bytes_ = 0;
  uint32_t sector_count_ = 0;
  uint32_t last_scr_ = 0x7FFFFFFF;
  bool warned_unextractable_ = false;
  // Only a silence split reads the packs' levels.
  const bool splits_at_silence_ =
      settings_.SplitMode == kSplitSilence && settings_.SilenceSplit == 1;
  // LPCM of every format: the open track's format byte, whether its first audio (and so
  // its header) is still to come, and the 24-bit samples of the pack being written.
  const bool any_lpcm_ = settings_.AnyLpcm || settings_.Stream != 0;
  // The stream chosen (0: the first LPCM stream, as any_lpcm_ says), whether it is coded
  // (AC-3, DTS, MPEG audio: copied without a header), a coded cut waiting for its frame,
  // and the first MPEG audio frame header met (what later headers are checked against).
  uint8_t stream_id_ = 0;
  bool coded_ = false;
  bool cut_pending_ = false;
  bool mpeg_seen_ = false;
  uint8_t mpeg_header_[4] = {};
  bool downsample_ = settings_.Downsample441 == 1;
  // FLAC tracks: encoded as they are written, or (after a down-conversion) from the
  // converted copy.
  bool flac_ = settings_.Format == kFormatFlac && !downsample_;
  bool flac_after_ = settings_.Format == kFormatFlac && downsample_;
  uint8_t track_format_ = 0x01;
  bool header_pending_ = false;
  std::vector<uint8_t> wide_;
  bool loud_ = true;
  uint32_t silent_packs_ = 0;
  uint32_t holdoff_ = MinIntervalPacks(settings_);
  uint64_t total_sectors_ = 0;
  uint64_t done_sectors_ = 0;
};

}  // namespace

ExtractResult RunExtraction(const ExtractJob& job, const std::string& output_folder,
                            const ExtractionSources& sources) {
  Extraction run(job, platform::EnsureTrailingSlash(output_folder), sources);
  return run.Run();
}

ExtractResult ExtractAudio(const ExtractJob& job, const std::string& output_folder,
                           const SourceChooser& choose) {
  platform::Prompter& prompter = job.prompter;
  if (!platform::IsFullPath(output_folder)) {
    prompter.Show(platform::Caption::Error,
                  std::string(text::Text(Msg::OutputNotFullPath, prompter.language())));
    return ExtractResult::NotRun;
  }
  const std::string folder = platform::EnsureTrailingSlash(output_folder);
  if (!platform::EnsureFolder(folder)) {
    prompter.Show(platform::Caption::Error,
                  std::string(text::Text(Msg::OutputCannotCreate, prompter.language())));
    return ExtractResult::NotRun;
  }
  if (!DeleteOldTracks(folder, prompter)) return ExtractResult::NotRun;
  ExtractionSources sources;
  if (!choose(sources)) return ExtractResult::NotRun;
  return RunExtraction(job, folder, sources);
}

}  // namespace brisalto::extract
