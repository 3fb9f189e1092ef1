#include "verify/volume_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "extract/sector.h"
#include "platform/endian.h"
#include "vob/pack.h"
#include "vob/vobu_sri.h"

namespace brisalto::verify {

namespace {

constexpr size_t kBlock = DVD_VIDEO_LB_LEN;
constexpr size_t kChunkBlocks = 256;  // sectors read at once from a cell

// The libraries' messages are kept, not printed: the last one tells why a volume did
// not open.
struct Log {
  std::string last;
};

void KeepMessage(Log* log, const char* fmt, va_list args) {
  char line[512];
  std::vsnprintf(line, sizeof line, fmt, args);
  log->last = line;
}

void ReadLog(void* priv, dvd_logger_level_t level, const char* fmt, va_list args) {
  if (level == DVD_LOGGER_LEVEL_ERROR || level == DVD_LOGGER_LEVEL_WARN)
    KeepMessage(static_cast<Log*>(priv), fmt, args);
}

void NavLog(void* priv, dvdnav_logger_level_t level, const char* fmt, va_list args) {
  if (level == DVDNAV_LOGGER_LEVEL_ERROR || level == DVDNAV_LOGGER_LEVEL_WARN)
    KeepMessage(static_cast<Log*>(priv), fmt, args);
}

double Seconds(const dvd_time_t& t) {
  const auto bcd = [](uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); };
  const int rate = (t.frame_u >> 6) == 1 ? 25 : 30;
  return bcd(t.hour) * 3600.0 + bcd(t.minute) * 60.0 + bcd(t.second) +
         bcd(t.frame_u & 0x3F) / static_cast<double>(rate);
}

// libdvdread's handles, closed in the order they must be.
class Reader {
 public:
  Reader(const DvdLibraries::Read& fn, const std::string& path) : fn_(fn) {
    static const dvd_logger_cb logger{ReadLog};
    dvd_ = fn_.DVDOpen2(&log_, &logger, path.c_str());
  }
  ~Reader() {
    for (ifo_handle_t* ifo : ifos_)
      if (ifo) fn_.ifoClose(ifo);
    if (dvd_) fn_.DVDClose(dvd_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  dvd_reader_t* dvd() const { return dvd_; }
  const std::string& message() const { return log_.last; }
  // The information file of title set `ts` (0: the video manager), opened once.
  ifo_handle_t* Ifo(int ts) {
    if (ts < 0 || ts > 99) return nullptr;
    if (ifos_.size() <= static_cast<size_t>(ts)) {
      ifos_.resize(static_cast<size_t>(ts) + 1, nullptr);
      tried_.resize(static_cast<size_t>(ts) + 1, false);
    }
    if (!tried_[static_cast<size_t>(ts)]) {
      tried_[static_cast<size_t>(ts)] = true;
      ifos_[static_cast<size_t>(ts)] = fn_.ifoOpen(dvd_, ts);
    }
    return ifos_[static_cast<size_t>(ts)];
  }

  // The whole of one file of title set `ts`; false when it cannot be read.
  bool ReadWhole(int ts, dvd_read_domain_t domain, std::vector<uint8_t>& bytes) {
    dvd_file_t* f = fn_.DVDOpenFile(dvd_, ts, domain);
    if (!f) return false;
    const ssize_t blocks = fn_.DVDFileSize(f);
    bool ok = blocks >= 0 && blocks <= 4096;  // an information file is at most 8 MiB
    if (ok) {
      bytes.assign(static_cast<size_t>(blocks) * kBlock, 0);
      ok = fn_.DVDFileSeek(f, 0) == 0 &&
           fn_.DVDReadBytes(f, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    fn_.DVDCloseFile(f);
    return ok;
  }

 private:
  const DvdLibraries::Read& fn_;
  Log log_;
  dvd_reader_t* dvd_ = nullptr;
  std::vector<ifo_handle_t*> ifos_;
  std::vector<bool> tried_;
};

class TitleVobs {
 public:
  TitleVobs(const DvdLibraries::Read& fn, dvd_reader_t* dvd, int ts)
      : fn_(fn), file_(fn.DVDOpenFile(dvd, ts, DVD_READ_TITLE_VOBS)) {
    if (file_) size_ = fn_.DVDFileSize(file_);
  }
  ~TitleVobs() {
    if (file_) fn_.DVDCloseFile(file_);
  }
  TitleVobs(const TitleVobs&) = delete;
  TitleVobs& operator=(const TitleVobs&) = delete;
  // Sectors of the title set's VOB files; −1 when they cannot be opened.
  int64_t size() const { return file_ ? size_ : -1; }
  bool Read(uint32_t sector, size_t count, uint8_t* out) {
    return file_ && fn_.DVDReadBlocks(file_, static_cast<int>(sector), count, out) ==
                        static_cast<ssize_t>(count);
  }

 private:
  const DvdLibraries::Read& fn_;
  dvd_file_t* file_;
  int64_t size_ = -1;
};

// The LPCM bytes of a chapter in WAVE byte order, a sample split between two packs
// included.
class SampleOrder {
 public:
  explicit SampleOrder(AudioJudge* judge) : judge_(judge) {}
  void Restart() { pending_ = false; }
  void Feed(const uint8_t* be, size_t n) {
    if (!judge_ || n == 0) return;
    out_.clear();
    size_t i = 0;
    if (pending_) {
      out_.push_back(be[0]);
      out_.push_back(held_);
      pending_ = false;
      i = 1;
    }
    for (; i + 1 < n; i += 2) {
      out_.push_back(be[i + 1]);
      out_.push_back(be[i]);
    }
    if (i < n) {
      held_ = be[i];
      pending_ = true;
    }
    judge_->Audio(out_.data(), out_.size());
  }

 private:
  AudioJudge* judge_;
  std::vector<uint8_t> out_;
  uint8_t held_ = 0;
  bool pending_ = false;
};

struct CellRange {
  uint32_t first = 0, last_vobu = 0, last = 0;
};

// Reads cell `cell` (1-based) of a title sector by sector: every VOBU's NAV pack where
// the one before it says the VOBU starts, its own sector, its end inside the cell and
// its link to the next VOBU; the LPCM packs go to `audio`.
void WalkCell(TitleVobs& vobs, int cell, const CellRange& r, std::vector<Finding>& findings,
              SampleOrder& audio, size_t& vobu_audio, size_t& largest_vobu_audio,
              const std::atomic<int>& cancel, bool& stop) {
  std::vector<uint8_t> buf(kChunkBlocks * kBlock);
  uint32_t next_vobu = r.first;
  uint32_t last_start = r.first;
  bool nav_fault = false;
  const auto fault = [&](Fault f, int64_t b, int64_t c) {
    findings.push_back({f, cell, b, c, {}});
    nav_fault = true;
  };
  for (uint64_t at = r.first; at <= r.last && !nav_fault;) {
    if (cancel.load() != 0) {
      findings.push_back({Fault::Cancelled, 0, 0, 0, {}});
      stop = true;
      return;
    }
    const size_t count =
        static_cast<size_t>(std::min<uint64_t>(kChunkBlocks, uint64_t{r.last} - at + 1));
    if (!vobs.Read(static_cast<uint32_t>(at), count, buf.data())) {
      findings.push_back({Fault::ReadError, static_cast<int64_t>(at), 0, 0, {}});
      stop = true;
      return;
    }
    for (size_t k = 0; k < count && !nav_fault; ++k) {
      const uint8_t* s = buf.data() + k * kBlock;
      const uint32_t sector = static_cast<uint32_t>(at + k);
      if (sector == next_vobu) {
        if (!extract::IsNavPack(s)) {
          fault(Fault::NavMissing, sector, 0);
          break;
        }
        vobu_audio = 0;
        last_start = sector;
        const uint32_t pci_lbn = GetBe32(s, vob::nav::kPciLbn);
        const uint32_t dsi_lbn = GetBe32(s, vob::nav::kDsiLbn);
        if (pci_lbn != sector || dsi_lbn != sector) {
          fault(Fault::NavOwnSector, sector, pci_lbn != sector ? pci_lbn : dsi_lbn);
          break;
        }
        const uint32_t ea = GetBe32(s, vob::nav::kVobuEa);
        const uint64_t end = uint64_t{sector} + ea;
        if (end > r.last) {
          fault(Fault::NavVobuEnd, sector, static_cast<int64_t>(end));
          break;
        }
        // The next-VOBU link: the distance to the VOBU that follows in the cell, or
        // "none" at the cell's last VOBU. A link left at zero is not written at all.
        const uint32_t link = GetBe32(s, vob::sri::kNextVobu) & 0x3FFFFFFFu;
        const uint32_t want = end == r.last ? vob::sri::kNone : ea + 1;
        if (link != 0 && link != want) {
          fault(Fault::NavNextVobu, sector, link);
          break;
        }
        next_vobu = static_cast<uint32_t>(end + 1);
        continue;
      }
      if (extract::IsNavPack(s)) {
        // A NAV pack inside a VOBU: the one before it claimed too many sectors.
        fault(Fault::NavVobuEnd, last_start, sector);
        break;
      }
      extract::AudioSpan span;
      if (extract::FindLpcmAudio(s, span)) {
        audio.Feed(s + span.offset, span.length);
        vobu_audio += span.length;
        largest_vobu_audio = std::max(largest_vobu_audio, vobu_audio);
      }
    }
    at += count;
  }
  if (!nav_fault && last_start != r.last_vobu)
    findings.push_back({Fault::LastVobuStart, cell, r.last_vobu, last_start, {}});
}

// libdvdnav's handle.
class Navigator {
 public:
  Navigator(const DvdLibraries::Nav& fn, const std::string& path) : fn_(fn) {
    static const dvdnav_logger_cb logger{NavLog};
    if (fn_.dvdnav_open2(&nav_, &log_, &logger, path.c_str()) != DVDNAV_STATUS_OK) nav_ = nullptr;
  }
  ~Navigator() {
    if (nav_) fn_.dvdnav_close(nav_);
  }
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;
  dvdnav_t* get() const { return nav_; }
  std::string Error() const {
    if (!nav_) return log_.last.empty() ? "dvdnav_open" : log_.last;
    return fn_.dvdnav_err_to_string(nav_);
  }

 private:
  const DvdLibraries::Nav& fn_;
  Log log_;
  dvdnav_t* nav_ = nullptr;
};

struct Entered {
  int title = 0, chapter = 0, cell = 0;
};

constexpr int kLeftByEnter = 1;  // NavWalk: `enter` ended the walk

// A walk by libdvdnav, as a player plays: `enter` sees every cell entered in a title and
// stops the walk by returning false. The result: 0 at the stop event or when playback
// waits at an endless still outside the titles, kNeverEnds after `max_blocks`,
// kWalkFailed (with `error`) when libdvdnav fails, kLeftByEnter when `enter` ended it.
template <class Enter>
int NavWalk(const DvdLibraries::Nav& fn, dvdnav_t* nav, long max_blocks, Enter enter,
            std::string& error, const std::atomic<int>& cancel) {
  std::vector<uint8_t> buf(kBlock);
  for (long blocks = 0; blocks < max_blocks; ++blocks) {
    if ((blocks & 1023) == 0 && cancel.load() != 0) return kNeverEnds;
    int event = 0, len = 0;
    if (fn.dvdnav_get_next_block(nav, buf.data(), &event, &len) != DVDNAV_STATUS_OK) {
      error = fn.dvdnav_err_to_string(nav);
      return kWalkFailed;
    }
    switch (event) {
      case DVDNAV_STOP:
        return 0;
      case DVDNAV_STILL_FRAME: {
        dvdnav_still_event_t still;
        std::copy_n(buf.data(), sizeof still, reinterpret_cast<uint8_t*>(&still));
        // An endless still outside the titles: the player waits for the viewer, at the
        // title menu when the video manager shows buttons there.
        if (still.length == 0xFF && fn.dvdnav_is_domain_vts(nav) != 1) {
          const pci_t* pci = fn.dvdnav_get_current_nav_pci(nav);
          const bool buttons = pci && pci->hli.hl_gi.btn_ns > 0;
          return buttons && fn.dvdnav_is_domain_vmgm(nav) == 1 ? kTitleMenu : 0;
        }
        fn.dvdnav_still_skip(nav);
        break;
      }
      case DVDNAV_WAIT:
        fn.dvdnav_wait_skip(nav);
        break;
      case DVDNAV_CELL_CHANGE: {
        dvdnav_cell_change_event_t cc;
        std::copy_n(buf.data(), sizeof cc, reinterpret_cast<uint8_t*>(&cc));
        int32_t title = 0, part = 0;
        fn.dvdnav_current_title_info(nav, &title, &part);
        if (title > 0 && !enter(Entered{title, part, cc.cellN})) return kLeftByEnter;
        break;
      }
      default:
        break;
    }
  }
  return kNeverEnds;
}

// The first title a walk enters (0: none, or the walk's failure).
int FirstTitle(const DvdLibraries::Nav& fn, dvdnav_t* nav, std::string& error,
               const std::atomic<int>& cancel) {
  int first = 0;
  const int r = NavWalk(
      fn, nav, 20000,
      [&](const Entered& e) {
        first = e.title;
        return false;
      },
      error, cancel);
  return r == kLeftByEnter ? first : r;
}

struct TitleShape {
  int title_set = 0;
  std::vector<int> chapter_of_cell;  // by cell − 1: the chapter it belongs to
  int64_t sectors = 0;
};

// Title `t` played from its start: every cell it enters in order, then what follows.
void PlayTitle(const DvdLibraries::Nav& fn, const std::string& path, int t, const TitleShape& shape,
               TitleCheck& check, const std::atomic<int>& cancel) {
  Navigator nav(fn, path);
  if (!nav.get() || fn.dvdnav_title_play(nav.get(), t) != DVDNAV_STATUS_OK) {
    check.follower = kWalkFailed;
    check.findings.push_back({Fault::NavError, 0, 0, 0, nav.Error()});
    return;
  }
  const int cells = static_cast<int>(shape.chapter_of_cell.size());
  int expected = 1;  // the next cell to be entered
  bool order_fault = false;
  int follower = kNeverEnds;
  std::string error;
  const long budget = static_cast<long>(shape.sectors) + 4 * cells + 20000;
  const int r = NavWalk(
      fn, nav.get(), budget,
      [&](const Entered& e) {
        if (e.title != t || (e.cell == 1 && expected > cells)) {
          follower = e.title;
          return false;
        }
        if (!order_fault && e.cell != expected) {
          check.findings.push_back(
              {Fault::CellOrder, e.cell, expected <= cells ? expected : 0, 0, {}});
          order_fault = true;
        }
        if (e.cell == 1 && expected > 1) {  // back to its start before its end
          follower = t;
          return false;
        }
        expected = e.cell + 1;
        return true;
      },
      error, cancel);
  if (r == kWalkFailed) {
    check.follower = kWalkFailed;
    check.findings.push_back({Fault::NavError, 0, 0, 0, error});
    return;
  }
  if (!order_fault && expected <= cells && r != kNeverEnds)
    check.findings.push_back({Fault::CellOrder, 0, expected, 0, {}});
  check.follower = r == kLeftByEnter ? follower : r;
}

// Where a walk in a volume with menus comes to: a menu page waiting with its buttons (the
// sector of its NAV pack tells the page), a chapter entered in a title, or the end.
struct Landing {
  int place = kNeverEnds;  // ChapterPlace, 0, kNeverEnds, kWalkFailed; kTitleMenu: a menu
  bool vmgm = false;
  uint32_t lbn = 0;
  int buttons = 0;
};

Landing Settle(const DvdLibraries::Nav& fn, dvdnav_t* nav, long max_blocks, std::string& error,
               const std::atomic<int>& cancel) {
  std::vector<uint8_t> buf(kBlock);
  for (long blocks = 0; blocks < max_blocks; ++blocks) {
    if ((blocks & 1023) == 0 && cancel.load() != 0) return {};
    int event = 0, len = 0;
    if (fn.dvdnav_get_next_block(nav, buf.data(), &event, &len) != DVDNAV_STATUS_OK) {
      error = fn.dvdnav_err_to_string(nav);
      return {kWalkFailed};
    }
    switch (event) {
      case DVDNAV_STOP:
        return {0};
      case DVDNAV_STILL_FRAME: {
        const pci_t* pci = fn.dvdnav_get_current_nav_pci(nav);
        if (fn.dvdnav_is_domain_vts(nav) != 1 && pci && pci->hli.hl_gi.btn_ns > 0)
          return {kTitleMenu, fn.dvdnav_is_domain_vmgm(nav) == 1, pci->pci_gi.nv_pck_lbn,
                  pci->hli.hl_gi.btn_ns};
        fn.dvdnav_still_skip(nav);
        break;
      }
      case DVDNAV_WAIT:
        fn.dvdnav_wait_skip(nav);
        break;
      case DVDNAV_CELL_CHANGE: {
        int32_t title = 0, part = 0;
        if (fn.dvdnav_is_domain_vts(nav) == 1 &&
            fn.dvdnav_current_title_info(nav, &title, &part) == DVDNAV_STATUS_OK && title > 0)
          return {ChapterPlace(title, part)};
        break;
      }
      default:
        break;
    }
  }
  return {};
}

constexpr long kMenuWalkBlocks = 20000;

// A menu of `entries` entries walked button by button: the title menu (`title` 0, one
// entry per title, each playing its title) or title `title`'s chapter menu (one per
// chapter, each playing its chapter). Each page holds six entries, then its row: the
// previous page, on a chapter menu the title menu, the next page. Every button is
// pressed on a navigator of its own, the page reached with the next-page buttons.
MenuCheck WalkMenu(const DvdLibraries::Nav& fn, const std::string& path, int title, int entries,
                   const std::atomic<int>& cancel) {
  MenuCheck m;
  m.title = title;
  m.pages = std::max(1, (entries + kMenuEntriesPerPage - 1) / kMenuEntriesPerPage);
  std::vector<uint32_t> lbn;    // of each page, as the next-page buttons lead to it
  int64_t title_menu_lbn = -1;  // the title menu's first page
  std::string error;
  const auto fail = [&](int page, int button, int led, int expected) {
    m.findings.push_back({Fault::MenuButton, page, button, led, std::to_string(expected)});
  };
  // A navigator at page `page`, or where it got stuck.
  const auto open_at = [&](Navigator& nav, int page, Landing& at) {
    at = {};
    if (!nav.get() || fn.dvdnav_title_play(nav.get(), title == 0 ? 1 : title) != DVDNAV_STATUS_OK)
      return false;
    at = Settle(fn, nav.get(), kMenuWalkBlocks, error, cancel);
    if (at.place <= 0) return false;
    fn.dvdnav_menu_call(nav.get(), title == 0 ? DVD_MENU_Title : DVD_MENU_Root);
    at = Settle(fn, nav.get(), kMenuWalkBlocks, error, cancel);
    for (int p = 0; p < page && at.place == kTitleMenu; ++p) {
      fn.dvdnav_button_select(nav.get(), fn.dvdnav_get_current_nav_pci(nav.get()), at.buttons);
      fn.dvdnav_button_activate(nav.get(), fn.dvdnav_get_current_nav_pci(nav.get()));
      at = Settle(fn, nav.get(), kMenuWalkBlocks, error, cancel);
    }
    return at.place == kTitleMenu && at.vmgm == (title == 0);
  };
  {
    Navigator nav(fn, path);
    Landing at;
    if (title != 0 && nav.get() && fn.dvdnav_title_play(nav.get(), 1) == DVDNAV_STATUS_OK &&
        Settle(fn, nav.get(), kMenuWalkBlocks, error, cancel).place > 0) {
      fn.dvdnav_menu_call(nav.get(), DVD_MENU_Title);
      at = Settle(fn, nav.get(), kMenuWalkBlocks, error, cancel);
      if (at.place == kTitleMenu && at.vmgm) title_menu_lbn = at.lbn;
    }
  }
  for (int page = 0; page < m.pages; ++page) {
    Navigator nav(fn, path);
    Landing at;
    if (!open_at(nav, page, at)) {
      fail(page + 1, 0, at.place == kTitleMenu ? MenuPagePlace(at.vmgm ? 0 : title, 0) : at.place,
           MenuPagePlace(title, page + 1));
      return m;
    }
    if (std::find(lbn.begin(), lbn.end(), at.lbn) != lbn.end()) {
      fail(page + 1, 0,
           MenuPagePlace(title, 1 + static_cast<int>(std::find(lbn.begin(), lbn.end(), at.lbn) -
                                                     lbn.begin())),
           MenuPagePlace(title, page + 1));
      return m;
    }
    lbn.push_back(at.lbn);
    const int first = page * kMenuEntriesPerPage;
    const int shown = std::min(kMenuEntriesPerPage, entries - first);
    const bool prev = page > 0, next = page + 1 < m.pages, all_titles = title != 0;
    const int buttons = shown + prev + all_titles + next;
    m.buttons += at.buttons;
    if (at.buttons != buttons) {
      m.findings.push_back({Fault::MenuButtons, page + 1, at.buttons, buttons, {}});
      continue;
    }
    for (int b = 1; b <= buttons; ++b) {
      if (cancel.load() != 0) return m;
      // What the label says: its entry, or the row's place.
      int expected = 0;
      bool to_next = false, to_titles = false;
      if (b <= shown) {
        expected = title == 0 ? ChapterPlace(first + b, 1) : ChapterPlace(title, first + b);
      } else {
        int k = b - shown;
        if (prev && k-- == 1)
          expected = MenuPagePlace(title, page);
        else if (all_titles && k-- == 1)
          expected = MenuPagePlace(0, 1), to_titles = true;
        else
          expected = MenuPagePlace(title, page + 2), to_next = true;
      }
      Navigator press(fn, path);
      Landing here;
      if (!open_at(press, page, here)) {
        fail(page + 1, b, here.place, expected);
        continue;
      }
      fn.dvdnav_button_select(press.get(), fn.dvdnav_get_current_nav_pci(press.get()), b);
      fn.dvdnav_button_activate(press.get(), fn.dvdnav_get_current_nav_pci(press.get()));
      const Landing led = Settle(fn, press.get(), kMenuWalkBlocks, error, cancel);
      int place = led.place;
      if (led.place == kTitleMenu) {
        // A menu page: which one, by its NAV pack.
        if (led.vmgm != (title == 0)) {
          place = led.vmgm && led.lbn == title_menu_lbn ? MenuPagePlace(0, 1) : MenuPagePlace(0, 0);
        } else {
          const auto it = std::find(lbn.begin(), lbn.end(), led.lbn);
          place = it != lbn.end() ? MenuPagePlace(title, 1 + static_cast<int>(it - lbn.begin()))
                  : to_next       ? expected  // the next page: judged when its turn comes
                                  : MenuPagePlace(title, 0);
        }
      }
      if (to_titles && title_menu_lbn < 0) place = MenuPagePlace(0, 0);
      if (place != expected) fail(page + 1, b, place, expected);
    }
  }
  return m;
}

}  // namespace

int PromisedFollower(int play_mode, int title, int titles, bool menu) {
  const int stop = menu ? kTitleMenu : 0;
  switch (play_mode) {
    case 0:
      return title < titles ? title + 1 : stop;
    case 1:
      return title < titles ? title + 1 : 1;
    case 2:
      return stop;
    default:
      return title;
  }
}

bool VolumeCheck::ok() const {
  if (!missing_library.empty() || !findings.empty() || titles.empty()) return false;
  return std::all_of(titles.begin(), titles.end(),
                     [](const TitleCheck& t) { return t.findings.empty(); }) &&
         std::all_of(menus.begin(), menus.end(),
                     [](const MenuCheck& m) { return m.findings.empty(); });
}

VolumeCheck CheckVolume(const DvdLibraries& libs, const std::string& path,
                        const Expectation& expect, AudioJudge* judge,
                        const std::atomic<int>& cancel) {
  VolumeCheck v;
  if (!libs.ok()) {
    v.missing_library = libs.missing();
    return v;
  }
  Reader reader(libs.read(), path);
  if (!reader.dvd()) {
    v.findings.push_back({Fault::CannotOpen, 0, 0, 0, reader.message()});
    return v;
  }
  ifo_handle_t* vmg = reader.Ifo(0);
  if (!vmg || !vmg->tt_srpt) {
    v.findings.push_back({Fault::IfoUnreadable, 0, 0, 0, reader.message()});
    return v;
  }
  const tt_srpt_t& tt = *vmg->tt_srpt;
  const int titles = tt.nr_of_srpts;
  v.titles_listed = titles;
  if (titles == 0 || !tt.title) {
    v.findings.push_back({Fault::NoTitles, 0, 0, 0, {}});
    return v;
  }

  // The IFO and its backup, byte for byte: a player falls back to the backup.
  std::vector<bool> compared(100, false);
  const auto compare_backup = [&](int ts, std::vector<Finding>& out) {
    if (ts < 0 || ts > 99 || compared[static_cast<size_t>(ts)]) return;
    compared[static_cast<size_t>(ts)] = true;
    std::vector<uint8_t> ifo, bup;
    if (!reader.ReadWhole(ts, DVD_READ_INFO_FILE, ifo) ||
        !reader.ReadWhole(ts, DVD_READ_INFO_BACKUP_FILE, bup)) {
      out.push_back({Fault::BupUnreadable, ts, 0, 0, {}});
      return;
    }
    if (ifo != bup) {
      const auto diff = std::mismatch(ifo.begin(), ifo.end(), bup.begin(), bup.end());
      out.push_back({Fault::BupDiffers, ts, diff.first - ifo.begin(), 0, {}});
    }
  };
  compare_backup(0, v.findings);

  // The shape of every title, from its title set's PGC.
  std::vector<TitleShape> shapes(static_cast<size_t>(titles));
  std::vector<int> chapters(static_cast<size_t>(titles), 0);
  std::vector<const pgc_t*> pgcs(static_cast<size_t>(titles), nullptr);
  for (int i = 0; i < titles; ++i) {
    TitleCheck c;
    c.title = i + 1;
    c.promised = PromisedFollower(expect.play_mode, i + 1, titles, expect.menu);
    const title_info_t& info = tt.title[i];
    shapes[static_cast<size_t>(i)].title_set = info.title_set_nr;
    compare_backup(info.title_set_nr, c.findings);
    ifo_handle_t* vts = reader.Ifo(info.title_set_nr);
    const pgc_t* pgc = nullptr;
    if (vts && vts->vts_ptt_srpt && vts->vts_pgcit && info.vts_ttn >= 1 &&
        info.vts_ttn <= vts->vts_ptt_srpt->nr_of_srpts) {
      const ttu_t& ttu = vts->vts_ptt_srpt->title[info.vts_ttn - 1];
      const int pgcn = ttu.nr_of_ptts > 0 && ttu.ptt ? ttu.ptt[0].pgcn : 0;
      if (pgcn >= 1 && pgcn <= vts->vts_pgcit->nr_of_pgci_srp)
        pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
    }
    if (!pgc || !pgc->cell_playback || !pgc->program_map || pgc->nr_of_cells == 0) {
      c.findings.push_back({Fault::IfoUnreadable, info.title_set_nr, 0, 0, reader.message()});
    } else {
      pgcs[static_cast<size_t>(i)] = pgc;
      c.chapters = pgc->nr_of_programs;
      c.cells = pgc->nr_of_cells;
      c.seconds = Seconds(pgc->playback_time);
      TitleShape& shape = shapes[static_cast<size_t>(i)];
      shape.chapter_of_cell.assign(pgc->nr_of_cells, 0);
      for (int p = 0; p < pgc->nr_of_programs; ++p) {
        const int first = pgc->program_map[p];
        const int last = p + 1 < pgc->nr_of_programs ? pgc->program_map[p + 1] - 1 : c.cells;
        for (int cell = std::max(first, 1); cell <= std::min(last, c.cells); ++cell)
          shape.chapter_of_cell[static_cast<size_t>(cell - 1)] = p + 1;
      }
      for (int cell = 0; cell < c.cells; ++cell) {
        const cell_playback_t& cp = pgc->cell_playback[cell];
        shape.sectors += int64_t{cp.last_sector} - cp.first_sector + 1;
      }
      chapters[static_cast<size_t>(i)] = c.chapters;
    }
    v.titles.push_back(std::move(c));
  }

  // The cells and NAV packs of every chapter, and its audio for the judge.
  bool judged = judge && std::all_of(pgcs.begin(), pgcs.end(), [](auto p) { return p; }) &&
                judge->Accept(chapters, v.findings);
  v.audio_judged = judged;
  SampleOrder audio(judged ? judge : nullptr);
  bool stop = false;
  for (int i = 0; i < titles && !stop; ++i) {
    TitleCheck& c = v.titles[static_cast<size_t>(i)];
    const pgc_t* pgc = pgcs[static_cast<size_t>(i)];
    if (!pgc) continue;
    TitleVobs vobs(libs.read(), reader.dvd(), shapes[static_cast<size_t>(i)].title_set);
    size_t vobu_audio = 0, largest = 0;
    int chapter = 0;
    for (int cell = 1; cell <= c.cells && !stop; ++cell) {
      const cell_playback_t& cp = pgc->cell_playback[cell - 1];
      const CellRange r{cp.first_sector, cp.last_vobu_start_sector, cp.last_sector};
      const int of = shapes[static_cast<size_t>(i)].chapter_of_cell[static_cast<size_t>(cell - 1)];
      if (judged && of != chapter) {
        chapter = of;
        audio.Restart();
        judge->BeginChapter(i + 1, chapter);
      }
      if (r.first > r.last_vobu || r.last_vobu > r.last) {
        c.findings.push_back({Fault::CellMisordered, cell, 0, 0, {}});
        continue;
      }
      if (vobs.size() < 0 || r.last >= vobs.size()) {
        c.findings.push_back({Fault::CellOutsideVobs, cell, r.last, vobs.size(), {}});
        continue;
      }
      WalkCell(vobs, cell, r, c.findings, audio, vobu_audio, largest, cancel, stop);
    }
    if (judged && !stop) judge->EndTitle(i + 1, largest, c.findings);
  }
  if (stop) return v;

  // Playback as players go: from first play, as the desktop player opens a disc (title 1
  // picked, then the title menu called), and each title from its start.
  v.walked = true;
  {
    Navigator nav(libs.nav(), path);
    std::string error;
    v.first_play = nav.get() ? FirstTitle(libs.nav(), nav.get(), error, cancel) : kWalkFailed;
    if (v.first_play == kWalkFailed)
      v.findings.push_back({Fault::NavError, 0, 0, 0, nav.get() ? error : nav.Error()});
    else if (const int promised = expect.menu       ? kTitleMenu
                                  : expect.autoplay ? 1
                                                    : 0;
             v.first_play != promised)
      v.findings.push_back({Fault::FirstPlay, v.first_play, promised, 0, {}});
  }
  {
    Navigator nav(libs.nav(), path);
    std::string error;
    if (nav.get() && libs.nav().dvdnav_title_play(nav.get(), 1) == DVDNAV_STATUS_OK) {
      // No title menu is no failure: playback goes on in title 1.
      libs.nav().dvdnav_menu_call(nav.get(), DVD_MENU_Title);
      v.player_open = FirstTitle(libs.nav(), nav.get(), error, cancel);
    } else {
      v.player_open = kWalkFailed;
      error = nav.Error();
    }
    if (v.player_open == kWalkFailed)
      v.findings.push_back({Fault::NavError, 0, 0, 0, error});
    else if (const int promised = expect.menu ? kTitleMenu : 1; v.player_open != promised)
      v.findings.push_back({Fault::PlayerOpen, v.player_open, promised, 0, {}});
  }
  for (int i = 0; i < titles; ++i) {
    if (cancel.load() != 0) {
      v.findings.push_back({Fault::Cancelled, 0, 0, 0, {}});
      return v;
    }
    TitleCheck& c = v.titles[static_cast<size_t>(i)];
    if (!pgcs[static_cast<size_t>(i)]) continue;
    PlayTitle(libs.nav(), path, i + 1, shapes[static_cast<size_t>(i)], c, cancel);
    if (c.follower != kWalkFailed && c.follower != c.promised)
      c.findings.push_back({Fault::Follower, c.follower, c.promised, 0, {}});
  }
  // The menus, every button of every page.
  if (expect.menu) {
    v.menus.push_back(WalkMenu(libs.nav(), path, 0, titles, cancel));
    for (int i = 0; i < titles; ++i)
      if (pgcs[static_cast<size_t>(i)])
        v.menus.push_back(
            WalkMenu(libs.nav(), path, i + 1, v.titles[static_cast<size_t>(i)].chapters, cancel));
  }
  return v;
}

}  // namespace brisalto::verify
