// Rendering and encoding of a dense caption page: ten lines of full-width text across
// the picture's width. One page must be ready long before it is due on screen.
#include "subtitle/subpicture.h"

#include <benchmark/benchmark.h>

#include <string>

#include "platform/text_canvas.h"
#include "subtitle/captions.h"
#include "text/sjis.h"

namespace {

using namespace brisalto;

subtitle::CaptionPages DensePage(int bold) {
  // Full-width characters with many strokes, 22 to a line of the 32-pixel font (704 of
  // the 720 pixels), ten lines 36 pixels apart, in all three colours.
  const std::string chars = "字幕表示試験漢字鬱蒼繁體響機纏驚議護曜總靈鑑艦顯";
  const std::string line = text::Utf8ToCp932(chars.substr(0, 22 * 3));
  subtitle::CaptionPages pages;
  subtitle::CaptionPage p;
  p.X = 8;
  p.Y = 40;
  p.FontSize = 32;
  p.LineSpacing = 4;
  p.Bold = bold;
  p.LineCount = 10;
  pages.pages.push_back(p);
  for (int i = 0; i < 10; ++i) pages.lines.push_back({line, static_cast<uint8_t>(1 + i % 3)});
  return pages;
}

void RenderAndEncode(benchmark::State& state) {
  platform::TextCanvas canvas;
  const subtitle::CaptionPages pages = DensePage(static_cast<int>(state.range(0)));
  AuthoringSettings settings;
  settings.WinDvdMode = 1;
  subtitle::EncodedPage out;
  for (auto _ : state) {
    subtitle::RenderPage(canvas, pages, 0);
    if (subtitle::EncodePage(canvas, settings, pages, 0, out) != subtitle::kEncodeOk) {
      state.SkipWithError("the dense page passed the subpicture limit");
      break;
    }
    benchmark::DoNotOptimize(out.packs.data());
  }
  state.counters["field_bytes"] = static_cast<double>(out.fields.size());
  state.counters["packs"] = static_cast<double>(out.packs.size());
}
BENCHMARK(RenderAndEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Pages whose font differs from the page before, so every page loads its font afresh and
// rasterises its glyphs again.
void RenderAndEncodeNewFont(benchmark::State& state) {
  platform::TextCanvas canvas;
  subtitle::CaptionPages pages = DensePage(0);
  pages.pages.push_back(pages.pages[0]);
  pages.pages[1].FontSize = 31;
  pages.pages[1].FirstLine = 0;
  AuthoringSettings settings;
  subtitle::EncodedPage out;
  int page = 0;
  for (auto _ : state) {
    subtitle::RenderPage(canvas, pages, page);
    if (subtitle::EncodePage(canvas, settings, pages, page, out) != subtitle::kEncodeOk) {
      state.SkipWithError("the dense page passed the subpicture limit");
      break;
    }
    benchmark::DoNotOptimize(out.packs.data());
    page ^= 1;
  }
}
BENCHMARK(RenderAndEncodeNewFont)->Unit(benchmark::kMillisecond);

void EncodeOnly(benchmark::State& state) {
  platform::TextCanvas canvas;
  const subtitle::CaptionPages pages = DensePage(0);
  subtitle::RenderPage(canvas, pages, 0);
  AuthoringSettings settings;
  subtitle::EncodedPage out;
  for (auto _ : state) {
    subtitle::EncodePage(canvas, settings, pages, 0, out);
    benchmark::DoNotOptimize(out.packs.data());
  }
}
BENCHMARK(EncodeOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
