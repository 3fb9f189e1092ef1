#include "ifo/title_set_info.h"

#include <algorithm>
#include <cstring>

#include "ifo/tables.h"
#include "platform/bcd.h"
#include "platform/endian.h"

namespace brisalto::ifo {
namespace {

constexpr char kIdentifier[] = "DVDVIDEO-VTS";
constexpr uint8_t kVideo43 = 0x43;
constexpr uint8_t kVideo169 = 0x4E;

// Without subtitles every palette entry is black; with them entries 0–3 are the colours
// the subpicture encoder refers to.
constexpr PaletteEntry kBlack = {0x00, 0x10, 0x80, 0x80};
constexpr std::array<PaletteEntry, 4> kSubtitleColours = {{
    {0x00, 0x1D, 0x6B, 0xFF},
    {0x00, 0xE0, 0x80, 0x80},
    {0x00, 0xB3, 0x01, 0xAB},
    {0x00, 0x80, 0xDA, 0x80},
}};

// With a disc menu, where playback would stop it shows the title menu instead.
Command PostCommand(int title_series, bool last_title, bool menu) {
  const Command stop = menu ? cmd::CallVmgmPgc(kTitleMenuPgcOfVmgm) : cmd::kExit;
  switch (title_series) {
    case 0:
      return last_title ? stop : cmd::kCallVmgmPgc1;
    case 1:
      return cmd::kCallVmgmPgc1;
    case 2:
      return stop;
    default:
      return cmd::kJumpVtsPtt1;
  }
}

// The cells of the title that the tables describe: PrgNum of them, at most the rows the
// layout holds (one row stays for the title's end).
int CellCount(const TitleLayout& L) {
  return std::clamp(L.PrgNum, 0, static_cast<int>(L.cells.size()) - 1);
}

// VTS_PTT_SRPT: one title; chapter k + 1 is program k + 1 of PGC 1.
Bytes ChapterTable(int programs) {
  Bytes t(ptt_srpt::kHeaderSize + ptt_srpt::kOffsetSize, 0);
  PutBe16(t.data(), ptt_srpt::kNrOfTitles, 1);
  PutBe32(t.data(), ptt_srpt::kHeaderSize, static_cast<uint32_t>(t.size()));
  for (int k = 0; k < programs; ++k) {
    const size_t at = t.size();
    t.resize(at + ptt_info::kSize, 0);
    PutBe16(t.data(), at + ptt_info::kPgcNumber, 1);
    PutBe16(t.data(), at + ptt_info::kProgramNumber, static_cast<uint32_t>(k + 1));
  }
  PutBe32(t.data(), ptt_srpt::kEndAddress, static_cast<uint32_t>(t.size() - 1));
  return t;
}

// The title's one PGC: a program per cell flagged as a chapter start, the title's cells,
// the subtitle stream and palette, and the commands.
Pgc TitlePgc(const AuthoringSettings& s, const TitleLayout& L, bool last_title) {
  const int C = CellCount(L);
  const bool subtitles = SubtitlesOn(s);
  Pgc g;
  g.playback_time = L.TotalTime;
  g.audio_control0 = 0x8000;
  g.subpicture_control0 = subtitles ? 0x80000000u : 0;
  for (size_t e = 0; e < g.palette.size(); ++e)
    g.palette[e] = subtitles && e < kSubtitleColours.size() ? kSubtitleColours[e] : kBlack;

  // Pre-commands: the first title entered since first play (GPRM15 still 0) switches
  // the subtitles on when asked to; every entry then marks GPRM15.
  const Command pre2 = subtitles && s.CaptionInitOn == 1 ? cmd::kSubpicture0On : cmd::kGprm15Is1;
  g.pre = {cmd::kIfGprm15SetGotoLine3, pre2, cmd::kGprm15Is1};
  g.post = {PostCommand(s.DC_TitleSeries, last_title, s.Menu)};

  g.plays_cells = true;
  for (int j = 0; j < C; ++j)
    if (L.cells[j].PrgChapterFlg == 1) g.program_map.push_back(static_cast<uint8_t>(j + 1));
  for (int j = 0; j < C; ++j) {
    const Cell& c = L.cells[j];
    PgcCell& e = g.cells.emplace_back();
    e.category = kCellStcDiscontinuity;
    if (j > 0 && c.PrgTimeReset == 0) e.category = kCellSeamless;
    if (j > 0 && c.PrgTimeReset == 1) e.category = kCellSeamlessStcDiscontinuity;
    e.playback_time = c.TimeBcd;
    e.first_vobu_start = static_cast<uint32_t>(c.StartIndex);
    e.last_vobu_start = static_cast<uint32_t>(c.EndIndex);
    e.last_vobu_end = static_cast<uint32_t>(c.PackEndIndex);
    e.vob_id = static_cast<uint16_t>(c.VobId);
    e.cell_id = static_cast<uint8_t>(c.CellId);
  }
  return g;
}

// VTS_C_ADT: the cells' ids as the PGC gives them, each up to the next cell's start.
Bytes TitleCellAddresses(const TitleLayout& L) {
  std::vector<CellAddress> cells;
  for (int j = 0; j < CellCount(L); ++j)
    cells.push_back({.vob_id = static_cast<uint16_t>(L.cells[j].VobId),
                     .cell_id = static_cast<uint8_t>(L.cells[j].CellId),
                     .start_sector = static_cast<uint32_t>(L.cells[j].StartIndex),
                     .last_sector = static_cast<uint32_t>(L.cells[j + 1].StartIndex) - 1});
  return CellAddressTable(cells);
}

// VTS_TMAPTI: one time map with a 3-second unit.
Bytes TimeMapTable(const TimeMap& tmap) {
  const int entries = std::clamp(tmap.TmapCount, 0, static_cast<int>(tmap.entries.size()));
  Bytes t(tmapti::kHeaderSize + tmapti::kOffsetSize, 0);
  PutBe16(t.data(), tmapti::kNrOfMaps, 1);
  PutBe32(t.data(), tmapti::kHeaderSize, static_cast<uint32_t>(t.size()));
  const size_t map = t.size();
  t.resize(map + vts_tmap::kHeaderSize + vts_tmap::kEntrySize * static_cast<size_t>(entries), 0);
  t[map + vts_tmap::kTimeUnit] = 3;
  PutBe16(t.data(), map + vts_tmap::kNrOfEntries, static_cast<uint32_t>(entries));
  for (int i = 0; i < entries; ++i)
    PutBe32(t.data(), map + vts_tmap::kHeaderSize + vts_tmap::kEntrySize * i, tmap.entries[i]);
  PutBe32(t.data(), tmapti::kEndAddress, static_cast<uint32_t>(t.size() - 1));
  return t;
}

// VTS_VOBU_ADMAP.
Bytes TitleVobuMap(const VobuTable& vobu) {
  const int vobus = std::clamp(vobu.VobuCount, 0, static_cast<int>(vobu.VobuSector.size()));
  std::vector<uint32_t> sectors;
  for (int v = 0; v < vobus; ++v) sectors.push_back(static_cast<uint32_t>(vobu.VobuSector[v]));
  return VobuAddressMap(sectors);
}

// Where VTSI_MAT points.
struct TitleSetSectors {
  uint32_t ptt_srpt = 0, pgcit = 0, tmapti = 0, c_adt = 0, vobu_admap = 0;
  uint32_t menu_pgci_ut = 0, menu_c_adt = 0, menu_vobu_admap = 0;
  uint32_t menu = 0;   // the menu VOBs' sectors
  uint32_t info = 0;   // the IFO's own sectors
  uint32_t title = 0;  // the title's VOB sectors
};

// VTSI_MAT, filling its sector.
Bytes TitleSetMat(const AuthoringSettings& s, const TitleSetSectors& at,
                  const PictureSize& picture) {
  Bytes mat(kSectorSize, 0);
  uint8_t* p = mat.data();
  std::memcpy(p + vtsi::kIdentifier, kIdentifier, vtsi::kIdentifierSize);
  PutBe32(p, vtsi::kLastSectorOfVts, at.title + at.menu + 2 * at.info - 1);
  PutBe32(p, vtsi::kLastSectorOfIfo, at.info - 1);
  PutBe16(p, vtsi::kVersion, 0x0011);
  PutBe32(p, vtsi::kMatEndAddress, static_cast<uint32_t>(mat.size() - 1));
  PutBe32(p, vtsi::kMenuVobsSector, at.menu != 0 ? at.info : 0);
  PutBe32(p, vtsi::kTitleVobsSector, at.info + at.menu);
  PutBe32(p, vtsi::kPttSrptSector, at.ptt_srpt);
  PutBe32(p, vtsi::kPgcitSector, at.pgcit);
  PutBe32(p, vtsi::kMenuPgciUtSector, at.menu_pgci_ut);
  PutBe32(p, vtsi::kTmaptiSector, at.tmapti);
  PutBe32(p, vtsi::kMenuCAdtSector, at.menu_c_adt);
  PutBe32(p, vtsi::kMenuVobuAdmapSector, at.menu_vobu_admap);
  // The chapter menu's button shapes.
  if (at.menu != 0) PutBe16(p, vtsi::kNrOfMenuSubpStreams, 1);
  PutBe32(p, vtsi::kCAdtSector, at.c_adt);
  PutBe32(p, vtsi::kVobuAdmapSector, at.vobu_admap);
  p[vtsi::kMenuVideoAttr] = kVideo43;
  p[vtsi::kMenuVideoAttr + 1] = 0x00;
  p[vtsi::kVideoAttr] = s.DC_Aspect == 0 ? kVideo43 : kVideo169;
  uint8_t resolution = 0x00;  // 720 × 480
  if (s.SmpEnable == 1 && picture.width <= 360) resolution = picture.height > 240 ? 0x10 : 0x18;
  p[vtsi::kVideoAttr + 1] = resolution;
  PutBe16(p, vtsi::kNrOfAudioStreams, 1);
  // Linear PCM, language type 0; quantisation, sampling frequency and channels as the
  // LPCM packs carry them (0x01: 16 bits, 48 kHz, 2 channels).
  const uint8_t audio0[vtsi::kAudioAttrSize] = {
      0x80, s.Format().HeaderByte(), 'j', 'a', 0x00, 0x00, 0x00, 0x00};
  std::memcpy(p + vtsi::kAudioAttr0, audio0, sizeof audio0);
  const bool subtitles = SubtitlesOn(s);
  PutBe16(p, vtsi::kNrOfSubpStreams, subtitles ? 1 : 0);
  if (subtitles) {
    // The language code is the setting's ("ja" unless told otherwise).
    const bool told = IsLanguageCode(s.SubtitleLang);
    const uint8_t subp0[vtsi::kSubpAttrSize] = {
        0x01,
        0x00,
        static_cast<uint8_t>(told ? s.SubtitleLang[0] : 'j'),
        static_cast<uint8_t>(told ? s.SubtitleLang[1] : 'a'),
        0x00,
        0x00};
    std::memcpy(p + vtsi::kSubpAttr0, subp0, sizeof subp0);
  }
  return mat;
}

}  // namespace

void ComputeCellTimes(TitleLayout& L) {
  // The last slot of the list is kept out of the count because it is an end marker, not a cell.
  int count = std::clamp(L.PrgNum, 0, static_cast<int>(L.cells.size()) - 1);
  long hours = 0, minutes = 0, seconds = 0, frames = 0;
  for (int j = 0; j < count; ++j) {
    Cell& c = L.cells[j];
    // Rounds up to whole 33 ms frames: 33 ms gives 1 and 34 ms gives 2.
    int f = (c.Time.milliseconds + 32) / 33;
    // The top two bits of the frame byte give the rate, 11 for 30 frames a second, so 12 frames
    // become 0x12 + 0xC0 = 0xD2.
    c.TimeBcd = {ToBcd(c.Time.hours), ToBcd(c.Time.minutes), ToBcd(c.Time.seconds),
                 static_cast<uint8_t>(ToBcd(f) + 0xC0)};
    hours += c.Time.hours;
    minutes += c.Time.minutes;
    seconds += c.Time.seconds;
    frames += f;
  }
  // The carries must run from frames up to hours, since each division uses the value just raised.
  // With 59 seconds and 45 frames, one second is carried, the 60 seconds become a minute, and 0
  // seconds and 15 frames are stored.
  seconds += frames / 30;
  minutes += seconds / 60;
  hours += minutes / 60;
  L.TotalTime = {ToBcd(static_cast<int>(hours)), ToBcd(static_cast<int>(minutes % 60)),
                 ToBcd(static_cast<int>(seconds % 60)),
                 static_cast<uint8_t>(ToBcd(static_cast<int>(frames % 30)) + 0xC0)};
}

TitleSetPlan BuildTitleSetInfo(const AuthoringSettings& s, const TitleLayout& L,
                               const VobuTable& vobu, const TimeMap& tmap, bool last_title,
                               const PictureSize& picture, const MenuPages* chapter_menu) {
  TitleSetPlan plan;
  // One program per cell that starts a chapter. With the built-in multiplexer that is
  // one per track; a template can flag more, and every table must count the same.
  const Pgc pgc = TitlePgc(s, L, last_title);
  plan.chapters = static_cast<int>(pgc.program_map.size());

  InfoFileLayout file;
  TitleSetSectors at;
  at.ptt_srpt = file.Place(ChapterTable(plan.chapters));
  at.pgcit = file.Place(PgcInfoTable(pgci_srp::kEntryOfTitle1, PgcBytes(pgc)));
  if (chapter_menu && chapter_menu->count() > 0) {
    // The chapter menu: page 1 is the root menu the menu key calls.
    // The return key on any page goes back to the title menu, through a PGC after the
    // pages that jumps there (a link stays within the domain).
    std::vector<TablePgc> pages;
    const auto back = static_cast<uint16_t>(chapter_menu->count() + 1);
    for (int p = 0; p < chapter_menu->count(); ++p)
      pages.push_back(
          {p == 0 ? pgci_srp::kEntryRootMenu : uint8_t{0},
           PgcBytes(MenuPagePgc(*chapter_menu, p, static_cast<uint16_t>(p + 1), back))});
    Pgc to_title_menu;
    to_title_menu.playback_time = {0x00, 0x00, 0x00, 0xC0};
    to_title_menu.pre = {cmd::JumpSsVmgmPgc(kTitleMenuPgcOfVmgm)};
    pages.push_back({0, PgcBytes(to_title_menu)});
    at.menu_pgci_ut = file.Place(MenuUnitTable(pages, pgci_lu::kRootMenu));
  }
  at.tmapti = file.Place(TimeMapTable(tmap));
  at.c_adt = file.Place(TitleCellAddresses(L));
  at.vobu_admap = file.Place(TitleVobuMap(vobu));
  if (at.menu_pgci_ut != 0) {
    at.menu_c_adt = file.Place(MenuCellAddresses(*chapter_menu));
    at.menu_vobu_admap = file.Place(MenuVobuMap(*chapter_menu));
    at.menu = chapter_menu->sectors.back();
  }
  at.info = file.sectors();
  at.title = static_cast<uint32_t>(L.cells[CellCount(L)].StartIndex);
  plan.info_sectors = static_cast<int>(at.info);
  plan.bytes = file.Assemble(TitleSetMat(s, at, picture));
  return plan;
}

InfoWrite WriteTitleSetInfo(platform::Io& io, const std::string& folder, int title,
                            const TitleSetPlan& plan) {
  const std::vector<uint8_t>& bytes = plan.bytes;
  if (bytes.empty()) return InfoWrite::FileFailed;
  for (bool backup : {false, true}) {
    std::string path = folder + VtsInfoFileName(title + 1, backup);
    if (!platform::WriteWholeFile(io, path, bytes.data(), bytes.size()))
      return InfoWrite::FileFailed;
  }
  return InfoWrite::Ok;
}

}  // namespace brisalto::ifo
