// A title laid out the way the built-in multiplexer leaves it: one cell per track,
// VOBUs of a fixed number of sectors, a time-map entry every 3 seconds, the cells'
// VOB and cell ids numbered as the multiplexers number them.
#pragma once

#include <cstdint>
#include <vector>

#include "app/context.h"
#include "vob/nav_stamp.h"

namespace brisalto::testing {

struct TrackShape {
  int sectors;      // sectors of the track's cell
  int64_t ticks;    // its duration in 90 kHz ticks
  int chapter = 1;  // PrgChapterFlg
  int time_reset = 2;
};

constexpr int kVobuSectors = 90;

// The VOB and cell ids of the title's cells under the numbering setting, given each
// cell's PrgTimeReset: what the multiplexer records when it opens the cells.
inline void NumberCellsAsMultiplexed(TitleLayout& L, int cell_id_mode) {
  for (int j = 0; j < L.PrgNum; ++j)
    vob::NumberCell(cell_id_mode, j > 0 ? &L.cells[j - 1] : nullptr, L.cells[j]);
}

// Fills title t's layout and the (per-title) VOBU table and time map.
inline void FillTitle(Context& ctx, int t, const std::vector<TrackShape>& cells) {
  TitleLayout& L = ctx.build.layouts[t];
  L.Clear();
  ctx.build.vobu.Clear();
  ctx.build.tmap.Clear();
  int sector = 0;
  int64_t ticks_total = 0;
  for (size_t j = 0; j < cells.size(); ++j) {
    Cell& c = L.cells[j];
    c.StartIndex = sector;
    int last_nav = sector;
    ctx.build.tmap.CellStarted();
    for (int s = sector; s < sector + cells[j].sectors; s += kVobuSectors) {
      ctx.build.tmap.AtNavPack(static_cast<uint32_t>(s));
      ctx.build.vobu.VobuSector[ctx.build.vobu.VobuCount] = s;
      ctx.build.vobu.VobuCellNo[ctx.build.vobu.VobuCount] = static_cast<uint8_t>(j + 1);
      ctx.build.vobu.VobuFileNo[ctx.build.vobu.VobuCount] = 1;
      ++ctx.build.vobu.VobuCount;
      last_nav = s;
      // Clock advance of one VOBU: its share of the cell's duration.
      ctx.build.tmap.Advance(cells[j].ticks * kVobuSectors / cells[j].sectors);
    }
    c.EndIndex = last_nav;
    sector += cells[j].sectors;
    c.PackEndIndex = sector - 1;
    c.Time = CellTime::FromTicks(cells[j].ticks);
    c.PrgChapterFlg = cells[j].chapter;
    c.PrgTimeReset = j == 0 ? 2 : cells[j].time_reset;
    ticks_total += cells[j].ticks;
  }
  L.PrgNum = static_cast<int>(cells.size());
  NumberCellsAsMultiplexed(L, ctx.authoring.DC_CellIdCnt);
  L.cells[cells.size()].StartIndex = sector;
  ctx.build.vobu.VobuSector[ctx.build.vobu.VobuCount] = sector;
  L.TotalSize = static_cast<double>(sector) * 2048.0;
}

// Ticks of h:m:s.ms.
constexpr int64_t Ticks(int h, int m, int s, int ms) {
  return ((static_cast<int64_t>(h) * 3600 + m * 60 + s) * 1000 + ms) * 90;
}

}  // namespace brisalto::testing
