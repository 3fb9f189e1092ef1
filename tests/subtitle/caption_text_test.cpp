#include "subtitle/caption_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/context.h"
#include "subtitle/caption_packs.h"
#include "support/test_support.h"
#include "text/messages.h"
#include "text/sjis.h"

namespace brisalto::subtitle {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

// Fails the test when a character has no Shift-JIS code, so an expected value cannot quietly hold
// a substitute.
std::string Sjis(const std::string& utf8) {
  bool ok = false;
  std::string s = text::Utf8ToCp932(utf8, &ok);
  EXPECT_TRUE(ok) << utf8;
  return s;
}

TEST(CaptionText, ConvertsOnlyWhatTheRuleReadsAsUtf8) {
  // "字幕の一ページ目" in UTF-8 holds bytes no Shift-JIS text has (0x80 after a lead
  // byte...); "日本" in UTF-8 (E6 97 A5 E6 9C AC) is also valid Shift-JIS and so stays.
  const std::string kanji = "@START\n@TIME 1\n字幕の一ページ目\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool from_utf8;
    std::string sjis;  // what the parser reads
  } cases[] = {
      {"ascii", "@START\n@TIME 1\nabc\n", false, "@START\n@TIME 1\nabc\n"},
      {"shift-jis", Sjis(kanji), false, Sjis(kanji)},
      {"half-width katakana in shift-jis", Sjis("@START\n@TIME 1\nｱｲｳ\n"), false,
       Sjis("@START\n@TIME 1\nｱｲｳ\n")},
      {"utf-8", kanji, true, Sjis(kanji)},
      {"utf-8 with BOM and CR LF", kBom + "@START\r\n@TIME 1\r\nｱ〜①\r\n", true,
       Sjis("@START\r\n@TIME 1\r\nｱ〜①\r\n")},
      {"BOM on ascii", kBom + "@START\n", true, "@START\n"},
      {"utf-8 that is also shift-jis", "@START\n@TIME 1\n日本\n", false, "@START\n@TIME 1\n日本\n"},
      {"broken utf-8", "@START\n\xE5\xAD\n", false, "@START\n\xE5\xAD\n"},
      {"utf-8 up to a Ctrl-Z", "@START\n字幕\n\x1A\xE2\x82\xAC\xC3\xA9", true,
       Sjis("@START\n字幕\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CaptionText t = ToCaptionText(c.bytes);
    EXPECT_EQ(t.from_utf8, c.from_utf8);
    EXPECT_EQ(t.sjis, c.sjis);
    EXPECT_EQ(t.bad_line, 0);
  }
}

TEST(CaptionText, NamesTheLineAndTheCharacterShiftJisCannotHold) {
  const std::string long_line(300, 'x');  // the parser reads it as two lines
  struct Case {
    const char* name;
    std::string utf8;
    long long line;  // 0 = converts
    std::string bad_char;
    std::string line_copy;  // Shift-JIS
  } cases[] = {
      {"after @START", "@START\n@TIME 1\n字幕\nCafé au lait\n", 4, "é", "Caf? au lait"},
      // "é" (C3 A9) is also two half-width katakana in Shift-JIS, so the file is valid
      // Shift-JIS too; the character Shift-JIS cannot hold tells that it is UTF-8.
      {"latin utf-8 that is also valid shift-jis", "@START\n@TIME 1\nCafé\n", 3, "é", "Caf?"},
      {"first of two", kBom + "@START\n@TIME 1\n€ and é\n", 3, "€", "? and ?"},
      {"CR LF", kBom + "@START\r\n@TIME 1\r\né\r\n", 3, "é", "?"},
      {"after a long line", "字\n@START\n" + long_line + "\né\n", 5, "é", "?"},
      {"emoji", "@START\n@TIME 1\n字幕 \xF0\x9F\x8E\xB5\n", 3, "\xF0\x9F\x8E\xB5", Sjis("字幕 ?")},
      {"before @START", "Café notes 字\n@START\n@TIME 1\n字幕\n", 0, "", ""},
      {"on and after @END", "@START\n字\n@END é\nRésumé\n", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CaptionText t = ToCaptionText(c.utf8);
    ASSERT_TRUE(t.from_utf8);
    EXPECT_EQ(t.bad_line, c.line);
    EXPECT_EQ(t.bad_char, c.bad_char);
    EXPECT_EQ(t.bad_line_sjis, c.line_copy);
  }
}

class Utf8CaptionFiles : public ::testing::Test {
 protected:
  std::string Track(const std::string& name, const std::string& caption_bytes) {
    const std::string track = dir / (name + ".wav");
    // The track may be empty, as these tests read only the caption file beside it.
    testing::WriteText(track, "");
    testing::WriteText(CaptionFilePath(track), caption_bytes);
    ctx.project.SRC_SrcFName.push_back(track);
    return track;
  }

  // Every subpicture pack of every page of track `index`.
  std::vector<vob::Pack> AllPacks(int index) {
    SetUpCaptionCanvas(canvas, state);
    std::vector<vob::Pack> packs;
    EXPECT_EQ(source.StartTrack(index), vob::kCaptionOk)
        << source.Message(Code::CaptionInvalid, text::Language::Japanese);
    uint32_t start = 0;
    while (source.NextPageStart(start)) EXPECT_EQ(source.TakeNextPage(packs), vob::kCaptionOk);
    return packs;
  }

  testing::TempDir dir;
  Context ctx;
  platform::TextCanvas canvas;
  CaptionState state;
  CaptionPacks source{ctx.io, ctx.authoring, ctx.project.SRC_SrcFName, canvas, state};
};

TEST_F(Utf8CaptionFiles, KanjiInUtf8RenderLikeTheirShiftJisTwin) {
  ctx.authoring.WinDvdMode = 1;
  const std::string captions =
      "@START\n@TIME 0\n@FONT=\"ＭＳ ゴシック\", 40\n字幕の一ページ目\n"
      "@TIME 2.5\n@COLOR 3\n二ページ目　ｶﾀｶﾅ\n";
  Track("sjis", Sjis(captions));
  Track("utf8", captions);
  Track("bom", kBom + captions);
  const std::vector<vob::Pack> twin = AllPacks(0);
  // At least one pack for each of the two pages; without this, three empty results would also
  // compare equal.
  ASSERT_GE(twin.size(), 2u);
  // Has to come before the next AllPacks, because `state` is shared and holds the track parsed
  // last.
  EXPECT_EQ(state.result.PageCount(), 2);
  EXPECT_EQ(state.result.pages[0].FontFace, Sjis("ＭＳ ゴシック"));
  EXPECT_TRUE(AllPacks(1) == twin);
  EXPECT_TRUE(AllPacks(2) == twin);
}

// A character Shift-JIS cannot hold makes the file Unicode text: its lines are kept as
// UTF-8 and drawn as such. A character no installed font has is the caption error, at its
// line.
TEST_F(Utf8CaptionFiles, TextShiftJisCannotHoldIsReadAsUnicode) {
  const std::string track = Track("song", "@START\n@TIME 1\n字幕\n@TIME 2\nCafé\n");
  ASSERT_EQ(ParseCaptions(ctx.io, ctx.authoring, track, state), kCaptionsOk) << state.error.Reason;
  EXPECT_TRUE(state.result.Utf8);
  ASSERT_EQ(state.result.PageCount(), 2);
  EXPECT_EQ(state.result.LinesOf(1)[0].Text, "Café");
  EXPECT_EQ(state.result.LinesOf(1)[0].SourceLine, 5);
  EXPECT_EQ(ctx.io.Calls(platform::IoOp::Close), 1);
}

TEST_F(Utf8CaptionFiles, ACharacterNoFontCanDrawIsACaptionError) {
  if (!platform::TextCanvas().Ready()) GTEST_SKIP() << "no fonts";
  // U+0378 is unassigned: no font has a glyph for it.
  const std::string track =
      Track("song", kBom + "@START\n@TIME 1\nCafé\n@TIME 2\n\n@COLOR 2\nab \xCD\xB8 cd\n");
  ASSERT_EQ(ParseCaptions(ctx.io, ctx.authoring, track, state), kCaptionsFailed);
  EXPECT_EQ(state.error.Path, dir / "song.atr");
  EXPECT_EQ(state.error.LineNumber, 7);
  EXPECT_EQ(state.error.LineCopy, "ab \xCD\xB8 cd");
  EXPECT_EQ(state.error.Reason, "『\xCD\xB8』（U+0378）を描けるフォントがありません.");
  const std::string message = CaptionErrorMessage(state.error, text::Language::Japanese);
  EXPECT_NE(message.find("行番号＝7：\n\"ab \xCD\xB8 cd\"\n『"), std::string::npos) << message;
}

// A file too large to hold whole is read as Shift-JIS as it comes, and the bound of a
// caption file refuses it at the line that crosses it, line numbers counted on from the
// bytes held.
TEST_F(Utf8CaptionFiles, ALargeFileIsReadAsShiftJisUpToTheBound) {
  const std::string line = "notes 字\n";
  std::string notes;
  while (notes.size() <= kWholeCaptionFileBytes) notes += line;
  const std::string track =
      Track("big", notes + "@START\n@TIME 1\n" + Sjis("字幕") + "\n@TIME 2\n@BAD\n");
  ASSERT_EQ(ParseCaptions(ctx.io, ctx.authoring, track, state), kCaptionsFailed);
  EXPECT_EQ(state.error.LineNumber, static_cast<long long>(kMaxCaptionFileBytes / line.size()) + 1);
  EXPECT_EQ(state.error.Reason, text::Text(text::Msg::CapTooManyLines, text::Language::Japanese));
  EXPECT_EQ(state.result.PageCount(), 0);
}

}  // namespace
}  // namespace brisalto::subtitle
