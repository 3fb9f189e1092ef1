/*
 * Draws one still menu page and builds the button data that goes with it. DrawMenuPage paints a
 * background, a rule and the text into a top-down RGB picture, then turns the same buttons into a
 * highlight table and a subpicture of their shapes. RowRects and EntryRect are the shared source
 * of geometry: the text layout and the buttons both ask them, so labels and highlights stay
 * aligned. The one canvas serves for measuring and for drawing, so the font has to be set before
 * each measurement and the canvas cleared before each pass.
 */
#include "subtitle/menu_page.h"

#include <algorithm>
#include <cstring>

#include "subtitle/subpicture.h"
#include "text/utf8.h"

namespace brisalto::subtitle {

namespace {

// Inside the title-safe area (a tenth of the picture from each edge, less a little).
constexpr int kLeft = 84;
constexpr int kRight = 636;
constexpr int kHeadingTop = 50;
constexpr int kHeadingSize = 38;
constexpr int kLabelSize = 24;
constexpr int kRuleY = 100;
constexpr int kFirstRowTop = 112;
constexpr int kRowPitch = 46;
constexpr int kRowHeight = 42;
constexpr int kEntrySize = 30;
// A fixed column, so names start at the same x however wide their numbers are; the number itself
// is never shortened to fit it.
constexpr int kNumberWidth = 58;
// Six entry rows fit above this: the sixth ends at 112 + 5 * 46 + 42 = 384, while a seventh would
// start at 388 and run into the row buttons.
constexpr int kRowButtonsTop = 392;
constexpr int kRowButtonHeight = 38;
constexpr int kRowButtonSize = 26;
// Boxes reach this far outside the text margins: an entry's box spans x 76 to 644.
constexpr int kButtonPad = 8;
constexpr int kBarWidth = 6;
constexpr char kFace[] = "sans-serif";

constexpr platform::Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr platform::Rgb kGrey{0xC8, 0xC8, 0xD0};
constexpr platform::Rgb kGold{0xFF, 0xC8, 0x28};
constexpr platform::Rgb kShadow{0x00, 0x00, 0x00};
constexpr platform::Rgb kDarkTop{0x14, 0x18, 0x30};
constexpr platform::Rgb kDarkBottom{0x06, 0x06, 0x10};

// All four edges are inclusive: FillRect and DrawShapes loop with <=, so y1 = y0 + 1 is two rows
// high.
struct Rect {
  int x0, y0, x1, y1;
};

// The row buttons share the width: the first at the left edge, the last at the right, a
// middle one centred.
std::vector<Rect> RowRects(size_t count) {
  std::vector<Rect> r;
  // 552 / 3 - 8 = 176, so three buttons cover x 76–260, 264–448 and 452–636, leaving a narrow gap
  // between neighbours.
  const int width = (kRight - kLeft) / 3 - kButtonPad;
  for (size_t i = 0; i < count; ++i) {
    int x0 = kLeft;
    // Only three places exist. Every button between the first and the last gets the centre one, so
    // a row of more than three would stack its middle buttons on each other.
    if (count == 1)
      x0 = kLeft;
    else if (i + 1 == count)
      x0 = kRight - width;
    else if (i > 0)
      x0 = (kLeft + kRight - width) / 2;
    r.push_back({x0 - kButtonPad, kRowButtonsTop, x0 + width, kRowButtonsTop + kRowButtonHeight});
  }
  return r;
}

Rect EntryRect(size_t i) {
  const int top = kFirstRowTop + kRowPitch * static_cast<int>(i);
  return {kLeft - kButtonPad, top, kRight + kButtonPad, top + kRowHeight};
}

// A text item of the page: where, how large, in which colour.
struct Item {
  int x, y, size;
  std::u32string text;
  platform::Rgb colour;
};

// `text` shortened from its end, with an ellipsis, until it is at most `width` wide.
std::u32string Fit(platform::TextCanvas& canvas, std::u32string text, int width) {
  // Widths are those of the font last set on the canvas, so the caller sets size and face first.
  if (canvas.MeasureUnicode(text) <= width) return text;
  while (!text.empty()) {
    text.pop_back();
    std::u32string shown = text + U"\u2026";
    if (canvas.MeasureUnicode(shown) <= width) return shown;
  }
  // Reached with an empty string, when not even the ellipsis alone fits.
  return text;
}

std::vector<Item> LayOutText(platform::TextCanvas& canvas, const MenuPageText& page) {
  std::vector<Item> items;
  auto font = [&](int size, const std::u32string& t) { canvas.SetFontFor(kFace, size, t); };

  const std::u32string label = text::Utf8ToUtf32(page.page_label);
  font(kLabelSize, label);
  // The label is measured before the heading because the heading gets only what is left: 552 - 16
  // = 536 pixels less the label's width.
  const int label_width = label.empty() ? 0 : canvas.MeasureUnicode(label);
  if (!label.empty())
    items.push_back({kRight - label_width, kHeadingTop + 10, kLabelSize, label, kGrey});

  std::u32string heading = text::Utf8ToUtf32(page.heading);
  font(kHeadingSize, heading);
  heading = Fit(canvas, heading, kRight - kLeft - label_width - 16);
  items.push_back({kLeft, kHeadingTop, kHeadingSize, heading, kGold});

  for (size_t i = 0; i < page.entries.size() && i < kEntriesPerPage; ++i) {
    const MenuEntry& e = page.entries[i];
    const int y = EntryRect(i).y0 + (kRowHeight - kEntrySize) / 2 - 2;
    const std::u32string number = text::Utf8ToUtf32(e.number);
    const std::u32string time = text::Utf8ToUtf32(e.duration);
    std::u32string name = text::Utf8ToUtf32(e.name);
    // The font is set for all three strings together, since both the time and the name are
    // measured under this one setting.
    font(kEntrySize, name + number + time);
    const int time_width = time.empty() ? 0 : canvas.MeasureUnicode(time);
    const int name_x = kLeft + 6 + kNumberWidth;
    // The name ends at least 20 pixels before the time: it starts at x 148, so it may take 468
    // pixels less the time's width.
    name = Fit(canvas, name, kRight - time_width - 20 - name_x);
    items.push_back({kLeft + 6, y, kEntrySize, number, kGrey});
    items.push_back({name_x, y, kEntrySize, name, kWhite});
    if (!time.empty()) items.push_back({kRight - time_width, y, kEntrySize, time, kGrey});
  }

  const std::vector<Rect> row = RowRects(page.row.size());
  for (size_t i = 0; i < page.row.size(); ++i) {
    std::u32string t = text::Utf8ToUtf32(page.row[i].label);
    font(kRowButtonSize, t);
    const Rect& r = row[i];
    t = Fit(canvas, t, r.x1 - r.x0 - 2 * kButtonPad - kBarWidth);
    const int w = canvas.MeasureUnicode(t);
    // Centred in the part of the box right of the bar, hence the shift by half the bar's width.
    const int x = (r.x0 + r.x1 - w) / 2 + kBarWidth / 2;
    items.push_back(
        {x, r.y0 + (kRowButtonHeight - kRowButtonSize) / 2 - 1, kRowButtonSize, t, kWhite});
  }
  return items;
}

// Blends `colour` into the picture by the canvas's coverage (its drawing in white on black).
void Composite(const platform::TextCanvas& canvas, platform::Rgb colour,
               std::vector<uint8_t>& rgb) {
  const uint8_t* px = canvas.Pixels();
  for (int y = 0; y < kMenuHeight; ++y) {
    // The canvas stores its bottom row first, the picture its top row first.
    const uint8_t* row = px + static_cast<size_t>(kMenuHeight - 1 - y) * kRowBytes;
    uint8_t* out = rgb.data() + static_cast<size_t>(y) * kMenuWidth * 3;
    for (int x = 0; x < kMenuWidth; ++x) {
      const unsigned a = row[3 * x + 1];  // green: the coverage of white
      if (a == 0) continue;
      const uint8_t c[3] = {colour.r, colour.g, colour.b};
      // Adding 127 rounds to nearest. Coverage 255 gives the colour exactly; coverage 128 of 255
      // over 100 gives 45467 / 255 = 178.
      for (int k = 0; k < 3; ++k)
        out[3 * x + k] = static_cast<uint8_t>((out[3 * x + k] * (255 - a) + c[k] * a + 127) / 255);
    }
  }
}

void DrawItems(platform::TextCanvas& canvas, const std::vector<Item>& items, int shift, bool shadow,
               std::vector<uint8_t>& rgb) {
  // One pass per colour.
  std::vector<platform::Rgb> colours;
  // The canvas carries coverage only, so items of different colours can't share a pass. For the
  // shadow every item counts as black, which makes it a single pass.
  for (const Item& it : items) {
    const platform::Rgb c = shadow ? kShadow : it.colour;
    if (std::none_of(colours.begin(), colours.end(), [&](const platform::Rgb& k) {
          return k.r == c.r && k.g == c.g && k.b == c.b;
        }))
      colours.push_back(c);
  }
  for (const platform::Rgb& c : colours) {
    // Without this the previous pass's text would be blended again in this colour.
    canvas.Clear();
    for (const Item& it : items) {
      const platform::Rgb ic = shadow ? kShadow : it.colour;
      if (ic.r != c.r || ic.g != c.g || ic.b != c.b) continue;
      canvas.SetFontFor(kFace, it.size, it.text);
      canvas.DrawUnicode(it.x + shift, it.y + shift, it.text, kWhite);
    }
    Composite(canvas, c, rgb);
  }
}

void Background(const std::vector<uint8_t>& picture, std::vector<uint8_t>& rgb) {
  // This wipes `rgb` before `picture` is read, so the two must not be the same vector.
  rgb.assign(static_cast<size_t>(kMenuWidth) * kMenuHeight * 3, 0);
  // A picture of any other size, an empty one included, is ignored and the gradient drawn instead.
  if (picture.size() == rgb.size()) {
    // The picture darkened, so that white type reads on any cover.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(picture[i] * 2 / 5);
    return;
  }
  for (int y = 0; y < kMenuHeight; ++y) {
    // Runs from 0 on the top row to 255 on the bottom one, so both end colours are reached
    // exactly.
    const int a = y * 255 / (kMenuHeight - 1);
    const uint8_t c[3] = {static_cast<uint8_t>((kDarkTop.r * (255 - a) + kDarkBottom.r * a) / 255),
                          static_cast<uint8_t>((kDarkTop.g * (255 - a) + kDarkBottom.g * a) / 255),
                          static_cast<uint8_t>((kDarkTop.b * (255 - a) + kDarkBottom.b * a) / 255)};
    for (int x = 0; x < kMenuWidth; ++x)
      std::memcpy(rgb.data() + (static_cast<size_t>(y) * kMenuWidth + x) * 3, c, 3);
  }
}

void FillRect(std::vector<uint8_t>& rgb, const Rect& r, platform::Rgb c) {
  for (int y = std::max(r.y0, 0); y <= std::min(r.y1, kMenuHeight - 1); ++y)
    for (int x = std::max(r.x0, 0); x <= std::min(r.x1, kMenuWidth - 1); ++x) {
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * kMenuWidth + x) * 3;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
}

// The button shapes in the subpicture's key colours (bottom-up BGR as the encoder reads
// it): the box in code 1 (red), the bar at its left in code 2 (green).
void DrawShapes(const std::vector<vob::MenuButton>& buttons, std::vector<uint8_t>& bgr) {
  bgr.assign(static_cast<size_t>(kRowBytes) * kMenuHeight, 0);
  // Writes without clipping, unlike FillRect, so every button must lie inside the picture.
  auto put = [&](int x, int y, uint8_t code) {
    uint8_t* p = bgr.data() + static_cast<size_t>(kMenuHeight - 1 - y) * kRowBytes + 3 * x;
    p[0] = 0;
    p[1] = code == 2 ? 0xFF : 0;
    p[2] = code == 1 ? 0xFF : 0;
  };
  for (const vob::MenuButton& b : buttons)
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x) put(x, y, x < b.x0 + kBarWidth ? 2 : 1);
}

}  // namespace

// Entries come first, then the row buttons, and the links between them are 1-based numbers in that
// order. With 3 entries and 2 row buttons, the entries are 1–3 and the row 4–5.
std::vector<vob::MenuButton> LayOutButtons(const MenuPageText& page) {
  std::vector<vob::MenuButton> buttons;
  const size_t entries = std::min<size_t>(page.entries.size(), kEntriesPerPage);
  const std::vector<Rect> row = RowRects(page.row.size());
  const size_t total = entries + row.size();
  if (total == 0) return buttons;
  auto number = [](size_t index) { return static_cast<uint8_t>(index + 1); };
  for (size_t i = 0; i < entries; ++i) {
    const Rect r = EntryRect(i);
    vob::MenuButton& b = buttons.emplace_back();
    b.x0 = r.x0, b.y0 = r.y0, b.x1 = r.x1, b.y1 = r.y1;
    b.command = page.entries[i].command;
    // Up from the first entry wraps to the last button of the page, which is a row button when
    // there is a row.
    b.up = number(i == 0 ? total - 1 : i - 1);
    // Down from the last entry goes to the first row button, or back to the first entry when there
    // is no row.
    b.down = number(i + 1 == entries ? (row.empty() ? 0 : entries) : i + 1);
    // Left and right jump to the first and last row buttons; with no row the entry links to
    // itself.
    b.left = number(row.empty() ? i : entries);
    b.right = number(row.empty() ? i : total - 1);
  }
  for (size_t k = 0; k < row.size(); ++k) {
    const Rect& r = row[k];
    vob::MenuButton& b = buttons.emplace_back();
    b.x0 = r.x0, b.y0 = r.y0, b.x1 = r.x1, b.y1 = r.y1;
    b.command = page.row[k].command;
    const size_t self = entries + k;
    // Up returns to the last entry and down wraps to the first; without entries both stay on this
    // button.
    b.up = number(entries == 0 ? self : entries - 1);
    b.down = number(entries == 0 ? self : 0);
    // Left and right circle within the row: with buttons 4 and 5, left from 4 gives 5 and right
    // from 5 gives 4.
    b.left = number(k == 0 ? total - 1 : self - 1);
    b.right = number(k + 1 == row.size() ? entries : self + 1);
  }
  return buttons;
}

bool DrawMenuPage(platform::TextCanvas& canvas, const MenuPageText& page,
                  const std::vector<uint8_t>& background, DrawnMenuPage& out) {
  Background(background, out.rgb);
  FillRect(out.rgb, {kLeft, kRuleY, kRight, kRuleY + 1}, kGold);
  const std::vector<Item> items = LayOutText(canvas, page);
  // The shadow, two pixels right and down, goes first so that the coloured text covers it.
  DrawItems(canvas, items, 2, true, out.rgb);
  DrawItems(canvas, items, 0, false, out.rgb);
  canvas.Clear();

  out.highlight = {};
  out.highlight.select = kMenuSelectColours;
  out.highlight.action = kMenuActionColours;
  out.highlight.buttons = LayOutButtons(page);

  std::vector<uint8_t> shapes;
  DrawShapes(out.highlight.buttons, shapes);
  EncodedPage spu;
  // On failure the picture and the highlight are already filled in, but `out.subpicture` still
  // holds what it had before the call.
  if (EncodeFields(shapes.data(), spu.fields, spu.top_size) != kEncodeOk) return false;
  SpuControl control;
  control.hidden = true;
  BuildSpu(control, spu);
  out.subpicture.clear();
  CutPacks(spu.spu, out.subpicture);
  return true;
}

}  // namespace brisalto::subtitle
