#include "ifo/video_manager_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ifo/nav_layout.h"
#include "platform/endian.h"
#include "platform/file.h"

namespace brisalto::ifo {
namespace {

constexpr char kProviderId[] = "BRIS_ALTO/VANTOR";

// The repeat mode, and any stored value outside the listed ones, which the navigation
// writers treat as their last case.
bool RepeatWithinTitle(int title_series) { return title_series < 0 || title_series > 2; }

bool SubtitlesInUse(const AuthoringSettings& s) { return s.CaptionMode != 0 && s.SmpEnable != 1; }

// The first-play PGC without automatic play: one program of one cell, VIDEO_TS.VOB's
// still VOBU held for ever, no commands. Playing a title, a chapter or stopping are the
// viewer operations it permits (and go-up, as the PGC with commands does).
namespace still_pgc {
constexpr size_t kProgramMap = pgc::kHeaderSize;  // entry cell 1, a pad byte
constexpr size_t kCellPlayback = kProgramMap + 2;
constexpr size_t kCellPosition = kCellPlayback + cell_playback::kSize;
constexpr size_t kSize = kCellPosition + cell_position::kSize;
}  // namespace still_pgc

void WriteStillPgc(uint8_t* g) {
  // One frame of 30 frames a second: the VOBU's one picture.
  const uint8_t one_frame[4] = {0x00, 0x00, 0x00, 0xC1};
  const uint8_t prohibited[4] = {0x01, 0xFF, 0xFF, 0xE0};
  const uint8_t kEndlessStill = 0xFF;
  g[pgc::kNrOfPrograms] = 1;
  g[pgc::kNrOfCells] = 1;
  std::memcpy(g + pgc::kPlaybackTime, one_frame, 4);
  std::memcpy(g + pgc::kProhibitedOps, prohibited, 4);
  PutBe16(g, pgc::kProgramMapOffset, still_pgc::kProgramMap);
  PutBe16(g, pgc::kCellPlaybackOffset, still_pgc::kCellPlayback);
  PutBe16(g, pgc::kCellPositionOffset, still_pgc::kCellPosition);
  g[still_pgc::kProgramMap] = 1;
  uint8_t* c = g + still_pgc::kCellPlayback;
  c[cell_playback::kCategory] = kCellStcDiscontinuity;  // the VOB's first cell
  c[cell_playback::kStillTime] = kEndlessStill;         // no cell command
  std::memcpy(c + cell_playback::kPlaybackTime, one_frame, 4);
  PutBe32(c, cell_playback::kFirstVobuStart, 0);
  PutBe32(c, cell_playback::kLastVobuStart, 0);  // the one VOBU
  PutBe32(c, cell_playback::kLastVobuEnd, kFirstPlayStillSectors - 1);
  uint8_t* position = g + still_pgc::kCellPosition;
  PutBe16(position, cell_position::kVobId, 1);
  position[cell_position::kCellId + 1] = 1;
}

// Reads the 768 attribute bytes of a written title set; bytes a short file lacks stay 0.
bool ReadTitleSetAttributes(platform::Io& io, const std::string& path, uint8_t* out) {
  platform::File f;
  if (!f.Open(io, path, platform::OpenMode::Read)) return false;
  if (!f.Seek(vtsi::kAttributesStart)) return false;
  if (f.Read(out, vtsi::kAttributesSize) < 0) return false;
  f.Close();  // a reader loses nothing on close
  return true;
}

}  // namespace

int BuildVideoManagerInfo(platform::Io& io, const std::string& folder, const AuthoringSettings& s,
                          const TitleCounts& titles, const std::vector<TitleLayout>& layouts,
                          std::vector<uint8_t>& out) {
  const int T =
      std::clamp(titles.DC_TitleNum, 0, std::min(kMaxTitles, static_cast<int>(layouts.size())));
  const bool repeat = RepeatWithinTitle(s.DC_TitleSeries);
  const bool first_play = s.DC_FirstPlayPgc == 1;
  const bool attributes = s.DC_VtsAtr == 1;
  const size_t atrt_size = 8 + 780 * static_cast<size_t>(T);
  const uint32_t atrt_sector = repeat ? 2 : 3;
  // Without automatic play the menu cell address table and VOBU address map of the
  // first-play still come last, and VIDEO_TS.VOB sits between the IFO and the BUP.
  const uint32_t menu_sector = atrt_sector + (attributes ? SectorsFor(atrt_size) : 0);
  const uint32_t N = menu_sector + (first_play ? 0 : 2);
  const uint32_t menu_vob = first_play ? 0 : kFirstPlayStillSectors;

  out.assign(N * kSectorSize, 0);
  uint8_t* p = out.data();

  // First-play PGC: jump to title 1, after clearing GPRM15 when subtitles are in use so
  // the first title entered switches them on. Without automatic play it shows the still
  // of VIDEO_TS.VOB for ever and has no commands: nothing starts by itself, a title the
  // viewer picks plays from there, and skipping the still ends playback. (A volume without
  // a first-play PGC leaves the player to pick a PGC of its own — the menu PGC, whose
  // chain would start a title; one that only exits leaves some players stopped for good,
  // so that a picked title no longer plays.)
  std::vector<Command> first_play_commands;
  if (first_play) {
    if (SubtitlesInUse(s)) first_play_commands.push_back(cmd::kGprm15Is0);
    first_play_commands.push_back(cmd::kJumpTt1);
  }
  const size_t first_play_size = first_play ? pgc::kHeaderSize + cmdt::kHeaderSize +
                                                  cmdt::kCommandSize * first_play_commands.size()
                                            : still_pgc::kSize;

  // VMGI_MAT.
  std::memcpy(p + vmgi::kIdentifier, "DVDVIDEO-VMG", 12);
  PutBe32(p, vmgi::kLastSectorOfVmg, 2 * N + menu_vob - 1);
  PutBe32(p, vmgi::kLastSectorOfIfo, N - 1);
  PutBe16(p, vmgi::kVersion, 0x0010);
  p[vmgi::kRegionMask] = s.DC_Region == 0 ? 0xFD : 0x00;
  PutBe16(p, vmgi::kNrOfVolumes, 1);
  PutBe16(p, vmgi::kVolumeNumber, 1);
  p[vmgi::kSide] = 1;
  PutBe16(p, vmgi::kNrOfTitleSets, static_cast<uint32_t>(T));
  std::memcpy(p + vmgi::kProviderId, kProviderId, sizeof kProviderId - 1);
  PutBe32(p, vmgi::kMatEndAddress,
          static_cast<uint32_t>(vmgi::kFirstPlayPgcStart + first_play_size - 1));
  PutBe32(p, vmgi::kFirstPlayPgc, vmgi::kFirstPlayPgcStart);
  PutBe32(p, vmgi::kMenuVobsSector, first_play ? 0 : N);
  PutBe32(p, vmgi::kTtSrptSector, 1);
  PutBe32(p, vmgi::kMenuPgciUtSector, repeat ? 0 : 2);
  PutBe32(p, vmgi::kParentalSector, 0);
  PutBe32(p, vmgi::kVtsAtrtSector, attributes ? atrt_sector : 0);
  if (!first_play) {
    PutBe32(p, vmgi::kMenuCAdtSector, menu_sector);
    PutBe32(p, vmgi::kMenuVobuAdmapSector, menu_sector + 1);
  }
  p[vmgi::kMenuVideoAttr] = 0x43;
  p[vmgi::kMenuVideoAttr + 1] = 0x00;
  PutBe16(p, vmgi::kNrOfMenuAudioStreams, 1);
  p[vmgi::kMenuAudioAttr0] = 0x00;
  p[vmgi::kMenuAudioAttr0 + 1] = 0xC1;
  PutBe16(p, vmgi::kNrOfMenuSubpStreams, 1);

  if (first_play) {
    uint8_t* g = p + vmgi::kFirstPlayPgcStart;
    const uint8_t prohibited[4] = {0x01, 0xFF, 0xFF, 0xEF};  // all but go-up
    std::memcpy(g + pgc::kProhibitedOps, prohibited, 4);
    PutBe16(g, pgc::kCommandTableOffset, pgc::kHeaderSize);
    WriteCommandTable(g, pgc::kHeaderSize, first_play_commands, {});
  } else {
    WriteStillPgc(p + vmgi::kFirstPlayPgcStart);
    // VMGM_C_ADT and VMGM_VOBU_ADMAP: the still's one cell and one VOBU.
    uint8_t* a = p + menu_sector * kSectorSize;
    PutBe16(a, c_adt::kNrOfVobIds, 1);
    PutBe32(a, c_adt::kEndAddress, c_adt::kHeaderSize + cell_address::kSize - 1);
    uint8_t* e = a + c_adt::kHeaderSize;
    PutBe16(e, cell_address::kVobId, 1);
    e[cell_address::kCellId] = 1;
    PutBe32(e, cell_address::kStartSector, 0);
    PutBe32(e, cell_address::kLastSector, kFirstPlayStillSectors - 1);
    uint8_t* m = p + (menu_sector + 1) * kSectorSize;
    PutBe32(m, vobu_admap::kEndAddress,
            vobu_admap::kHeaderSize + vobu_admap::kEntrySize - 1);  // one entry: sector 0
  }

  // TT_SRPT: title set 1 right after VIDEO_TS.IFO and .BUP, each next one after the IFO,
  // VOB files and BUP of the one before.
  {
    uint8_t* a = p + 1 * kSectorSize;
    PutBe16(a, tt_srpt::kNrOfTitles, static_cast<uint32_t>(T));
    PutBe32(a, tt_srpt::kEndAddress, static_cast<uint32_t>(12 * T + 7));
    uint32_t start = 2 * N + menu_vob;
    for (int i = 0; i < T; ++i) {
      const TitleLayout& L = layouts[i];
      uint8_t* e = a + tt_srpt::kHeaderSize + title_info::kSize * i;
      e[title_info::kPlaybackType] = title_info::kOneSequentialPgc;
      e[title_info::kNrOfAngles] = 1;
      PutBe16(e, title_info::kNrOfChapters, static_cast<uint32_t>(titles.DC_ChapterNum[i]));
      PutBe16(e, title_info::kParentalMask, 0);
      e[title_info::kTitleSetNumber] = static_cast<uint8_t>(i + 1);
      e[title_info::kTitleInTitleSet] = 1;
      PutBe32(e, title_info::kTitleSetSector, start);
      start += static_cast<uint32_t>(std::trunc(L.TotalSize / 2048.0 + 0.5)) +
               2 * static_cast<uint32_t>(L.VtsInfoBlockLen);
    }
  }

  // VMGM_PGCI_UT: the menu PGC looks up the title just played in SPRM4 and jumps to the
  // next one; from the last title (or with one title) it reaches the final JumpTT 1.
  if (!repeat) {
    uint8_t* a = p + 2 * kSectorSize;
    PutBe16(a, pgci_ut::kNrOfLanguageUnits, 1);
    PutBe32(a, pgci_ut::kEndAddress, static_cast<uint32_t>(16 * T + 275));
    uint8_t* lu = a + pgci_ut::kHeaderSize;
    lu[pgci_lu::kLanguageCode] = 'j';
    lu[pgci_lu::kLanguageCode + 1] = 'a';
    lu[pgci_lu::kMenuExistence] = s.DC_NoMenuMode == 1 ? pgci_lu::kTitleMenu : 0;
    PutBe32(lu, pgci_lu::kUnitStart, pgci_ut::kHeaderSize + pgci_lu::kSize);
    uint8_t* u = a + pgci_ut::kHeaderSize + pgci_lu::kSize;
    PutBe16(u, pgcit::kNrOfPgcs, 1);
    PutBe32(u, pgcit::kEndAddress, static_cast<uint32_t>(16 * T + 259));
    u[pgcit::kHeaderSize + pgci_srp::kCategory] =
        s.DC_NoMenuMode == 1 ? pgci_srp::kEntryTitleMenu : 0;
    PutBe32(u, pgcit::kHeaderSize + pgci_srp::kPgcStart, pgcit::kHeaderSize + pgci_srp::kSize);
    uint8_t* g = u + pgcit::kHeaderSize + pgci_srp::kSize;
    const uint8_t zero_time[4] = {0x00, 0x00, 0x00, 0xC0};
    std::memcpy(g + pgc::kPlaybackTime, zero_time, 4);
    PutBe16(g, pgc::kCommandTableOffset, pgc::kHeaderSize);
    std::vector<Command> chain = {cmd::kGprm0IsSprm4};
    for (int k = 1; k < T; ++k) {
      chain.push_back(cmd::Gprm1Is(static_cast<uint8_t>(k)));
      chain.push_back(cmd::IfGprm0IsGprm1JumpTt(static_cast<uint8_t>(k + 1)));
    }
    chain.push_back(cmd::kJumpTt1);
    WriteCommandTable(g, pgc::kHeaderSize, chain, {});
  }

  // VTS_ATRT: 776-byte records holding the attributes of each written title set.
  if (attributes) {
    uint8_t* a = p + atrt_sector * kSectorSize;
    PutBe16(a, vts_atrt::kNrOfTitleSets, static_cast<uint32_t>(T));
    PutBe32(a, vts_atrt::kEndAddress, static_cast<uint32_t>(atrt_size - 1));
    for (int i = 0; i < T; ++i) {
      const size_t record = vts_atrt::kHeaderSize + vts_atrt::kOffsetSize * static_cast<size_t>(T) +
                            vts_attributes::kSize * i;
      PutBe32(a, vts_atrt::kHeaderSize + vts_atrt::kOffsetSize * i, static_cast<uint32_t>(record));
      uint8_t* r = a + record;
      PutBe32(r, vts_attributes::kEndAddress, vts_attributes::kSize - 1);
      PutBe32(r, vts_attributes::kCategory, 0);
      std::string path = folder + VtsInfoFileName(i + 1, false);
      if (!ReadTitleSetAttributes(io, path, r + vts_attributes::kAttributes)) {
        out.clear();
        return kIfoFileFailed;
      }
    }
  }
  return kIfoOk;
}

int WriteVideoManagerInfo(platform::Io& io, const std::string& folder, const AuthoringSettings& s,
                          const TitleCounts& titles, const std::vector<TitleLayout>& layouts) {
  std::vector<uint8_t> bytes;
  if (BuildVideoManagerInfo(io, folder, s, titles, layouts, bytes) != kIfoOk) return kIfoFileFailed;
  for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
    if (!platform::WriteWholeFile(io, folder + name, bytes.data(), bytes.size()))
      return kIfoFileFailed;
  }
  return kIfoOk;
}

}  // namespace brisalto::ifo
