#include "ifo/title_set_info.h"

#include <algorithm>
#include <cstring>

#include "ifo/nav_layout.h"
#include "platform/bcd.h"
#include "platform/endian.h"

namespace brisalto::ifo {
namespace {

constexpr size_t kProgramMapStart = 0x114;  // right after the 40-byte command table

constexpr uint8_t kVideo43 = 0x43;
constexpr uint8_t kVideo169 = 0x4E;

// Without subtitles every palette entry is black; with them entries 0–3 are the colours
// the subpicture encoder refers to.
constexpr std::array<uint8_t, 4> kBlack = {0x00, 0x10, 0x80, 0x80};
constexpr std::array<std::array<uint8_t, 4>, 4> kSubtitleColours = {{
    {0x00, 0x1D, 0x6B, 0xFF},
    {0x00, 0xE0, 0x80, 0x80},
    {0x00, 0xB3, 0x01, 0xAB},
    {0x00, 0x80, 0xDA, 0x80},
}};

bool SubtitlesOn(const AuthoringSettings& s) { return s.CaptionMode == 1 && s.SmpEnable == 0; }

Command PostCommand(int title_series, bool last_title) {
  switch (title_series) {
    case 0:
      return last_title ? cmd::kExit : cmd::kCallVmgmPgc1;
    case 1:
      return cmd::kCallVmgmPgc1;
    case 2:
      return cmd::kExit;
    default:
      return cmd::kJumpVtsPtt1;
  }
}

}  // namespace

void ComputeCellTimes(TitleLayout& L) {
  int count = std::clamp(L.PrgNum, 0, static_cast<int>(L.cells.size()) - 1);
  long hours = 0, minutes = 0, seconds = 0, frames = 0;
  for (int j = 0; j < count; ++j) {
    Cell& c = L.cells[j];
    int f = (c.Time.milliseconds + 32) / 33;
    c.TimeBcd = {ToBcd(c.Time.hours), ToBcd(c.Time.minutes), ToBcd(c.Time.seconds),
                 static_cast<uint8_t>(ToBcd(f) + 0xC0)};
    hours += c.Time.hours;
    minutes += c.Time.minutes;
    seconds += c.Time.seconds;
    frames += f;
  }
  seconds += frames / 30;
  minutes += seconds / 60;
  hours += minutes / 60;
  L.TotalTime = {ToBcd(static_cast<int>(hours)), ToBcd(static_cast<int>(minutes % 60)),
                 ToBcd(static_cast<int>(seconds % 60)),
                 static_cast<uint8_t>(ToBcd(static_cast<int>(frames % 30)) + 0xC0)};
}

TitleSetPlan BuildTitleSetInfo(const AuthoringSettings& s, const TitleLayout& L,
                               const VobuTable& vobu, const TimeMap& tmap, bool last_title,
                               const PictureSize& picture) {
  TitleSetPlan plan;
  const int C = std::clamp(L.PrgNum, 0, static_cast<int>(L.cells.size()) - 1);
  const int vobus = std::clamp(vobu.VobuCount, 0, static_cast<int>(vobu.VobuSector.size()));
  const int tmaps = std::clamp(tmap.TmapCount, 0, static_cast<int>(tmap.entries.size()));
  const bool subtitles = SubtitlesOn(s);

  // One program per cell that starts a chapter. With the built-in multiplexer that is
  // one per track; a template can flag more, and every table must count the same.
  int P = 0;
  for (int j = 0; j < C; ++j)
    if (L.cells[j].PrgChapterFlg == 1) ++P;
  plan.chapters = P;
  const uint32_t M = static_cast<uint32_t>(P + (P & 1));

  // Area sizes and where they start.
  const size_t ptt_size = 8 + 4 + 4 * static_cast<size_t>(P);
  const size_t pgc_size = 276 + M + 28 * static_cast<size_t>(C);
  const size_t pgcit_size = 16 + pgc_size;
  const size_t tmapti_size = 16 + 4 * static_cast<size_t>(tmaps);
  const size_t c_adt_size = 8 + 12 * static_cast<size_t>(C);
  const size_t admap_size = 4 + 4 * static_cast<size_t>(vobus);
  const uint32_t ptt_sector = 1;
  const uint32_t pgcit_sector = ptt_sector + SectorsFor(ptt_size);
  const uint32_t tmapti_sector = pgcit_sector + SectorsFor(pgcit_size);
  const uint32_t c_adt_sector = tmapti_sector + SectorsFor(tmapti_size);
  const uint32_t admap_sector = c_adt_sector + SectorsFor(c_adt_size);
  const uint32_t total = admap_sector + SectorsFor(admap_size);
  plan.info_sectors = static_cast<int>(total);

  std::vector<uint8_t>& buf = plan.bytes;
  buf.assign(total * kSectorSize, 0);
  uint8_t* p = buf.data();
  const uint32_t title_sectors = static_cast<uint32_t>(L.cells[C].StartIndex);

  // VTSI_MAT.
  std::memcpy(p + vtsi::kIdentifier, "DVDVIDEO-VTS", 12);
  PutBe32(p, vtsi::kLastSectorOfVts, title_sectors + 2 * total - 1);
  PutBe32(p, vtsi::kLastSectorOfIfo, total - 1);
  PutBe16(p, vtsi::kVersion, 0x0011);
  PutBe32(p, vtsi::kMatEndAddress, 0x000007FF);
  PutBe32(p, vtsi::kMenuVobsSector, 0);
  PutBe32(p, vtsi::kTitleVobsSector, total);
  PutBe32(p, vtsi::kPttSrptSector, ptt_sector);
  PutBe32(p, vtsi::kPgcitSector, pgcit_sector);
  PutBe32(p, vtsi::kMenuPgciUtSector, 0);
  PutBe32(p, vtsi::kTmaptiSector, tmapti_sector);
  PutBe32(p, vtsi::kMenuCAdtSector, 0);
  PutBe32(p, vtsi::kMenuVobuAdmapSector, 0);
  PutBe32(p, vtsi::kCAdtSector, c_adt_sector);
  PutBe32(p, vtsi::kVobuAdmapSector, admap_sector);
  p[vtsi::kMenuVideoAttr] = kVideo43;
  p[vtsi::kMenuVideoAttr + 1] = 0x00;
  p[vtsi::kVideoAttr] = s.DC_Aspect == 0 ? kVideo43 : kVideo169;
  uint8_t resolution = 0x00;  // 720 × 480
  if (s.SmpEnable == 1 && picture.width <= 360) resolution = picture.height > 240 ? 0x10 : 0x18;
  p[vtsi::kVideoAttr + 1] = resolution;
  PutBe16(p, vtsi::kNrOfAudioStreams, 1);
  const uint8_t audio0[8] = {0x80, 0x01, 'j', 'a', 0x00, 0x00, 0x00, 0x00};
  std::memcpy(p + vtsi::kAudioAttr0, audio0, sizeof audio0);
  PutBe16(p, vtsi::kNrOfSubpStreams, subtitles ? 1 : 0);
  if (subtitles) {
    const uint8_t subp0[6] = {0x01, 0x00, 'j', 'a', 0x00, 0x00};
    std::memcpy(p + vtsi::kSubpAttr0, subp0, sizeof subp0);
  }

  // VTS_PTT_SRPT: chapter k + 1 is program k + 1 of PGC 1.
  {
    uint8_t* a = p + ptt_sector * kSectorSize;
    PutBe16(a, ptt_srpt::kNrOfTitles, 1);
    PutBe32(a, ptt_srpt::kEndAddress, static_cast<uint32_t>(4 * 1 + 7 + 4 * P));
    PutBe32(a, ptt_srpt::kHeaderSize, ptt_srpt::kHeaderSize + ptt_srpt::kOffsetSize);
    for (int k = 0; k < P; ++k) {
      size_t at =
          ptt_srpt::kHeaderSize + ptt_srpt::kOffsetSize + ptt_info::kSize * static_cast<size_t>(k);
      PutBe16(a, at + ptt_info::kPgcNumber, 1);
      PutBe16(a, at + ptt_info::kProgramNumber, static_cast<uint32_t>(k + 1));
    }
  }

  // VTS_PGCIT and its PGC.
  {
    uint8_t* a = p + pgcit_sector * kSectorSize;
    PutBe16(a, pgcit::kNrOfPgcs, 1);
    PutBe32(a, pgcit::kEndAddress, static_cast<uint32_t>(pgcit_size - 1));
    const uint8_t category[4] = {0x81, 0x00, 0x00, 0x00};
    std::memcpy(a + pgcit::kHeaderSize + pgci_srp::kCategory, category, 4);
    PutBe32(a, pgcit::kHeaderSize + pgci_srp::kPgcStart, pgcit::kHeaderSize + pgci_srp::kSize);

    uint8_t* g = a + pgcit::kHeaderSize + pgci_srp::kSize;
    const size_t cell_playback_at = kProgramMapStart + M;
    const size_t cell_position_at = cell_playback_at + cell_playback::kSize * C;
    g[pgc::kNrOfPrograms] = static_cast<uint8_t>(P);
    g[pgc::kNrOfCells] = static_cast<uint8_t>(C);
    std::memcpy(g + pgc::kPlaybackTime, L.TotalTime.data(), 4);
    PutBe32(g, pgc::kProhibitedOps, 0);
    PutBe16(g, pgc::kAudioControl, 0x8000);
    PutBe32(g, pgc::kSubpictureControl, subtitles ? 0x80000000u : 0);
    for (size_t e = 0; e < 16; ++e) {
      const std::array<uint8_t, 4>& colour = subtitles && e < 4 ? kSubtitleColours[e] : kBlack;
      std::memcpy(g + pgc::kPalette + 4 * e, colour.data(), 4);
    }
    PutBe16(g, pgc::kCommandTableOffset, pgc::kHeaderSize);
    PutBe16(g, pgc::kProgramMapOffset, kProgramMapStart);
    PutBe16(g, pgc::kCellPlaybackOffset, static_cast<uint32_t>(cell_playback_at));
    PutBe16(g, pgc::kCellPositionOffset, static_cast<uint32_t>(cell_position_at));

    // Pre-commands: the first title entered since first play (GPRM15 still 0) switches
    // the subtitles on when asked to; every entry then marks GPRM15.
    const Command pre2 = subtitles && s.CaptionInitOn == 1 ? cmd::kSubpicture0On : cmd::kGprm15Is1;
    WriteCommandTable(g, pgc::kHeaderSize, {cmd::kIfGprm15SetGotoLine3, pre2, cmd::kGprm15Is1},
                      {PostCommand(s.DC_TitleSeries, last_title)});

    size_t entry = kProgramMapStart;
    for (int j = 0; j < C; ++j)
      if (L.cells[j].PrgChapterFlg == 1) g[entry++] = static_cast<uint8_t>(j + 1);

    for (int j = 0; j < C; ++j) {
      const Cell& c = L.cells[j];
      uint8_t* e = g + cell_playback_at + cell_playback::kSize * j;
      uint8_t category_byte = kCellStcDiscontinuity;
      if (j > 0 && c.PrgTimeReset == 0) category_byte = kCellSeamless;
      if (j > 0 && c.PrgTimeReset == 1) category_byte = kCellSeamlessStcDiscontinuity;
      e[cell_playback::kCategory] = category_byte;
      std::memcpy(e + cell_playback::kPlaybackTime, c.TimeBcd.data(), 4);
      PutBe32(e, cell_playback::kFirstVobuStart, static_cast<uint32_t>(c.StartIndex));
      PutBe32(e, cell_playback::kFirstIluEnd, 0);
      PutBe32(e, cell_playback::kLastVobuStart, static_cast<uint32_t>(c.EndIndex));
      PutBe32(e, cell_playback::kLastVobuEnd, static_cast<uint32_t>(c.PackEndIndex));

      uint8_t* q = g + cell_position_at + cell_position::kSize * j;
      PutBe16(q, cell_position::kVobId, static_cast<uint32_t>(c.VobId));
      PutBe16(q, cell_position::kCellId, static_cast<uint32_t>(c.CellId) & 0xFF);
    }

    // VTS_C_ADT: the same ids.
    uint8_t* d = p + c_adt_sector * kSectorSize;
    PutBe16(d, c_adt::kNrOfVobIds, static_cast<uint32_t>(C));
    PutBe32(d, c_adt::kEndAddress, static_cast<uint32_t>(c_adt_size - 1));
    for (int j = 0; j < C; ++j) {
      uint8_t* e = d + c_adt::kHeaderSize + cell_address::kSize * j;
      PutBe16(e, cell_address::kVobId, static_cast<uint32_t>(L.cells[j].VobId));
      e[cell_address::kCellId] = static_cast<uint8_t>(L.cells[j].CellId);
      PutBe32(e, cell_address::kStartSector, static_cast<uint32_t>(L.cells[j].StartIndex));
      PutBe32(e, cell_address::kLastSector, static_cast<uint32_t>(L.cells[j + 1].StartIndex) - 1);
    }
  }

  // VTS_TMAPTI: one time map with a 3-second unit.
  {
    uint8_t* a = p + tmapti_sector * kSectorSize;
    PutBe16(a, tmapti::kNrOfMaps, 1);
    PutBe32(a, tmapti::kEndAddress, static_cast<uint32_t>(tmapti_size - 1));
    PutBe32(a, tmapti::kHeaderSize, tmapti::kHeaderSize + tmapti::kOffsetSize);
    uint8_t* m = a + tmapti::kHeaderSize + tmapti::kOffsetSize;
    m[vts_tmap::kTimeUnit] = 3;
    PutBe16(m, vts_tmap::kNrOfEntries, static_cast<uint32_t>(tmaps));
    for (int i = 0; i < tmaps; ++i)
      PutBe32(m, vts_tmap::kHeaderSize + vts_tmap::kEntrySize * i, tmap.entries[i]);
  }

  // VTS_VOBU_ADMAP.
  {
    uint8_t* a = p + admap_sector * kSectorSize;
    PutBe32(a, vobu_admap::kEndAddress, static_cast<uint32_t>(admap_size - 1));
    for (int v = 0; v < vobus; ++v)
      PutBe32(a, vobu_admap::kHeaderSize + vobu_admap::kEntrySize * v,
              static_cast<uint32_t>(vobu.VobuSector[v]));
  }
  return plan;
}

int WriteTitleSetInfo(platform::Io& io, const std::string& folder, int title,
                      const TitleSetPlan& plan) {
  const std::vector<uint8_t>& bytes = plan.bytes;
  if (bytes.empty()) return kIfoFileFailed;
  for (bool backup : {false, true}) {
    std::string path = folder + VtsInfoFileName(title + 1, backup);
    if (!platform::WriteWholeFile(io, path, bytes.data(), bytes.size())) return kIfoFileFailed;
  }
  return kIfoOk;
}

}  // namespace brisalto::ifo
