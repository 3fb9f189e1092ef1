// Draws Brisalto's start-up picture and writes it as LOGO.BMP: 320 × 200 pixels, 8 bits
// per pixel with a 256-entry colour table, uncompressed, rows bottom-up, the colour table
// directly after the 40-byte information header (the layout the logo dialog reads).
//   make_logo OUT.BMP [OUT.PPM]
// The picture (a disc with a rainbow sheen, a sound wave, the name) is drawn at four
// times the size in full colour, scaled down, and its 256 colours are chosen by median
// cut. The text is set with FreeType in the bold sans-serif face fontconfig offers.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kW = 320, kH = 200, kSs = 4, kBigW = kW * kSs, kBigH = kH * kSs;
constexpr double kPi = 3.14159265358979323846;

struct Rgbf {
  double r = 0, g = 0, b = 0;
};

Rgbf Mix(Rgbf a, Rgbf b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgbf Hsv(double h, double s, double v) {
  h = std::fmod(h, 1.0) * 6;
  if (h < 0) h += 6;
  const int i = static_cast<int>(h);
  const double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p};
    case 1:
      return {q, v, p};
    case 2:
      return {p, v, t};
    case 3:
      return {p, q, v};
    case 4:
      return {t, p, v};
    default:
      return {v, p, q};
  }
}

double Smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

class Canvas {
 public:
  Canvas() : px_(kBigW * kBigH) {}
  Rgbf& At(int x, int y) { return px_[y * kBigW + x]; }
  void Blend(int x, int y, Rgbf c, double a) {
    if (x < 0 || y < 0 || x >= kBigW || y >= kBigH || a <= 0) return;
    At(x, y) = Mix(At(x, y), c, std::min(a, 1.0));
  }
  // The 320 × 200 picture, each pixel the mean of its 4 × 4 samples.
  std::vector<Rgbf> Reduced() const {
    std::vector<Rgbf> out(kW * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        Rgbf s;
        for (int j = 0; j < kSs; ++j)
          for (int i = 0; i < kSs; ++i) {
            const Rgbf& p = px_[(y * kSs + j) * kBigW + x * kSs + i];
            s.r += p.r, s.g += p.g, s.b += p.b;
          }
        const double n = kSs * kSs;
        out[y * kW + x] = {s.r / n, s.g / n, s.b / n};
      }
    return out;
  }

 private:
  std::vector<Rgbf> px_;
};

void DrawBackground(Canvas& c) {
  const Rgbf top{0.035, 0.055, 0.17}, bottom{0.02, 0.20, 0.36};
  for (int y = 0; y < kBigH; ++y)
    for (int x = 0; x < kBigW; ++x) {
      const double fx = x / double(kBigW), fy = y / double(kBigH);
      Rgbf p = Mix(top, bottom, 0.65 * fy + 0.35 * fx);
      // A soft glow behind the disc.
      const double dx = fx * kW - 70, dy = fy * kH - 100;
      const double glow = std::exp(-(dx * dx + dy * dy) / (2 * 62.0 * 62.0));
      p = Mix(p, Rgbf{0.25, 0.45, 0.85}, 0.45 * glow);
      c.At(x, y) = p;
    }
}

// The disc: a silver surface with an angular rainbow sheen, fine track rings, the
// clear hub ring and the centre hole, with a thin rim.
void DrawDisc(Canvas& c, double cx, double cy, double r) {
  const double hole = r * 0.17, hub = r * 0.40, clamp_ring = r * 0.30;
  for (int y = 0; y < kBigH; ++y)
    for (int x = 0; x < kBigW; ++x) {
      const double dx = (x + 0.5) / kSs - cx, dy = (y + 0.5) / kSs - cy;
      const double d = std::hypot(dx, dy);
      if (d > r + 1 || d < hole - 1) continue;
      const double a = std::atan2(dy, dx);
      Rgbf p;
      if (d >= hub) {
        const double sheen = 0.5 + 0.5 * std::cos(2 * (a - 0.6));
        Rgbf silver = Mix(Rgbf{0.62, 0.66, 0.74}, Rgbf{0.96, 0.97, 1.0}, sheen);
        Rgbf rainbow = Hsv(a / (2 * kPi) * 2 + d / r * 0.35, 0.55, 1.0);
        const double band = std::pow(std::abs(std::sin(2 * (a + 0.25))), 3.0);
        p = Mix(silver, rainbow, 0.55 * band * Smooth(hub, r, d + r * 0.3));
        // Tracks: a faint ripple across the radius.
        const double ripple = 0.04 * std::sin(d * 2.2);
        p = {p.r - ripple, p.g - ripple, p.b - ripple};
      } else if (d >= clamp_ring) {
        p = Rgbf{0.78, 0.82, 0.90};  // the clear plastic of the hub
      } else {
        p = Rgbf{0.88, 0.90, 0.95};  // the clamping ring
      }
      // Rim, hub edge and hole edge: thin darker lines.
      double edge = std::max(
          {1 - std::abs(d - r) / 0.8, 1 - std::abs(d - hub) / 0.6, 1 - std::abs(d - hole) / 0.6});
      p = Mix(p, Rgbf{0.30, 0.36, 0.50}, std::clamp(edge, 0.0, 1.0) * 0.8);
      const double inside =
          std::clamp(r - d + 0.5, 0.0, 1.0) * std::clamp(d - hole + 0.5, 0.0, 1.0);
      c.Blend(x, y, p, inside);
    }
}

// The sound wave: a band whose height swells and falls, from the disc across the picture
// under the name, drawn as a glowing line from cyan to amber.
void DrawWave(Canvas& c, double x0, double x1, double cy) {
  for (int x = static_cast<int>(x0 * kSs); x < static_cast<int>(x1 * kSs); ++x) {
    const double fx = (x + 0.5) / kSs;
    const double t = (fx - x0) / (x1 - x0);
    const double env = std::sin(kPi * t) * (0.55 + 0.45 * std::sin(5.3 * kPi * t + 0.4));
    const double y = cy + 13 * env * std::sin(2 * kPi * t * 9.5);
    const Rgbf col = Mix(Rgbf{0.30, 0.85, 1.0}, Rgbf{1.0, 0.72, 0.25}, t);
    for (int yy = 0; yy < kBigH; ++yy) {
      const double d = std::abs((yy + 0.5) / kSs - y);
      if (d > 5) continue;
      c.Blend(x, yy, col, std::clamp(1.1 - d, 0.0, 1.0));
      c.Blend(x, yy, col, 0.25 * std::exp(-d * d / 4.0));
    }
  }
}

std::string FindFont(const char* pattern) {
  std::string file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  if (FcPattern* match = FcFontMatch(config, pat, &result)) {
    FcChar8* f = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch)
      file = reinterpret_cast<char*>(f);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  FcConfigDestroy(config);
  return file;
}

class Text {
 public:
  explicit Text(const std::string& font_file) {
    ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, font_file.c_str(), 0, &face_) == 0;
  }
  ~Text() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  bool ok() const { return ok_; }

  // Width in picture pixels of `s` at `px` pixels per em.
  double Width(const std::u32string& s, double px) { return Run(nullptr, s, 0, 0, px, {}, 0); }
  // Draws `s` with its baseline at y, starting at x (picture pixels).
  void Draw(Canvas& c, const std::u32string& s, double x, double y, double px, Rgbf col,
            double alpha = 1) {
    Run(&c, s, x, y, px, col, alpha);
  }

 private:
  double Run(Canvas* c, const std::u32string& s, double x, double y, double px, Rgbf col,
             double alpha) {
    if (!ok_) return 0;
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(std::lround(px * kSs)));
    long pen = std::lround(x * kSs * 64);
    FT_UInt prev = 0;
    for (char32_t ch : s) {
      const FT_UInt g = FT_Get_Char_Index(face_, ch);
      if (prev && g && FT_HAS_KERNING(face_)) {
        FT_Vector k;
        FT_Get_Kerning(face_, prev, g, FT_KERNING_DEFAULT, &k);
        pen += k.x;
      }
      if (FT_Load_Glyph(face_, g, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
      const FT_GlyphSlot slot = face_->glyph;
      if (c) {
        const int ox = static_cast<int>(pen >> 6) + slot->bitmap_left;
        const int oy = static_cast<int>(std::lround(y * kSs)) - slot->bitmap_top;
        for (unsigned row = 0; row < slot->bitmap.rows; ++row)
          for (unsigned colx = 0; colx < slot->bitmap.width; ++colx) {
            const uint8_t cov = slot->bitmap.buffer[row * slot->bitmap.pitch + colx];
            c->Blend(ox + static_cast<int>(colx), oy + static_cast<int>(row), col,
                     alpha * cov / 255.0);
          }
      }
      pen += slot->advance.x;
      prev = g;
    }
    return pen / 64.0 / kSs - x;
  }

  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// Median cut: boxes of colours split at the median of their widest channel until there
// are 256; each palette colour is its box's mean.
struct Box {
  std::vector<int> idx;
};

std::vector<std::array<uint8_t, 3>> Palette(const std::vector<std::array<uint8_t, 3>>& px) {
  std::vector<Box> boxes(1);
  for (int i = 0; i < static_cast<int>(px.size()); ++i) boxes[0].idx.push_back(i);
  auto range = [&](const Box& b, int& ch) {
    int best = -1;
    for (int k = 0; k < 3; ++k) {
      int lo = 255, hi = 0;
      for (int i : b.idx) lo = std::min<int>(lo, px[i][k]), hi = std::max<int>(hi, px[i][k]);
      // Green counts most for the eye, blue least.
      const int w = (hi - lo) * (k == 1 ? 4 : k == 0 ? 3 : 2);
      if (w > best) best = w, ch = k;
    }
    return best * static_cast<double>(b.idx.size());
  };
  while (boxes.size() < 256) {
    int pick = -1, ch = 0;
    double best = 0;
    for (size_t b = 0; b < boxes.size(); ++b) {
      int k = 0;
      const double r = boxes[b].idx.size() > 1 ? range(boxes[b], k) : 0;
      if (r > best) best = r, pick = static_cast<int>(b), ch = k;
    }
    if (pick < 0) break;
    Box& b = boxes[pick];
    std::sort(b.idx.begin(), b.idx.end(),
              [&](int l, int r) { return px[l][ch] != px[r][ch] ? px[l][ch] < px[r][ch] : l < r; });
    Box upper;
    upper.idx.assign(b.idx.begin() + b.idx.size() / 2, b.idx.end());
    b.idx.resize(b.idx.size() / 2);
    boxes.push_back(std::move(upper));
  }
  std::vector<std::array<uint8_t, 3>> pal;
  for (const Box& b : boxes) {
    double s[3] = {0, 0, 0};
    for (int i : b.idx)
      for (int k = 0; k < 3; ++k) s[k] += px[i][k];
    std::array<uint8_t, 3> m;
    for (int k = 0; k < 3; ++k) m[k] = static_cast<uint8_t>(std::lround(s[k] / b.idx.size()));
    pal.push_back(m);
  }
  while (pal.size() < 256) pal.push_back({0, 0, 0});
  return pal;
}

void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = x & 0xFF, v[at + 1] = (x >> 8) & 0xFF;
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = (x >> (8 * i)) & 0xFF;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_logo OUT.BMP [OUT.PPM]\n");
    return 2;
  }
  Canvas c;
  DrawBackground(c);
  DrawWave(c, 134, 312, 152);
  DrawDisc(c, 70, 96, 56);

  Text bold(FindFont("DejaVu Sans:bold"));
  Text plain(FindFont("DejaVu Sans:book"));
  if (!bold.ok() || !plain.ok()) {
    std::fprintf(stderr, "make_logo: no font\n");
    return 1;
  }
  const std::u32string name = U"Brisalto";
  // The name fills the space right of the disc.
  const double left = 138, right = 312;
  double size = 60;
  while (size > 10 && bold.Width(name, size) > right - left) size -= 0.5;
  bold.Draw(c, name, left + 1.2, 96 + 1.6, size, Rgbf{0.0, 0.02, 0.08}, 0.55);  // shadow
  bold.Draw(c, name, left, 96, size, Rgbf{1.0, 1.0, 1.0});
  const std::u32string tag = U"Audio DVD-Video Authoring";
  double tsize = 14;
  while (tsize > 6 && plain.Width(tag, tsize) > right - left) tsize -= 0.25;
  plain.Draw(c, tag, left + 1, 116, tsize, Rgbf{0.70, 0.84, 1.0});
  const std::u32string ver = U"Ver 2.00";
  plain.Draw(c, ver, right - plain.Width(ver, 10), 188, 10, Rgbf{0.62, 0.72, 0.86});

  const std::vector<Rgbf> small = c.Reduced();
  std::vector<std::array<uint8_t, 3>> px(small.size());
  for (size_t i = 0; i < small.size(); ++i) {
    auto q = [](double v) {
      return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    px[i] = {q(small[i].r), q(small[i].g), q(small[i].b)};
  }
  const auto pal = Palette(px);
  std::vector<uint8_t> index(px.size());
  for (size_t i = 0; i < px.size(); ++i) {
    int best = 0;
    long bestd = 1L << 30;
    for (int k = 0; k < 256; ++k) {
      const long dr = px[i][0] - pal[k][0], dg = px[i][1] - pal[k][1], db = px[i][2] - pal[k][2];
      const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (d < bestd) bestd = d, best = k;
    }
    index[i] = static_cast<uint8_t>(best);
  }

  constexpr uint32_t kTable = 256 * 4, kPixels = kW * kH, kOffset = 14 + 40 + kTable;
  std::vector<uint8_t> bmp(kOffset + kPixels, 0);
  bmp[0] = 'B', bmp[1] = 'M';
  Put32(bmp, 2, kOffset + kPixels);
  Put32(bmp, 10, kOffset);
  Put32(bmp, 14, 40);
  Put32(bmp, 18, kW);
  Put32(bmp, 22, kH);
  Put16(bmp, 26, 1);
  Put16(bmp, 28, 8);
  Put32(bmp, 30, 0);  // no compression
  Put32(bmp, 34, kPixels);
  Put32(bmp, 38, 2835);  // 72 dots per inch
  Put32(bmp, 42, 2835);
  Put32(bmp, 46, 256);
  Put32(bmp, 50, 0);
  for (int k = 0; k < 256; ++k) {
    bmp[54 + 4 * k] = pal[k][2];
    bmp[55 + 4 * k] = pal[k][1];
    bmp[56 + 4 * k] = pal[k][0];
  }
  // Rows bottom-up; 320 is a multiple of 4, so no padding.
  for (int y = 0; y < kH; ++y) std::copy_n(&index[(kH - 1 - y) * kW], kW, &bmp[kOffset + y * kW]);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  out.close();
  if (!out) return 1;
  if (argc > 2) {
    std::ofstream ppm(argv[2], std::ios::binary);
    ppm << "P6\n" << kW << ' ' << kH << "\n255\n";
    for (uint8_t i : index) ppm.write(reinterpret_cast<const char*>(pal[i].data()), 3);
  }
  return 0;
}
