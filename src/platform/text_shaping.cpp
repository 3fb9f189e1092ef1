/*
 * Decides which caption lines need shaping and supplies the steps that lay them out. The character
 * tests say whether a line needs HarfBuzz and where its script changes, and Shaper::Levels gives
 * an embedding level per character. From these the caller cuts runs, VisualRunOrder puts the runs
 * in left-to-right order, and Shaper::Shape turns each into positioned glyphs, right to left for
 * odd levels. Without FriBidi a single level serves the whole line; without HarfBuzz Shape returns
 * no glyphs.
 */
#include "platform/text_shaping.h"

#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>

#include "platform/shared_library.h"

namespace brisalto::platform {

namespace {

constexpr char kHarfbuzzSoname[] = "libharfbuzz.so.0";
constexpr char kFribidiSoname[] = "libfribidi.so.0";

#define BRISALTO_HARFBUZZ_FUNCTIONS(X)  \
  X(hb_buffer_create)                   \
  X(hb_buffer_destroy)                  \
  X(hb_buffer_add_utf32)                \
  X(hb_buffer_set_direction)            \
  X(hb_buffer_guess_segment_properties) \
  X(hb_buffer_get_glyph_infos)          \
  X(hb_buffer_get_glyph_positions)      \
  X(hb_shape)                           \
  X(hb_ft_font_create_referenced)       \
  X(hb_ft_font_set_load_flags)          \
  X(hb_font_destroy)

#define BRISALTO_FRIBIDI_FUNCTIONS(X) \
  X(fribidi_get_bidi_types)           \
  X(fribidi_get_bracket_types)        \
  X(fribidi_get_par_embedding_levels_ex)

BRISALTO_LIBRARY_FUNCTIONS(HarfbuzzFunctions, BRISALTO_HARFBUZZ_FUNCTIONS);
BRISALTO_LIBRARY_FUNCTIONS(FribidiFunctions, BRISALTO_FRIBIDI_FUNCTIONS);
#undef BRISALTO_FRIBIDI_FUNCTIONS
#undef BRISALTO_HARFBUZZ_FUNCTIONS

using HarfbuzzLibrary = BoundLibrary<HarfbuzzFunctions>;
using FribidiLibrary = BoundLibrary<FribidiFunctions>;

// Both ends of the range are included.
bool In(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// These digits lie inside the ranges of IsRightToLeft but do not set a line's direction, so
// WholeLineLevels passes over them.
bool IsDigitOfRightToLeftScript(char32_t c) {
  return In(c, 0x0660, 0x0669) || In(c, 0x06F0, 0x06F9) || In(c, 0x07C0, 0x07C9);
}

// A character that sets a line's direction: a letter of a right-to-left script, or one of
// the letters of the left-to-right scripts (punctuation, digits and symbols do not).
bool IsStrongLeftToRight(char32_t c) {
  if (In(c, 'A', 'Z') || In(c, 'a', 'z')) return true;
  // U+00D7 and U+00F7 are the multiplication and division signs, which sit among the Latin-1
  // letters.
  if (c < 0xC0 || c == 0xD7 || c == 0xF7 || IsRightToLeft(c)) return false;
  // What is left counts as a letter, kana and kanji included. The last range stops at U+FF20, just
  // before the full-width letter A.
  return !In(c, 0x2000, 0x2BFF) && !In(c, 0x3000, 0x303F) && !In(c, 0xFE00, 0xFE6F) &&
         !In(c, 0xFF00, 0xFF20);
}

}  // namespace

bool IsRightToLeft(char32_t c) {
  return In(c, 0x0590, 0x08FF) || In(c, 0xFB1D, 0xFDFF) || In(c, 0xFE70, 0xFEFE) ||
         In(c, 0x10800, 0x10FFF) || In(c, 0x1E800, 0x1EFFF);
}

bool NeedsShaping(char32_t c) {
  // No range below starts under U+0590, so Latin, Greek and Cyrillic text leaves after one
  // comparison.
  if (c < 0x0590) return false;
  return In(c, 0x0590, 0x08FF) ||    // Hebrew, Arabic, Syriac, Thaana, N'Ko … Arabic ext.
         In(c, 0x0900, 0x0DFF) ||    // Devanagari, Bengali … Malayalam, Sinhala
         In(c, 0x0E00, 0x109F) ||    // Thai, Lao, Tibetan, Myanmar
         In(c, 0x1780, 0x18AF) ||    // Khmer, Mongolian
         In(c, 0x1900, 0x1AAF) ||    // Limbu … Tai Tham
         In(c, 0x1B00, 0x1C4F) ||    // Balinese, Sundanese, Batak, Lepcha
         In(c, 0xA800, 0xA82F) ||    // Syloti Nagri
         In(c, 0xA840, 0xA8FF) ||    // Phags-pa, Saurashtra, Devanagari extended
         In(c, 0xA980, 0xA9DF) ||    // Javanese
         In(c, 0xAA00, 0xAAFF) ||    // Cham, Myanmar extended, Tai Viet, Meetei
         In(c, 0xABC0, 0xABFF) ||    // Meetei Mayek
         In(c, 0xFB1D, 0xFDFF) ||    // Hebrew and Arabic presentation forms
         In(c, 0xFE70, 0xFEFE) ||    // Arabic presentation forms
         In(c, 0x10800, 0x11FFF) ||  // right-to-left and Brahmic scripts of plane 1
         In(c, 0x1E800, 0x1EFFF);    // Mende Kikakui, Adlam, Arabic mathematical letters
}

// Gives 0 for a neutral character, 1 for letters that need no shaping, and a higher number for
// each shaped script. The caller breaks a run only between two different non-zero values, so
// neutrals stay with the text before them.
int ShapingScript(char32_t c) {
  if (In(c, 0x0590, 0x05FF) || In(c, 0xFB1D, 0xFB4F)) return 2;  // Hebrew
  if (In(c, 0x0600, 0x06FF) || In(c, 0x0750, 0x077F) || In(c, 0x0870, 0x08FF) ||
      In(c, 0xFB50, 0xFDFF) || In(c, 0xFE70, 0xFEFE))
    return 3;                                                 // Arabic
  // Blocks are 128 characters: U+0915 gives 16 + 18 = 34 and U+0995 gives 35. The offset of 16
  // keeps these values clear of 0 to 3.
  if (NeedsShaping(c)) return 16 + static_cast<int>(c >> 7);  // one script per block
  // Combining marks such as U+0301 would pass as left-to-right letters, so they are listed here as
  // neutral; an accent then does not split the run of its base letter.
  const bool neutral = c < 0x80 ? !(In(c, 'A', 'Z') || In(c, 'a', 'z'))
                                : !IsStrongLeftToRight(c) || In(c, 0x0300, 0x036F) ||
                                      In(c, 0x1AB0, 0x1AFF) || In(c, 0x1DC0, 0x1DFF) ||
                                      In(c, 0x20D0, 0x20FF) || In(c, 0xFE20, 0xFE2F);
  return neutral ? 0 : 1;
}

bool LineNeedsShaping(const std::u32string& text) {
  return std::any_of(text.begin(), text.end(), NeedsShaping);
}

// The first strong character decides for the whole line: digits and punctuation before it are
// skipped, and a line without one gets level 0.
std::vector<uint8_t> WholeLineLevels(const std::u32string& text) {
  uint8_t level = 0;
  for (char32_t c : text) {
    if (IsRightToLeft(c) && !IsDigitOfRightToLeftScript(c)) {
      level = 1;
      break;
    }
    if (IsStrongLeftToRight(c)) break;
  }
  return std::vector<uint8_t>(text.size(), level);
}

// Applies the reversal rule of the bidirectional algorithm to whole runs. Entry k of the result is
// the index of the run drawn k-th from the left.
std::vector<size_t> VisualRunOrder(const std::vector<uint8_t>& levels) {
  std::vector<size_t> order(levels.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (levels.empty()) return order;
  const uint8_t highest = *std::max_element(levels.begin(), levels.end());
  uint8_t lowest_odd = 255;
  for (uint8_t l : levels)
    if (l % 2 == 1) lowest_odd = std::min(lowest_odd, l);
  if (lowest_odd == 255) return order;  // all left to right
  // Deeper levels are reversed first, so that an outer reversal restores their inner order. For
  // levels {1, 2, 2}, level 2 gives 0, 2, 1 and level 1 then gives 1, 2, 0: the two left-to-right
  // runs keep their order, left of the first run.
  for (int level = highest; level >= lowest_odd; --level) {
    for (size_t i = 0; i < order.size();) {
      if (levels[order[i]] < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && levels[order[j]] >= level) ++j;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                   order.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  return order;
}

// The two load independently, so either can be present without the other.
struct Shaper::Libraries {
  HarfbuzzLibrary harfbuzz{kHarfbuzzSoname};
  FribidiLibrary fribidi{kFribidiSoname};
};

Shaper::Shaper() : libs_(std::make_unique<Libraries>()) {}
Shaper::~Shaper() = default;

// Only HarfBuzz counts here, since Levels has its own substitute for FriBidi.
bool Shaper::Ready() const { return libs_->harfbuzz.loaded; }
bool Shaper::HasBidi() const { return libs_->fribidi.loaded; }

std::vector<uint8_t> Shaper::Levels(const std::u32string& text) const {
  const FribidiLibrary& fb = libs_->fribidi;
  if (!fb.loaded || text.empty() || text.size() > 1u << 20) return WholeLineLevels(text);
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiChar> chars(text.begin(), text.end());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  fb.fn.fribidi_get_bidi_types(chars.data(), n, types.data());
  fb.fn.fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
  // A neutral base lets FriBidi take the direction from the text and write it back, which the
  // paragraph level below relies on.
  FriBidiParType base = FRIBIDI_PAR_ON;
  if (fb.fn.fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base,
                                                levels.data()) == 0)
    return WholeLineLevels(text);
  // Whitespace at the end of the line goes back to the paragraph's level.
  const uint8_t paragraph = FRIBIDI_IS_RTL(base) ? 1 : 0;
  std::vector<uint8_t> out(text.size());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(std::max(0, int{levels[i]}));
  for (size_t i = out.size(); i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t'); --i)
    out[i - 1] = paragraph;
  return out;
}

// Shapes text[start, end) with a face the caller has already sized. Glyphs come back left to
// right, even for a right-to-left run, with advances and offsets in 1/64 pixel.
std::vector<ShapedGlyph> Shaper::Shape(FT_FaceRec_* face, const std::u32string& text, size_t start,
                                       size_t end, bool right_to_left) const {
  std::vector<ShapedGlyph> out;
  const HarfbuzzLibrary& hb = libs_->harfbuzz;
  if (!hb.loaded || !face || start >= end || end > text.size() || text.size() > 1u << 20)
    return out;
  hb_font_t* font = hb.fn.hb_ft_font_create_referenced(face);
  if (!font) return out;
  // The glyphs are drawn hinted, as the plain path draws them: advances to match.
  hb.fn.hb_ft_font_set_load_flags(font, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
  hb_buffer_t* buffer = hb.fn.hb_buffer_create();
  // The whole text is passed with the run as a window into it: HarfBuzz sees the neighbouring
  // characters as context for joining, and clusters index the full line, as the caller's karaoke
  // colouring needs.
  hb.fn.hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()),
                            static_cast<int>(text.size()), static_cast<unsigned>(start),
                            static_cast<int>(end - start));
  hb.fn.hb_buffer_set_direction(buffer, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  // Fills in only what is still unset, here script and language, so the direction set above
  // stands.
  hb.fn.hb_buffer_guess_segment_properties(buffer);
  hb.fn.hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb.fn.hb_buffer_get_glyph_infos(buffer, &count);
  unsigned positions_count = 0;
  const hb_glyph_position_t* positions =
      hb.fn.hb_buffer_get_glyph_positions(buffer, &positions_count);
  if (infos && positions && positions_count == count) {
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      // After shaping, codepoint holds a glyph index, not a character. The values are copied
      // because both arrays belong to the buffer destroyed below.
      out.push_back(ShapedGlyph{infos[i].codepoint, infos[i].cluster, positions[i].x_advance,
                                positions[i].x_offset, positions[i].y_offset});
    }
  }
  hb.fn.hb_buffer_destroy(buffer);
  hb.fn.hb_font_destroy(font);
  return out;
}

}  // namespace brisalto::platform
