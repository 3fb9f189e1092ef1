// Timed lyrics (.lrc, .srt) beside a track as its caption pages.
#include "subtitle/lyrics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/context.h"
#include "support/test_support.h"
#include "text/messages.h"

namespace brisalto::subtitle {
namespace {

using text::Msg;

// A page as the table states it: its time in milliseconds and its lines ("text" or
// "sung|unsung" for a karaoke line).
struct WantPage {
  int ms;
  // An empty list stands for a page that clears the screen, as in {3000, {}}.
  std::vector<std::string> lines;
};

// Puts the byte order mark first, then two bytes for each code unit. Surrogates are not checked,
// so a lone one such as 0xD800 reaches the parser as it is.
std::string Utf16(const std::u16string& s, bool big) {
  std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : s) {
    // U+041F splits into hi 0x04 and lo 0x1F; little-endian output is then 1F 04, big-endian 04
    // 1F.
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    // The braces matter: they build a string of these two bytes, and a zero byte is kept. In
    // parentheses the same arguments would mean a count and a fill character.
    out += big ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

// An n of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Brings the parser's pages into the form of the tables, so that Show can print both sides alike.
std::vector<WantPage> Got(const CaptionPages& r) {
  std::vector<WantPage> out;
  for (int p = 0; p < r.PageCount(); ++p) {
    // Time counts 90 to the millisecond, so 135000 becomes 1500. The division drops any part of a
    // millisecond.
    WantPage w{static_cast<int>(r.pages[static_cast<size_t>(p)].Time / 90), {}};
    // Sung is a byte offset into Text, not a count of characters: 3 turns "Hello world" into
    // "Hel|lo world". At 0 no bar is put in, so a karaoke line with nothing sung yet looks like a
    // plain one.
    for (const CaptionLine& l : r.LinesOf(p))
      w.lines.push_back(l.Sung ? l.Text.substr(0, l.Sung) + "|" + l.Text.substr(l.Sung) : l.Text);
    out.push_back(w);
  }
  return out;
}

// One row of text per page, such as "1000: [lead] [harmony]"; a clearing page is just "3000:".
// Comparing these strings makes a failure print both whole tables.
std::string Show(const std::vector<WantPage>& pages) {
  std::string s;
  for (const WantPage& p : pages) {
    s += std::to_string(p.ms) + ":";
    for (const std::string& l : p.lines) s += " [" + l + "]";
    s += "\n";
  }
  return s;
}

// A line of 0 means that the bytes must parse and pages is compared. Any other value is the
// 1-based line that must be refused, and pages is then ignored.
struct Case {
  const char* name;
  LyricsFormat format;
  std::string bytes;
  std::vector<WantPage> pages;  // when it parses
  long long line = 0;           // else the failing line
  // Must be set whenever line is not 0, because the test dereferences it there without a check.
  std::optional<Msg> reason = std::nullopt;
};

TEST(Lyrics, LrcAndSrtTables) {
  const auto lrc = LyricsFormat::Lrc;
  const auto srt = LyricsFormat::Srt;
  // Some sums behind the rows: an offset of +500 moves 2000 to 1500, and -250 moves 200 to 450. A
  // page at 1100 after one at 1000 is put off to 1250. An SRT end at 2000 gets no page of its own
  // when the next cue starts at 2100.
  const Case cases[] = {
      {"lrc lines, metadata ignored",
       lrc,
       "[ti:Song]\n[ar:Someone]\n[00:01.50]First line\n[00:04.00]Second line\nno stamp here\n",
       {{1500, {"First line"}}, {4000, {"Second line"}}}},
      {"several stamps on one line, out of order",
       lrc,
       "[00:10.00][00:02.00]Chorus\n[00:05.00]Verse\n",
       {{2000, {"Chorus"}}, {5000, {"Verse"}}, {10000, {"Chorus"}}}},
      {"fractions of one to three digits and mm:ss",
       lrc,
       "[00:01.5]a\n[00:02.25]b\n[00:03.125]c\n[00:04]d\n[01:00:50]e\n",
       {{1500, {"a"}}, {2250, {"b"}}, {3125, {"c"}}, {4000, {"d"}}, {60500, {"e"}}}},
      {"a positive offset shows the lyrics earlier",
       lrc,
       "[offset:+500]\n[00:02.00]a\n",
       {{1500, {"a"}}}},
      {"a negative offset shows them later",
       lrc,
       "[00:00.20]a\n[00:02.00]b\n[offset:-250]\n",
       {{450, {"a"}}, {2250, {"b"}}}},
      {"a stamp without text clears the page",
       lrc,
       "[00:01.00]a\n[00:03.00]\n",
       {{1000, {"a"}}, {3000, {}}}},
      {"two lines at one time share a page",
       lrc,
       "[00:01.00]lead\n[00:01.00]harmony\n",
       {{1000, {"lead", "harmony"}}}},
      {"pages closer than 0.25 s wait",
       lrc,
       "[00:01.00]a\n[00:01.10]b\n",
       {{1000, {"a"}}, {1250, {"b"}}}},
      {"CR LF and a BOM",
       lrc,
       "\xEF\xBB\xBF[00:01.00]Åse\r\n[00:02.00]b\r\n",
       {{1000, {"Åse"}}, {2000, {"b"}}}},
      {"UTF-16 LE", lrc, Utf16(u"[00:01.00]Привет\n", false), {{1000, {"Привет"}}}},
      {"UTF-16 BE", lrc, Utf16(u"[00:01.00]안녕\n", true), {{1000, {"안녕"}}}},
      {"UTF-16 of an odd length, with a lone surrogate",
       lrc,
       Utf16(u"[00:01.00]a\xD800"
             u"b\n",
             false) +
           "\n",
       {{1000, {"a\uFFFDb"}}}},
      {"Shift-JIS", lrc, "[00:01.00]\x89\xCC\x8E\x8C\n", {{1000, {"歌詞"}}}},
      {"word stamps colour the words sung",
       lrc,
       "[00:01.00]<00:01.00>Hel<00:01.50>lo <00:02.00>world\n",
       {{1000, {"Hel|lo world"}}, {1500, {"Hello |world"}}, {2000, {"Hello world|"}}}},
      {"word stamps after the line's own time",
       lrc,
       "[00:01.00]Hi <00:02.00>there\n",
       {{1000, {"Hi there"}}, {2000, {"Hi there|"}}}},
      {"a malformed stamp", lrc, "[00:01.00]a\n[00:1x.00]b\n", {}, 2, Msg::LyrBadStamp},
      {"seconds past 59", lrc, "[00:61.00]a\n", {}, 1, Msg::LyrBadStamp},
      {"an unclosed stamp", lrc, "[00:01.00]a\n[00:02.00b\n", {}, 2, Msg::LyrBadStamp},
      {"a broken word stamp", lrc, "[00:01.00]a <0:x>b\n", {}, 1, Msg::LyrBadStamp},
      {"a bad offset", lrc, "[offset:soon]\n", {}, 1, Msg::LyrBadStamp},
      // 200 line stamps times 200 word stamps: far more pages than a track can hold,
      // refused at the line before they are made.
      {"stamps on stamps",
       lrc,
       "[00:01.00]a\n" + Repeat("[00:02.00]", 200) + Repeat("<00:03.00>w", 200) + "\n",
       {},
       2,
       Msg::CapTooManyPages},

      {"srt cues: an end time clears the page",
       srt,
       "1\n00:00:01,000 --> 00:00:03,500\nFirst\ntwo lines\n\n2\n00:00:05,000 --> "
       "00:00:06,000\n<i>Second</i>\n",
       {{1000, {"First", "two lines"}}, {3500, {}}, {5000, {"Second"}}, {6000, {}}}},
      {"srt: a cue right after the end takes over",
       srt,
       "1\r\n00:00:01,000 --> 00:00:02,000\r\na\r\n\r\n2\r\n00:00:02,100 --> 00:00:03,000\r\nb\r\n",
       {{1000, {"a"}}, {2100, {"b"}}, {3000, {}}}},
      {"srt: an overlapping cue is not cut by the earlier end",
       srt,
       "1\n00:00:01,000 --> 00:00:04,000\na\n\n2\n00:00:02,000 --> 00:00:05,000\nb\n",
       {{1000, {"a"}}, {2000, {"b"}}, {5000, {}}}},
      {"srt: two cues at one time share a page",
       srt,
       "1\n00:00:01,000 --> 00:00:02,000\na\n\n2\n00:00:01,000 --> 00:00:02,000\nb\n",
       {{1000, {"a", "b"}}, {2000, {}}}},
      {"srt with a BOM, dots and position hints",
       srt,
       "\xEF\xBB\xBF"
       "1\n00:00:01.000 --> 00:00:02.000 X1:10 X2:20\n{\\an8}top\n",
       {{1000, {"top"}}, {2000, {}}}},
      {"srt: a malformed time line",
       srt,
       "1\n00:00:01,000 -> 00:00:02,000\na\n",
       {},
       2,
       Msg::LyrBadCueTime},
      {"srt: an end before the start",
       srt,
       "1\n00:00:05,000 --> 00:00:02,000\na\n",
       {},
       2,
       Msg::LyrBadCueTime},
      {"srt: minutes past 59",
       srt,
       "\n\n7\n00:61:01,000 --> 00:62:02,000\na\n",
       {},
       4,
       Msg::LyrBadCueTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each row, so that no pages or error carry over from the row before.
    CaptionState state;
    // The SRT rows pass the same .lrc path, so the format argument has to decide how the bytes are
    // read. The path itself is only looked for again in the error.
    const int result = ParseLyrics(c.bytes, c.format, LyricsLayout{}, "/music/song.lrc", state);
    if (c.line == 0) {
      // A failed ASSERT leaves the whole test, so the rows after it are not run; a failed EXPECT
      // lets the loop go on.
      ASSERT_EQ(result, kCaptionsOk) << state.error.Reason << " at " << state.error.LineNumber;
      // Holds for the UTF-16 and Shift-JIS rows too: their text is expected converted.
      EXPECT_TRUE(state.result.Utf8);
      EXPECT_EQ(Show(Got(state.result)), Show(c.pages));
    } else {
      ASSERT_EQ(result, kCaptionsFailed) << Show(Got(state.result));
      EXPECT_EQ(state.error.LineNumber, c.line);
      EXPECT_EQ(state.error.ReasonId, *c.reason);
      EXPECT_EQ(state.error.Path, "/music/song.lrc");
    }
  }
}

TEST(Lyrics, LayoutPlacesTheBlockInTheTitleSafeArea) {
  // Both lines share one time and so one page, which gives a block of two lines to place.
  const std::string two = "[00:01.00]a\n[00:01.00]b\n";
  // Hides the table's Case above within this test.
  struct Case {
    std::string position;
    int x, y;
    // Only the named positions centre the lines; an explicit x,y does not.
    bool centred;
  } cases[] = {
      {"bottom", kSafeLeft, kSafeBottom - 2 * 36 - 8, true},
      {"top", kSafeLeft, kSafeTop, true},
      {"middle", kSafeLeft, (kSafeTop + kSafeBottom - 80) / 2, true},
      {"100,200", 100, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    LyricsLayout layout;
    ASSERT_TRUE(ParseLyricsPosition(c.position, layout));
    CaptionState state;
    ASSERT_EQ(ParseLyrics(two, LyricsFormat::Lrc, layout, "x.lrc", state), kCaptionsOk);
    // at() throws on an empty result, which fails the test instead of reading past the end.
    const CaptionPage& p = state.result.pages.at(0);
    EXPECT_EQ(p.X, c.x);
    EXPECT_EQ(p.Y, c.y);
    EXPECT_EQ(p.Centred, c.centred);
    EXPECT_EQ(p.FontFace, "sans-serif");
    EXPECT_EQ(p.FontSize, 36);
  }
  LyricsLayout layout;
  // An x of 720 and a y of 480 are already out of range, as are negative numbers, an unknown word
  // and a single number.
  for (const char* bad : {"left", "720,10", "10", "-1,5", "1,480"})
    EXPECT_FALSE(ParseLyricsPosition(bad, layout)) << bad;
}

// The lyrics file is looked up like the caption file, which wins when both exist.
TEST(Lyrics, FoundBesideTheTrackAfterTheCaptionFile) {
  // The steps below build on each other: files pile up in this one folder, each new one taking
  // precedence over those already there.
  testing::TempDir dir;
  Context ctx;
  const std::string track = dir / "song.wav";
  testing::WriteText(track, "");
  CaptionState state;
  // A track with nothing beside it is no error, just zero pages.
  ASSERT_EQ(ParseCaptions(ctx.io, ctx.authoring, track, state), kCaptionsOk);
  EXPECT_EQ(state.result.PageCount(), 0);

  // The capitals in the extension check that the lookup ignores case.
  testing::WriteText(dir / "song.SRT", "1\n00:00:01,000 --> 00:00:02,000\nfrom srt\n");
  ASSERT_EQ(ParseCaptions(ctx.io, ctx.authoring, track, state), kCaptionsOk);
  // The cue's page and the one that clears it at 2 s.
  ASSERT_EQ(state.result.PageCount(), 2);
  EXPECT_EQ(state.result.lines.at(0).Text, "from srt");
  EXPECT_EQ(CaptionSourceFile(track), dir / "song.SRT");

  testing::WriteText(dir / "song.lrc", "[00:01.00]from lrc\n");
  ASSERT_EQ(ParseCaptions(ctx.io, ctx.authoring, track, state), kCaptionsOk);
  EXPECT_EQ(state.result.lines.at(0).Text, "from lrc");

  testing::WriteText(dir / "song.atr", "@START\n@TIME 1\nfrom atr\n");
  ASSERT_EQ(ParseCaptions(ctx.io, ctx.authoring, track, state), kCaptionsOk);
  // Sets the caption file apart from the lyrics, and shows that the true left in state by the .lrc
  // is not kept.
  EXPECT_FALSE(state.result.Utf8);
  EXPECT_EQ(state.result.lines.at(0).Text, "from atr");

  // Subtitles off: no lyrics either.
  std::filesystem::remove(dir / "song.atr");
  // The .lrc and .SRT are still in the folder, so zero pages can only come from the mode.
  ctx.authoring.CaptionMode = 0;
  ASSERT_EQ(ParseCaptions(ctx.io, ctx.authoring, track, state), kCaptionsOk);
  EXPECT_EQ(state.result.PageCount(), 0);

  // A bad stamp is the build's caption error, naming the lyrics file and the line.
  ctx.authoring.CaptionMode = 1;
  // The good .SRT still lies beside it: a broken .lrc has to fail the parse, not fall back to the
  // other file.
  testing::WriteText(dir / "song.lrc", "[ti:x]\n[00:01.00]ok\n[00:0a.00]bad\n");
  ASSERT_EQ(ParseCaptions(ctx.io, ctx.authoring, track, state), kCaptionsFailed);
  EXPECT_EQ(state.error.Path, dir / "song.lrc");
  EXPECT_EQ(state.error.LineNumber, 3);
  // Looks only for the line number and the quoted source line, leaving the rest of the message
  // free to change.
  EXPECT_NE(CaptionErrorMessage(state.error, text::Language::Japanese)
                .find("行番号＝3：\n\"[00:0a.00]bad\"\n"),
            std::string::npos);
}

}  // namespace
}  // namespace brisalto::subtitle
