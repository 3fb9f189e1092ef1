#include "vob/template_mux.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "audio/wave.h"
#include "platform/file.h"
#include "vob/pack.h"
#include "vob/temp_wave.h"
#include "vob/template_pack.h"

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
  explicit TemplateStream(platform::Io& io) : io_(io), buf_(kTemplateBufferBytes) {}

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
    while (fill_ < buf_.size()) {
      const long long got = file_.Read(buf_.data() + fill_, buf_.size() - fill_);
      if (got < 0) return false;
      fill_ += static_cast<size_t>(got);
      if (fill_ < buf_.size() && !OpenNextFile()) {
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
  std::vector<uint8_t> buf_;
  size_t pos_ = 0, fill_ = 0;
  std::string path_;
  platform::File file_;
  bool ended_ = false;
};

struct VobuScan {
  enum Status { Ok, FormatError, NoAudio } status = NoAudio;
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
  if (scan.audio_bytes > 0) scan.status = VobuScan::Ok;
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

// What one title's multiplex carries from pack to pack and from track to track.
struct TitleState {
  int vob_counter = 0;
  int cell_counter = 0;
  uint32_t prev_scr_base = 0x7FFFFFFF;
  uint32_t cell_start_base = 0;
  uint32_t cell_start_ext = 0;
  uint32_t cell_start_celtm = 0;
  uint32_t running = 0;        // ticks since the cell's first pack
  uint32_t prev_relative = 0;  // the running time of the cell's preceding pack
};

constexpr uint32_t kChapterJumpTicks = 13590;  // 151 × 90: more than about 150 ms

class TemplateMux {
 public:
  TemplateMux(const TitleJob& j, int t, CaptionSource& captions)
      : j_(j), t_(t), layout_(j.build.layouts[t]), captions_(captions), stream_(j.io()) {}

  int Run() {
    const int tracks = j_.build.titles.DC_ListNum[t_];
    for (int i = 0; i < tracks; ++i) {
      if (int r = Track(); r != 0) return r;
      ++j_.build.cursor.TrackIndex;
    }
    j_.build.vobu.VobuSector[j_.build.vobu.VobuCount] = j_.build.cursor.CurSector;
    j_.build.cursor.RunningTime = CellTime::FromTicks(st_.running);
    return 0;
  }

 private:
  int Track() {
    const int index = j_.build.cursor.TrackIndex;
    if (index < 0 || index >= j_.project.TrackCount()) return audio::kWaveCannotOpen;
    const std::string& path = j_.project.SRC_SrcFName[index];
    if (!stream_.Open(j_.project.TemplatePath)) return kMuxTemplateCannotOpen;
    if (captions_.StartTrack(index) != kCaptionOk) return kCaptionInvalid;
    TempWave temp;
    platform::File wav;
    audio::WaveInfo info;
    if (int r = OpenTrackAt48k(j_, path, temp, wav, info); r != 0) return r;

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
      if (scan.status == VobuScan::NoAudio)
        return stream_.ended() ? kMuxTemplateTooShort : kMuxTemplateNoLpcm;

      // As many bytes as the VOBU's whole sample groups take, never past the data; a
      // short read ends the track with this VOBU, its rest silent.
      audio_.assign(scan.replace_bytes, 0);
      const uint64_t want = std::min<uint64_t>(scan.replace_bytes, data_size - bytes_read);
      const long long got = wav.Read(audio_.data(), static_cast<size_t>(want));
      if (got < 0) return audio::kWaveTooShort;  // a read error, never the end of the data
      bytes_read += static_cast<uint64_t>(got);
      if (static_cast<size_t>(got) < scan.replace_bytes) audio_done = true;
      ReplaceAudio(stream_.unread(), scan.length, audio_.data());
      if (int r = Emit(stream_.unread(), scan.length); r != 0) return r;
      stream_.Advance(scan.length);
      ReportProgress();
    }
    wav.Close();
    stream_.Close();
    return 0;
  }

  // Renumbers the packs of one VOBU for the title set and writes them.
  int Emit(uint8_t* vobu, size_t length) {
    MuxCursor& cur = j_.build.cursor;
    size_t written = 0;
    const size_t packs = length / kPackSize;
    for (size_t i = 0; i < packs; ++i) {
      uint8_t* p = vobu + i * kPackSize;
      const int s = cur.CurSector;
      const uint32_t base = ReadScrBase(p);
      const uint32_t ext = ReadScrExt(p);
      if (tpl::HasSystemHeader(p)) {
        if (int r = NavPack(p, s, base, ext); r != 0) return r;
      } else if (tpl::IsVideoPes(p)) {
        j_.build.vobu.LastVideoVobu = j_.build.vobu.VobuCount - 1;
      }
      // The clock since the cell's first pack; a cell starting at SCR 0 needs no
      // subtraction.
      uint32_t running = base;
      if (st_.cell_start_base != 0)
        running = base - st_.cell_start_base - (ext < st_.cell_start_ext ? 1u : 0u);
      st_.running = running;
      j_.build.tmap.Advance(static_cast<int64_t>(running) -
                            static_cast<int64_t>(st_.prev_relative));
      st_.prev_relative = running;
      st_.prev_scr_base = base;

      ++cur.CurSector;
      if (++cur.FileSectors >= cur.MaxVobFileSectors) {
        const size_t upto = (i + 1) * kPackSize;
        if (!cur.VobFile.Write(vobu + written, upto - written)) return kMuxWriteError;
        written = upto;
        if (int r = OpenNextVobFile(j_, t_); r != 0) return r;
      }
      if (j_.job().cancel.load()) return kMuxCancelled;
      if (j_.build.DoneSectors < j_.build.EstimatedSectors) ++j_.build.DoneSectors;
    }
    if (written < length && !cur.VobFile.Write(vobu + written, length - written))
      return kMuxWriteError;
    layout_.TotalSize += static_cast<double>(packs) * kPackSize;
    return 0;
  }

  int NavPack(uint8_t* p, int s, uint32_t base, uint32_t ext) {
    const uint32_t g = BcdToFrames(ReadBcd(p, nav::kPciCEltm));
    if (base != 0 && base - st_.prev_scr_base >= kChapterJumpTicks) new_chapter_ = true;
    if (tpl::HasChapterMark(p)) new_chapter_ = true;

    if (g == 0 || new_chapter_) {
      if (int r = StartCell(p, s, base, ext, g); r != 0) return r;
    }

    j_.build.tmap.AtNavPack(static_cast<uint32_t>(s));
    VobuTable& v = j_.build.vobu;
    if (v.VobuCount >= kMaxVobus) return kMuxTooLarge;
    v.VobuSector[v.VobuCount] = s;
    v.VobuFileNo[v.VobuCount] = static_cast<uint8_t>(j_.build.cursor.VobFileNo);
    v.VobuCellNo[v.VobuCount] = static_cast<uint8_t>(layout_.PrgNum);
    ++v.VobuCount;
    j_.build.cursor.LastNavSector = s;
    PutBe32(p, nav::kPciLbn, static_cast<uint32_t>(s));
    PutBe32(p, nav::kDsiLbn, static_cast<uint32_t>(s));

    // vobu_vob_idn, then the reserved byte and vobu_c_idn.
    uint32_t vob_id, cell_id;
    switch (j_.settings.DC_CellIdCnt) {
      case 0:
        vob_id = static_cast<uint32_t>(layout_.PrgNum);
        cell_id = 1;
        break;
      case 1:
        vob_id = 1;
        cell_id = static_cast<uint32_t>(layout_.PrgNum);
        break;
      default:
        vob_id = static_cast<uint32_t>(st_.vob_counter);
        cell_id = static_cast<uint32_t>(st_.cell_counter);
        break;
    }
    PutBe16(p, nav::kVobIdn, vob_id);
    PutBe16(p, nav::kVobIdn + 2, cell_id);
    if (st_.cell_start_celtm != 0) {
      const BcdTime rel = FramesToBcd(g - st_.cell_start_celtm);
      WriteBcd(p, nav::kPciCEltm, rel);
      WriteBcd(p, nav::kDsiCEltm, rel);
    }
    p[nav::kNavMark] = 0x6C;
    p[nav::kNavMark + 1] = 0xC6;
    return 0;
  }

  int StartCell(uint8_t* p, int s, uint32_t base, uint32_t ext, uint32_t g) {
    int& n = layout_.PrgNum;
    if (n > 0) {
      Cell& prev = layout_.cells[n - 1];
      prev.Time = CellTime::FromTicks(st_.running);
      prev.EndIndex = j_.build.cursor.LastNavSector;
      prev.PackEndIndex = s - 1;
    }
    Cell& cell = layout_.cells[n];
    cell.StartIndex = s;
    if (new_chapter_) {
      cell.PrgTimeReset = 2;
      cell.PrgChapterFlg = 1;
      p[nav::kChapterMark] = 0x5A;
      p[nav::kChapterMark + 1] = 0xA5;
      ++st_.vob_counter;
      st_.cell_counter = 1;
    } else if (base == 0 && ext == 0) {
      // The template's clock starts again: a new VOB of the template material.
      cell.PrgTimeReset = 1;
      cell.PrgChapterFlg = 0;
      ++st_.vob_counter;
      st_.cell_counter = 1;
    } else {
      cell.PrgTimeReset = 0;
      cell.PrgChapterFlg = 0;
      ++st_.cell_counter;
    }
    if (++n > kMaxCells) return kMuxTooManyCells;
    st_.cell_start_base = base;
    st_.cell_start_ext = ext;
    st_.cell_start_celtm = g;
    new_chapter_ = false;
    st_.prev_relative = 0;
    j_.build.tmap.CellStarted();
    return 0;
  }

  void ReportProgress() {
    j_.job().progress.Report(static_cast<uint64_t>(j_.build.DoneSectors),
                             static_cast<uint64_t>(j_.build.EstimatedSectors),
                             platform::BarColor::Blue);
  }

  const TitleJob& j_;
  const int t_;
  TitleLayout& layout_;
  CaptionSource& captions_;
  TemplateStream stream_;
  TitleState st_;
  bool new_chapter_ = true;
  std::vector<uint8_t> audio_;
};

}  // namespace

int MuxTitleFromTemplate(const TitleJob& j, int t, CaptionSource& captions) {
  return TemplateMux(j, t, captions).Run();
}

}  // namespace brisalto::vob
