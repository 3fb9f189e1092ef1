#include "subtitle/subpicture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/bits.h"
#include "platform/endian.h"
#include "text/sjis.h"
#include "text/utf8.h"

namespace brisalto::subtitle {

namespace {

// SCR and PTS the packs carry until the multiplexer stamps the page's own; the values these
// packs have always carried, so that a page's packs stay the same bytes.
constexpr uint32_t kFirstScrBase = 10475003;
constexpr uint32_t kFirstScrExt = 240;
constexpr uint32_t kNextScrBase = 10475150;
constexpr uint32_t kNextScrExt = 26;
constexpr uint32_t kPlaceholderPts = 10499721;

constexpr uint8_t kSubpictureStream0 = 0x20;  // the substream of every pack

// Bytes of a packet that follow its length field, besides the unit's bytes: flags,
// header length, PTS and substream (first pack), or flags, header length, substream.
constexpr size_t kFirstPacketExtra = 9;
constexpr size_t kNextPacketExtra = 4;
// Unit bytes a pack can carry: 2015 after the first pack's own 4, and 2024.
constexpr size_t kFirstPackUnitBytes = vob::kPackSize - kSpuHead;
constexpr size_t kNextPackUnitBytes = vob::kPackSize - kNextPackHeader;

// Control sequence lengths.
constexpr size_t kStartSequence =
    24;                              // delay, link, start, colours, contrast, area, addresses, end
constexpr size_t kStopSequence = 6;  // delay, link, stop, end

// Display commands.
constexpr uint8_t kCmdStartDisplay = 0x01;
constexpr uint8_t kCmdStopDisplay = 0x02;
constexpr uint8_t kCmdSetColour = 0x03;
constexpr uint8_t kCmdSetContrast = 0x04;
constexpr uint8_t kCmdSetArea = 0x05;
constexpr uint8_t kCmdSetAddresses = 0x06;
constexpr uint8_t kCmdEnd = 0xFF;

// First and last stored rows coded: stored row 477 is picture line 2, stored row 2 line 477.
constexpr int kFirstStoredRow = 477;
constexpr int kLastStoredRow = 2;

constexpr int kMaxRun = 255;
// The run of code 0 to the end of the line: 14 zero bits of length and code 0.
constexpr uint32_t kToLineEnd = 0x0000;

// A run as the length and its 2-bit code in one, two, three or four nibbles: the shortest
// that holds the length.
void PutRun(BitWriter& w, int length, uint8_t code) {
  const uint32_t value = (static_cast<uint32_t>(length) << 2) | code;
  if (length < 4) {
    w.Put(value, 4);
  } else if (length < 16) {
    w.Put(value, 8);
  } else if (length < 64) {
    w.Put(value, 12);
  } else {
    w.Put(value, 16);
  }
}

}  // namespace

platform::Rgb KeyColour(int n) {
  switch (n) {
    case 1:
      return {255, 0, 0};
    case 2:
      return {0, 255, 0};
    case 3:
      return {0, 0, 255};
    default:
      return {0, 0, 0};
  }
}

void RenderPage(platform::TextCanvas& canvas, const CaptionPages& pages, int page) {
  if (page < 0 || page >= pages.PageCount()) return;
  const CaptionPage& p = pages.pages[static_cast<size_t>(page)];
  if (pages.Utf8) {
    SetPageFont(canvas, pages, page);
  } else if (!p.FontFace.empty()) {
    canvas.SetFont(text::Cp932ToUtf8(p.FontFace), p.FontSize);
  }
  canvas.Clear();
  int y = p.Y;
  for (const CaptionLine& line : pages.LinesOf(page)) {
    const platform::Rgb colour = KeyColour(line.Color);
    if (pages.Utf8) {
      // Karaoke: the sung characters of the line in colour 2, the rest in its own. The
      // line is laid out whole, so that a right-to-left or joined script keeps its order
      // and its joins across the change of colour.
      const size_t sung_bytes = std::min(line.Sung, line.Text.size());
      const size_t sung =
          text::Utf8ToUtf32(std::string_view(line.Text).substr(0, sung_bytes)).size();
      const std::u32string chars = text::Utf8ToUtf32(line.Text);
      int x = p.X;
      if (p.Centred) {
        const int width = canvas.MeasureUnicode(chars) + p.Bold;
        x = std::clamp((kPictureWidth - width) / 2, 0, kPictureWidth - 1);
      }
      for (int shift = 0; shift <= (p.Bold == 1 ? 1 : 0); ++shift)
        canvas.DrawUnicode(x + shift, y, chars, colour, sung, KeyColour(2));
    } else {
      const std::u32string chars = text::Cp932ToUtf32(line.Text);
      canvas.DrawText(p.X, y, chars, colour);
      if (p.Bold == 1) canvas.DrawText(p.X + 1, y, chars, colour);
    }
    y += p.FontSize + p.LineSpacing;
  }
}

void EncodeRow(const uint8_t* codes, int width, std::vector<uint8_t>& out) {
  auto w = BitWriter::Appending(out);
  int last = width - 1;
  while (last >= 0 && codes[last] == 0) --last;
  if (last < 0) {
    w.Put(kToLineEnd, 16);  // the whole line in code 0
    return;
  }
  int i = 0;
  while (i <= last) {
    const uint8_t code = codes[i];
    int run = 1;
    while (i + run <= last && codes[i + run] == code && run < kMaxRun) ++run;
    PutRun(w, run, code);
    i += run;
  }
  w.Align();                                     // an open low half of a byte stays 0
  if (last != width - 1) w.Put(kToLineEnd, 16);  // the rest of the line in code 0
}

std::vector<uint8_t> CodePlane(const uint8_t* pixels) {
  std::vector<uint8_t> codes(static_cast<size_t>(kPictureWidth) * kPictureHeight);
  for (int line = 0; line < kPictureHeight; ++line) {
    // Stored row n is picture line 479 − n.
    const uint8_t* row = pixels + static_cast<size_t>(kPictureHeight - 1 - line) * kRowBytes;
    uint8_t* out = codes.data() + static_cast<size_t>(line) * kPictureWidth;
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint8_t* p = row + 3 * x;
      out[x] = PixelCode(p[0], p[1], p[2]);
    }
  }
  return codes;
}

int EncodeCodeFields(const uint8_t* codes, std::vector<uint8_t>& out, size_t& top_size) {
  out.clear();
  top_size = 0;
  for (int field = 0; field < 2; ++field) {
    // Stored rows 477 − field, 475 − field, … 2: picture lines 2 + field, 4 + field, …
    for (int n = kFirstStoredRow - field; n >= kLastStoredRow; n -= 2) {
      if (out.size() > kFieldDataLimit) return kEncodeTooLarge;
      const int line = kPictureHeight - 1 - n;
      EncodeRow(codes + static_cast<size_t>(line) * kPictureWidth, kPictureWidth, out);
    }
    if (field == 0) top_size = out.size();
  }
  return kEncodeOk;
}

int EncodeFields(const uint8_t* pixels, std::vector<uint8_t>& out, size_t& top_size) {
  const std::vector<uint8_t> codes = CodePlane(pixels);
  return EncodeCodeFields(codes.data(), out, top_size);
}

uint8_t OutlineCode(const std::vector<uint8_t>& codes) {
  bool used[4] = {};
  for (uint8_t c : codes) used[c & 3] = true;
  for (uint8_t c : {3, 2, 1})
    if (!used[c]) return c;
  return 0;
}

void DrawOutline(std::vector<uint8_t>& codes, uint8_t outline) {
  if (outline == 0 || codes.size() < static_cast<size_t>(kPictureWidth) * kPictureHeight) return;
  constexpr int kRadius = 2;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint8_t c = codes[static_cast<size_t>(y) * kPictureWidth + x];
      if (c == 0 || c == outline) continue;
      for (int dy = -kRadius; dy <= kRadius; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= kPictureHeight) continue;
        for (int dx = -kRadius; dx <= kRadius; ++dx) {
          const int xx = x + dx;
          if (xx < 0 || xx >= kPictureWidth || dx * dx + dy * dy > 5) continue;
          uint8_t& n = codes[static_cast<size_t>(yy) * kPictureWidth + xx];
          if (n == 0) n = outline;
        }
      }
    }
  }
}

void BuildSpu(const SpuControl& control, EncodedPage& page) {
  const size_t d = page.fields.size();
  const size_t b = page.top_size;
  const size_t first = d + 4;  // offset of the start sequence
  const size_t stop = first + kStartSequence;
  const size_t size = stop + (control.stop_sequence ? kStopSequence : 0);

  std::vector<uint8_t>& s = page.spu;
  s.assign(size, 0);
  uint8_t* p = s.data();
  PutBe16(p, 0, static_cast<uint32_t>(size));
  PutBe16(p, 2, static_cast<uint32_t>(first));
  if (d > 0) std::memcpy(p + 4, page.fields.data(), d);

  // Start sequence: runs at the packet's time stamp.
  PutBe16(p, first, 0);
  PutBe16(p, first + 2,
          static_cast<uint32_t>(control.stop_sequence && control.stop_reachable ? stop : first));
  p[first + 4] = kCmdStartDisplay;
  // Code c is shown in palette entry c (the outline's code in the black one), codes 3, 2
  // and 1 opaque, code 0 as the background's contrast says (over a picture: transparent).
  uint8_t palette[4] = {0, 1, 2, 3};
  const uint8_t outline = control.over_picture ? (control.outline_code & 3) : 0;
  if (outline != 0) palette[outline] = kOutlinePalette;
  p[first + 5] = kCmdSetColour;
  p[first + 6] = static_cast<uint8_t>(palette[3] << 4 | palette[2]);
  p[first + 7] = static_cast<uint8_t>(palette[1] << 4 | palette[0]);
  p[first + 8] = kCmdSetContrast;
  // A menu's button shapes: every code transparent, shown only by the highlight's colours.
  if (control.hidden) {
    p[first + 9] = 0x00;
    p[first + 10] = 0x00;
  } else {
    p[first + 9] = 0xFF;  // codes 3 and 2 opaque
    p[first + 10] =
        static_cast<uint8_t>(0xF0 | (control.over_picture ? 0 : (control.back_color & 0x0F)));
  }
  // Display area x 0–719, y 2–477.
  static constexpr uint8_t kArea[7] = {kCmdSetArea, 0x00, 0x02, 0xCF, 0x00, 0x21, 0xDD};
  std::memcpy(p + first + 11, kArea, sizeof kArea);
  p[first + 18] = kCmdSetAddresses;
  PutBe16(p, first + 19, 4);                             // top field
  PutBe16(p, first + 21, static_cast<uint32_t>(b + 4));  // bottom field
  p[first + 23] = kCmdEnd;

  if (control.stop_sequence) {
    PutBe16(p, stop, control.stop_delay);
    PutBe16(p, stop + 2, static_cast<uint32_t>(stop));  // the last sequence links to itself
    p[stop + 4] = kCmdStopDisplay;
    p[stop + 5] = kCmdEnd;
  }
}

void CutPacks(const std::vector<uint8_t>& spu, std::vector<vob::Pack>& packs) {
  size_t pos = 0;
  bool first = true;
  do {
    auto w = BitWriter::Over(packs.emplace_back());
    const size_t n = std::min(first ? kFirstPackUnitBytes : kNextPackUnitBytes, spu.size() - pos);
    if (first) {
      vob::PutPackHeader(w, kFirstScrBase, kFirstScrExt);
      vob::PutPesStart(w, vob::kPrivateStream1, static_cast<uint32_t>(n + kFirstPacketExtra));
      w.Put(0x81, 8);           // '10', original_or_copy
      w.Put(0x80, 8);           // a PTS
      w.Put(vob::kPtsSize, 8);  // PES_header_data_length
      vob::PutTimeStamp(w, vob::kPtsOnly, kPlaceholderPts);
    } else {
      vob::PutPackHeader(w, kNextScrBase, kNextScrExt);
      vob::PutPesStart(w, vob::kPrivateStream1, static_cast<uint32_t>(n + kNextPacketExtra));
      w.Put(0x81, 8);  // '10', original_or_copy
      w.Put(0x00, 8);  // no PTS
      w.Put(0, 8);     // PES_header_data_length
    }
    w.Put(kSubpictureStream0, 8);
    w.PutBytes({spu.data() + pos, n});
    pos += n;
    const size_t rest = vob::kPackSize - w.Bytes().size();
    if (rest >= vob::kPesStartSize) {
      const size_t padding = rest - vob::kPesStartSize;
      vob::PutPesStart(w, vob::kPaddingStream, static_cast<uint32_t>(padding));
      w.Fill(0xFF, padding);
    } else {
      w.Fill(0x00, rest);  // too little room for a padding packet
    }
    first = false;
  } while (pos < spu.size());
}

uint16_t StopDelay(const CaptionPages& pages, int page) {
  if (page < 0 || page + 1 >= pages.PageCount()) return kLastPageStopDelay;
  const uint32_t gap =
      pages.pages[static_cast<size_t>(page) + 1].Time - pages.pages[static_cast<size_t>(page)].Time;
  const uint32_t units = gap >> 10;
  return static_cast<uint16_t>(std::min<uint32_t>(units, 0xFFFF));
}

int EncodePage(const platform::TextCanvas& canvas, const AuthoringSettings& settings,
               const CaptionPages& pages, int page, EncodedPage& out, bool over_picture) {
  out.packs.clear();
  out.spu.clear();
  SpuControl control;
  std::vector<uint8_t> codes = CodePlane(canvas.Pixels());
  if (over_picture) {
    control.over_picture = true;
    control.outline_code = OutlineCode(codes);
    DrawOutline(codes, control.outline_code);
  }
  if (EncodeCodeFields(codes.data(), out.fields, out.top_size) != kEncodeOk) return kEncodeTooLarge;
  control.back_color = settings.BackColor();
  control.stop_sequence = settings.WinDvdMode == 1 || over_picture;
  control.stop_reachable = page + 1 < pages.PageCount();
  control.stop_delay = StopDelay(pages, page);
  BuildSpu(control, out);
  CutPacks(out.spu, out.packs);
  return kEncodeOk;
}

}  // namespace brisalto::subtitle
