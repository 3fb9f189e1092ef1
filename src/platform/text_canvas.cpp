#include "platform/text_canvas.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/endian.h"
#include "platform/shared_library.h"
#include "platform/text_shaping.h"
#include "text/sjis.h"

namespace brisalto::platform {

namespace {

// fontconfig and FreeType are mapped when the first caption canvas is made (the first
// caption page of a build), not at start-up. Each with the functions the canvas calls,
// bound all or none.
constexpr char kFontconfigSoname[] = "libfontconfig.so.1";
constexpr char kFreetypeSoname[] = "libfreetype.so.6";

#define BRISALTO_FONTCONFIG_FUNCTIONS(X) \
  X(FcInitLoadConfigAndFonts)            \
  X(FcConfigDestroy)                     \
  X(FcConfigSubstitute)                  \
  X(FcDefaultSubstitute)                 \
  X(FcFontMatch)                         \
  X(FcPatternCreate)                     \
  X(FcPatternDestroy)                    \
  X(FcPatternAddString)                  \
  X(FcPatternAddBool)                    \
  X(FcPatternAddLangSet)                 \
  X(FcPatternGetString)                  \
  X(FcPatternGetInteger)                 \
  X(FcPatternGetLangSet)                 \
  X(FcLangSetCreate)                     \
  X(FcLangSetAdd)                        \
  X(FcLangSetDestroy)                    \
  X(FcLangSetHasLang)                    \
  X(FcStrCmpIgnoreCase)                  \
  X(FcCharSetCreate)                     \
  X(FcCharSetAddChar)                    \
  X(FcCharSetDestroy)                    \
  X(FcCharSetHasChar)                    \
  X(FcPatternAddCharSet)                 \
  X(FcPatternGetCharSet)

#define BRISALTO_FREETYPE_FUNCTIONS(X) \
  X(FT_Init_FreeType)                  \
  X(FT_Done_FreeType)                  \
  X(FT_New_Face)                       \
  X(FT_Done_Face)                      \
  X(FT_Get_Sfnt_Table)                 \
  X(FT_Set_Char_Size)                  \
  X(FT_Get_Char_Index)                 \
  X(FT_Load_Glyph)                     \
  X(FT_Render_Glyph)

BRISALTO_LIBRARY_FUNCTIONS(FontconfigFunctions, BRISALTO_FONTCONFIG_FUNCTIONS);
BRISALTO_LIBRARY_FUNCTIONS(FreetypeFunctions, BRISALTO_FREETYPE_FUNCTIONS);
#undef BRISALTO_FREETYPE_FUNCTIONS
#undef BRISALTO_FONTCONFIG_FUNCTIONS

using FontconfigLibrary = BoundLibrary<FontconfigFunctions>;
using FreetypeLibrary = BoundLibrary<FreetypeFunctions>;

// One rasterised glyph: its opacity bitmap (one byte per pixel, 0–255), where the bitmap
// sits relative to the pen on the baseline, and how far the pen moves.
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<uint8_t> coverage;
};

// How strongly a pixel takes the text colour for the part of it a glyph covers: twice the
// coverage, at most full. A subpicture pixel is either a key colour or not (half intensity
// decides), so a pixel a quarter covered already counts as text; without this the thin
// strokes of small or Mincho-style characters would fall below half and vanish.
inline uint8_t Opacity(unsigned coverage) {
  return static_cast<uint8_t>(std::min(255u, 2 * coverage));
}

struct FontChoice {
  std::string file;
  int index = 0;
  std::string family;
  bool named = false;     // one of the font's family names is the face asked for
  bool japanese = false;  // the font covers Japanese
  bool covers = false;    // the font holds the one character asked for (fallback matches)
};

// A font that draws what the chosen one lacks: its face, sized for the height in use, and
// its glyphs at that height.
struct FallbackFace {
  FT_Face face = nullptr;
  int height = 0;
  std::unordered_map<char32_t, Glyph> glyphs;
  std::unordered_map<uint32_t, Glyph> by_index;  // shaped glyphs, by glyph index
};

// A glyph of a shaped line, placed: the face and index it is drawn from, its pen
// position in 1/64 pixel from the line's start, its vertical offset, and the character
// its cluster starts at.
struct PlacedGlyph {
  FT_Face face = nullptr;
  std::unordered_map<uint32_t, Glyph>* cache = nullptr;
  uint32_t index = 0;
  long x = 0;
  long y = 0;
  uint32_t cluster = 0;
};

// Characters that take no glyph of their own (controls, zero-width marks and joiners,
// variation selectors, direction marks and isolates): drawn as nothing by every font.
bool NeedsNoGlyph(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0100 && c <= 0xE01EF);
}

// Lays a glyph over the picture with its pen on the baseline at (pen, baseline),
// blending by coverage.
void BlitGlyph(std::vector<uint8_t>& pixels, const Glyph& g, long pen, int baseline, Rgb colour) {
  constexpr int kWidth = TextCanvas::kWidth, kHeight = TextCanvas::kHeight;
  constexpr int kRowBytes = TextCanvas::kRowBytes;
  const int key[3] = {colour.b, colour.g, colour.r};
  const long left = pen + g.left;
  const long top = baseline - g.top;
  for (int r = 0; r < g.rows; ++r) {
    const long py = top + r;
    if (py < 0 || py >= kHeight) continue;
    uint8_t* row = pixels.data() + static_cast<size_t>(kHeight - 1 - py) * kRowBytes;
    const uint8_t* cov = g.coverage.data() + static_cast<size_t>(r) * g.width;
    for (int col = 0; col < g.width; ++col) {
      const unsigned a = cov[col];
      const long px = left + col;
      if (a == 0 || px < 0 || px >= kWidth) continue;
      uint8_t* p = row + px * 3;
      for (int ch = 0; ch < 3; ++ch) {
        p[ch] = static_cast<uint8_t>((p[ch] * (255 - a) + key[ch] * a + 127) / 255);
      }
    }
  }
}

}  // namespace

struct TextCanvas::Impl {
  // Declared first, so that they stay loaded until the handles below are released.
  FontconfigLibrary fontconfig{kFontconfigSoname};
  FreetypeLibrary freetype{kFreetypeSoname};
  const FontconfigFunctions& fc = fontconfig.fn;
  const FreetypeFunctions& ft = freetype.fn;

  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  FT_Face face = nullptr;

  std::string asked_face;
  int asked_height = 0;
  bool asked_for_text = false;  // chosen for the characters of a Unicode text
  std::u32string asked_chars;   // those characters, sorted
  FontChoice choice;
  int ascent = 0;  // pixels from the top of the character cell to the baseline
  std::unordered_map<char32_t, Glyph> glyphs;
  std::unordered_map<uint32_t, Glyph> glyphs_by_index;  // shaped glyphs of the font in use
  // HarfBuzz and FriBidi, mapped when the first line that needs them is laid out.
  std::unique_ptr<Shaper> shaper;
  // Fonts for what the chosen one lacks, by file and index, and the one each character is
  // drawn with (null: no installed font has it); for Unicode text only.
  std::unordered_map<std::string, FallbackFace> fallbacks;
  std::unordered_map<char32_t, FallbackFace*> fallback_of;

  ~Impl() {
    for (auto& [key, f] : fallbacks)
      if (f.face) ft.FT_Done_Face(f.face);
    if (face) ft.FT_Done_Face(face);
    if (library) ft.FT_Done_FreeType(library);
    if (config) fc.FcConfigDestroy(config);
  }

  void DropFont() {
    if (face) ft.FT_Done_Face(face);
    face = nullptr;
    choice = FontChoice{};
    glyphs.clear();
    glyphs_by_index.clear();
    ascent = 0;
  }

  // Asks fontconfig for the best outline font for `family` (may be empty), optionally
  // with Japanese coverage. No spacing is asked for: a monospace request would pull the
  // generic monospace family ahead of the font the name is an alias of.
  bool Match(const std::string& family, bool japanese, FontChoice& out,
             const std::u32string& chars = {}) const {
    FcPattern* pattern = fc.FcPatternCreate();
    if (!pattern) return false;
    if (!chars.empty()) {
      FcCharSet* set = fc.FcCharSetCreate();
      for (char32_t c : chars) fc.FcCharSetAddChar(set, c);
      fc.FcPatternAddCharSet(pattern, FC_CHARSET, set);
      fc.FcCharSetDestroy(set);
    }
    if (!family.empty()) {
      fc.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    if (japanese) {
      FcLangSet* langs = fc.FcLangSetCreate();
      fc.FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
      fc.FcPatternAddLangSet(pattern, FC_LANG, langs);
      fc.FcLangSetDestroy(langs);
    }
    fc.FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    fc.FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    fc.FcConfigSubstitute(config, pattern, FcMatchPattern);
    fc.FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = fc.FcFontMatch(config, pattern, &result);
    fc.FcPatternDestroy(pattern);
    if (!found) return false;

    bool ok = false;
    FcChar8* file = nullptr;
    if (fc.FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
      ok = true;
      out = FontChoice{};
      out.file = reinterpret_cast<const char*>(file);
      int index = 0;
      if (fc.FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
      FcChar8* name = nullptr;
      for (int i = 0; fc.FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (i == 0) out.family = reinterpret_cast<const char*>(name);
        if (!family.empty() &&
            fc.FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
          out.named = true;
        }
      }
      FcLangSet* langs = nullptr;
      if (fc.FcPatternGetLangSet(found, FC_LANG, 0, &langs) == FcResultMatch && langs) {
        out.japanese = fc.FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) !=
                       FcLangDifferentLang;
      }
      FcCharSet* set = nullptr;
      if (chars.size() == 1 &&
          fc.FcPatternGetCharSet(found, FC_CHARSET, 0, &set) == FcResultMatch && set) {
        out.covers = fc.FcCharSetHasChar(set, chars[0]) != 0;
      }
    }
    fc.FcPatternDestroy(found);
    return ok;
  }

  bool Choose(const std::string& family, FontChoice& out) const {
    FontChoice as_given;
    bool have_given = !family.empty() && Match(family, false, as_given);
    if (have_given && as_given.named) {
      out = as_given;
      return true;
    }
    FontChoice candidate;
    if (!family.empty() && Match(family, true, candidate) && candidate.japanese) {
      out = candidate;
      return true;
    }
    if (Match("", true, candidate) && candidate.japanese) {
      out = candidate;
      return true;
    }
    if (have_given) {
      out = as_given;
      return true;
    }
    return Match("", false, out);
  }

  // For Unicode text: the font named `family` when one is installed, else the font that
  // holds the most of `chars` (fontconfig ranks coverage before the family's aliases).
  bool ChooseFor(const std::string& family, const std::u32string& chars, FontChoice& out) const {
    FontChoice as_given;
    if (!family.empty() && Match(family, false, as_given) && as_given.named) {
      out = as_given;
      return true;
    }
    return Match(family, false, out, chars) || Match("", false, out);
  }

  // The installed font that draws `c`, loaded and sized for the height in use; null when
  // none has it.
  FallbackFace* Fallback(char32_t c) {
    auto known = fallback_of.find(c);
    if (known != fallback_of.end()) return known->second;
    FallbackFace* found = nullptr;
    FontChoice choice;
    if (Match(asked_face, false, choice, std::u32string(1, c)) && choice.covers) {
      const std::string key = choice.file + '\n' + std::to_string(choice.index);
      FallbackFace& f = fallbacks[key];
      if (!f.face && ft.FT_New_Face(library, choice.file.c_str(), choice.index, &f.face) != 0)
        f.face = nullptr;
      if (f.face && ft.FT_Get_Char_Index(f.face, c) != 0) found = &f;
    }
    fallback_of.emplace(c, found);
    return found;
  }

  // The glyph of `c` from a fallback face, sized to the height in use.
  const Glyph& LoadFallback(FallbackFace& f, char32_t c) {
    SizeFallback(f);
    return Load(f.face, f.glyphs, c);
  }

  void SizeFallback(FallbackFace& f) {
    if (f.height == asked_height) return;
    f.glyphs.clear();
    f.by_index.clear();
    f.height = asked_height;
    int unused_ascent = 0;
    SizeFace(f.face, asked_height, asked_height / 2, unused_ascent);
  }

  Shaper* ShaperIfAny() {
    if (!shaper) shaper = std::make_unique<Shaper>();
    return shaper->Ready() ? shaper.get() : nullptr;
  }

  // A line that needs shaping, laid out: cut into runs of one face, one embedding level
  // and one script; each run shaped by HarfBuzz in its direction; the runs put in their
  // visual order. The glyphs left to right, and the pen's advance in 1/64 pixel.
  std::vector<PlacedGlyph> Shape(Shaper& shaper, const std::u32string& text, long& advance) {
    struct Run {
      size_t start, end;
      FT_Face face;
      std::unordered_map<uint32_t, Glyph>* cache;
      uint8_t level;
    };
    const std::vector<uint8_t> levels = shaper.Levels(text);
    std::vector<Run> runs;
    int script = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const char32_t c = text[i];
      FT_Face f = face;
      std::unordered_map<uint32_t, Glyph>* cache = &glyphs_by_index;
      const Run* prev = runs.empty() ? nullptr : &runs.back();
      // A word of a script the font in use lacks stays in the font it started in, with
      // its spaces, marks and joiners, so that its letters join across them.
      const int s = ShapingScript(c);
      if (prev && prev->face != face &&
          (NeedsNoGlyph(c) ||
           ((s == 0 || NeedsShaping(c)) && ft.FT_Get_Char_Index(prev->face, c)))) {
        f = prev->face;
        cache = prev->cache;
      } else if (!NeedsNoGlyph(c) && ft.FT_Get_Char_Index(face, c) == 0) {
        if (FallbackFace* other = Fallback(c)) {
          SizeFallback(*other);
          f = other->face;
          cache = &other->by_index;
        }
      }
      const bool new_script = s > 0 && script > 0 && s != script;
      if (s > 0) script = s;
      if (prev && prev->face == f && prev->level == levels[i] && !new_script) {
        runs.back().end = i + 1;
      } else {
        runs.push_back(Run{i, i + 1, f, cache, levels[i]});
      }
    }
    std::vector<uint8_t> run_levels;
    for (const Run& r : runs) run_levels.push_back(r.level);
    std::vector<PlacedGlyph> out;
    long pen = 0;
    for (size_t k : VisualRunOrder(run_levels)) {
      const Run& r = runs[k];
      for (const ShapedGlyph& g : shaper.Shape(r.face, text, r.start, r.end, r.level % 2 == 1)) {
        out.push_back(
            PlacedGlyph{r.face, r.cache, g.glyph, pen + g.x_offset, g.y_offset, g.cluster});
        pen += g.x_advance;
      }
    }
    advance = pen;
    return out;
  }

  // Scales the face so that its character cell is `height` pixels tall and a half-width
  // character is `width` pixels wide (the em square is twice that wide).
  bool SizeFace(FT_Face f, int height, int width, int& cell_top) const {
    int upem = f->units_per_EM > 0 ? f->units_per_EM : 1000;
    long cell_ascent = f->ascender;
    long cell_descent = -f->descender;
    auto* os2 = static_cast<TT_OS2*>(ft.FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      cell_ascent = os2->usWinAscent;
      cell_descent = os2->usWinDescent;
    }
    long cell = cell_ascent + cell_descent;
    if (cell <= 0) {
      cell = upem;
      cell_ascent = upem;
    }
    FT_F26Dot6 em_y = static_cast<FT_F26Dot6>((64LL * height * upem + cell / 2) / cell);
    FT_F26Dot6 em_x = static_cast<FT_F26Dot6>(64LL * 2 * std::max(width, 1));
    if (em_y < 64) em_y = 64;
    if (ft.FT_Set_Char_Size(f, em_x, em_y, 72, 72) != 0) return false;
    cell_top = static_cast<int>((static_cast<long long>(height) * cell_ascent + cell / 2) / cell);
    return true;
  }

  bool Size(int height, int width) { return SizeFace(face, height, width, ascent); }

  const Glyph& Load(char32_t c) { return Load(face, glyphs, c); }

  const Glyph& Load(FT_Face f, std::unordered_map<char32_t, Glyph>& cache, char32_t c) {
    auto it = cache.find(c);
    if (it != cache.end()) return it->second;
    return cache.emplace(c, Render(f, ft.FT_Get_Char_Index(f, c))).first->second;
  }

  const Glyph& LoadIndex(FT_Face f, std::unordered_map<uint32_t, Glyph>& cache, uint32_t index) {
    auto it = cache.find(index);
    if (it != cache.end()) return it->second;
    return cache.emplace(index, Render(f, index)).first->second;
  }

  Glyph Render(FT_Face f, FT_UInt index) {
    Glyph g;
    if (ft.FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
        ft.FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_GlyphSlot slot = f->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(bm.width);
      g.rows = static_cast<int>(bm.rows);
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
      for (int r = 0; r < g.rows; ++r) {
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (int col = 0; col < g.width; ++col) {
          uint8_t a = 0;
          if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            a = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
          } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            a = bm.num_grays == 256 ? src[col]
                                    : static_cast<uint8_t>(src[col] * 255 / (bm.num_grays - 1));
          }
          g.coverage[static_cast<size_t>(r) * g.width + col] = Opacity(a);
        }
      }
    }
    return g;
  }
};

TextCanvas::TextCanvas() : impl_(std::make_unique<Impl>()), pixels_(kPixelBytes, 0) {
  Impl& im = *impl_;
  // Without either library the canvas is not ready: pages are cleared and read back with
  // no text on them, as with no usable font installed.
  if (!im.fontconfig.loaded || !im.freetype.loaded) return;
  if (im.ft.FT_Init_FreeType(&im.library) != 0) im.library = nullptr;
  im.config = im.fc.FcInitLoadConfigAndFonts();
}

TextCanvas::~TextCanvas() = default;

bool TextCanvas::Ready() const { return impl_->library && impl_->config; }

bool TextCanvas::SetFont(const std::string& face, int height) {
  return Open(face, height, nullptr);
}

bool TextCanvas::SetFontFor(const std::string& face, int height, const std::u32string& text) {
  std::u32string chars;
  for (char32_t c : text)
    if (!NeedsNoGlyph(c)) chars.push_back(c);
  std::sort(chars.begin(), chars.end());
  chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
  return Open(face, height, &chars);
}

bool TextCanvas::Open(const std::string& face, int height, const std::u32string* chars) {
  Impl& im = *impl_;
  if (height < 1) height = 1;
  const bool for_text = chars != nullptr;
  // The same font asked for again: nothing changes, so the glyphs already drawn stay valid.
  if (im.face && face == im.asked_face && height == im.asked_height &&
      for_text == im.asked_for_text && (!for_text || *chars == im.asked_chars))
    return true;
  im.DropFont();
  if (face != im.asked_face) im.fallback_of.clear();  // the face is the fallbacks' preference
  im.asked_face = face;
  im.asked_height = height;
  im.asked_for_text = for_text;
  im.asked_chars = for_text ? *chars : std::u32string();
  if (!Ready()) return false;
  FontChoice choice;
  if (!(for_text ? im.ChooseFor(face, *chars, choice) : im.Choose(face, choice))) return false;
  if (im.ft.FT_New_Face(im.library, choice.file.c_str(), choice.index, &im.face) != 0) {
    im.face = nullptr;
    return false;
  }
  if (!im.Size(height, height / 2)) {
    im.DropFont();
    return false;
  }
  im.choice = std::move(choice);
  return true;
}

bool TextCanvas::CanDraw(char32_t c) {
  Impl& im = *impl_;
  if (NeedsNoGlyph(c)) return true;
  if (!im.face) return false;
  return im.ft.FT_Get_Char_Index(im.face, c) != 0 || im.Fallback(c) != nullptr;
}

const std::string& TextCanvas::FontFamily() const { return impl_->choice.family; }
const std::string& TextCanvas::FontFile() const { return impl_->choice.file; }
bool TextCanvas::FontIsJapanese() const { return impl_->face && impl_->choice.japanese; }

void TextCanvas::Clear() { std::fill(pixels_.begin(), pixels_.end(), 0); }

void TextCanvas::DrawText(int x, int y, const std::u32string& text, Rgb colour) {
  Impl& im = *impl_;
  if (!im.face) return;
  const int baseline = y + im.ascent;
  long pen = x;
  for (char32_t c : text) {
    if (pen >= kWidth) break;
    const Glyph& g = im.Load(c);
    BlitGlyph(pixels_, g, pen, baseline, colour);
    pen += g.advance;
  }
}

int TextCanvas::DrawUnicode(int x, int y, const std::u32string& text, Rgb colour, size_t sung,
                            Rgb sung_colour) {
  return Lay(x, y, text, &colour, sung, sung_colour);
}

int TextCanvas::MeasureUnicode(const std::u32string& text) {
  return Lay(0, 0, text, nullptr, 0, {});
}

bool TextCanvas::CanShape() { return impl_->ShaperIfAny() != nullptr; }

std::vector<TextCanvas::LaidGlyph> TextCanvas::LayOut(const std::u32string& text) {
  Impl& im = *impl_;
  std::vector<LaidGlyph> out;
  if (!im.face) return out;
  Shaper* shaper = LineNeedsShaping(text) ? im.ShaperIfAny() : nullptr;
  if (shaper) {
    long advance = 0;
    for (const PlacedGlyph& g : im.Shape(*shaper, text, advance))
      out.push_back(LaidGlyph{g.index, g.cluster, static_cast<int>((g.x + 32) >> 6)});
    return out;
  }
  long pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (NeedsNoGlyph(c)) continue;
    FallbackFace* other = nullptr;
    if (im.ft.FT_Get_Char_Index(im.face, c) == 0) other = im.Fallback(c);
    const Glyph& g = other ? im.LoadFallback(*other, c) : im.Load(c);
    const FT_Face f = other ? other->face : im.face;
    out.push_back(
        LaidGlyph{im.ft.FT_Get_Char_Index(f, c), static_cast<uint32_t>(i), static_cast<int>(pen)});
    pen += g.advance;
  }
  return out;
}

uint32_t TextCanvas::GlyphIndex(char32_t c) {
  Impl& im = *impl_;
  if (!im.face || NeedsNoGlyph(c)) return 0;
  if (const FT_UInt index = im.ft.FT_Get_Char_Index(im.face, c)) return index;
  FallbackFace* other = im.Fallback(c);
  return other ? im.ft.FT_Get_Char_Index(other->face, c) : 0;
}

int TextCanvas::Lay(int x, int y, const std::u32string& text, const Rgb* colour, size_t sung,
                    Rgb sung_colour) {
  Impl& im = *impl_;
  if (!im.face) return x;
  const int baseline = y + im.ascent;
  // Scripts that join, reorder or run right to left go through HarfBuzz, when it is there;
  // every other line keeps the plain path: one glyph per character, left to right.
  if (Shaper* shaper = LineNeedsShaping(text) ? im.ShaperIfAny() : nullptr) {
    long advance = 0;
    const std::vector<PlacedGlyph> glyphs = im.Shape(*shaper, text, advance);
    if (colour) {
      for (const PlacedGlyph& p : glyphs) {
        const Glyph& g = im.LoadIndex(p.face, *p.cache, p.index);
        const long pen = x + ((p.x + 32) >> 6);
        BlitGlyph(pixels_, g, pen, static_cast<int>(baseline - ((p.y + 32) >> 6)),
                  p.cluster < sung ? sung_colour : *colour);
      }
    }
    return static_cast<int>(std::min<long>(x + ((advance + 32) >> 6), 1 << 20));
  }
  long pen = x;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (colour && pen >= kWidth) break;
    if (NeedsNoGlyph(c)) continue;
    FallbackFace* other = nullptr;
    if (im.ft.FT_Get_Char_Index(im.face, c) == 0) other = im.Fallback(c);
    const Glyph& g = other ? im.LoadFallback(*other, c) : im.Load(c);
    if (colour) BlitGlyph(pixels_, g, pen, baseline, i < sung ? sung_colour : *colour);
    pen += g.advance;
  }
  return static_cast<int>(std::min<long>(pen, 1 << 20));
}

void TextCanvas::DrawTextSjis(int x, int y, const std::string& sjis, Rgb colour) {
  DrawText(x, y, text::Cp932ToUtf32(sjis), colour);
}

void TextCanvas::ReadPixels(uint8_t* out) const {
  std::memcpy(out, pixels_.data(), pixels_.size());
}

Rgb TextCanvas::PixelAt(int x, int y) const {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return {};
  const uint8_t* p = pixels_.data() + static_cast<size_t>(kHeight - 1 - y) * kRowBytes + x * 3;
  return Rgb{p[2], p[1], p[0]};
}

std::array<uint8_t, TextCanvas::kBmpHeaderSize> TextCanvas::BmpHeader() {
  std::array<uint8_t, kBmpHeaderSize> h{};
  uint8_t* p = h.data();
  // BITMAPFILEHEADER
  p[0] = 'B';
  p[1] = 'M';
  PutLe32(p, 2, kPixelBytes + kBmpHeaderSize);  // file size
  PutLe32(p, 10, kBmpHeaderSize);               // offset of the pixel data
  // BITMAPINFOHEADER
  PutLe32(p, 14, 40);       // header size
  PutLe32(p, 18, kWidth);   // width
  PutLe32(p, 22, kHeight);  // height; positive: rows stored bottom-up
  PutLe16(p, 26, 1);        // planes
  PutLe16(p, 28, 24);       // bits per pixel
  PutLe32(p, 30, 0);        // no compression; image size, resolution and palette stay 0
  return h;
}

}  // namespace brisalto::platform
