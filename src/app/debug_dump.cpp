/*
 * Builds the whole report in memory and then writes it with one call. FormatDebugDump only reads
 * the context and appends each piece of text through Line, which measures, formats and converts
 * it. WriteDebugDump looks for the marker before it formats anything, so a run without the marker
 * does no report work. Counts and layouts share the title number as index, while the track names
 * are one flat list running through the titles.
 */
#include "app/debug_dump.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/file.h"
#include "platform/fs.h"

namespace brisalto::app {
namespace {

// printf into `out`, with the report's CR LF line ends in place of every "\n".
[[gnu::format(printf, 2, 3)]] void Line(std::string& out, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // Measuring uses up a va_list, so the first pass gets a copy and `args` stays fresh for the pass
  // that writes.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // A negative count means the formatting failed; the text stays empty and nothing is appended.
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The extra byte is for the terminating zero, which lands on the string's own terminator.
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, args);
  va_end(args);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

}  // namespace

std::string FormatDebugDump(const Context& ctx) {
  const AuthoringSettings& s = ctx.authoring;
  const TitleCounts& tc = ctx.build.titles;
  // The loops use this bounded count so that they stay inside `layouts`; the DC_TitleNum line
  // prints the stored value unchanged.
  const int titles = std::clamp(tc.DC_TitleNum, 0, static_cast<int>(ctx.build.layouts.size()));
  std::string out;

  Line(out, "ExeDataEnable  =%d\n", ctx.ExeDataEnable());
  Line(out, "\n");
  Line(out, "DC_NoMenuMode  =%d\n", s.DC_NoMenuMode);
  Line(out, "DC_TitleSeries =%d\n", s.DC_TitleSeries);
  Line(out, "DC_FirstPlayPgc=%d\n", s.DC_FirstPlayPgc);
  Line(out, "DC_VtsAtr      =%d\n", s.DC_VtsAtr);
  Line(out, "DC_Region      =%d\n", s.DC_Region);
  Line(out, "DC_VobuPointer =%d\n", s.DC_VobuPointer);
  Line(out, "DC_Aspect      =%d\n", s.DC_Aspect);
  Line(out, "DC_CellIdCnt   =%d\n", s.DC_CellIdCnt);
  Line(out, "SmpEnable      =%d\n", s.SmpEnable);
  Line(out, "CaptionMode    =%d\n", s.CaptionMode);
  Line(out, "CaptionInitOn  =%d\n", s.CaptionInitOn);
  Line(out, "WinDvdMode     =%d\n", s.WinDvdMode);
  Line(out, "CapBackColor   =%d\n", s.CapBackColor);
  Line(out, "\n");
  Line(out, "DC_TitleNum=%d\n", tc.DC_TitleNum);
  Line(out, "\n");

  for (int t = 0; t < titles; ++t) {
    Line(out, "DC_ListNum   [%2d]=%5d\n", t, tc.DC_ListNum[t]);
    Line(out, "DC_ChapterNum[%2d]=%5d\n", t, tc.DC_ChapterNum[t]);
    Line(out, "\n");
  }

  const auto& names = ctx.project.SRC_SrcFName;
  // Not reset between titles: with 3 and 2 tracks, the second title prints names 3 and 4.
  int n = 0;
  for (int t = 0; t < titles; ++t) {
    for (int k = 0; k < tc.DC_ListNum[t]; ++k, ++n) {
      // A track count that runs past the name list prints empty names instead of reading beyond
      // its end.
      const char* name = n < static_cast<int>(names.size()) ? names[n].c_str() : "";
      Line(out, "SRC_SrcFName[%2d]=%s\n", n, name);
    }
    Line(out, "\n");
  }

  for (int t = 0; t < titles; ++t) {
    const TitleLayout& L = ctx.build.layouts[t];
    const auto& tt = L.TotalTime;
    Line(out, "PrgNum[%2d] =%d(%XH)\n", t, L.PrgNum, static_cast<unsigned>(L.PrgNum));
    // Printing BCD bytes in hexadecimal shows their digits directly: 0x59 appears as 59.
    Line(out, "Total Time=[%02X %02X %02X %02X]\n", tt[0], tt[1], tt[2], tt[3]);
    Line(out, "TotalSize[%2d], VtsInfoBlockLen[%2d] = %12.6f, %2d\n", t, t, L.TotalSize / 1048576.0,
         L.VtsInfoBlockLen);
    Line(out, "\n");
    Line(out, "Time, StartIndex, EndIndex, PackEndIndex, PrgTimeReset, PrgChapterFlg:\n");
    const int cells = std::clamp(L.PrgNum, 0, static_cast<int>(L.cells.size()));
    for (int p = 0; p < cells; ++p) {
      const Cell& c = L.cells[p];
      const auto& b = c.TimeBcd;
      Line(out, "  %02d:%02d:%02d.%03d[%02X %02X %02X %02X], %08X, %08X, %08X, %d, %d\n",
           c.Time.hours, c.Time.minutes, c.Time.seconds, c.Time.milliseconds, b[0], b[1], b[2],
           b[3], static_cast<unsigned>(c.StartIndex), static_cast<unsigned>(c.EndIndex),
           static_cast<unsigned>(c.PackEndIndex), c.PrgTimeReset, c.PrgChapterFlg);
    }
    Line(out, "\n");
  }
  return out;
}

bool WriteDebugDump(Context& ctx) {
  const std::string& folder = ctx.project.ProgramFolder;
  // The empty check keeps the marker from being looked up in the current directory. The names are
  // appended directly, so the folder must end with its separator.
  if (folder.empty() || !platform::AnyMatch(folder + "BRISALTO.OBJ")) return false;
  std::string text = FormatDebugDump(ctx);
  return platform::WriteWholeFile(ctx.io, folder + "DEBUG.TXT", text.data(), text.size());
}

}  // namespace brisalto::app
