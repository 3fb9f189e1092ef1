/*
 * Draws text on a canvas and judges the result from its pixels, either through the box around
 * everything that is not black or by comparing whole pixel buffers byte for byte. The fixture
 * readies a canvas with a 32-pixel font. Tests that compare two canvases set the same face and
 * height on both, since any difference in font would show up as a difference in pixels. The bitmap
 * header is checked on its own, without a canvas object.
 */
#include "platform/text_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/endian.h"

namespace brisalto::platform {
namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

// Starts inside out, so the first inked pixel sets all four edges through min and max: a lone
// pixel at (5, 7) gives 5, 7, 5, 7. Right and bottom are inclusive, and right stays -1 when
// nothing was found.
struct Box {
  int left = TextCanvas::kWidth, top = TextCanvas::kHeight, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

// The bounding box of the pixels that are not black.
Box InkBox(const TextCanvas& c) {
  Box b;
  for (int y = 0; y < TextCanvas::kHeight; ++y) {
    for (int x = 0; x < TextCanvas::kWidth; ++x) {
      Rgb p = c.PixelAt(x, y);
      if (p.r || p.g || p.b) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
    }
  }
  return b;
}

class TextCanvasTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can rely on a usable
  // font.
  void SetUp() override {
    ASSERT_TRUE(canvas.Ready());
    ASSERT_TRUE(canvas.SetFont("ＭＳ 明朝", 32));
  }
  TextCanvas canvas;
};

TEST(TextCanvasFont, FindsAJapaneseFontForTheDefaultFaceAndUnknownNames) {
  TextCanvas canvas;
  ASSERT_TRUE(canvas.Ready());
  for (const char* face : {"ＭＳ 明朝", "No Such Face 12345", ""}) {
    SCOPED_TRACE(face);
    // An unknown name is no error: SetFont still succeeds and must settle on a font that covers
    // Japanese.
    ASSERT_TRUE(canvas.SetFont(face, 32));
    EXPECT_TRUE(canvas.FontIsJapanese()) << canvas.FontFamily();
    EXPECT_FALSE(canvas.FontFile().empty());
  }
}

TEST(TextCanvasFont, AnInstalledFaceIsTakenAsGiven) {
  TextCanvas canvas;
  ASSERT_TRUE(canvas.SetFont("IPAGothic", 24));
  EXPECT_EQ(canvas.FontFamily(), "IPAGothic");
  ASSERT_TRUE(canvas.SetFont("ipamincho", 24));  // family names match without case
  EXPECT_EQ(canvas.FontFamily(), "IPAMincho");
}

TEST_F(TextCanvasTest, TextStaysInsideItsCellInTheKeyColour) {
  canvas.Clear();
  canvas.DrawText(40, 30, U"あ漢", kRed);
  Box b = InkBox(canvas);
  ASSERT_FALSE(b.empty());
  // Two full-width characters of a 32-pixel font: a 64 × 32 cell from (40, 30).
  EXPECT_GE(b.left, 40);
  // The right edge is inclusive, so column 103 is the last one allowed.
  EXPECT_LT(b.right, 40 + 64);
  EXPECT_GE(b.top, 30);
  EXPECT_LT(b.bottom, 30 + 32);
  // One character covers at most 32 columns, so a spread above 40 needs ink from both.
  EXPECT_GT(b.right - b.left, 40);  // both characters drawn
  int solid = 0;
  for (int y = b.top; y <= b.bottom; ++y) {
    for (int x = b.left; x <= b.right; ++x) {
      Rgb p = canvas.PixelAt(x, y);
      EXPECT_EQ(p.g, 0);
      EXPECT_EQ(p.b, 0);
      // Weaker reds are accepted as ink, but only full-strength pixels count as solid.
      if (p.r == 255) ++solid;
    }
  }
  EXPECT_GT(solid, 50);
}

TEST_F(TextCanvasTest, FullWidthCharactersAdvanceByTheHeightAndHalfWidthByHalfOfIt) {
  struct Case {
    std::u32string pair, one;
    int advance;
  };
  // A pair drawn in one call must match two single draws placed one advance apart: the second
  // character goes to x = 132 for full width and x = 116 for half width.
  for (const Case& c : {Case{U"ああ", U"あ", 32}, Case{U"11", U"1", 16}}) {
    TextCanvas whole, parts;
    ASSERT_TRUE(whole.SetFont("ＭＳ 明朝", 32));
    ASSERT_TRUE(parts.SetFont("ＭＳ 明朝", 32));
    whole.DrawText(100, 100, c.pair, kRed);
    parts.DrawText(100, 100, c.one, kRed);
    parts.DrawText(100 + c.advance, 100, c.one, kRed);
    EXPECT_EQ(std::memcmp(whole.Pixels(), parts.Pixels(), TextCanvas::kPixelBytes), 0)
        << "advance " << c.advance;
  }
}

TEST_F(TextCanvasTest, DrawingIsTransparentAndClearBlanksEverything) {
  canvas.DrawText(10, 10, U"あ", kRed);
  Box red = InkBox(canvas);
  canvas.DrawText(300, 200, U"い", kGreen);
  // The first character is untouched by the second.
  for (int y = red.top; y <= red.bottom; ++y)
    for (int x = red.left; x <= red.right; ++x) EXPECT_EQ(canvas.PixelAt(x, y).g, 0);
  // The first character's cell ends at column 41, so ink beyond 300 can only come from the second.
  EXPECT_GT(InkBox(canvas).right, 300);
  canvas.Clear();
  EXPECT_TRUE(InkBox(canvas).empty());
}

TEST_F(TextCanvasTest, RowsAreStoredBottomUpAsBlueGreenRed) {
  canvas.DrawText(0, 0, U"■", kRed);
  Box b = InkBox(canvas);
  ASSERT_FALSE(b.empty());
  // A solid pixel near the middle of the square.
  int x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
  ASSERT_EQ(canvas.PixelAt(x, y).r, 255);
  // Row 0 of the picture is stored last: y = 0 lies 479 × 2160 bytes into the buffer, y = 479 at
  // its start.
  const uint8_t* p = canvas.Pixels() + (479 - y) * TextCanvas::kRowBytes + 3 * x;
  EXPECT_EQ(p[0], 0);    // blue
  EXPECT_EQ(p[1], 0);    // green
  EXPECT_EQ(p[2], 255);  // red
  std::vector<uint8_t> copy(TextCanvas::kPixelBytes);
  canvas.ReadPixels(copy.data());
  EXPECT_EQ(std::memcmp(copy.data(), canvas.Pixels(), copy.size()), 0);
}

TEST_F(TextCanvasTest, ShiftJisLinesDrawLikeTheirCharacters) {
  TextCanvas direct;
  ASSERT_TRUE(direct.SetFont("ＭＳ 明朝", 32));
  direct.DrawText(40, 30, U"字幕ｶﾅ", kRed);
  // Six bytes make four characters, two of two bytes and two of one, so the decoder has to change
  // length in mid-string.
  canvas.DrawTextSjis(40, 30, "\x8E\x9A\x96\x8B\xB6\xC5", kRed);
  EXPECT_EQ(std::memcmp(direct.Pixels(), canvas.Pixels(), TextCanvas::kPixelBytes), 0);
}

TEST_F(TextCanvasTest, TextAtTheEdgesIsClipped) {
  ASSERT_TRUE(canvas.SetFont("ＭＳ 明朝", 72));
  const std::u32string wide(80, U'漢');
  // From (700, 460) only 20 columns and 20 rows remain, while the 80 characters would run on for
  // 5760 pixels.
  canvas.DrawText(700, 460, wide, kRed);
  canvas.DrawText(-30, -30, wide, kRed);
  Box b = InkBox(canvas);
  EXPECT_FALSE(b.empty());
  EXPECT_LE(b.right, 719);
  EXPECT_LE(b.bottom, 479);
}

TEST(TextCanvasBmp, HeaderDescribesABottomUp24BitPicture) {
  auto h = TextCanvas::BmpHeader();
  EXPECT_EQ(h[0], 'B');
  EXPECT_EQ(h[1], 'M');
  // A row is 720 × 3 = 2160 bytes, already a multiple of four, so it needs no padding; the 54
  // bytes are the 14-byte file header and the 40-byte info header.
  EXPECT_EQ(GetLe32(h.data(), 2), 2160u * 480 + 54);
  EXPECT_EQ(GetLe32(h.data(), 10), 54u);
  EXPECT_EQ(GetLe32(h.data(), 14), 40u);
  EXPECT_EQ(GetLe32(h.data(), 18), 720u);
  // A positive height is what marks the rows as bottom-up.
  EXPECT_EQ(GetLe32(h.data(), 22), 480u);
  EXPECT_EQ(GetLe16(h.data(), 26), 1u);
  EXPECT_EQ(GetLe16(h.data(), 28), 24u);
  EXPECT_EQ(GetLe32(h.data(), 30), 0u);
  EXPECT_EQ(GetLe32(h.data(), 46), 0u);  // no palette
}

}  // namespace
}  // namespace brisalto::platform
