// Caption pages as DVD subpictures: a page is drawn into the caption canvas with one key
// colour per colour number, read back, turned into 2-bit pixel codes, run-length coded as
// two interlaced fields, given its display control sequences and cut into 2048-byte
// private-stream-1 packs (substream 0x20, subpicture stream 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text_canvas.h"
#include "project/settings.h"
#include "subtitle/captions.h"
#include "vob/pack.h"

namespace brisalto::subtitle {

constexpr int kPictureWidth = platform::TextCanvas::kWidth;
constexpr int kPictureHeight = platform::TextCanvas::kHeight;
constexpr int kRowBytes = platform::TextCanvas::kRowBytes;

// The run-length data of both fields together may not grow past this (checked before
// each row, so the data may end a little above it).
constexpr size_t kFieldDataLimit = 64000;

constexpr int kEncodeOk = 0;
constexpr int kEncodeTooLarge = 1;

// Stop delay written for the last page of a track.
constexpr uint16_t kLastPageStopDelay = 0x7FFF;

// Subtitle pack headers.
constexpr size_t kFirstPackHeader = 33;  // pack header, PES header with PTS, substream, 4 SPU bytes
constexpr size_t kNextPackHeader = 24;   // pack header, PES header without PTS, substream
constexpr size_t kSpuPesLength = 18;     // PES packet length field
constexpr size_t kSpuPts = 23;           // PTS field of the first pack
constexpr size_t kSpuHead = 29;          // first pack: SPU size and control-sequence offset

// The key colour a line of colour number `n` is drawn in: 1 red, 2 green, 3 blue, any
// other black.
platform::Rgb KeyColour(int n);

// The 2-bit code of a canvas pixel: 3 when its blue is 128 or more, else 2 by green, else
// 1 by red, else 0 — anti-aliased edges fall to the nearest key in that order.
inline uint8_t PixelCode(uint8_t blue, uint8_t green, uint8_t red) {
  if (blue >= 128) return 3;
  if (green >= 128) return 2;
  if (red >= 128) return 1;
  return 0;
}

// Draws page `page` of `pages` into the canvas: the page's font, the cleared picture, then
// every line at (X, Y + i × (size + spacing)) in its key colour, twice one pixel apart
// when the page is bold. An index outside the pages draws nothing.
void RenderPage(platform::TextCanvas& canvas, const CaptionPages& pages, int page);
// The same for the parser's next page.
inline void RenderPage(platform::TextCanvas& canvas, const CaptionPages& pages) {
  RenderPage(canvas, pages, pages.NextPage);
}

// Appends the run-length code of one row of pixel codes (0–3, `width` of them) to `out`,
// byte-aligned at the end.
void EncodeRow(const uint8_t* codes, int width, std::vector<uint8_t>& out);

// Codes both fields of a bottom-up 720 × 480 BGR picture into `out` (cleared first):
// field 0 holds picture lines 2, 4, …, 476, field 1 lines 3, 5, …, 477. `top_size` is the
// size of field 0. kEncodeTooLarge when the data passed the limit.
int EncodeFields(const uint8_t* pixels, std::vector<uint8_t>& out, size_t& top_size);

// The pixel codes of a whole bottom-up BGR canvas, as picture lines top first: code of
// picture line y, column x at [y × kPictureWidth + x].
std::vector<uint8_t> CodePlane(const uint8_t* pixels);
// The same coding as EncodeFields, from a plane of codes.
int EncodeCodeFields(const uint8_t* codes, std::vector<uint8_t>& out, size_t& top_size);

// The code a page over a picture draws its text's outline in: one that none of its text
// uses (3 first, then 2, 1), or 0 when the text uses all three.
uint8_t OutlineCode(const std::vector<uint8_t>& codes);
// Rings the text of `codes` (every code but 0 and `outline`) with `outline`: each code 0
// pixel within two pixels of the text (a disc of radius √5) takes it.
void DrawOutline(std::vector<uint8_t>& codes, uint8_t outline);

// The palette entry the outline is shown in: the first of the PGC palette's black ones.
constexpr uint8_t kOutlinePalette = 4;

// The display control of one subpicture unit.
struct SpuControl {
  int back_color = 15;          // contrast of code 0, 0 (transparent) … 15 (opaque)
  bool stop_sequence = false;   // append the stop display sequence
  bool stop_reachable = false;  // the start sequence links to it (not on the last page)
  uint16_t stop_delay = 0;      // units of 1024 ticks of 90 kHz
  // Over a track's picture: code 0 transparent whatever back_color says, and
  // `outline_code` (when not 0) shown opaque in kOutlinePalette.
  bool over_picture = false;
  uint8_t outline_code = 0;
  // Every code transparent: a menu's button shapes, which only the highlight's colours show.
  bool hidden = false;
};

// The subpicture unit and its packs for one page.
struct EncodedPage {
  std::vector<uint8_t> fields;  // run-length data of both fields
  size_t top_size = 0;          // b: bytes of field 0
  std::vector<uint8_t> spu;     // the whole unit: size, offset, field data, control
  std::vector<vob::Pack> packs;
};

// Builds the unit from `page.fields` and `page.top_size` into `page.spu`.
void BuildSpu(const SpuControl& control, EncodedPage& page);

// Cuts `spu` into complete packs appended to `packs`. The SCR of every pack and the PTS of
// the first are placeholders; the multiplexer stamps them.
void CutPacks(const std::vector<uint8_t>& spu, std::vector<vob::Pack>& packs);

// The stop delay of page `page`: the time to the next page in units of 1024 ticks (held
// at the largest 16-bit value for gaps beyond it), kLastPageStopDelay for the last page.
uint16_t StopDelay(const CaptionPages& pages, int page);

// Reads the canvas back and encodes it as page `page` of `pages`: fields, unit and packs
// in `out` (packs replaced). kEncodeTooLarge when the field data passed the limit.
// `over_picture`: the page is shown over a track's own picture, which it must not hide:
// its background is transparent, its text ringed with a black outline (where a code is
// free for it) and it ends with a reachable stop at the next page's time — a decoder
// drops a wholly transparent page, so the next empty page would not clear it.
int EncodePage(const platform::TextCanvas& canvas, const AuthoringSettings& settings,
               const CaptionPages& pages, int page, EncodedPage& out, bool over_picture = false);

}  // namespace brisalto::subtitle
