#include "vob/mux_title.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/import.h"
#include "audio/joined_stream.h"
#include "audio/temp_wave.h"
#include "audio/wave.h"
#include "platform/sample_bytes.h"
#include "vob/nav_stamp.h"
#include "vob/pack.h"
#include "vob/schedule.h"
#include "vob/schedule_gen.h"
#include "vob/vobu_pointers.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob {

namespace {

// A chunk normally makes about 520 packs and is written at once; many subtitle packs (or
// an odd extension schedule) can make it longer, and then it is written in parts of this
// many packs, so memory stays bounded.
constexpr size_t kMaxBufferedPacks = 1024;
// The schedule ends before the track's audio does: the track is too long for it.
constexpr Code kScheduleTooShort = Code::WaveTooLarge;

enum class StreamState { Reading, Draining, Finished };

// The first audio pack of every VOBU of the schedule, by VOBU: where the audio of a title
// multiplexed as one stream along the whole schedule crosses each VOBU boundary.
std::vector<uint32_t> VobuAudioStarts(std::span<const uint8_t> schedule) {
  std::vector<uint32_t> starts;
  ScheduleReader r(schedule.data(), schedule.size());
  ScheduleEntry e;
  uint32_t audio = 0;
  while (r.Next(e)) {
    if (e.kind == EntryKind::FirstNav || e.kind == EntryKind::Nav) starts.push_back(audio);
    if (e.kind == EntryKind::Audio) ++audio;
  }
  return starts;
}

// The audio of a gapless title: its tracks' samples joined at their source rate and
// converted as one stream (audio::JoinedStream; in another LPCM format than 16-bit 48 kHz
// audio::FormatReader over all the tracks). Each track opens a cell and a chapter at
// a VOBU boundary, one cell per VOBU at most: the boundary at or before its first
// converted sample; when a later track starts in that VOBU too, the boundary before (at
// most one VOBU earlier); only where neither is free, the next boundary after it.
class GaplessFeed {
 public:
  GaplessFeed(const TitleJob& j, const std::vector<uint32_t>& vobu_audio)
      : j_(j),
        vobu_audio_(vobu_audio),
        format_(j.settings.Format()),
        payload_(static_cast<uint64_t>(format_.PayloadBytes())) {}

  // The title's tracks are SRC_SrcFName[first] and the `count` after it: probed, the
  // converter fixed and every track's cell placed.
  Code Start(int first, int count);
  // Fills `dst` with up to `want` bytes of the stream; `got` falls short of `want` only
  // at the end of the title's last track. 0, or the WAVE probe's or the converter's code;
  // a data chunk that holds fewer bytes than its header says is a read error.
  Code Fill(uint8_t* dst, size_t want, size_t& got) {
    return stream_ ? stream_->Read(dst, want, got) : wide_->Read(dst, want, got);
  }
  // The stream offset of the first converted sample of the title's track `i`.
  bool StartOf(int i, uint64_t& start) const {
    if (i < 0 || i >= count_) return false;
    start = StartOfTrack(static_cast<size_t>(i));
    return true;
  }
  // The VOBU whose NAV pack opens track `i`'s cell.
  int CellVobu(int i) const { return cells_[static_cast<size_t>(i)]; }
  // The VOBU holding stream byte `b`.
  int VobuOfByte(uint64_t b) const {
    const uint64_t pack = b / payload_;
    auto it = std::upper_bound(vobu_audio_.begin(), vobu_audio_.end(), pack);
    return static_cast<int>(it - vobu_audio_.begin()) - 1;
  }
  int count() const { return count_; }

 private:
  uint64_t StartOfTrack(size_t i) const {
    return stream_ ? stream_->StartOf(i) : wide_->StartOf(i);
  }

  const TitleJob& j_;
  const std::vector<uint32_t>& vobu_audio_;
  const LpcmFormat format_;
  const uint64_t payload_;  // stream bytes of one audio pack
  int count_ = 0;
  std::unique_ptr<audio::JoinedStream> stream_;
  std::unique_ptr<audio::FormatReader> wide_;
  std::vector<int> cells_;
};

Code GaplessFeed::Start(int first, int count) {
  count_ = count;
  std::vector<std::string> paths;
  std::vector<TrackSpan> spans;
  for (int i = first; i < first + count; ++i) {
    if (i < 0 || i >= j_.project.TrackCount()) return Code::WaveCannotOpen;
    paths.push_back(j_.project.SRC_SrcFName[static_cast<size_t>(i)]);
    spans.push_back(j_.project.Span(static_cast<size_t>(i)));
  }
  if (format_.IsDefault()) {
    stream_ = std::make_unique<audio::JoinedStream>(j_.conv, j_.settings.Import);
    if (Code rc = stream_->Open(paths, spans); rc != Code::Ok) return rc;
  } else {
    wide_ = std::make_unique<audio::FormatReader>();
    if (Code rc = wide_->Open(j_.conv, paths, format_, spans); rc != Code::Ok) return rc;
  }
  // Each cell at the VOBU of its track's first sample; from the last track back, one that
  // would share its VOBU with the next track's cell moves to the VOBU before (no further);
  // then from the first on, one that still meets the cell before moves after it.
  const size_t n = static_cast<size_t>(count);
  cells_.assign(n, 0);
  std::vector<int> own(n);
  for (size_t i = 0; i < n; ++i) own[i] = i == 0 ? 0 : VobuOfByte(StartOfTrack(i));
  for (size_t i = n; i-- > 0;) {
    cells_[i] = own[i];
    if (i + 1 < n) cells_[i] = std::max(std::min(own[i], cells_[i + 1] - 1), own[i] - 1);
  }
  cells_[0] = 0;
  for (size_t i = 1; i < n; ++i) cells_[i] = std::max(cells_[i], cells_[i - 1] + 1);
  return Code::Ok;
}

// With the VOBU pointer update on, a track whose packs are the schedule's entries one for
// one (no caption pages; one cell per track) has a VOBU layout the schedule alone decides.
// Planned before the track's first pack, it lets every NAV pack leave the multiplexer with
// its final VOBU search information, so that no second pass has to read and rewrite the
// NAV packs of the title: those small rewrites cost the file system more than the whole
// rest of their VOBUs. The plan is checked against every NAV pack made; a track that does
// not keep to it leaves the title to the update pass, which rewrites every NAV pack.
struct PointerPlan {
  bool ok = false;    // the track is planned
  bool held = true;   // every NAV pack so far fell where planned
  bool last = false;  // the title's last track
  int first_vobu = 0;
  int first_sector = 0;
  int last_video = 0;           // of the track's VOBUs, the last one with a picture pack
  std::vector<int> offsets;     // each VOBU's NAV pack from the track's start, then its end
  std::vector<uint32_t> times;  // SCR base bits 29–0 of each NAV pack
};

// The VOBUs of a track of `audio_packs` audio packs: the schedule's from its start up to
// the first NAV entry after the last audio pack (or the schedule's end). False when the
// schedule cannot carry the track, or when its first VOBU holds no picture pack (the
// search information of a VOBU counts on a picture in the next track).
bool PlanTrackVobus(std::span<const uint8_t> schedule, uint64_t audio_packs, PointerPlan& plan) {
  plan.offsets.clear();
  plan.times.clear();
  plan.last_video = -1;
  ScheduleReader r(schedule.data(), schedule.size());
  ScheduleEntry e;
  uint64_t audio = 0;
  int pos = 0;
  bool ended = false;
  bool first_picture = false;
  while (r.Next(e)) {
    if (e.kind == EntryKind::FirstNav || e.kind == EntryKind::Nav) {
      if (!plan.times.empty() && audio >= audio_packs) {
        ended = true;
        break;
      }
      plan.offsets.push_back(pos);
      plan.times.push_back(e.scr_base & 0x3FFFFFFFu);
    } else if (plan.times.empty()) {
      return false;  // a pack before the first NAV pack
    } else if (e.kind == EntryKind::WholePack) {
      plan.last_video = static_cast<int>(plan.times.size()) - 1;
      if (plan.last_video == 0) first_picture = true;
    } else if (e.kind == EntryKind::Audio) {
      ++audio;
    }
    ++pos;
  }
  if (!ended && audio < audio_packs) return false;
  plan.offsets.push_back(pos);
  return first_picture;
}

class TitleMux {
 public:
  TitleMux(const TitleJob& j, int title, CaptionSource& captions)
      : j_(j),
        cur_(j.build.cursor),
        writer_(j.writer),
        layout_(j.build.layouts[title]),
        captions_(captions),
        bytes_(j.schedule.Bytes()),
        schedule_(bytes_.data(), bytes_.size()),
        stamp_(j.build, j.writer, title, j.settings.DC_CellIdCnt, kMaxCellsPerTitle),
        in_(j.scratch.MuxInput),
        out_(j.scratch.MuxOutput),
        final_nav_(j.settings.DC_VobuPointer != 1),
        plan_pointers_(j.settings.DC_VobuPointer == 1 && !j.settings.Gapless),
        format_(j.settings.Format()),
        payload_(static_cast<size_t>(format_.PayloadBytes())),
        chunk_bytes_(kChunkPacks * payload_),
        first_buffered_(j.writer.sector()),
        gapless_(j.settings.Gapless),
        feed_(j, vobu_audio_) {
    // Sized once and kept from one title (and build) to the next, as within a title from
    // one chunk to the next: every pack is written whole before it is buffered, and a
    // short chunk's last pack is completed by the zeros put after its bytes. 2008 spare
    // bytes after the chunk hold those zeros.
    if (in_.size() < kChunkBytes + lpcm::kPayloadSize) in_.resize(kChunkBytes + lpcm::kPayloadSize);
    if (out_.size() < (kMaxBufferedPacks + 1) * kPackSize)
      out_.resize((kMaxBufferedPacks + 1) * kPackSize);
  }

  // Multiplexes the track at cursor.TrackIndex (`last`: the title's last track); 0 or a
  // result code.
  Code Track(bool last);
  // Multiplexes the `count` tracks from cursor.TrackIndex on as one gapless stream along
  // one walk of the schedule: one clock for the whole title, a seamless cell and a
  // chapter for every track; 0 or a result code.
  Code GaplessTitle(int count);
  // After the title's last track.
  void EndTitle() { stamp_.EndTitle(); }
  // The schedule to walk beside the picture of the track `track` (none: the black still),
  // for `audio_bytes` of audio; false when a picture schedule cannot be made.
  bool UsePicture(int track, const ScheduleExtent& extent);
  // Every NAV pack of the title was made with its final VOBU search information.
  bool PointersFinal() const { return plan_pointers_ && pointers_final_; }

 private:
  // Walks the schedule from its start over the audio that `fill(dst, want, got)`
  // delivers chunk by chunk, until the VOBU after the end of that audio would begin.
  template <class Fill>
  Code Stream(Fill&& fill);
  // A gapless title: whether the NAV pack of VOBU `v` opens the cell of the next track.
  bool NextTrackStartsIn(int v) const;
  // Produces the packs of one chunk of `count` audio packs.
  Code ProduceChunk(int count);
  // One schedule entry into the pack at the end of the output buffer; `audio_used` tells
  // whether it consumed an audio pack.
  Code Entry(const ScheduleEntry& e, int sector, int used, bool& audio_used);
  Code NavPack(const ScheduleEntry& e, uint8_t* p, int sector);
  Code AudioPack(const ScheduleEntry& e, uint8_t* p, int used);
  // A gapless title: the next track's caption pages start with the audio pack about to
  // be made when it holds that track's first sample.
  Code StartCaptionsInPack();
  // After every schedule entry: the running time and the time-map accumulator.
  void AfterEntry(const ScheduleEntry& e);
  Code SplitFile();
  bool WritePending();
  // Without the VOBU pointer update: the search information of the NAV pack just
  // stamped, as far as the VOBUs written before it tell, and the VOBU kept open.
  void OpenVobu(const ScheduleEntry& e, const uint8_t* p, int sector);
  // The open VOBU ends before `end`: its end address and its next VOBU (the one at `end`
  // when `next_in_cell`, else none) go into its NAV pack, wherever that pack is by now.
  Code CloseVobu(int end, bool next_in_cell);
  // A planned track: checks the NAV pack just stamped against the plan and writes its
  // final VOBU search information.
  void PlannedPointers(uint8_t* p, int sector, const ScheduleEntry& e);

  uint8_t* NewPack() {
    ++buffered_;
    ++chunk_packs_;
    return LastPack();
  }
  uint8_t* LastPack() { return out_.data() + (buffered_ - 1) * kPackSize; }
  void DropLastPack() {
    --buffered_;
    --chunk_packs_;
  }

  const TitleJob& j_;
  MuxCursor& cur_;
  VobWriter& writer_;
  TitleLayout& layout_;
  CaptionSource& captions_;
  // The schedule the track (or the gapless title) is walking: the one in use, or one made
  // for the track's own picture.
  std::span<const uint8_t> bytes_;
  std::vector<uint8_t> picture_schedule_;
  int picture_packs_ = 3;  // video packs of the picture in the first VOBU
  ScheduleReader schedule_;
  NavStamp stamp_;
  platform::ZeroedTable<uint8_t>& in_;
  platform::ZeroedTable<uint8_t>& out_;  // packs of the current chunk not yet written
  size_t buffered_ = 0;                  // packs in out_
  size_t chunk_packs_ = 0;               // packs produced in the current chunk

  StreamState state_ = StreamState::Reading;
  bool nav_in_track_ = false;  // the track's first NAV pack has been written
  uint32_t k_ = 0;             // audio pack counter of the track
  int64_t prev_scr_base_ = 0;
  std::vector<Pack> pending_;  // subtitle packs of one page not yet emitted
  size_t pending_next_ = 0;

  // No second pass will rewrite the NAV packs: each one leaves with values known true.
  const bool final_nav_;
  // By VOBU of the title: SCR base bits 29–0 of its NAV pack (ahead of the multiplex for a
  // planned track).
  std::vector<uint32_t> nav_times_;
  const bool plan_pointers_;
  // The titles' LPCM format: sample bytes per audio pack, per chunk of kChunkPacks packs.
  const LpcmFormat format_;
  const size_t payload_;
  const size_t chunk_bytes_;
  bool pointers_final_ = true;  // every track so far planned, and kept to its plan
  PointerPlan plan_;
  int first_buffered_;      // the sector of the first pack in out_
  bool vobu_open_ = false;  // the VOBU of open_nav_ is still being written
  Pack open_nav_{};
  int open_sector_ = 0;
  int open_file_ = 0;

  // A gapless title.
  const bool gapless_;
  std::vector<uint32_t> vobu_audio_;  // the first audio pack of each VOBU of the schedule
  GaplessFeed feed_;
  int nav_index_ = 0;         // NAV packs of the title so far: the next one's VOBU
  int cells_opened_ = 0;      // tracks whose cell is open or closed
  int captions_started_ = 0;  // tracks whose caption pages are being shown
  // Ticks from the title's first sample to the first sample of the track whose caption
  // pages are shown; 0 when every track has a clock of its own.
  uint64_t caption_offset_ = 0;
};

Code TitleMux::Track(bool last) {
  if (cur_.TrackIndex < 0 || cur_.TrackIndex >= j_.project.TrackCount())
    return Code::WaveCannotOpen;
  const std::string& track = j_.project.SRC_SrcFName[cur_.TrackIndex];
  const TrackSpan& span = j_.project.Span(static_cast<size_t>(cur_.TrackIndex));
  pending_.clear();
  pending_next_ = 0;

  if (captions_.StartTrack(cur_.TrackIndex) != kCaptionOk) return kCaptionInvalid;

  audio::TempWave temp;
  platform::File wave;
  audio::WaveInfo info;
  // A title in another format than 16-bit 48 kHz reads every track through the converter
  // to that format, at the track's own resolution.
  audio::FormatReader reader;
  const bool converted = !format_.IsDefault();
  uint64_t data_size = 0;
  if (converted) {
    if (Code rc = reader.Open(j_.conv, track, format_, span); rc != Code::Ok) return rc;
    data_size = reader.data_bytes();
  } else {
    if (Code rc =
            audio::OpenTrackAt48k(j_.TrackOpening(cur_.TrackIndex), track, temp, wave, info, span);
        rc != Code::Ok)
      return rc;
    data_size = info.DataSize();
  }
  if (!UsePicture(cur_.TrackIndex, {data_size, ScheduleEnd::OneVobuMore, format_}))
    return kScheduleTooShort;
  plan_.ok = false;
  if (plan_pointers_) {
    uint32_t page;
    const uint64_t packs = (data_size + payload_ - 1) / payload_;
    plan_.ok = !captions_.NextPageStart(page) && PlanTrackVobus(bytes_, packs, plan_) &&
               j_.build.vobu.VobuCount + static_cast<int>(plan_.times.size()) < kMaxVobus;
    plan_.held = true;
    plan_.last = last;
    plan_.first_vobu = j_.build.vobu.VobuCount;
    plan_.first_sector = writer_.sector();
    if (!plan_.ok) pointers_final_ = false;
  }
  uint64_t bytes_read = 0;
  auto fill = [&](uint8_t* dst, size_t want, size_t& got) {
    if (converted) return reader.Read(dst, want, got);
    want = static_cast<size_t>(std::min<uint64_t>(want, data_size - bytes_read));
    long long r = want ? wave.Read(dst, want) : 0;
    if (r < 0) return Code::WaveTooShort;  // a read error, never the end of the data
    got = static_cast<size_t>(r);
    bytes_read += got;
    return Code::Ok;
  };
  if (Code rc = Stream(fill); rc != Code::Ok) return rc;
  wave.Close();
  if (plan_.ok) {
    const VobuTable& vt = j_.build.vobu;
    const int n = static_cast<int>(plan_.times.size());
    const bool kept =
        plan_.held && vt.VobuCount == plan_.first_vobu + n &&
        writer_.sector() == plan_.first_sector + plan_.offsets[static_cast<size_t>(n)] &&
        (!plan_.last || vt.LastVideoVobu == plan_.first_vobu + plan_.last_video);
    if (!kept) pointers_final_ = false;
  }
  ++cur_.TrackIndex;
  return Code::Ok;
}

bool TitleMux::UsePicture(int track, const ScheduleExtent& extent) {
  const std::vector<Pack>* picture = j_.pictures ? j_.pictures->For(track) : nullptr;
  captions_.ShowOverPicture(picture != nullptr);
  if (!picture) {
    bytes_ = j_.schedule.Bytes();
    picture_packs_ = 3;
  } else {
    // The same audio and VOBUs beside a picture of another pack count.
    picture_schedule_ = GenerateSchedule(extent, *picture);
    if (picture_schedule_.empty()) return false;
    bytes_ = picture_schedule_;
    picture_packs_ = static_cast<int>(picture->size());
  }
  schedule_ = ScheduleReader(bytes_.data(), bytes_.size());
  return true;
}

Code TitleMux::GaplessTitle(int count) {
  // One walk of the schedule for the whole title, beside its first track's picture.
  const ScheduleExtent whole =
      ExtentInFormat(j_.ExeDataEnable() == 1 ? kExtendedSchedule : kBuiltInSchedule, format_);
  if (!UsePicture(cur_.TrackIndex, whole)) return kScheduleTooShort;
  vobu_audio_ = VobuAudioStarts(bytes_);
  if (Code rc = feed_.Start(cur_.TrackIndex, count); rc != Code::Ok) return rc;
  pending_.clear();
  pending_next_ = 0;
  auto fill = [&](uint8_t* dst, size_t want, size_t& got) { return feed_.Fill(dst, want, got); };
  if (Code rc = Stream(fill); rc != Code::Ok) return rc;
  cur_.TrackIndex += count;
  return Code::Ok;
}

bool TitleMux::NextTrackStartsIn(int v) const {
  return cells_opened_ < feed_.count() && feed_.CellVobu(cells_opened_) == v;
}

template <class Fill>
Code TitleMux::Stream(Fill&& fill) {
  schedule_.Restart();
  k_ = 0;
  nav_in_track_ = false;
  state_ = StreamState::Reading;
  platform::Progress& progress = j_.job().progress;

  while (state_ != StreamState::Finished) {
    progress.Pump();
    size_t got = 0;
    if (state_ == StreamState::Reading) {
      if (Code rc = fill(in_.data(), chunk_bytes_, got); rc != Code::Ok) return rc;
      if (got == 0) state_ = StreamState::Draining;
    }
    int count;
    if (state_ != StreamState::Reading) {
      std::memset(in_.data(), 0, chunk_bytes_);
      count = kChunkPacks;
    } else if (got < chunk_bytes_) {
      std::memset(in_.data() + got, 0, payload_);
      count = static_cast<int>((got + payload_ - 1) / payload_);
    } else {
      count = kChunkPacks;
    }

    chunk_packs_ = 0;
    Code rc = ProduceChunk(count);
    if (rc == Code::Ok && final_nav_ && state_ == StreamState::Finished)
      rc = CloseVobu(writer_.sector(), false);  // the track's last VOBU ends its cell
    if (rc != Code::Ok) return rc;
    if (!WritePending()) return kVobWriteError;
    layout_.TotalSize += static_cast<double>(chunk_packs_) * kPackSize;
    progress.Report(static_cast<uint64_t>(j_.build.DoneSectors),
                    static_cast<uint64_t>(j_.build.EstimatedSectors), platform::BarColor::Blue);

    if (state_ == StreamState::Reading && got < chunk_bytes_) state_ = StreamState::Draining;
  }
  return Code::Ok;
}

Code TitleMux::ProduceChunk(int count) {
  int used = 0;
  while (used < count) {
    int sector = writer_.sector();
    bool subtitle = false;
    uint8_t* p = NewPack();
    if (pending_next_ < pending_.size()) {
      std::memcpy(p, pending_[pending_next_++].data(), kPackSize);
      subtitle = true;
    } else {
      EntryKind kind;
      ScheduleEntry e;
      bool have = schedule_.PeekKind(kind);
      bool is_nav = have && (kind == EntryKind::FirstNav || kind == EntryKind::Nav);
      // A gapless title's last track may still have to open its cell (a track without
      // samples after one shorter than its VOBU).
      const bool all_cells = !gapless_ || cells_opened_ == feed_.count();
      if (have && is_nav && state_ == StreamState::Draining && nav_in_track_ && all_cells) {
        // The next VOBU would start: the track ends with the silent VOBU before it.
        DropLastPack();
        state_ = StreamState::Finished;
        return Code::Ok;
      }
      if (!have || !schedule_.Next(e)) {
        DropLastPack();
        // All audio is placed and its VOBU is as complete as the schedule makes it.
        if (state_ == StreamState::Draining && nav_in_track_ && all_cells) {
          state_ = StreamState::Finished;
          return Code::Ok;
        }
        return kScheduleTooShort;
      }
      bool audio_used = false;
      Code rc = Entry(e, sector, used, audio_used);
      if (rc != Code::Ok) return rc;
      if (audio_used) ++used;
    }

    if (writer_.Place()) {
      Code rc = SplitFile();
      if (rc != Code::Ok) return rc;
    } else if (buffered_ >= kMaxBufferedPacks && !WritePending()) {
      return kVobWriteError;
    }
    if (j_.job().cancel) return kMuxCancelled;
    // Subtitle packs are not in the size estimate.
    if (!subtitle) CountDoneSector(j_.build);
  }
  return Code::Ok;
}

Code TitleMux::Entry(const ScheduleEntry& e, int sector, int used, bool& audio_used) {
  uint8_t* p = LastPack();
  Code rc = Code::Ok;
  switch (e.kind) {
    case EntryKind::FirstNav:
    case EntryKind::Nav:
      rc = NavPack(e, p, sector);
      break;
    case EntryKind::WholePack:
      std::memcpy(p, e.pack, kPackSize);
      WriteScr(p, e.scr_base, e.scr_ext);
      stamp_.VideoPack();
      break;
    case EntryKind::Audio:
      if (gapless_ && (rc = StartCaptionsInPack()) != Code::Ok) return rc;
      rc = AudioPack(e, p, used);
      audio_used = true;
      break;
  }
  if (rc != Code::Ok) return rc;
  AfterEntry(e);
  return Code::Ok;
}

Code TitleMux::NavPack(const ScheduleEntry& e, uint8_t* p, int sector) {
  const bool first = e.kind == EntryKind::FirstNav;
  // A track's first NAV pack opens a cell: the schedule's first one, or in a gapless
  // title the one of the VOBU that holds the track's first sample.
  const bool opens_cell = first || (gapless_ && NextTrackStartsIn(nav_index_));
  ++nav_index_;
  if (final_nav_ && vobu_open_) {
    // The VOBU before this NAV pack is complete.
    if (Code rc = CloseVobu(sector, !opens_cell); rc != Code::Ok) return rc;
  }
  std::memcpy(p, (first ? NavTemplateFirst() : NavTemplateNext()).data(), kPackSize);
  WriteScr(p, e.scr_base, e.scr_ext);
  PutBe32(p, nav::kVobuSPtm, e.vobu_s_ptm);
  PutBe32(p, nav::kVobuEPtm, e.vobu_e_ptm);
  std::memcpy(p + nav::kPciCEltm, e.c_eltm, 4);
  std::memcpy(p + nav::kDsiCEltm, e.c_eltm, 4);
  PutBe32(p, nav::kNvPckScr, e.nv_pck_scr);
  PutBe32(p, nav::kVobuEa, e.vobu_ea);
  std::memcpy(p + nav::kScheduleBlock, e.nav_block, nav::kScheduleBlockSize);
  // The first VOBU's reference picture ends with its last video pack.
  if (first && picture_packs_ != 3)
    PutBe32(p, nav::kVobu1stRefEa, static_cast<uint32_t>(picture_packs_));
  if (j_.settings.CaptionMode == 1) {
    // Subtitles are on: no audio sync offsets, and one subpicture stream whose sync
    // address is unknown.
    std::memset(p + nav::kASynca, 0, nav::kSynciSize);
    PutBe32(p, nav::kSpSynca, 0x7FFFFFFF);
  }

  if (first) {
    // Every track is one cell and one chapter, and its clock starts again at 0.
    if (Code rc = stamp_.OpenCell(p, sector, CellOpening::kChapter, e.scr_base, e.scr_ext);
        rc != Code::Ok)
      return rc;
    prev_scr_base_ = 0;
    nav_in_track_ = true;
  } else if (opens_cell) {
    // A track of a gapless title after its first: the clock runs on. The cell before
    // lasts up to this NAV pack, so the cells' times add up to the title's clock.
    int64_t t = static_cast<int64_t>(e.scr_base) - stamp_.cell_start_base();
    if (e.scr_ext < stamp_.cell_start_ext()) --t;
    cur_.RunningTime = CellTime::FromTicks(t);
    if (Code rc = stamp_.OpenCell(p, sector, CellOpening::kSeamlessChapter, e.scr_base, e.scr_ext);
        rc != Code::Ok)
      return rc;
  }
  if (opens_cell) ++cells_opened_;
  if (Code rc = stamp_.Stamp(p, sector); rc != Code::Ok) return rc;
  if (final_nav_) OpenVobu(e, p, sector);
  if (plan_.ok) PlannedPointers(p, sector, e);
  return Code::Ok;
}

void TitleMux::PlannedPointers(uint8_t* p, int sector, const ScheduleEntry& e) {
  VobuTable& vt = j_.build.vobu;
  const int j = vt.VobuCount - 1;
  const int k = j - plan_.first_vobu;
  const int n = static_cast<int>(plan_.times.size());
  if (k < 0 || k >= n || sector != plan_.first_sector + plan_.offsets[static_cast<size_t>(k)] ||
      (e.scr_base & 0x3FFFFFFFu) != plan_.times[static_cast<size_t>(k)]) {
    plan_.held = false;
  }
  if (!plan_.held) return;
  if (k == 0) {
    // The rows of the track's VOBUs ahead of its NAV packs, as the packs will fill them,
    // and the track's end as the next row, of another cell.
    const uint8_t cell = vt.VobuCellNo[static_cast<size_t>(j)];
    for (int i = 1; i <= n; ++i) {
      vt.VobuSector[static_cast<size_t>(j + i)] =
          plan_.first_sector + plan_.offsets[static_cast<size_t>(i)];
      vt.VobuCellNo[static_cast<size_t>(j + i)] = i < n ? cell : static_cast<uint8_t>(cell + 1);
    }
    if (nav_times_.size() < static_cast<size_t>(j + n + 1))
      nav_times_.resize(static_cast<size_t>(j + n + 1));
    std::copy(plan_.times.begin(), plan_.times.end(), nav_times_.begin() + j);
  }
  VobuLayoutView view;
  view.sector = vt.VobuSector.data();
  view.cell = vt.VobuCellNo.data();
  view.count = plan_.first_vobu + n + (plan_.last ? 0 : 1);
  // The title's last picture: in its last track, or at the start of the next one.
  view.last_video = plan_.first_vobu + (plan_.last ? plan_.last_video : n);
  view.time = nav_times_.data();
  view.time_slots = nav_times_.size();
  // The rows the update pass would hold when it reached VOBU j.
  view.first_known = j > kNavRingReach ? j - kNavRingReach : 0;
  view.last_known = std::min(view.count - 1, std::max(kNavRingSlots - 1, j + kNavRingReach - 1));
  UpdateNavPointers(view, j, p);
}

void TitleMux::OpenVobu(const ScheduleEntry& e, const uint8_t* p, int sector) {
  const VobuTable& vt = j_.build.vobu;
  const int j = vt.VobuCount - 1;  // this NAV pack's VOBU, the last one in the table
  if (nav_times_.size() < static_cast<size_t>(vt.VobuCount))
    nav_times_.resize(static_cast<size_t>(vt.VobuCount));
  nav_times_[static_cast<size_t>(j)] = e.scr_base & 0x3FFFFFFFu;
  // Nothing after this VOBU is written yet, so every forward value says none; the
  // previous VOBUs of the cell and the backward distances are known.
  VobuSri sri = ComputeVobuSri(VobuLayoutView::Of(vt, nav_times_, 0, j), j);
  // A picture in an earlier cell is none of this cell's.
  if (vt.VobuCellNo[vt.LastVideoVobu] != vt.VobuCellNo[j] || vt.LastVideoVobu >= j)
    sri.prev_video = sri::kNoVideo;
  std::memcpy(open_nav_.data(), p, kPackSize);
  WriteVobuSri(sri, open_nav_.data());
  vobu_open_ = true;
  open_sector_ = sector;
  open_file_ = writer_.file_no();
}

Code TitleMux::CloseVobu(int end, bool next_in_cell) {
  vobu_open_ = false;
  uint8_t* p = open_nav_.data();
  const auto packs = static_cast<uint32_t>(end - open_sector_);
  PutBe32(p, nav::kVobuEa, packs - 1);
  PutBe32(p, sri::kNextVobu, next_in_cell ? packs | sri::kBit31 : sri::kNone);
  if (open_sector_ >= first_buffered_) {
    // Still in the output buffer.
    std::memcpy(out_.data() + static_cast<size_t>(open_sector_ - first_buffered_) * kPackSize, p,
                kPackSize);
    return Code::Ok;
  }
  return writer_.RewriteNavPack(p, open_sector_, open_file_);
}

Code TitleMux::StartCaptionsInPack() {
  uint64_t start;
  if (captions_started_ < feed_.count() && feed_.StartOf(captions_started_, start) &&
      start < (static_cast<uint64_t>(k_) + 1) * payload_) {
    // This pack holds the track's first sample: its caption pages are timed from there.
    if (captions_.StartTrack(cur_.TrackIndex + captions_started_) != kCaptionOk)
      return kCaptionInvalid;
    ++captions_started_;
    // Sample periods at the format's rate in 90 kHz ticks.
    caption_offset_ = start / static_cast<uint64_t>(format_.FrameAlign()) * 90000 /
                      static_cast<uint64_t>(format_.rate);
  }
  return Code::Ok;
}

Code TitleMux::AudioPack(const ScheduleEntry& e, uint8_t* p, int used) {
  const uint8_t* samples = in_.data() + static_cast<size_t>(used) * payload_;
  if (format_.IsDefault()) {
    std::memcpy(p, (k_ == 0 ? AudioHeaderFirst() : AudioHeaderNext()).data(), lpcm::kHeaderSize);
    auto info = LpcmFrameInfo(k_);
    std::memcpy(p + lpcm::kFrameInfo, info.data(), 4);
    // Little-endian WAVE samples become big-endian LPCM.
    platform::CopySwappingSampleBytes(samples, p + lpcm::kPayload, lpcm::kPayloadSize);
  } else {
    const size_t at = WriteLpcmHeader(p, k_ == 0, format_);
    auto info = LpcmFrameInfo(k_, format_);
    std::memcpy(p + at - 6, info.data(), 4);
    PackLpcmSamples(samples, p + at, payload_, format_);
  }
  WriteScr(p, e.scr_base, e.scr_ext);
  std::memcpy(p + lpcm::kPts + 1, e.pts, 4);
  ++k_;

  uint32_t start;
  if (captions_.NextPageStart(start) &&
      start + caption_offset_ < static_cast<uint32_t>(ReadPts(p, lpcm::kPts))) {
    pending_.clear();
    pending_next_ = 0;
    if (captions_.TakeNextPage(pending_) != kCaptionOk) {
      pending_.clear();
      return kCaptionTooLarge;
    }
    // The page is shown from this audio pack's time on.
    for (Pack& sp : pending_) std::memcpy(sp.data() + kScrOffset, p + kScrOffset, 7);
    if (!pending_.empty()) std::memcpy(pending_[0].data() + lpcm::kPts, p + lpcm::kPts, 5);
  }
  return Code::Ok;
}

void TitleMux::AfterEntry(const ScheduleEntry& e) {
  int64_t t = static_cast<int64_t>(e.scr_base) - stamp_.cell_start_base();
  if (e.scr_ext < stamp_.cell_start_ext()) --t;
  cur_.RunningTime = CellTime::FromTicks(t);
  j_.build.tmap.Advance(static_cast<int64_t>(e.scr_base) - prev_scr_base_);
  prev_scr_base_ = e.scr_base;
}

bool TitleMux::WritePending() {
  if (writer_.Write(out_.data(), buffered_ * kPackSize) != kVobOk) return false;
  first_buffered_ += static_cast<int>(buffered_);
  buffered_ = 0;
  return true;
}

Code TitleMux::SplitFile() {
  if (!WritePending()) return kVobWriteError;
  return writer_.NextFile();
}

}  // namespace

Code MuxTitle(const TitleJob& j, int title, CaptionSource& captions) {
  TitleMux mux(j, title, captions);
  const int tracks = j.build.titles.DC_ListNum[title];
  if (j.settings.Gapless) {
    if (Code rc = mux.GaplessTitle(tracks); rc != Code::Ok) return rc;
    mux.EndTitle();
    return kMuxOk;
  }
  for (int i = 0; i < tracks; ++i) {
    Code rc = mux.Track(i == tracks - 1);
    if (rc != Code::Ok) return rc;
  }
  mux.EndTitle();
  j.build.VobuPointersFinal = mux.PointersFinal();
  return kMuxOk;
}

}  // namespace brisalto::vob
