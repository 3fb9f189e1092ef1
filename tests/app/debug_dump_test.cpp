/*
 * Checks the text report built from a context's titles, tracks and cell layouts, and the rule for
 * when it reaches disk. The formatter is tested on contexts filled in by hand, so no build has to
 * run. The writer is then compared with the formatter's own output for the same context, so the
 * exact wording is pinned in one test alone. That comparison needs the context unchanged between
 * the two calls.
 */
#include "app/debug_dump.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "app/context.h"
#include "support/test_support.h"

namespace brisalto::ifo {
namespace {

// The report with "\n" line ends, as the formats are written.
std::string Lf(const std::string& crlf) {
  std::string out;
  // Drops a CR only when an LF follows, so a stray CR stays in the result and makes the comparison
  // fail.
  for (size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n') continue;
    out += crlf[i];
  }
  return out;
}

std::unique_ptr<Context> OneTitleOfThreeTracks() {
  auto ctx = std::make_unique<Context>();
  ctx->project.SRC_SrcFName = {"/music/a.wav", "/music/b.wav", "/music/c.wav"};
  ctx->build.titles.DC_TitleNum = 1;
  ctx->build.titles.DC_ListNum[0] = 3;
  ctx->build.titles.DC_ChapterNum[0] = 3;
  TitleLayout& L = ctx->build.layouts[0];
  L.PrgNum = 3;
  L.TotalTime = {0x00, 0x02, 0x04, 0xC0};
  // The report divides by 1048576: 1.5 + 4096/1048576 = 1.50390625, printed as 1.503906.
  L.TotalSize = 1048576.0 * 1.5 + 4096;
  L.VtsInfoBlockLen = 6;
  const int starts[] = {0, 0x384, 0xA8C, 0xC4E};
  for (int p = 0; p < 3; ++p) {
    Cell& c = L.cells[p];
    // Each cell's ranges derive from the next start. For the first, 0x384 - 90 = 0x32A ends the
    // cell and 0x384 - 1 = 0x383 ends its pack range, so pack ranges join without a gap.
    c.StartIndex = starts[p];
    c.EndIndex = starts[p + 1] - 90;
    c.PackEndIndex = starts[p + 1] - 1;
    c.PrgTimeReset = 2;
    c.PrgChapterFlg = 1;
  }
  // One entry past PrgNum; the expected report has three cell lines, so this one must not be
  // printed. The third cell keeps its default time and prints as zeros.
  L.cells[3].StartIndex = starts[3];
  L.cells[0].Time = {0, 2, 3, 980};
  L.cells[0].TimeBcd = {0x00, 0x02, 0x03, 0xF0};
  L.cells[1].Time = {1, 0, 0, 5};
  L.cells[1].TimeBcd = {0x01, 0x00, 0x00, 0xC1};
  return ctx;
}

TEST(DebugDump, PrintsEveryLineInItsFormat) {
  auto ctx = OneTitleOfThreeTracks();
  const std::string text = app::FormatDebugDump(*ctx);
  // Lf hides whether a line ended in CR LF or a bare LF, so the raw text is kept for the loop
  // below.
  EXPECT_EQ(Lf(text),
            "ExeDataEnable  =0\n"
            "\n"
            "DC_NoMenuMode  =1\n"
            "DC_TitleSeries =0\n"
            "DC_FirstPlayPgc=1\n"
            "DC_VtsAtr      =1\n"
            "DC_Region      =0\n"
            "DC_VobuPointer =1\n"
            "DC_Aspect      =0\n"
            "DC_CellIdCnt   =2\n"
            "SmpEnable      =0\n"
            "CaptionMode    =1\n"
            "CaptionInitOn  =1\n"
            "WinDvdMode     =0\n"
            "CapBackColor   =15\n"
            "\n"
            "DC_TitleNum=1\n"
            "\n"
            "DC_ListNum   [ 0]=    3\n"
            "DC_ChapterNum[ 0]=    3\n"
            "\n"
            "SRC_SrcFName[ 0]=/music/a.wav\n"
            "SRC_SrcFName[ 1]=/music/b.wav\n"
            "SRC_SrcFName[ 2]=/music/c.wav\n"
            "\n"
            "PrgNum[ 0] =3(3H)\n"
            "Total Time=[00 02 04 C0]\n"
            "TotalSize[ 0], VtsInfoBlockLen[ 0] =     1.503906,  6\n"
            "\n"
            "Time, StartIndex, EndIndex, PackEndIndex, PrgTimeReset, PrgChapterFlg:\n"
            "  00:02:03.980[00 02 03 F0], 00000000, 0000032A, 00000383, 2, 1\n"
            "  01:00:00.005[01 00 00 C1], 00000384, 00000A32, 00000A8B, 2, 1\n"
            "  00:00:00.000[00 00 00 00], 00000A8C, 00000BF4, 00000C4D, 2, 1\n"
            "\n");
  // Every line ends in CR LF, none in a bare LF.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << i;
    }
}

TEST(DebugDump, TitlesAndTracksCountOnAcrossTitles) {
  auto ctx = std::make_unique<Context>();
  ctx->project.SRC_SrcFName = {"a", "b", "c"};
  ctx->build.titles.DC_TitleNum = 2;
  // The list counts, 2 + 1, cover the three source names; the second title's track therefore
  // prints as index 2, not 0.
  ctx->build.titles.DC_ListNum = {2, 1};
  ctx->build.titles.DC_ChapterNum = {2, 1};
  ctx->build.layouts[1].PrgNum = 10;
  ctx->schedule.ExeDataEnable = 1;
  std::string text = Lf(app::FormatDebugDump(*ctx));
  EXPECT_EQ(text.rfind("ExeDataEnable  =1\n", 0), 0u);
  EXPECT_NE(text.find("DC_ListNum   [ 0]=    2\nDC_ChapterNum[ 0]=    2\n\n"
                      "DC_ListNum   [ 1]=    1\nDC_ChapterNum[ 1]=    1\n\n"),
            std::string::npos);
  EXPECT_NE(text.find("SRC_SrcFName[ 0]=a\nSRC_SrcFName[ 1]=b\n\nSRC_SrcFName[ 2]=c\n\n"),
            std::string::npos);
  // Ten tells the decimal and hexadecimal forms apart, which a single digit such as 3 cannot.
  EXPECT_NE(text.find("PrgNum[ 1] =10(AH)\n"), std::string::npos);
  // Ten cell lines for title 2, none for title 1.
  size_t at = text.find("PrgNum[ 1]");
  size_t cells = 0;
  // The first match is the newline ending the header line, so counting the newline before each
  // indented line gives one per cell.
  for (size_t i = text.find("PrgChapterFlg:\n", at);
       (i = text.find("\n  ", i + 1)) != std::string::npos;)
    ++cells;
  EXPECT_EQ(cells, 10u);
}

TEST(DebugDump, WrittenOnlyWithTheMarkerFileOrFolder) {
  testing::TempDir dir;
  auto ctx = OneTitleOfThreeTracks();
  ctx->project.ProgramFolder = dir.path();

  // No marker: an old report stays as it was.
  testing::WriteText(dir / "DEBUG.TXT", "old");
  EXPECT_FALSE(app::WriteDebugDump(*ctx));
  EXPECT_EQ(testing::ReadBytes(dir / "DEBUG.TXT"), std::vector<uint8_t>({'o', 'l', 'd'}));

  const std::string expected = app::FormatDebugDump(*ctx);
  // A folder serves as the marker first; it has to be removed before a file can take the same
  // name.
  ASSERT_EQ(::mkdir((dir / "BRISALTO.OBJ").c_str(), 0700), 0);
  EXPECT_TRUE(app::WriteDebugDump(*ctx));
  std::vector<uint8_t> bytes = testing::ReadBytes(dir / "DEBUG.TXT");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

  ASSERT_EQ(::rmdir((dir / "BRISALTO.OBJ").c_str()), 0);
  testing::WriteText(dir / "BRISALTO.OBJ", "");
  // Changes the report and makes it two cell lines shorter, so a stale file or an untruncated tail
  // would fail the comparison.
  ctx->build.layouts[0].PrgNum = 1;
  EXPECT_TRUE(app::WriteDebugDump(*ctx));
  bytes = testing::ReadBytes(dir / "DEBUG.TXT");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), app::FormatDebugDump(*ctx));

  // A failed write is given up silently.
  ctx->io.InjectFault(platform::IoOp::Write, 1, platform::FaultKind::NoSpace);
  // The marker is still there, so false here comes from the failed write.
  EXPECT_FALSE(app::WriteDebugDump(*ctx));
}

}  // namespace
}  // namespace brisalto::ifo
