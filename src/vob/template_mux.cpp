#include "vob/template_mux.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/temp_wave.h"
#include "audio/wave.h"
#include "platform/file.h"
#include "vob/nav_stamp.h"
#include "vob/pack.h"
#include "vob/template_pack.h"
#include "vob/vob_writer.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob {

std::string NextTemplatePath(const std::string& path) {
  if (path.size() < 5) return "";
  const size_t ext = path.size() - 4;
  std::string tail = path.substr(ext);
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (tail != ".VOB") return "";
  const char digit = path[ext - 1];
  if (digit < '1' || digit > '8') return "";
  std::string next = path;
  next[ext - 1] = static_cast<char>(digit + 1);
  return next;
}

namespace {

// A window of the template stream, continued across VTS_xx_1.VOB, VTS_xx_2.VOB, …
class TemplateStream {
 public:
  // The window is the multiplexers' scratch, sized once and kept from one title (and
  // build) to the next: only the bytes read (fill_) are ever looked at, and a fresh 8 MB
  // for every title costs more than a short title's whole multiplex.
  TemplateStream(platform::Io& io, std::vector<uint8_t>& window) : io_(io), buf_(window) {
    if (buf_.size() < kTemplateBufferBytes) buf_.resize(kTemplateBufferBytes);
  }

  bool Open(const std::string& path) {
    path_ = path;
    pos_ = fill_ = 0;
    ended_ = false;
    return file_.Open(io_, path_, platform::OpenMode::Read);
  }
  void Close() { file_.Close(); }

  // Moves the unread bytes to the front and reads on until the buffer is full, unless
  // 4 MB or more are still unread. When the files end first the template has ended;
  // what was read stays usable. False on a read error.
  bool Refill() {
    if (fill_ - pos_ >= kTemplateLookAhead) return true;
    std::memmove(buf_.data(), buf_.data() + pos_, fill_ - pos_);
    fill_ -= pos_;
    pos_ = 0;
    while (fill_ < kTemplateBufferBytes) {
      const long long got = file_.Read(buf_.data() + fill_, kTemplateBufferBytes - fill_);
      if (got < 0) return false;
      fill_ += static_cast<size_t>(got);
      if (fill_ < kTemplateBufferBytes && !OpenNextFile()) {
        ended_ = true;
        return true;
      }
    }
    return true;
  }

  bool ended() const { return ended_; }
  uint8_t* unread() { return buf_.data() + pos_; }
  size_t unread_size() const { return fill_ - pos_; }
  void Advance(size_t n) { pos_ += std::min(n, fill_ - pos_); }

 private:
  bool OpenNextFile() {
    const std::string next = NextTemplatePath(path_);
    if (next.empty()) return false;
    path_ = next;
    platform::File f;
    if (!f.Open(io_, path_, platform::OpenMode::Read)) return false;
    file_.Close();
    file_ = std::move(f);
    return true;
  }

  platform::Io& io_;
  std::vector<uint8_t>& buf_;
  size_t pos_ = 0, fill_ = 0;
  std::string path_;
  platform::File file_;
  bool ended_ = false;
};

struct VobuScan {
  // Silent: a whole VOBU without LPCM samples (a multiplexer that sends the audio ahead
  // leaves some VOBUs without any). Incomplete: the buffer ends before the next NAV
  // pack, so the VOBU cannot be used whole.
  enum Status { Ok, FormatError, Silent, Incomplete } status = Incomplete;
  size_t length = 0;         // bytes, a whole number of packs
  size_t audio_bytes = 0;    // LPCM sample bytes of the VOBU
  size_t replace_bytes = 0;  // of them, those in whole groups of 4: what the track fills
};

// The VOBU at the front of `data`: its NAV pack and every pack up to the next NAV pack.
VobuScan ScanVobu(const uint8_t* data, size_t size) {
  VobuScan scan;
  if (size < static_cast<size_t>(kPackSize)) return scan;
  if (!tpl::IsPackStart(data) || !tpl::HasSystemHeader(data)) {
    scan.status = VobuScan::FormatError;
    return scan;
  }
  for (size_t off = kPackSize;; off += kPackSize) {
    // The buffer ends before the next NAV pack: the VOBU cannot be used whole.
    if (size - off < static_cast<size_t>(kPackSize)) return scan;
    const uint8_t* p = data + off;
    if (!tpl::IsPackStart(p)) {
      scan.status = VobuScan::FormatError;
      return scan;
    }
    if (tpl::HasSystemHeader(p)) {
      scan.length = off;
      break;
    }
    tpl::LpcmPayload payload;
    switch (tpl::ClassifyLpcm(p, payload)) {
      case tpl::Lpcm::Broken:
        scan.status = VobuScan::FormatError;
        return scan;
      case tpl::Lpcm::Samples:
        scan.audio_bytes += payload.size;
        scan.replace_bytes += payload.size / 4 * 4;
        break;
      case tpl::Lpcm::None:
        break;
    }
  }
  scan.status = scan.audio_bytes > 0 ? VobuScan::Ok : VobuScan::Silent;
  return scan;
}

// Writes `audio` (little-endian WAVE samples) into the LPCM packs of the VOBU, one whole
// group of 4 payload bytes at a time with each 16-bit sample's bytes swapped; payload
// bytes past the last whole group keep the template's values.
void ReplaceAudio(uint8_t* vobu, size_t length, const uint8_t* audio) {
  for (size_t off = kPackSize; off < length; off += kPackSize) {
    uint8_t* p = vobu + off;
    tpl::LpcmPayload payload;
    if (tpl::ClassifyLpcm(p, payload) != tpl::Lpcm::Samples) continue;
    uint8_t* out = p + payload.offset;
    for (size_t g = 0; g < payload.size / 4; ++g, out += 4, audio += 4) {
      out[0] = audio[1];
      out[1] = audio[0];
      out[2] = audio[3];
      out[3] = audio[2];
    }
  }
}

// What one title's multiplex carries from pack to pack and from track to track, besides
// the NAV-pack bookkeeping.
struct TitleState {
  uint32_t prev_scr_base = 0x7FFFFFFF;
  uint32_t prev_relative = 0;  // the running time of the cell's preceding pack
};

constexpr uint32_t kChapterJumpTicks = 13590;  // 151 × 90: more than about 150 ms

class TemplateMux {
 public:
  TemplateMux(const TitleJob& j, int t, CaptionSource& captions)
      : j_(j),
        t_(t),
        writer_(j.writer),
        layout_(j.build.layouts[t]),
        captions_(captions),
        stream_(j.io(), j.scratch.TemplateWindow),
        stamp_(j.build, j.writer, t, j.settings.DC_CellIdCnt, kMaxCells),
        final_nav_(j.settings.DC_VobuPointer != 1) {}

  Code Run() {
    const int tracks = j_.build.titles.DC_ListNum[t_];
    for (int i = 0; i < tracks; ++i) {
      if (Code r = Track(); r != Code::Ok) return r;
      ++j_.build.cursor.TrackIndex;
    }
    stamp_.EndTitle();
    return Code::Ok;
  }

 private:
  Code Track() {
    const int index = j_.build.cursor.TrackIndex;
    if (index < 0 || index >= j_.project.TrackCount()) return Code::WaveCannotOpen;
    const std::string& path = j_.project.SRC_SrcFName[index];
    if (!stream_.Open(j_.project.TemplatePath)) return kMuxTemplateCannotOpen;
    if (captions_.StartTrack(index) != kCaptionOk) return kCaptionInvalid;
    audio::TempWave temp;
    platform::File wav;
    audio::WaveInfo info;
    if (Code r = audio::OpenTrackAt48k(j_.TrackOpening(index), path, temp, wav, info,
                                       j_.project.Span(static_cast<size_t>(index)));
        r != Code::Ok)
      return r;

    const uint64_t data_size = info.DataSize();
    uint64_t bytes_read = 0;
    new_chapter_ = true;
    bool audio_done = false;
    while (!audio_done) {
      j_.job().progress.Pump();
      // A template that cannot be read on is as good as one that cannot be opened.
      if (!stream_.ended() && !stream_.Refill()) return kMuxTemplateCannotOpen;
      const VobuScan scan = ScanVobu(stream_.unread(), stream_.unread_size());
      if (scan.status == VobuScan::FormatError) return kMuxTemplateBadFormat;
      if (scan.status == VobuScan::Incomplete)
        return stream_.ended() ? kMuxTemplateTooShort : kMuxTemplateNoLpcm;
      if (scan.status == VobuScan::Silent) {
        // Copied as it is, picture and timing; the track goes on in the next VOBU that
        // carries LPCM.
        if (Code r = Emit(stream_.unread(), scan.length); r != Code::Ok) return r;
        stream_.Advance(scan.length);
        ReportProgress();
        continue;
      }

      // As many bytes as the VOBU's whole sample groups take, never past the data; a
      // short read ends the track with this VOBU, its rest silent.
      audio_.assign(scan.replace_bytes, 0);
      const uint64_t want = std::min<uint64_t>(scan.replace_bytes, data_size - bytes_read);
      const long long got = wav.Read(audio_.data(), static_cast<size_t>(want));
      if (got < 0) return Code::WaveTooShort;  // a read error, never the end of the data
      bytes_read += static_cast<uint64_t>(got);
      if (static_cast<size_t>(got) < scan.replace_bytes) audio_done = true;
      ReplaceAudio(stream_.unread(), scan.length, audio_.data());
      if (Code r = Emit(stream_.unread(), scan.length); r != Code::Ok) return r;
      stream_.Advance(scan.length);
      ReportProgress();
    }
    // The track's last VOBU ends its cell: the next track opens a chapter of its own.
    if (final_nav_ && vobu_open_) {
      if (Code r = CloseVobu(writer_.sector(), false); r != Code::Ok) return r;
    }
    wav.Close();
    stream_.Close();
    return Code::Ok;
  }

  // Renumbers the packs of one VOBU for the title set and writes them.
  Code Emit(uint8_t* vobu, size_t length) {
    MuxCursor& cur = j_.build.cursor;
    size_t written = 0;
    const size_t packs = length / kPackSize;
    for (size_t i = 0; i < packs; ++i) {
      uint8_t* p = vobu + i * kPackSize;
      const int s = writer_.sector();
      const uint32_t base = ReadScrBase(p);
      const uint32_t ext = ReadScrExt(p);
      if (tpl::HasSystemHeader(p)) {
        if (Code r = NavPack(p, s, base, ext); r != Code::Ok) return r;
      } else if (tpl::IsVideoPes(p)) {
        stamp_.VideoPack();
        last_video_ = j_.build.vobu.VobuCount - 1;
      }
      // The clock since the cell's first pack; a cell starting at SCR 0 needs no
      // subtraction.
      uint32_t running = base;
      if (stamp_.cell_start_base() != 0)
        running = base - stamp_.cell_start_base() - (ext < stamp_.cell_start_ext() ? 1u : 0u);
      cur.RunningTime = CellTime::FromTicks(running);
      j_.build.tmap.Advance(static_cast<int64_t>(running) -
                            static_cast<int64_t>(st_.prev_relative));
      st_.prev_relative = running;
      st_.prev_scr_base = base;

      if (writer_.Place()) {
        const size_t upto = (i + 1) * kPackSize;
        if (Code r = writer_.Write(vobu + written, upto - written); r != kVobOk) return r;
        written = upto;
        if (Code r = writer_.NextFile(); r != kVobOk) return r;
      }
      if (j_.job().cancel.load()) return kMuxCancelled;
      CountDoneSector(j_.build);
    }
    if (Code r = writer_.Write(vobu + written, length - written); r != kVobOk) return r;
    layout_.TotalSize += static_cast<double>(packs) * kPackSize;
    return Code::Ok;
  }

  Code NavPack(uint8_t* p, int s, uint32_t base, uint32_t ext) {
    const uint32_t g = BcdToFrames(ReadBcd(p, nav::kPciCEltm));
    if (base != 0 && base - st_.prev_scr_base >= kChapterJumpTicks) new_chapter_ = true;
    if (tpl::HasChapterMark(p)) new_chapter_ = true;

    // A cell opens at the template's own cell starts (c_eltm 0) and at every chapter: a
    // new VOB of template material when its clock starts again at SCR 0, else a cell
    // continuing the preceding one.
    const bool opens = g == 0 || new_chapter_;
    if (final_nav_ && vobu_open_) {
      // The VOBU before this NAV pack is complete; it is followed in its cell unless this
      // pack opens a new one.
      if (Code r = CloseVobu(s, !opens); r != Code::Ok) return r;
    }
    if (opens) {
      CellOpening how = CellOpening::kContinues;
      if (new_chapter_)
        how = CellOpening::kChapter;
      else if (base == 0 && ext == 0)
        how = CellOpening::kNewVob;
      if (Code r = stamp_.OpenCell(p, s, how, base, ext); r != Code::Ok) return r;
      new_chapter_ = false;
      st_.prev_relative = 0;
    }
    if (Code r = stamp_.Stamp(p, s); r != Code::Ok) return r;
    if (final_nav_) OpenVobu(p, s, base);
    return Code::Ok;
  }

  // Without the VOBU pointer update the template's search information would point into
  // the template's own layout. Each NAV pack gets what the VOBUs written before it tell:
  // the previous VOBUs of its cell and the backward distances; everything ahead says
  // none until the VOBU is complete.
  void OpenVobu(uint8_t* p, int s, uint32_t base) {
    const VobuTable& vt = j_.build.vobu;
    const int j = vt.VobuCount - 1;  // this NAV pack's VOBU, the last one in the table
    if (nav_times_.size() < static_cast<size_t>(vt.VobuCount))
      nav_times_.resize(static_cast<size_t>(vt.VobuCount));
    nav_times_[static_cast<size_t>(j)] = base & 0x3FFFFFFFu;
    VobuSri sri = ComputeVobuSri(VobuLayoutView::Of(vt, nav_times_, first_vobu_, j), j);
    if (j == first_vobu_) sri.prev_vobu = sri::kNone;
    sri.next_video = sri::kNoVideo;
    // The last VOBU before this one that carries a picture, if it is of this cell.
    sri.prev_video = sri::kNoVideo;
    if (last_video_ >= first_vobu_ && last_video_ < j &&
        vt.VobuCellNo[last_video_] == vt.VobuCellNo[j])
      sri.prev_video =
          static_cast<uint32_t>(vt.VobuSector[j] - vt.VobuSector[last_video_]) | sri::kBit31;
    WriteVobuSri(sri, p);
    std::memcpy(open_nav_.data(), p, kPackSize);
    vobu_open_ = true;
    open_sector_ = s;
    open_file_ = writer_.file_no();
  }

  // The open VOBU ends before `end`: its end address and its next VOBU (the one at `end`
  // when `next_in_cell`, else none) go into its NAV pack, already written to its file.
  Code CloseVobu(int end, bool next_in_cell) {
    vobu_open_ = false;
    uint8_t* p = open_nav_.data();
    const auto packs = static_cast<uint32_t>(end - open_sector_);
    PutBe32(p, nav::kVobuEa, packs - 1);
    PutBe32(p, sri::kNextVobu, next_in_cell ? packs | sri::kBit31 : sri::kNone);
    return writer_.RewriteNavPack(p, open_sector_, open_file_);
  }

  void ReportProgress() {
    j_.job().progress.Report(static_cast<uint64_t>(j_.build.DoneSectors),
                             static_cast<uint64_t>(j_.build.EstimatedSectors),
                             platform::BarColor::Blue);
  }

  const TitleJob& j_;
  const int t_;
  VobWriter& writer_;
  TitleLayout& layout_;
  CaptionSource& captions_;
  TemplateStream stream_;
  NavStamp stamp_;
  TitleState st_;
  bool new_chapter_ = true;
  std::vector<uint8_t> audio_;

  // No second pass will rewrite the NAV packs: each one leaves with values known true.
  const bool final_nav_;
  const int first_vobu_ = j_.build.vobu.VobuCount;  // the title's first VOBU
  std::vector<uint32_t> nav_times_;                 // by VOBU: SCR base bits 29–0 of its NAV pack
  int last_video_ = -1;                             // the title's last VOBU with a picture so far
  bool vobu_open_ = false;                          // the VOBU of open_nav_ is still being written
  Pack open_nav_{};
  int open_sector_ = 0;
  int open_file_ = 0;
};

}  // namespace

Code MuxTitleFromTemplate(const TitleJob& j, int t, CaptionSource& captions) {
  return TemplateMux(j, t, captions).Run();
}

}  // namespace brisalto::vob
