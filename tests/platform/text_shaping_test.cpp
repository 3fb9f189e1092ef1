#include "platform/text_shaping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text_canvas.h"

namespace brisalto::platform {
namespace {

TEST(TextShaping, OnlyJoiningReorderingAndRightToLeftScriptsAreShaped) {
  struct Case {
    std::u32string text;
    bool shaped;
  } cases[] = {
      {U"Café au lait, déjà vu", false},
      {U"Съешь же ещё этих", false},
      {U"다람쥐 헌 쳇바퀴에", false},
      {U"字幕の試験 ｶﾀｶﾅ", false},
      {U"Zażółć gęślą jaźń", false},
      {U"שלום", true},
      {U"مرحبا", true},
      {U"नमस्ते", true},
      {U"สวัสดี", true},
      {U"abc \u05D0", true},
  };
  for (const Case& c : cases) EXPECT_EQ(LineNeedsShaping(c.text), c.shaped);
}

TEST(TextShaping, WithoutBidiTheFirstStrongCharacterSetsTheLine) {
  EXPECT_EQ(WholeLineLevels(U"שלום abc"), std::vector<uint8_t>(8, 1));
  EXPECT_EQ(WholeLineLevels(U"abc שלום"), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(WholeLineLevels(U"12 - سلام"), std::vector<uint8_t>(9, 1));  // digits are weak
  EXPECT_EQ(WholeLineLevels(U"..."), std::vector<uint8_t>(3, 0));
}

TEST(TextShaping, RunsAreReversedFromTheHighestLevelDown) {
  struct Case {
    std::vector<uint8_t> levels;
    std::vector<size_t> order;
  } cases[] = {
      {{}, {}},
      {{0, 0}, {0, 1}},
      {{1, 1, 1}, {2, 1, 0}},
      {{0, 1, 1, 0}, {0, 2, 1, 3}},
      // Latin digits (level 2) inside a right-to-left line keep their own order.
      {{1, 2, 1}, {2, 1, 0}},
      {{1, 2, 2, 1}, {3, 1, 2, 0}},
      {{2, 2}, {0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(VisualRunOrder(c.levels), c.order);
}

// The canvas with a font for `text`; skips when HarfBuzz or a font for it is not there.
class ShapedLine : public ::testing::Test {
 protected:
  void SetUpFor(const std::u32string& text) {
    ASSERT_TRUE(canvas.Ready());
    if (!canvas.CanShape()) GTEST_SKIP() << "HarfBuzz cannot be loaded";
    ASSERT_TRUE(canvas.SetFontFor("sans-serif", 36, text));
    for (char32_t c : text)
      if (!canvas.CanDraw(c))
        GTEST_SKIP() << "no font draws U+" << std::hex << static_cast<uint32_t>(c);
    glyphs = canvas.LayOut(text);
    ASSERT_FALSE(glyphs.empty());
  }
  // The cluster of each glyph, left to right.
  std::vector<uint32_t> Clusters() const {
    std::vector<uint32_t> out;
    for (const auto& g : glyphs) out.push_back(g.cluster);
    return out;
  }
  TextCanvas canvas;
  std::vector<TextCanvas::LaidGlyph> glyphs;
};

TEST_F(ShapedLine, ArabicLettersTakeTheirJoinedFormsRightToLeft) {
  const std::u32string text = U"بيت";  // beh, yeh, teh: initial, medial and final forms
  SetUpFor(text);
  ASSERT_EQ(glyphs.size(), text.size());
  // Visual order: the first letter is the rightmost glyph.
  EXPECT_EQ(Clusters(), (std::vector<uint32_t>{2, 1, 0}));
  EXPECT_TRUE(std::is_sorted(glyphs.begin(), glyphs.end(),
                             [](const auto& a, const auto& b) { return a.x < b.x; }));
  // Each is another glyph than the isolated letter the plain path draws.
  for (const auto& g : glyphs) EXPECT_NE(g.glyph, canvas.GlyphIndex(text[g.cluster]));
}

TEST_F(ShapedLine, LamAndAlefBecomeOneLigature) {
  const std::u32string text = U"سلام";
  SetUpFor(text);
  EXPECT_EQ(Clusters(), (std::vector<uint32_t>{3, 1, 0}));
}

TEST_F(ShapedLine, HebrewRunsRightToLeftWithItsOwnLetters) {
  const std::u32string text = U"שלום";
  SetUpFor(text);
  ASSERT_EQ(glyphs.size(), text.size());
  EXPECT_EQ(Clusters(), (std::vector<uint32_t>{3, 2, 1, 0}));
  for (const auto& g : glyphs) EXPECT_EQ(g.glyph, canvas.GlyphIndex(text[g.cluster]));
}

TEST_F(ShapedLine, DevanagariVowelSignIIsDrawnBeforeItsConsonant) {
  const std::u32string text = U"कि";  // ka, then the vowel sign i, which is written before it
  SetUpFor(text);
  ASSERT_EQ(glyphs.size(), 2u);
  // One cluster; the consonant is the second glyph, the sign (in the form that fits its
  // width) the first.
  EXPECT_EQ(Clusters(), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(glyphs[1].glyph, canvas.GlyphIndex(U'\u0915'));
  EXPECT_NE(glyphs[0].glyph, canvas.GlyphIndex(U'\u0915'));
  EXPECT_LT(glyphs[0].x, glyphs[1].x);
}

TEST_F(ShapedLine, LatinDigitsInsideArabicKeepTheirOrder) {
  const std::u32string text = U"سلام 123";
  SetUpFor(text);
  std::vector<int> x(text.size(), -1);
  for (const auto& g : glyphs) x[g.cluster] = g.x;
  // The digits come first from the left, in their own order, then the Arabic word.
  EXPECT_LT(x[5], x[6]);
  EXPECT_LT(x[6], x[7]);
  EXPECT_LT(x[7], x[3]);
  EXPECT_LT(x[3], x[0]);
}

TEST_F(ShapedLine, KaraokeColoursTheSungRightToLeftLettersOnTheRight) {
  const std::u32string text = U"שלום עולם";
  SetUpFor(text);
  canvas.Clear();
  canvas.DrawUnicode(100, 100, text, Rgb{255, 0, 0}, 4, Rgb{0, 255, 0});
  int green_left = TextCanvas::kWidth, red_right = -1, green = 0;
  for (int y = 90; y < 160; ++y) {
    for (int x = 0; x < TextCanvas::kWidth; ++x) {
      const Rgb p = canvas.PixelAt(x, y);
      if (p.g >= 128) {
        green_left = std::min(green_left, x);
        ++green;
      } else if (p.r >= 128) {
        red_right = std::max(red_right, x);
      }
    }
  }
  EXPECT_GT(green, 50);
  EXPECT_GT(red_right, 100);
  EXPECT_LT(red_right, green_left);  // the first word, sung, is the one on the right
}

}  // namespace
}  // namespace brisalto::platform
