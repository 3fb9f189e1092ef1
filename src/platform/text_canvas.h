// The caption canvas: a 720 × 480 picture in memory, 24-bit, stored bottom-up with rows of
// 2160 bytes (blue, green, red per pixel), on which caption lines are drawn with a font
// chosen by fontconfig and rasterised by FreeType. It stands in for the drawing surface,
// font and text operations of a window system, and owns every resource it uses.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brisalto::platform {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

class TextCanvas {
 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 480;
  // (720 × 3 + 3) rounded down to a multiple of 4.
  static constexpr int kRowBytes = 2160;
  static constexpr int kPixelBytes = kRowBytes * kHeight;
  static constexpr int kBmpHeaderSize = 54;

  TextCanvas();
  ~TextCanvas();
  TextCanvas(const TextCanvas&) = delete;
  TextCanvas& operator=(const TextCanvas&) = delete;

  // True when FreeType and fontconfig could be loaded (they are mapped when the first
  // canvas is made) and set up. Without them no text is drawn; the canvas still clears
  // and reads back.
  bool Ready() const;

  // Makes a font of the given face (UTF-8) and character height in pixels current; the
  // character width is half the height, rounded toward zero. The face is looked up as
  // given; when no installed family carries that name, the best Japanese font for it is
  // taken, then any Japanese font, then whatever fontconfig offers. False when no font
  // could be loaded at all (text is then not drawn).
  bool SetFont(const std::string& face, int height);
  // For Unicode text (any script): the font named `face` when one is installed, else the
  // font that holds the most of the characters of `text`. DrawUnicode then takes what it
  // lacks from the installed font that has it.
  bool SetFontFor(const std::string& face, int height, const std::u32string& text);
  // True when the font in use, or another installed font, can draw `c` with DrawUnicode
  // (controls and zero-width characters need no glyph and count as drawable).
  bool CanDraw(char32_t c);
  // The family name and file of the font in use (empty when none).
  const std::string& FontFamily() const;
  const std::string& FontFile() const;
  // True when the font in use covers Japanese text.
  bool FontIsJapanese() const;

  // Fills the whole picture with black (the black brush and pen rectangle over it).
  void Clear();

  // Draws one line of text with its cell's top-left corner at (x, y) (y counted down from
  // the top of the picture), in `colour`, without touching the pixels between the glyphs.
  // Anti-aliased edges are blended toward the colour by their coverage.
  void DrawText(int x, int y, const std::u32string& text, Rgb colour);
  // The same for Unicode text: each character the font in use lacks comes from another
  // installed font that has it, on the same baseline; zero-width characters are skipped.
  // The first `sung` characters (karaoke) are drawn in `sung_colour`. A line of a script
  // that joins, reorders or runs right to left is shaped with HarfBuzz (when it can be
  // loaded) and its runs ordered as the bidirectional algorithm says. The pen's x after
  // the text.
  int DrawUnicode(int x, int y, const std::u32string& text, Rgb colour, size_t sung = 0,
                  Rgb sung_colour = {});
  // How far DrawUnicode moves the pen for `text`, in pixels.
  int MeasureUnicode(const std::u32string& text);
  // True when HarfBuzz could be loaded, so that such lines are shaped.
  bool CanShape();
  // The glyphs DrawUnicode draws for `text`, left to right: the glyph index in the font
  // that draws it, the character (index into `text`) its cluster starts at, and its pen
  // position in pixels from the start of the line.
  struct LaidGlyph {
    uint32_t glyph = 0;
    uint32_t cluster = 0;
    int x = 0;
  };
  std::vector<LaidGlyph> LayOut(const std::u32string& text);
  // The glyph the font in use (or the installed font that has it) maps `c` to; 0 for none.
  uint32_t GlyphIndex(char32_t c);
  // The same for a Shift-JIS line.
  void DrawTextSjis(int x, int y, const std::string& sjis, Rgb colour);

  // The picture as bottom-up rows of 2160 bytes (stored row n is picture line 479 − n).
  const uint8_t* Pixels() const { return pixels_.data(); }
  // Copies the picture into `out` (kPixelBytes bytes).
  void ReadPixels(uint8_t* out) const;
  // Colour of picture pixel (x, y), y counted down from the top.
  Rgb PixelAt(int x, int y) const;

  // The header of a bottom-up 24-bit BMP file of the picture.
  static std::array<uint8_t, kBmpHeaderSize> BmpHeader();

 private:
  struct Impl;
  bool Open(const std::string& face, int height, const std::u32string* chars);
  // DrawUnicode's walk: draws when `colour` is given, else only measures.
  int Lay(int x, int y, const std::u32string& text, const Rgb* colour, size_t sung,
          Rgb sung_colour);
  std::unique_ptr<Impl> impl_;
  std::vector<uint8_t> pixels_;
};

}  // namespace brisalto::platform
