/*
 * Feeds caption files to the parser and checks the pages, lines and errors it leaves in a
 * CaptionState. The first tests hand bytes straight to ParseCaptionBytes, many of them as rows of
 * one table. The later ones put files beside tracks in a temporary folder and go through
 * ParseCaptions or CheckAllCaptions, which brings in the search for the file, the settings that
 * switch captions off, read faults and the size bound. Times are in 90 kHz ticks, so 1 s is 90000.
 * Result and error start afresh with a parse, while the current font lives on in the state.
 */
#include "subtitle/captions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/context.h"
#include "support/test_support.h"
#include "text/messages.h"
#include "text/sjis.h"

namespace brisalto::subtitle {
namespace {

using text::Msg;

// A caption file's bytes: the text written here in UTF-8, stored in Shift-JIS.
std::string Sjis(const std::string& utf8) {
  // A character without a Shift-JIS form would change the bytes under test, so it is reported
  // here. EXPECT is used because ASSERT cannot leave a function that returns a value.
  bool ok = false;
  std::string s = text::Utf8ToCp932(utf8, &ok);
  EXPECT_TRUE(ok) << utf8;
  return s;
}

int Parse(const std::string& bytes, CaptionState& state) {
  std::vector<uint8_t> v(bytes.begin(), bytes.end());
  return ParseCaptionBytes(v, "/music/track.atr", state);
}

std::string Repeat(const std::string& s, int n) {
  // n counts copies, not bytes: 72 copies of a full-width character are 216 bytes here in UTF-8
  // but 144 once stored in Shift-JIS.
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Pages one second apart, each with one line.
std::string Pages(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "@TIME " + std::to_string(i + 1) + "\nx\n";
  return out;
}

// One row of the table: a file and what parsing it must give. A row that fails needs a reason,
// since the loop below dereferences it whenever line is not 0.
struct Case {
  const char* name;
  std::string file;  // UTF-8, stored as Shift-JIS
  long long line;    // 0 = success expected, else the failing line's number
  std::optional<Msg> reason;
  std::function<void(const CaptionPages&)> check = nullptr;
};

const CaptionPage& Page(const CaptionPages& r, int i) { return r.pages.at(static_cast<size_t>(i)); }
std::string Utf8Line(const CaptionPages& r, int page, int k) {
  return text::Cp932ToUtf8(r.LinesOf(page)[static_cast<size_t>(k)].Text);
}

TEST(ParseCaptions, TableOfCaptionFiles) {
  // With 4 spaces this makes 144 bytes and passes, with 10 spaces 150 and fails: the length is
  // checked before trailing spaces are dropped, as the 140 characters left would fit.
  const std::string s140 = Repeat("x", 140);
  // @TIME opens a page, and @FONT, @POS, @DIFF and text need an open one, so many rows begin with
  // @START and @TIME 1. Limits are tested from both sides, such as font sizes 9 and 10 or 72 and
  // 73.
  const Case cases[] = {
      // What is ignored, and the end of the statements.
      {"only the start line", "@START\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.PageCount(), 0); }},
      {"end right after the start", "@START\n@END\n@TIME\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.PageCount(), 0); }},
      {"lines before the start and its suffix are ignored",
       "@TIME x\ngarbage\n@STARTING here\n@TIME 1\nA\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.PageCount(), 1); }},
      {"no start line", "@TIME 1\nA\n", 1, Msg::CapNoStart},
      {"empty file", "", 1, Msg::CapNoStart},
      {"start not at the beginning of a line", " @START\n@TIME 1\n", 1, Msg::CapNoStart},
      {"end on a last line without a line break", "@START\n@TIME 1\nA\n@END", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.lines.size(), 1u); }},
      {"statement on a last line without a line break", "@START\n@TIME 1\n@POS 5,7", 0,
       std::nullopt, [](const CaptionPages& r) { EXPECT_EQ(Page(r, 0).Y, 7); }},
      {"text after the end is not read", "@START\n@TIME 1\n@END\n@BOGUS\nA\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.lines.size(), 0u); }},
      {"comments", "@START\n@\n@@ note\n@@\n@TIME 1\n@@@\nA\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.lines.size(), 1u); }},
      {"@ followed by spaces is no comment", "@START\n@TIME 1\n@  \n", 3, Msg::CapNotReserved},
      {"unknown keyword", "@START\n@TIME 1\n@WAIT 3\n", 3, Msg::CapNotReserved},
      {"keywords are case-sensitive", "@START\n@time 1\n", 2, Msg::CapNotReserved},
      {"a second start line is no statement", "@START\n@START\n", 2, Msg::CapNotReserved},
      {"keyword letters followed directly by the argument", "@START\n@TIME1.5\n@POS=3,4\n", 0,
       std::nullopt,
       [](const CaptionPages& r) {
         // The keyword ends where its letters end, so no separator is needed: 1.5 s times 90000 is
         // 135000.
         EXPECT_EQ(Page(r, 0).Time, 135000u);
         EXPECT_EQ(Page(r, 0).X, 3);
       }},

      // @TIME
      {"times 0.2 s apart", "@START\n@TIME 1.0\nA\n@TIME 1.2\nB\n", 4, Msg::CapTimeTooClose},
      {"times exactly 0.25 s apart", "@START\n@TIME 1.0\n@TIME 1.25\n@TIME 1.8\n@TIME 2.05\n", 0,
       std::nullopt,
       [](const CaptionPages& r) {
         // The last pair guards the comparison against rounding: 2.05 - 1.8 in double comes out
         // just below 0.25, while in ticks 184500 - 162000 is exactly the 22500 that is allowed.
         ASSERT_EQ(r.PageCount(), 4);
         EXPECT_EQ(Page(r, 1).Time, 112500u);
         EXPECT_EQ(Page(r, 3).Time, 184500u);
       }},
      {"equal times", "@START\n@TIME 3\n@TIME 3\n", 3, Msg::CapTimeTooClose},
      {"times going back", "@START\n@TIME 3\n@TIME 2\n", 3, Msg::CapTimeNotAscending},
      {"no time", "@START\n@TIME\n", 2, Msg::CapNoTime},
      {"only separators after the keyword", "@START\n@TIME = , \t\n", 2, Msg::CapNoTime},
      {"seven hours exactly", "@START\n@TIME 25200\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(Page(r, 0).Time, 2268000000u); }},
      {"beyond seven hours", "@START\n@TIME 25200.00002\n", 2, Msg::CapBadTime},
      {"a huge time", "@START\n@TIME 99999999999999999999999\n", 2, Msg::CapBadTime},
      {"negative time becomes 0, a token without digits reads as 0",
       "@START\n@TIME -4\n@TIME soon\n", 3, Msg::CapTimeTooClose},
      {"adjustment -2.5 then 1 s clamps to 0", "@START\n@ADJUST -2.5\n@TIME 1\nA\n", 0,
       std::nullopt, [](const CaptionPages& r) { EXPECT_EQ(Page(r, 0).Time, 0u); }},
      {"adjustment applies to later times only", "@START\n@TIME 1\n@ADJUST 0.5\n@TIME 2\n", 0,
       std::nullopt,
       [](const CaptionPages& r) {
         // @ADJUST adds to the times read after it: the first page stays at 1 s, the second goes
         // to 2 + 0.5 = 2.5 s. A sum below 0 becomes 0, as the row before shows.
         EXPECT_EQ(Page(r, 0).Time, 90000u);
         EXPECT_EQ(Page(r, 1).Time, 225000u);
       }},
      {"fraction of a tick dropped", "@START\n@TIME 0.00001999\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(Page(r, 0).Time, 1u); }},
      {"501st page", "@START\n" + Pages(501), 1002, Msg::CapTooManyPages},
      {"500 pages", "@START\n" + Pages(500), 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.PageCount(), 500); }},

      // @FONT
      {"font after =", "@START\n@TIME 1\n@FONT=\"IPA Gothic\",24\n", 0, std::nullopt,
       [](const CaptionPages& r) {
         // The name ends at a tab or comma but not at a space, so a quoted name may hold one. For
         // the same reason a space after the keyword becomes part of the name, hides the opening
         // quote and makes the statement fail.
         EXPECT_EQ(Page(r, 0).FontFace, "IPA Gothic");
         EXPECT_EQ(Page(r, 0).FontSize, 24);
       }},
      {"font after a tab", "@START\n@TIME 1\n@FONT\t\"IPA Gothic\"\t24\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(Page(r, 0).FontFace, "IPA Gothic"); }},
      {"font after a space", "@START\n@TIME 1\n@FONT \"IPA Gothic\",24\n", 3,
       Msg::CapFontNameNotQuoted},
      {"font name without quotes", "@START\n@TIME 1\n@FONT=Gothic,24\n", 3,
       Msg::CapFontNameNotQuoted},
      {"font name split at a comma", "@START\n@TIME 1\n@FONT=\"A,B\",24\n", 3,
       Msg::CapFontNameNotQuoted},
      {"a lone double quote", "@START\n@TIME 1\n@FONT=\",24\n", 3, Msg::CapFontNameNotQuoted},
      {"space before the comma belongs to the name", "@START\n@TIME 1\n@FONT=\"A\" ,24\n", 3,
       Msg::CapFontNameNotQuoted},
      {"Japanese font name", "@START\n@TIME 1\n@FONT=\"ＭＳ ゴシック\",20\n", 0, std::nullopt,
       [](const CaptionPages& r) {
         EXPECT_EQ(text::Cp932ToUtf8(Page(r, 0).FontFace), "ＭＳ ゴシック");
       }},
      {"font before any time", "@START\n@FONT=\"A\",20\n", 2, Msg::CapTimeFirst},
      {"no font name", "@START\n@TIME 1\n@FONT\n", 3, Msg::CapNoFontName},
      {"only separators for the font name", "@START\n@TIME 1\n@FONT=,\t\n", 3, Msg::CapNoFontName},
      {"no font size", "@START\n@TIME 1\n@FONT=\"A\"\n", 3, Msg::CapNoFontSize},
      {"font size 9", "@START\n@TIME 1\n@FONT=\"A\",9\n", 3, Msg::CapBadFontSize},
      {"font size 73", "@START\n@TIME 1\n@FONT=\"A\",73\n", 3, Msg::CapBadFontSize},
      {"font sizes 10 and 72", "@START\n@TIME 1\n@FONT=\"A\",10\n@TIME 2\n@FONT=\"A\",72\n", 0,
       std::nullopt, [](const CaptionPages& r) { EXPECT_EQ(Page(r, 1).FontSize, 72); }},
      {"spacing -1", "@START\n@TIME 1\n@FONT=\"A\",20,-1\n", 3, Msg::CapBadLineSpacing},
      {"spacing 73", "@START\n@TIME 1\n@FONT=\"A\",20,73\n", 3, Msg::CapBadLineSpacing},
      {"bold 2", "@START\n@TIME 1\n@FONT=\"A\",20,0,2\n", 3, Msg::CapBadBold},
      {"name stored before a bad size", "@START\n@TIME 1\n@FONT=\"B\",99\n", 3,
       Msg::CapBadFontSize},
      {"size only keeps bold and resets spacing",
       "@START\n@TIME 1\n@FONT=\"A\",20,8,1\n@TIME 2\n@FONT=\"B\",24\n", 0, std::nullopt,
       [](const CaptionPages& r) {
         EXPECT_EQ(Page(r, 0).LineSpacing, 8);
         EXPECT_EQ(Page(r, 0).Bold, 1);
         EXPECT_EQ(Page(r, 1).FontFace, "B");
         EXPECT_EQ(Page(r, 1).FontSize, 24);
         // A @FONT that stops after the size puts the spacing back to 0 but leaves bold as copied
         // from the page before.
         EXPECT_EQ(Page(r, 1).LineSpacing, 0);
         EXPECT_EQ(Page(r, 1).Bold, 1);
       }},
      {"a given spacing resets bold", "@START\n@TIME 1\n@FONT=\"A\",20,0,1\n@FONT=\"A\",20,4\n", 0,
       std::nullopt,
       [](const CaptionPages& r) {
         EXPECT_EQ(Page(r, 0).LineSpacing, 4);
         // Giving the spacing without a bold flag clears bold, unlike the row above, where both
         // are left out.
         EXPECT_EQ(Page(r, 0).Bold, 0);
       }},

      // @POS
      {"position before any time", "@START\n@POS 1,1\n", 2, Msg::CapTimeFirst},
      {"no x", "@START\n@TIME 1\n@POS\n", 3, Msg::CapNoPosX},
      {"x 720", "@START\n@TIME 1\n@POS 720,0\n", 3, Msg::CapBadPosX},
      {"x -1", "@START\n@TIME 1\n@POS -1,0\n", 3, Msg::CapBadPosX},
      {"no y", "@START\n@TIME 1\n@POS 10\n", 3, Msg::CapNoPosY},
      {"y 480", "@START\n@TIME 1\n@POS 0,480\n", 3, Msg::CapBadPosY},
      {"the far corner", "@START\n@TIME 1\n@POS=719 , 479\n", 0, std::nullopt,
       [](const CaptionPages& r) {
         // The highest values a 720 by 480 picture has. Spaces around the comma do not disturb the
         // numbers, though before a comma they count as part of a font name.
         EXPECT_EQ(Page(r, 0).X, 719);
         EXPECT_EQ(Page(r, 0).Y, 479);
       }},

      // @COLOR
      {"colour before the first time, kept across pages",
       "@START\n@COLOR 3\n@TIME 1\nA\n@TIME 2\nB\n@COLOR 2\nC\n", 0, std::nullopt,
       [](const CaptionPages& r) {
         // Colour belongs to the line, not the page: @COLOR sets what later lines get and lasts
         // over page changes. B therefore keeps 3 while C on the same page gets 2.
         EXPECT_EQ(r.LinesOf(0)[0].Color, 3);
         EXPECT_EQ(r.LinesOf(1)[0].Color, 3);
         EXPECT_EQ(r.LinesOf(1)[1].Color, 2);
       }},
      {"no colour", "@START\n@COLOR\n", 2, Msg::CapNoColor},
      {"colour 0", "@START\n@COLOR 0\n", 2, Msg::CapBadColor},
      {"colour 4", "@START\n@COLOR 4\n", 2, Msg::CapBadColor},

      // @DIFF
      {"diff 2 on the second page",
       "@START\n@TIME 1\n@FONT=\"F\",20,3,1\n@POS 50,60\nA\n@TIME 2\n@POS 0,0\n@DIFF 2\n", 0,
       std::nullopt,
       [](const CaptionPages& r) {
         ASSERT_EQ(r.PageCount(), 2);
         const CaptionPage& p = Page(r, 1);
         EXPECT_TRUE(p.Diff);
         // @DIFF takes over the look of the page before, so the position 0,0 given ahead of it
         // gives way to 50,60.
         EXPECT_EQ(p.X, 50);
         EXPECT_EQ(p.Y, 60);
         EXPECT_EQ(p.FontFace, "F");
         EXPECT_EQ(p.FontSize, 20);
         EXPECT_EQ(p.LineSpacing, 3);
         EXPECT_EQ(p.Bold, 1);
         // The line is copied to index 1 instead of being shared, so its new colour 2 leaves the
         // first page's line at 1.
         EXPECT_EQ(p.FirstLine, 1);
         ASSERT_EQ(p.LineCount, 1);
         EXPECT_EQ(r.LinesOf(1)[0].Text, "A");
         EXPECT_EQ(r.LinesOf(1)[0].Color, 2);
         EXPECT_EQ(r.LinesOf(0)[0].Color, 1);
       }},
      {"diff numbers beyond the lines are ignored, lines beyond keep their colour",
       "@START\n@TIME 1\nA\n@COLOR 3\nB\nC\n@TIME 2\n@DIFF 2\n@TIME 3\n@DIFF 1,1,1,7\n", 0,
       std::nullopt,
       [](const CaptionPages& r) {
         ASSERT_EQ(r.PageCount(), 3);
         auto l = r.LinesOf(1);
         // The single number recolours the first line; the other two have none and keep the 3 they
         // were copied with.
         EXPECT_EQ(l[0].Color, 2);
         EXPECT_EQ(l[1].Color, 3);
         EXPECT_EQ(l[2].Color, 3);
         // The fourth number has no line and is not even range-checked, which is why 7 passes here
         // while a 4 for an existing line fails.
         EXPECT_EQ(r.LinesOf(2)[2].Color, 1);
         // Two pages of three lines come before, copies included. Copies count towards the line
         // limit and, unlike typed text, must stay below it: 2500 + 2500 = 5000 is refused and
         // 2499 + 2499 = 4998 is taken, while 5000 text lines parse.
         EXPECT_EQ(Page(r, 2).FirstLine, 6);
       }},
      {"diff before any time", "@START\n@DIFF 1\n", 2, Msg::CapTimeFirst},
      {"diff on the first page", "@START\n@TIME 1\n@DIFF 1\n", 3, Msg::CapDiffOnFirstPage},
      {"diff twice", "@START\n@TIME 1\nA\n@TIME 2\n@DIFF 1\n@DIFF 2\n", 6, Msg::CapDiffTwice},
      {"diff after text", "@START\n@TIME 1\nA\n@TIME 2\nB\n@DIFF 1\n", 6, Msg::CapDiffAfterText},
      {"diff without colours", "@START\n@TIME 1\nA\n@TIME 2\n@DIFF\n", 5, Msg::CapNoColor},
      {"diff colour 4", "@START\n@TIME 1\nA\nB\n@TIME 2\n@DIFF 1,4\n", 6, Msg::CapBadDiffColor},
      {"text on a diff page", "@START\n@TIME 1\nA\n@TIME 2\n@DIFF 1\nB\n", 6,
       Msg::CapTextOnDiffPage},
      {"diff copies reaching 5000 lines",
       "@START\n@TIME 1\n" + Repeat("x\n", 2500) + "@TIME 2\n@DIFF 1\n", 2504,
       Msg::CapTooManyLines},
      {"diff copies staying below 5000 lines",
       "@START\n@TIME 1\n" + Repeat("x\n", 2499) + "@TIME 2\n@DIFF 1\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.lines.size(), 4998u); }},

      // @ADJUST
      {"no adjustment", "@START\n@ADJUST\n", 2, Msg::CapNoAdjust},
      {"adjustment 100.1", "@START\n@ADJUST 100.1\n", 2, Msg::CapBadAdjust},
      {"adjustment -100.0001", "@START\n@ADJUST -100.0001\n", 2, Msg::CapBadAdjust},
      {"adjustment 100.0", "@START\n@ADJUST 100.0\n@TIME 0\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(Page(r, 0).Time, 9000000u); }},

      // Text lines
      {"blank caption line", "@START\n@TIME 1\nA\n\nB\n", 0, std::nullopt,
       [](const CaptionPages& r) {
         // Once a page is open an empty line is text of its own; before the first @TIME it is an
         // error.
         ASSERT_EQ(Page(r, 0).LineCount, 3);
         EXPECT_EQ(r.LinesOf(0)[1].Text, "");
         EXPECT_EQ(r.LinesOf(0)[2].Text, "B");
       }},
      {"text before any time", "@START\n\n@TIME 1\n", 2, Msg::CapNoTimeForText},
      {"trailing spaces removed, tabs kept", "@START\n@TIME 1\n  A \t  \n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.LinesOf(0)[0].Text, "  A \t"); }},
      {"Japanese text", "@START\n@TIME 1\nこんにちは、世界\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(Utf8Line(r, 0, 0), "こんにちは、世界"); }},
      {"72 full-width characters", "@START\n@TIME 1\n" + Repeat("字", 72) + "\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.LinesOf(0)[0].Text.size(), 144u); }},
      {"73 full-width characters", "@START\n@TIME 1\n" + Repeat("字", 73) + "\n", 3,
       Msg::CapLineTooLong},
      {"140 bytes and 4 spaces", "@START\n@TIME 1\n" + s140 + "    \n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.LinesOf(0)[0].Text, std::string(140, 'x')); }},
      {"140 bytes and 10 spaces", "@START\n@TIME 1\n" + s140 + Repeat(" ", 10) + "\n", 3,
       Msg::CapLineTooLong},
      {"5000 lines", "@START\n@TIME 1\n" + Repeat("x\n", 5000), 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.lines.size(), 5000u); }},
      {"5001st line", "@START\n@TIME 1\n" + Repeat("x\n", 5000) + "y\n", 5003,
       Msg::CapTooManyLines},

      // Reading lines
      {"CR LF line breaks", "@START\r\n@TIME 1\r\nA \r\n\r\n@END\r\n", 0, std::nullopt,
       [](const CaptionPages& r) {
         // The CR goes with the line break before trailing spaces are dropped; otherwise the first
         // line would keep its space and the blank one would hold a CR. A CR with no LF after it
         // is ordinary text, as the next row shows.
         ASSERT_EQ(Page(r, 0).LineCount, 2);
         EXPECT_EQ(r.LinesOf(0)[0].Text, "A");
         EXPECT_EQ(r.LinesOf(0)[1].Text, "");
       }},
      {"a lone CR stays in the line", "@START\n@TIME 1\nA\rB\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.LinesOf(0)[0].Text, "A\rB"); }},
      {"a 300-byte comment is two lines, the second a text line",
       "@START\n@TIME 1\n@@" + Repeat("c", 298) + "\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.LinesOf(0)[0].Text, std::string(46, 'c')); }},
      {"a 254-byte line is one line", "@START\n@TIME 1\n@@" + Repeat("c", 252) + "\n@BAD\n", 4,
       Msg::CapNotReserved},
      {"a 255-byte line counts as two", "@START\n@TIME 1\n@@" + Repeat("c", 253) + "\n@BAD\n", 5,
       Msg::CapNotReserved},
      {"a long line before the start counts in pieces",
       Repeat("p", 600) + "\n@START\n@TIME 1\n@BAD\n", 6, Msg::CapNotReserved},
      {"a Ctrl-Z after the last line break ends the file", "@START\r\n@TIME 1\r\nA\r\n\x1A", 0,
       std::nullopt, [](const CaptionPages& r) { EXPECT_EQ(r.lines.size(), 1u); }},
      {"nothing after a Ctrl-Z is read", "@START\n@TIME 1\nA\n\x1A@BAD\nB\n", 0, std::nullopt,
       [](const CaptionPages& r) { EXPECT_EQ(r.lines.size(), 1u); }},
      {"a Ctrl-Z inside a line ends it and the file", "@START\n@TIME 1\nAB\x1A\n@BAD\n", 0,
       std::nullopt,
       [](const CaptionPages& r) {
         // Ctrl-Z ends the file where it stands, but what came before it on the line still counts,
         // so AB is stored and @BAD goes unread. Right after a line break it adds no empty line.
         ASSERT_EQ(r.lines.size(), 1u);
         EXPECT_EQ(r.lines[0].Text, "AB");
       }},
      {"a Ctrl-Z before the start line", "\x1A@START\n@TIME 1\n", 1, Msg::CapNoStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptionState state;
    int result = Parse(Sjis(c.file), state);
    if (c.line == 0) {
      EXPECT_EQ(result, kCaptionsOk) << state.error.Reason << " at " << state.error.LineNumber;
    } else {
      EXPECT_EQ(result, kCaptionsFailed);
      EXPECT_EQ(state.error.LineNumber, c.line);
      EXPECT_EQ(state.error.Reason, text::Text(*c.reason, text::Language::Japanese));
      EXPECT_EQ(state.error.Path, "/music/track.atr");
    }
    if (c.check) c.check(state.result);
  }
}

TEST(ParseCaptions, FirstPageDefaultsAndCopiesToLaterPages) {
  CaptionState state;
  // Page 1 takes the defaults, page 2 changes the position, and page 3 sets nothing, so it shows
  // what was copied from page 2.
  ASSERT_EQ(Parse("@START\n@TIME 1\nA\n@TIME 2\n@POS 1,2\nB\n@TIME 3\n", state), kCaptionsOk);
  const CaptionPages& r = state.result;
  ASSERT_EQ(r.PageCount(), 3);
  EXPECT_EQ(text::Cp932ToUtf8(r.pages[0].FontFace), "ＭＳ 明朝");
  EXPECT_EQ(r.pages[0].FontSize, 32);
  EXPECT_EQ(r.pages[0].LineSpacing, 0);
  EXPECT_EQ(r.pages[0].Bold, 0);
  EXPECT_EQ(r.pages[0].X, 40);
  EXPECT_EQ(r.pages[0].Y, 30);
  EXPECT_EQ(r.pages[2].X, 1);
  EXPECT_EQ(r.pages[2].Y, 2);
  // A page without text still points at the next free line: A and B fill 0 and 1.
  EXPECT_EQ(r.pages[2].FirstLine, 2);
  EXPECT_EQ(r.pages[2].LineCount, 0);
  EXPECT_EQ(r.NextPage, 0);
}

TEST(ParseCaptions, EachCallStartsFromScratch) {
  CaptionState state;
  // @X fails the parse after a colour, an adjustment and a page have taken effect, so there is
  // something of each that could spoil the next call.
  ASSERT_EQ(Parse("@START\n@COLOR 3\n@ADJUST 5\n@TIME 1\nA\n@X\n", state), kCaptionsFailed);
  // Stored pages remain after a failure.
  EXPECT_EQ(state.result.PageCount(), 1);
  // Set by hand, so that the 0 expected after the next parse must come from the parser.
  state.result.NextPage = 1;
  ASSERT_EQ(Parse("@START\n@TIME 1\nA\n", state), kCaptionsOk);
  EXPECT_TRUE(state.error.Reason.empty());
  EXPECT_EQ(state.result.NextPage, 0);
  ASSERT_EQ(state.result.PageCount(), 1);
  // With the 5 s adjustment left over this would be 6 s, 540000 ticks, and the colour below would
  // be 3.
  EXPECT_EQ(state.result.pages[0].Time, 90000u);
  EXPECT_EQ(state.result.lines[0].Color, 1);
}

TEST(ParseCaptions, CurrentFontFollowsTheLastPageAcrossCalls) {
  CaptionState state;
  EXPECT_EQ(text::Cp932ToUtf8(state.CurrentFontFace), "ＭＳ 明朝");
  EXPECT_EQ(state.CurrentFontSize, 32);
  ASSERT_EQ(Parse("@START\n@TIME 1\n@TIME 2\n@FONT=\"G\",20\n", state), kCaptionsOk);
  EXPECT_EQ(state.CurrentFontFace, "G");
  EXPECT_EQ(state.CurrentFontSize, 20);
  // A file without pages has no last page to take a font from, so G and 20 stay.
  ASSERT_EQ(Parse("@START\n", state), kCaptionsOk);
  EXPECT_EQ(state.CurrentFontFace, "G");
  EXPECT_EQ(state.CurrentFontSize, 20);
}

TEST(ParseCaptions, LongFontNameIsCutAtACharacterBoundary) {
  CaptionState state;
  // Both lines are 211 bytes in the file, below the 254 at which a line is cut, so what gets
  // shortened is the name alone.
  ASSERT_EQ(Parse(Sjis("@START\n@TIME 1\n@FONT=\"" + Repeat("明", 100) + "\",20\n"), state),
            kCaptionsOk);
  // The name holds up to 127 bytes: 63 characters of 2 bytes make 126, and the 64th would be
  // split. Single-byte letters fill all 127.
  EXPECT_EQ(text::Cp932ToUtf8(state.result.pages[0].FontFace), Repeat("明", 63));
  ASSERT_EQ(Parse("@START\n@TIME 1\n@FONT=\"" + Repeat("a", 200) + "\",20\n", state), kCaptionsOk);
  EXPECT_EQ(state.result.pages[0].FontFace, std::string(127, 'a'));
}

TEST(ParseCaptions, ErrorLineCopyKeepsEightyBytesWithoutSplittingACharacter) {
  // A line that reaches 80 bytes gets the … mark even when nothing follows: 1 + 78 = 79 bytes come
  // back as they are, while 1 + 79 = 80 come back whole and marked.
  struct Copy {
    std::string line;  // UTF-8
    std::string copy;  // UTF-8
  } cases[] = {
      {"@" + Repeat("a", 78), "@" + Repeat("a", 78)},
      {"@" + Repeat("a", 79), "@" + Repeat("a", 79) + "…"},
      {"@" + Repeat("a", 120), "@" + Repeat("a", 79) + "…"},
      // The double-byte character at bytes 79 and 80 is copied whole: 81 bytes.
      {"@" + Repeat("a", 78) + "字" + Repeat("b", 9), "@" + Repeat("a", 78) + "字…"},
      {"@" + Repeat("a", 77) + "字" + Repeat("b", 9), "@" + Repeat("a", 77) + "字…"},
  };
  for (const Copy& c : cases) {
    CaptionState state;
    // The letters after @ match no keyword, and that failure is what produces a line copy to look
    // at.
    ASSERT_EQ(Parse(Sjis("@START\n" + c.line + "\n"), state), kCaptionsFailed);
    EXPECT_EQ(text::Cp932ToUtf8(state.error.LineCopy), c.copy) << c.line;
  }
}

// Without a "@START" line the report names line 1 and shows that line as it was read.
TEST(ParseCaptions, MissingStartShowsTheFirstLine) {
  // The line break is not part of the copy, and the cut at 80 bytes holds here too: 2 + 78 bytes,
  // then the mark. An empty file and an empty first line both give an empty copy.
  const struct {
    std::string file;  // UTF-8
    std::string copy;  // UTF-8
  } cases[] = {
      {"@TIME 1\nA\n", "@TIME 1"},
      {"Lyrics of a plain text file\r\nsecond line\n", "Lyrics of a plain text file"},
      {"字" + Repeat("a", 90) + "\n", "字" + Repeat("a", 78) + "…"},
      {"", ""},
      {"\nsecond line\n", ""},
  };
  for (const auto& c : cases) {
    CaptionState state;
    ASSERT_EQ(Parse(Sjis(c.file), state), kCaptionsFailed) << c.file;
    EXPECT_EQ(state.error.LineNumber, 1);
    EXPECT_EQ(state.error.ReasonId, Msg::CapNoStart);
    EXPECT_EQ(text::Cp932ToUtf8(state.error.LineCopy), c.copy) << c.file;
  }
}

TEST(ParseCaptions, ErrorMessageCarriesTheFourValues) {
  CaptionState state;
  ASSERT_EQ(Parse(Sjis("@START\n@TIME 1\n@POS 800,2\n"), state), kCaptionsFailed);
  // Path, line number, copied line and reason fill the text in this order.
  EXPECT_EQ(CaptionErrorMessage(state.error, text::Language::Japanese),
            "字幕ファイルの記述が正しくありません.\n\nファイル名：\n\"/music/track.atr\"\n\n"
            "行番号＝3：\n\"@POS 800,2\"\n位置情報（Ｘ）が正しくありません（有効値＝0～719）.");
}

TEST(CaptionFilePath, ReplacesOrAppendsTheExtension) {
  EXPECT_EQ(CaptionFilePath("/m/song.wav"), "/m/song.atr");
  // An extension in capitals is replaced too, but the new one is lower case; finding other
  // spellings on disk is left to FindCaptionFile.
  EXPECT_EQ(CaptionFilePath("/m/song.WAV"), "/m/song.atr");
  EXPECT_EQ(CaptionFilePath("/m/a.b.wav"), "/m/a.b.atr");
  EXPECT_EQ(CaptionFilePath("/m/song"), "/m/song.atr");
  // A dot in a folder name is no extension: cutting there would lose the file name.
  EXPECT_EQ(CaptionFilePath("/m.d/song"), "/m.d/song.atr");
}

class CaptionFiles : public ::testing::Test {
 protected:
  // A null captions leaves the track without a caption file. An empty string is different: it
  // creates an empty file, which fails for want of @START.
  std::string Track(const std::string& name, const std::string* captions) {
    std::string path = dir_ / name + ".wav";
    testing::WriteText(path, "");
    if (captions) testing::WriteText(dir_ / name + ".atr", *captions);
    return path;
  }
  testing::TempDir dir_;
  Context ctx_;
  CaptionState state_;
};

TEST_F(CaptionFiles, ParsesTheFileBesideTheTrackOnlyWhenSubtitlesAreOn) {
  const std::string captions = "@START\n@TIME 1\nA\n";
  const std::string track = Track("t1", &captions);
  ASSERT_EQ(ParseCaptions(ctx_.io, ctx_.authoring, track, state_), kCaptionsOk);
  EXPECT_EQ(state_.result.PageCount(), 1);

  // The file is still there, so the switch alone empties the result, and the page of the call
  // before is dropped.
  ctx_.authoring.CaptionMode = 0;
  ASSERT_EQ(ParseCaptions(ctx_.io, ctx_.authoring, track, state_), kCaptionsOk);
  EXPECT_EQ(state_.result.PageCount(), 0);

  ctx_.authoring.CaptionMode = 1;
  // Captions are back on here, so it is SmpEnable that keeps the result empty.
  ctx_.authoring.SmpEnable = 1;
  ASSERT_EQ(ParseCaptions(ctx_.io, ctx_.authoring, track, state_), kCaptionsOk);
  EXPECT_EQ(state_.result.PageCount(), 0);
}

// Caption files named as on a system whose names ignore case: only the extension's case
// folds, the exact name wins, and of several spellings the first in byte order.
TEST_F(CaptionFiles, FindsTheCaptionFileWithItsExtensionInAnyCase) {
  struct Case {
    const char* track;
    std::vector<std::string> files;  // beside the track; a name ending in "/" is a folder
    const char* found;               // "" = none: the exact name, which does not exist
  } cases[] = {
      {"SONG.wav", {"SONG.ATR"}, "SONG.ATR"},
      {"song.wav", {"song.Atr"}, "song.Atr"},
      {"song", {"song.ATR"}, "song.ATR"},
      {".song.wav", {".song.aTr"}, ".song.aTr"},
      {"song.wav", {"song.ATR", "song.atr", "song.Atr"}, "song.atr"},
      {"song.wav", {"song.atR", "song.Atr", "song.ATR"}, "song.ATR"},
      {"song.wav", {"song.atR", "song.Atr"}, "song.Atr"},
      {"Song.wav", {"SONG.ATR", "song.atr", "SONG.atr"}, ""},
      {"song.wav", {"song.ATR/", "song.AT", "song.ATR.bak", "xsong.ATR"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    // Each row gets its own folder, as files left by one row could be found by the next.
    testing::TempDir dir;
    const std::string track = dir / c.track;
    testing::WriteText(track, "");
    for (const std::string& f : c.files) {
      if (f.back() == '/')
        std::filesystem::create_directory(dir / f);
      else
        testing::WriteText(dir / f, "");
    }
    // Capitals sort before small letters, so ATR comes before Atr and atR. The stem must match
    // exactly: SONG.ATR does not serve Song.wav. The rows with several spellings need a file
    // system that tells case apart.
    EXPECT_EQ(FindCaptionFile(track), *c.found ? dir / c.found : CaptionFilePath(track));
  }
}

TEST_F(CaptionFiles, ReadsAnUpperCaseCaptionFileUpToItsCtrlZ) {
  const std::string track = dir_ / "SONG.wav";
  testing::WriteText(track, "");
  testing::WriteText(dir_ / "SONG.ATR", "@START\r\n@TIME 1\r\nA\r\n@TIME 2\r\nB\r\n\x1A");
  ASSERT_EQ(ParseCaptions(ctx_.io, ctx_.authoring, track, state_), kCaptionsOk)
      << state_.error.Reason;
  ASSERT_EQ(state_.result.PageCount(), 2);
  EXPECT_EQ(state_.result.lines.size(), 2u);

  // An error names the file that was read.
  testing::WriteText(dir_ / "SONG.ATR", "@START\r\n@TIME 1\r\n@BAD\r\n\x1A");
  ASSERT_EQ(ParseCaptions(ctx_.io, ctx_.authoring, track, state_), kCaptionsFailed);
  // CaptionFilePath would give SONG.atr, a name not on disk, so the path has to come from the
  // search.
  EXPECT_EQ(state_.error.Path, dir_ / "SONG.ATR");
  EXPECT_EQ(state_.error.LineNumber, 3);
}

TEST_F(CaptionFiles, MissingFileMeansNoSubtitles) {
  // A track without a caption file parses to no pages, while a file that exists but cannot be read
  // fails, as the next test shows.
  ASSERT_EQ(ParseCaptions(ctx_.io, ctx_.authoring, Track("none", nullptr), state_), kCaptionsOk);
  EXPECT_EQ(state_.result.PageCount(), 0);
}

TEST_F(CaptionFiles, ReadErrorFailsTheTrackInsteadOfEndingTheFile) {
  const std::string captions = "@START\n@TIME 1\nA\n";
  const std::string track = Track("t1", &captions);
  // Taking this fault for the end of the file would report a missing @START and hide the read
  // error.
  ctx_.io.InjectFault(platform::IoOp::Read, 1);
  ASSERT_EQ(ParseCaptions(ctx_.io, ctx_.authoring, track, state_), kCaptionsFailed);
  EXPECT_EQ(state_.error.Path, dir_ / "t1.atr");
  EXPECT_EQ(state_.error.LineNumber, 1);
  EXPECT_EQ(state_.error.Reason, text::BuildResultMessage(11, text::Language::Japanese));
  // The file is closed once even though reading it failed.
  EXPECT_EQ(ctx_.io.Calls(platform::IoOp::Close), 1);
}

// The reader takes at most kMaxCaptionFileBytes: a file of exactly that size (most of it
// before the start line) parses, one byte more (also after a Ctrl-Z at the bound's
// byte) is refused as too much caption data, and a 1 GiB sparse file is refused at once
// instead of being read through.
TEST_F(CaptionFiles, AFileLargerThanTheBoundIsRefusedWithoutReadingItThrough) {
  const std::string tail = "@START\r\n@TIME 1\r\nA\r\n";
  // Builds a file of exactly size bytes: filler lines, then the valid captions in tail, then end.
  // The filler takes up what the other two leave.
  auto sized = [&](uint64_t size, const std::string& end) {
    std::string bytes(static_cast<size_t>(size) - tail.size() - end.size(), 'x');
    // Breaks at 100, 201, 302 and so on make lines of 100 bytes, which stay below the 254-byte
    // cut.
    for (size_t i = 100; i < bytes.size(); i += 101) bytes[i] = '\n';
    // @START counts only at the beginning of a line, so the filler has to end with a break.
    bytes.back() = '\n';
    return bytes + tail + end;
  };
  const struct {
    const char* name;
    std::string bytes;
    bool parses;
  } cases[] = {
      {"exactly the bound", sized(kMaxCaptionFileBytes, ""), true},
      {"the bound and a Ctrl-Z", sized(kMaxCaptionFileBytes + 1, "\x1A"), true},
      {"one byte past the bound", sized(kMaxCaptionFileBytes + 1, ""), false},
  };
  // The bound is on the text: in the second case the extra byte is the Ctrl-Z that ends it, so the
  // file parses. In the third it is filler, which pushes the last line break over the bound.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string track = Track("big", &c.bytes);
    const int r = ParseCaptions(ctx_.io, ctx_.authoring, track, state_);
    if (c.parses) {
      EXPECT_EQ(r, kCaptionsOk) << state_.error.Reason;
      EXPECT_EQ(state_.result.PageCount(), 1);
    } else {
      EXPECT_EQ(r, kCaptionsFailed);
      EXPECT_EQ(state_.error.Path, dir_ / "big.atr");
      EXPECT_EQ(state_.error.Reason, text::Text(Msg::CapTooManyLines, text::Language::Japanese));
    }
  }

  // Zero bytes where the start line is looked for.
  const std::string huge = Track("huge", nullptr);
  testing::WriteText(dir_ / "huge.atr", "");
  std::filesystem::resize_file(dir_ / "huge.atr", uint64_t{1} << 30);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ParseCaptions(ctx_.io, ctx_.authoring, huge, state_), kCaptionsFailed);
  EXPECT_EQ(state_.error.Reason, text::Text(Msg::CapTooManyLines, text::Language::Japanese));
  // The reason is the same as for a file one byte too long, so the elapsed time is what shows that
  // the rest was not read.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(CaptionFiles, CheckAllCaptionsStopsAtTheFirstBadFile) {
  const std::string good = "@START\n@TIME 1\nA\n";
  const std::string bad = "@START\n@TIME 1\n@COLOR 9\n";
  // b has no caption file and must not stop the check on its way to c.
  ctx_.project.SRC_SrcFName = {Track("a", &good), Track("b", nullptr), Track("c", &bad)};
  ctx_.build.titles.DC_TitleNum = 2;
  // The titles split the tracks into a and b, then c, so reaching c means going on to the second
  // title with the track count carried over.
  ctx_.build.titles.DC_ListNum[0] = 2;
  ctx_.build.titles.DC_ListNum[1] = 1;
  std::string message;
  EXPECT_EQ(
      CheckAllCaptions(ctx_.io, ctx_.authoring, ctx_.project, ctx_.build.titles,
                       ctx_.build.cursor.TrackIndex, state_, text::Language::Japanese, message),
      30);
  EXPECT_EQ(message, CaptionErrorMessage(state_.error, text::Language::Japanese));
  EXPECT_EQ(state_.error.Path, dir_ / "c.atr");
  EXPECT_EQ(state_.error.LineNumber, 3);
  // The cursor is left on the failing track, counted from 0 across the titles.
  EXPECT_EQ(ctx_.build.cursor.TrackIndex, 2);

  testing::WriteText(dir_ / "c.atr", good);
  message.clear();
  EXPECT_EQ(
      CheckAllCaptions(ctx_.io, ctx_.authoring, ctx_.project, ctx_.build.titles,
                       ctx_.build.cursor.TrackIndex, state_, text::Language::Japanese, message),
      0);
  EXPECT_EQ(message, "");
  // After a run without errors the cursor is back at 0 instead of staying on the last track.
  EXPECT_EQ(ctx_.build.cursor.TrackIndex, 0);
}

}  // namespace
}  // namespace brisalto::subtitle
