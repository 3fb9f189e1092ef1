#include "ifo/video_manager_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ifo/tables.h"
#include "platform/endian.h"
#include "platform/file.h"

namespace brisalto::ifo {
namespace {

constexpr char kIdentifier[] = "DVDVIDEO-VMG";
constexpr char kProviderId[] = "BRIS_ALTO/VANTOR";

// The repeat mode, and any stored value outside the listed ones, which the navigation
// writers treat as their last case.
bool RepeatWithinTitle(int title_series) { return title_series < 0 || title_series > 2; }

// One frame of 30 frames a second: the still VOBU's one picture.
constexpr std::array<uint8_t, 4> kOneFrame = {0x00, 0x00, 0x00, 0xC1};

// The PGCs of the video manager's menu language unit, numbered from 1 in this order.
//
// The chain (unless each title repeats itself) carries playback from one title to the
// next: the title sets' post-commands call it as PGC 1. With the top-menu key going to the
// next title it is also the title menu — but a desktop player that opens a disc by picking
// title 1 and calling the title menu at once would then be sent on to title 2 before one
// block of title 1 is read. So with two titles or more the title menu is a PGC of its own
// in front of the chain, the guard: before any title has been entered (GPRM15 still 0,
// which every title's pre-commands set to 1) it plays title 1; within the first second
// after first play (GPRM13, counting seconds from there) it resumes where it was called;
// later it links to the chain, which goes on to the next title as the key promises. A
// player without counter mode keeps GPRM13 at 0 and only resumes: the key does nothing
// there, and no title is ever skipped.
//
// Without automatic play the still of VIDEO_TS.VOB is a PGC of the unit, which first play
// jumps to.
struct MenuPgcs {
  const MenuPages* pages = nullptr;  // the title menu's pages, from PGC kTitleMenuPgc on
  bool chain = false;
  bool guard = false;
  bool title_menu = false;  // the top-menu key runs the chain (through the guard)
  int still = 0;            // the still's PGC number; 0: none
  int count = 0;
};

MenuPgcs PlanMenu(const AuthoringSettings& s, int T, const MenuPages* pages) {
  MenuPgcs m;
  if (pages && pages->count() > 0) {
    // With a title menu of pages the chain stays PGC 1 (the title sets call it) and the
    // pages follow; first play, the title-menu key and the end of the disc show page 1.
    m.pages = pages;
    m.chain = true;
    m.title_menu = true;
    m.count = 1 + pages->count();
    return m;
  }
  m.chain = !RepeatWithinTitle(s.DC_TitleSeries);
  m.title_menu = m.chain && s.DC_NoMenuMode == 1;
  m.guard = m.title_menu && T >= 2;
  m.count = (m.chain ? 1 : 0) + (m.guard ? 1 : 0);
  if (s.DC_FirstPlayPgc != 1) m.still = ++m.count;
  return m;
}

// The first-play PGC, commands only (no programs, no cells), every viewer operation but
// go-up prohibited: clear GPRM15 when subtitles are in use, so the first title entered
// switches them on; start GPRM13 counting for the guard; then with automatic play jump to
// title 1, without it to the still.
Pgc FirstPlayPgc(const AuthoringSettings& s, const MenuPgcs& menu) {
  Pgc g;
  g.prohibited_ops = 0x01FFFFEF;
  if (SubtitlesInUse(s)) g.pre.push_back(cmd::kGprm15Is0);
  if (menu.guard) g.pre.push_back(cmd::kGprm13CountsFrom0);
  if (menu.pages)
    g.pre.push_back(cmd::JumpSsVmgmPgc(kTitleMenuPgc));
  else
    g.pre.push_back(menu.still ? cmd::JumpSsVmgmPgc(static_cast<uint8_t>(menu.still))
                               : cmd::kJumpTt1);
  return g;
}

// The still without automatic play: one program of one cell, VIDEO_TS.VOB's one VOBU held
// for ever, no commands. Nothing starts by itself; a title the viewer picks plays from
// there (playing a title, a chapter or stopping are the operations it permits, with go-up
// and, where the top-menu key goes to the next title, the title menu, which from here
// starts title 1); skipping the still ends playback.
Pgc StillPgc(const MenuPgcs& menu) {
  Pgc g;
  g.playback_time = kOneFrame;
  g.prohibited_ops = menu.title_menu ? 0x01FFFBE0 : 0x01FFFFE0;
  g.plays_cells = true;
  g.program_map = {1};
  PgcCell& still = g.cells.emplace_back();
  still.category = kCellStcDiscontinuity;           // the VOB's first cell
  still.still_time = cell_playback::kEndlessStill;  // no cell command
  still.playback_time = kOneFrame;
  still.first_vobu_start = 0;
  still.last_vobu_start = 0;  // the one VOBU
  still.last_vobu_end = kFirstPlayStillSectors - 1;
  still.vob_id = 1;
  still.cell_id = 1;
  return g;
}

// TT_SRPT: one title_info entry per title, each title the one title of its title set. The
// start sectors are filled in by PlaceTitleSets once the video manager's size is known.
Bytes TitleTable(const TitleCounts& titles, int T) {
  Bytes t(tt_srpt::kHeaderSize, 0);
  PutBe16(t.data(), tt_srpt::kNrOfTitles, static_cast<uint32_t>(T));
  for (int i = 0; i < T; ++i) {
    const size_t at = t.size();
    t.resize(at + title_info::kSize, 0);
    uint8_t* e = t.data() + at;
    e[title_info::kPlaybackType] = title_info::kOneSequentialPgc;
    e[title_info::kNrOfAngles] = 1;
    PutBe16(e, title_info::kNrOfChapters, static_cast<uint32_t>(titles.DC_ChapterNum[i]));
    PutBe16(e, title_info::kParentalMask, 0);
    e[title_info::kTitleSetNumber] = static_cast<uint8_t>(i + 1);
    e[title_info::kTitleInTitleSet] = 1;
  }
  PutBe32(t.data(), tt_srpt::kEndAddress, static_cast<uint32_t>(t.size() - 1));
  return t;
}

// Title set 1 starts at `first`, right after the video manager's IFO, VOB and BUP; each
// next one after the IFO, VOB files and BUP of the one before.
void PlaceTitleSets(Bytes& tt, const std::vector<TitleLayout>& layouts, uint32_t first) {
  const uint32_t T = GetBe16(tt.data(), tt_srpt::kNrOfTitles);
  uint32_t start = first;
  for (uint32_t i = 0; i < T; ++i) {
    const TitleLayout& L = layouts[i];
    PutBe32(tt.data(), tt_srpt::kHeaderSize + title_info::kSize * i + title_info::kTitleSetSector,
            start);
    start +=
        static_cast<uint32_t>(std::trunc(L.TotalSize / static_cast<double>(kSectorSize) + 0.5)) +
        2 * static_cast<uint32_t>(L.VtsInfoBlockLen) + static_cast<uint32_t>(L.MenuSectors);
  }
}

// VMGM_PGCI_UT: one language unit of the menu PGCs. The chain looks up the title just
// played in SPRM4 and jumps to the next one; from the last title (or with one title) it
// reaches the final JumpTT 1.
Bytes MenuUnitTable(const MenuPgcs& menu, int T) {
  std::vector<TablePgc> pgcs;
  if (menu.chain) {
    Pgc chain;
    chain.playback_time = {0x00, 0x00, 0x00, 0xC0};
    chain.pre = {cmd::kGprm0IsSprm4};
    for (int k = 1; k < T; ++k) {
      chain.pre.push_back(cmd::Gprm1Is(static_cast<uint8_t>(k)));
      chain.pre.push_back(cmd::IfGprm0IsGprm1JumpTt(static_cast<uint8_t>(k + 1)));
    }
    chain.pre.push_back(cmd::kJumpTt1);
    const bool entry = menu.title_menu && !menu.guard && !menu.pages;
    pgcs.push_back({entry ? pgci_srp::kEntryTitleMenu : uint8_t{0}, PgcBytes(chain)});
  }
  if (menu.guard) {
    Pgc guard;
    guard.playback_time = {0x00, 0x00, 0x00, 0xC0};
    guard.pre = {cmd::kIfGprm15SetGotoLine3, cmd::kJumpTt1, cmd::kIfGprm13Below1Resume,
                 cmd::kLinkPgc1};
    pgcs.push_back({pgci_srp::kEntryTitleMenu, PgcBytes(guard)});
  }
  if (menu.still) pgcs.push_back({0, PgcBytes(StillPgc(menu))});
  if (menu.pages)
    for (int p = 0; p < menu.pages->count(); ++p)
      pgcs.push_back(
          {p == 0 ? pgci_srp::kEntryTitleMenu : uint8_t{0},
           PgcBytes(MenuPagePgc(*menu.pages, p, static_cast<uint16_t>(kTitleMenuPgc + p)))});
  return MenuUnitTable(pgcs, menu.title_menu ? pgci_lu::kTitleMenu : 0);
}

// VTS_ATRT: a record per title set holding the attribute bytes of its VTS_tt_0.IFO (zeros
// for a title set whose bytes are missing).
Bytes AttributeTable(const std::vector<TitleSetAttributes>& attributes, int T) {
  Bytes t(vts_atrt::kHeaderSize + vts_atrt::kOffsetSize * static_cast<size_t>(T), 0);
  PutBe16(t.data(), vts_atrt::kNrOfTitleSets, static_cast<uint32_t>(T));
  for (int i = 0; i < T; ++i) {
    const size_t record = t.size();
    PutBe32(t.data(), vts_atrt::kHeaderSize + vts_atrt::kOffsetSize * i,
            static_cast<uint32_t>(record));
    t.resize(record + vts_attributes::kSize, 0);
    uint8_t* r = t.data() + record;
    PutBe32(r, vts_attributes::kEndAddress, vts_attributes::kSize - 1);
    PutBe32(r, vts_attributes::kCategory, 0);
    if (static_cast<size_t>(i) < attributes.size())
      std::memcpy(r + vts_attributes::kAttributes, attributes[i].data(), attributes[i].size());
  }
  PutBe32(t.data(), vts_atrt::kEndAddress, static_cast<uint32_t>(t.size() - 1));
  return t;
}

// Where VMGI_MAT points.
struct VideoManagerSectors {
  uint32_t tt_srpt = 0, pgci_ut = 0, vts_atrt = 0, menu_c_adt = 0, menu_vobu_admap = 0;
  uint32_t info = 0;       // the IFO's own sectors
  uint32_t menu_vobs = 0;  // VIDEO_TS.VOB's sectors
};

// VMGI_MAT with the first-play PGC, in sector 0.
Bytes VideoManagerMat(const AuthoringSettings& s, int T, const VideoManagerSectors& at,
                      const Bytes& first_play) {
  Bytes mat(vmgi::kFirstPlayPgcStart + first_play.size(), 0);
  std::copy(first_play.begin(), first_play.end(),
            mat.begin() + static_cast<long>(vmgi::kFirstPlayPgcStart));
  uint8_t* p = mat.data();
  std::memcpy(p + vmgi::kIdentifier, kIdentifier, vmgi::kIdentifierSize);
  PutBe32(p, vmgi::kLastSectorOfVmg, 2 * at.info + at.menu_vobs - 1);
  PutBe32(p, vmgi::kLastSectorOfIfo, at.info - 1);
  PutBe16(p, vmgi::kVersion, 0x0010);
  p[vmgi::kRegionMask] = s.DC_Region == 0 ? 0xFD : 0x00;
  PutBe16(p, vmgi::kNrOfVolumes, 1);
  PutBe16(p, vmgi::kVolumeNumber, 1);
  p[vmgi::kSide] = 1;
  PutBe16(p, vmgi::kNrOfTitleSets, static_cast<uint32_t>(T));
  std::memcpy(p + vmgi::kProviderId, kProviderId, sizeof kProviderId - 1);
  PutBe32(p, vmgi::kMatEndAddress, static_cast<uint32_t>(mat.size() - 1));
  PutBe32(p, vmgi::kFirstPlayPgc, vmgi::kFirstPlayPgcStart);
  PutBe32(p, vmgi::kMenuVobsSector, at.menu_vobs != 0 ? at.info : 0);
  PutBe32(p, vmgi::kTtSrptSector, at.tt_srpt);
  PutBe32(p, vmgi::kMenuPgciUtSector, at.pgci_ut);
  PutBe32(p, vmgi::kParentalSector, 0);
  PutBe32(p, vmgi::kVtsAtrtSector, at.vts_atrt);
  PutBe32(p, vmgi::kMenuCAdtSector, at.menu_c_adt);
  PutBe32(p, vmgi::kMenuVobuAdmapSector, at.menu_vobu_admap);
  p[vmgi::kMenuVideoAttr] = 0x43;
  p[vmgi::kMenuVideoAttr + 1] = 0x00;
  PutBe16(p, vmgi::kNrOfMenuAudioStreams, 1);
  p[vmgi::kMenuAudioAttr0] = 0x00;
  p[vmgi::kMenuAudioAttr0 + 1] = 0xC1;
  PutBe16(p, vmgi::kNrOfMenuSubpStreams, 1);
  return mat;
}

// Reads the attribute bytes of a written title set; bytes a short file lacks stay 0.
bool ReadAttributes(platform::Io& io, const std::string& path, TitleSetAttributes& out) {
  out.fill(0);
  platform::File f;
  if (!f.Open(io, path, platform::OpenMode::Read)) return false;
  if (!f.Seek(vtsi::kAttributesStart)) return false;
  if (f.Read(out.data(), out.size()) < 0) return false;
  f.Close();  // a reader loses nothing on close
  return true;
}

}  // namespace

int VideoManagerTitles(const TitleCounts& titles, const std::vector<TitleLayout>& layouts) {
  return std::clamp(titles.DC_TitleNum, 0, std::min(kMaxTitles, static_cast<int>(layouts.size())));
}

bool ReadTitleSetAttributes(platform::Io& io, const std::string& folder, int count,
                            std::vector<TitleSetAttributes>& out) {
  out.assign(static_cast<size_t>(std::max(count, 0)), {});
  for (int i = 0; i < count; ++i) {
    if (!ReadAttributes(io, folder + VtsInfoFileName(i + 1, false), out[i])) {
      out.clear();
      return false;
    }
  }
  return true;
}

std::vector<uint8_t> BuildVideoManagerInfo(const AuthoringSettings& s, const TitleCounts& titles,
                                           const std::vector<TitleLayout>& layouts,
                                           const std::vector<TitleSetAttributes>& attributes,
                                           const MenuPages* title_menu) {
  const int T = VideoManagerTitles(titles, layouts);
  const bool first_play = s.DC_FirstPlayPgc == 1;

  // The tables in their order; the menu cell address table and VOBU address map of the
  // first-play still (without automatic play) come last.
  InfoFileLayout file;
  VideoManagerSectors at;
  at.tt_srpt = file.Place(TitleTable(titles, T));
  const MenuPgcs menu = PlanMenu(s, T, title_menu);
  if (menu.count > 0) at.pgci_ut = file.Place(MenuUnitTable(menu, T));
  if (s.DC_VtsAtr == 1) at.vts_atrt = file.Place(AttributeTable(attributes, T));
  if (menu.pages) {
    // The title menu's pages are VIDEO_TS.VOB.
    at.menu_c_adt = file.Place(MenuCellAddresses(*menu.pages));
    at.menu_vobu_admap = file.Place(MenuVobuMap(*menu.pages));
    at.menu_vobs = menu.pages->sectors.back();
  } else if (!first_play) {
    // The still's one cell and one VOBU; VIDEO_TS.VOB sits between the IFO and the BUP.
    at.menu_c_adt = file.Place(CellAddressTable({{.vob_id = 1,
                                                  .cell_id = 1,
                                                  .start_sector = 0,
                                                  .last_sector = kFirstPlayStillSectors - 1}}));
    at.menu_vobu_admap = file.Place(VobuAddressMap({0}));
    at.menu_vobs = kFirstPlayStillSectors;
  }
  at.info = file.sectors();

  PlaceTitleSets(file.TableAt(at.tt_srpt), layouts, 2 * at.info + at.menu_vobs);
  return file.Assemble(VideoManagerMat(s, T, at, PgcBytes(FirstPlayPgc(s, menu))));
}

InfoWrite WriteVideoManagerInfo(platform::Io& io, const std::string& folder,
                                const AuthoringSettings& s, const TitleCounts& titles,
                                const std::vector<TitleLayout>& layouts,
                                const MenuPages* title_menu) {
  std::vector<TitleSetAttributes> attributes;
  if (s.DC_VtsAtr == 1 &&
      !ReadTitleSetAttributes(io, folder, VideoManagerTitles(titles, layouts), attributes))
    return InfoWrite::FileFailed;
  const std::vector<uint8_t> bytes =
      BuildVideoManagerInfo(s, titles, layouts, attributes, title_menu);
  for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
    if (!platform::WriteWholeFile(io, folder + name, bytes.data(), bytes.size()))
      return InfoWrite::FileFailed;
  }
  return InfoWrite::Ok;
}

}  // namespace brisalto::ifo
