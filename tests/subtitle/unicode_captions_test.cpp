// Caption files in UTF-8 whose text Shift-JIS cannot hold: the statements as ever, text
// lines kept as UTF-8 and measured in columns, and pages drawn in any script the
// installed fonts cover.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text_canvas.h"
#include "subtitle/captions.h"
#include "subtitle/subpicture.h"
#include "text/messages.h"
#include "text/utf8.h"

namespace brisalto::subtitle {
namespace {

using text::Msg;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

int ParseUnicode(const std::string& utf8, CaptionState& state) {
  return ParseUnicodeCaptionBytes(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()),
      "/music/song.atr", state);
}

TEST(UnicodeCaptions, LimitsCountColumnsAndLinesAreReadWhole) {
  const std::string head = "@START\n@TIME 1\n";
  struct Case {
    const char* name;
    std::string file;
    long long line;  // 0: parses
    std::optional<Msg> reason = std::nullopt;
    std::string copy = "";  // the error report's line copy
  } cases[] = {
      {"144 ascii columns", head + std::string(144, 'a') + "\n", 0},
      {"145 ascii columns", head + std::string(145, 'a') + "\n", 3, Msg::CapLineTooLong},
      {"144 accented letters, 288 bytes in one line", head + Repeat("é", 144) + "\n@TIME 2\n", 0},
      {"72 Hangul syllables", head + Repeat("한", 72) + "\n", 0},
      {"73 Hangul syllables", head + Repeat("한", 73) + "\n", 3, Msg::CapLineTooLong},
      {"combining marks take no column", head + Repeat("e\xCC\x81", 144) + "\n", 0},
      {"trailing spaces count", head + std::string(140, 'a') + "     \n", 3, Msg::CapLineTooLong},
      // 280 bytes: a Shift-JIS file would read two pieces; here the next line is line 4.
      {"no pieces of long lines", head + Repeat("ё", 140) + "\n@BAD\n", 4, Msg::CapNotReserved,
       "@BAD"},
      {"error copy of 80 columns", head + "@X" + Repeat("ж", 90) + "\n", 3, Msg::CapNotReserved,
       "@X" + Repeat("ж", 78) + "…"},
      {"wide characters in the copy", head + "@" + Repeat("한", 45) + "\n", 3, Msg::CapNotReserved,
       "@" + Repeat("한", 40) + "…"},
      {"missing start shows line 1", "Paroles de la chanson é\r\nsecond\n", 1, Msg::CapNoStart,
       "Paroles de la chanson é"},
      {"CR LF and a Ctrl-Z", "@START\r\n@TIME 1\r\nÅse\r\n\x1A@BAD\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptionState state;
    const int result = ParseUnicode(c.file, state);
    EXPECT_TRUE(state.result.Utf8);
    if (c.line == 0) {
      EXPECT_EQ(result, kCaptionsOk) << state.error.Reason << " at " << state.error.LineNumber;
      continue;
    }
    ASSERT_EQ(result, kCaptionsFailed);
    EXPECT_EQ(state.error.LineNumber, c.line);
    EXPECT_EQ(state.error.ReasonId, *c.reason);
    EXPECT_TRUE(state.error.Utf8);
    if (!c.copy.empty()) {
      EXPECT_EQ(state.error.LineCopy, c.copy);
    }
  }
}

TEST(UnicodeCaptions, FacesAndTextStayUtf8) {
  CaptionState state;
  ASSERT_EQ(ParseUnicode("@START\n@TIME 1\n@FONT=\"Noto Sans ñ\", 30\nÅse  \n@TIME 2\n@DIFF 2\n"
                         "@TIME 3\n@FONT=\"" +
                             Repeat("ñ", 100) + "\", 20\n",
                         state),
            kCaptionsOk);
  ASSERT_EQ(state.result.PageCount(), 3);
  EXPECT_EQ(state.result.pages[0].FontFace, "Noto Sans ñ");
  EXPECT_EQ(state.result.pages[2].FontFace, Repeat("ñ", 63));  // 126 of the 127 bytes
  ASSERT_EQ(state.result.lines.size(), 2u);
  EXPECT_EQ(state.result.lines[0].Text, "Åse");
  EXPECT_EQ(state.result.lines[1].Color, 2);
  EXPECT_EQ(state.result.lines[1].SourceLine, 4);  // a copy names the line it came from
}

// Six languages on one page, a line each: every line is drawn in its own band of rows,
// from the page's X, and every character has a glyph from some installed font.
TEST(UnicodeCaptions, EveryLanguageIsDrawnOnItsLine) {
  platform::TextCanvas canvas;
  if (!canvas.Ready()) GTEST_SKIP() << "no fonts";
  const std::vector<std::string> lines = {
      "Café au lait, déjà vu",   "Grüße aus Köln, Straße", "Zażółć gęślą jaźń",
      "Съешь же ещё этих булок", "Ξεσκεπάζω την ψυχή",     "다람쥐 헌 쳇바퀴에 타고파",
  };
  std::string file = "@START\n@TIME 1\n@FONT=\"DejaVu Sans\", 32, 8\n@POS 40, 60\n";
  for (const std::string& l : lines) file += l + "\n";
  CaptionState state;
  ASSERT_EQ(ParseUnicode(file, state), kCaptionsOk);
  ASSERT_EQ(CheckCaptionGlyphs(canvas, state), kCaptionsOk) << state.error.Reason;
  RenderPage(canvas, state.result, 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    for (char32_t c : text::Utf8ToUtf32(lines[i])) EXPECT_TRUE(canvas.CanDraw(c));
    const int top = 60 + static_cast<int>(i) * 40;
    int pixels = 0, left = 720, right = -1;
    for (int y = top; y < top + 40; ++y) {
      for (int x = 0; x < 720; ++x) {
        const platform::Rgb p = canvas.PixelAt(x, y);
        if (PixelCode(p.b, p.g, p.r) != 1) continue;
        ++pixels;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    EXPECT_GT(pixels, 400);
    EXPECT_GE(left, 40);
    EXPECT_LE(left, 48);
    EXPECT_GT(right, 280);  // the line's width, not a few boxes
  }
  // Nothing drawn above the first line or below the last.
  for (int y : {0, 50, 60 + 6 * 40 + 4, 479})
    for (int x = 0; x < 720; ++x) ASSERT_EQ(canvas.PixelAt(x, y).r, 0) << x << "," << y;
}

}  // namespace
}  // namespace brisalto::subtitle
