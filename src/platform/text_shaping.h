// Shaping of the scripts whose letters change form with their neighbours or run right to
// left (Arabic, Hebrew, Syriac, Thaana, the Indic scripts, Thai, Tibetan, Khmer …): the
// caption canvas draws a line holding such characters through HarfBuzz, with the order of
// its right-to-left and left-to-right runs from FriBidi, instead of one glyph per
// character from left to right.
//
// HarfBuzz and FriBidi are mapped when the first such line is drawn, never for Latin,
// Cyrillic, Greek or CJK text and never for a Shift-JIS caption file, whose pages keep the
// plain glyph path and its bytes. Without HarfBuzz those lines take the plain path too.
// Without FriBidi the whole line runs in the direction of its first strong character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_FaceRec_;

namespace brisalto::platform {

// True for a character the plain glyph path cannot place: one of a script that joins,
// reorders or stacks its letters, or that runs right to left.
bool NeedsShaping(char32_t c);
// True for a character of a right-to-left script (Hebrew, Arabic, Syriac, Thaana, N'Ko …).
bool IsRightToLeft(char32_t c);
// True when some character of `text` needs shaping.
bool LineNeedsShaping(const std::u32string& text);
// Which script a character is shaped as, for cutting a line into runs: 0 for the
// characters that take the script of the run they are in (spaces, digits, punctuation,
// combining marks), 1 for the scripts the plain path draws, else one number per script.
int ShapingScript(char32_t c);

// The embedding level of every character when the bidirectional algorithm is not at hand:
// the whole line at the level of its first strong character (1 when that is of a
// right-to-left script, else 0).
std::vector<uint8_t> WholeLineLevels(const std::u32string& text);

// The visual order, left to right, of runs with the given embedding levels (in logical
// order): from the highest level down to the lowest odd one, every maximal sequence of
// runs at that level or above is reversed.
std::vector<size_t> VisualRunOrder(const std::vector<uint8_t>& levels);

// One glyph as HarfBuzz placed it: its index in the font, the character (index into the
// text) its cluster starts at, and its advance and offsets in 1/64 pixel.
struct ShapedGlyph {
  uint32_t glyph = 0;
  uint32_t cluster = 0;
  int32_t x_advance = 0;
  int32_t x_offset = 0;
  int32_t y_offset = 0;
};

// HarfBuzz and FriBidi, loaded when the first object is made.
class Shaper {
 public:
  Shaper();
  ~Shaper();
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  // HarfBuzz is there (with its FreeType glue); without it nothing is shaped.
  bool Ready() const;
  // FriBidi is there; without it Levels gives WholeLineLevels.
  bool HasBidi() const;

  // The embedding level of each character of `text` (a paragraph of one line whose base
  // direction is that of its first strong character).
  std::vector<uint8_t> Levels(const std::u32string& text) const;

  // Shapes text[start, end) with `face` (already sized) in the given direction, the text
  // around it as context; the glyphs in visual order, left to right.
  std::vector<ShapedGlyph> Shape(FT_FaceRec_* face, const std::u32string& text, size_t start,
                                 size_t end, bool right_to_left) const;

 private:
  struct Libraries;
  std::unique_ptr<Libraries> libs_;
};

}  // namespace brisalto::platform
