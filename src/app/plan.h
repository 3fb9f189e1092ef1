// What a build would make, found without writing anything: the titles as the folder
// entries form them, each track's probe, length and estimated sectors, the conversions
// the build will do, and the refusal a build would stop with before its first VOB. The
// dry run shows it; the disc-use line of every summary comes from its sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/context.h"
#include "audio/import.h"
#include "text/language.h"

namespace brisalto::app {

// One track as the build will take it.
struct TrackPlan {
  std::string path;
  int code = 0;           // audio::kWave441 or audio::kWave48
  bool imported = false;  // read through import into a 48 kHz copy (`import` tells how)
  audio::ImportProbe import;
  uint32_t rate = 0;    // the source's sample rate
  double seconds = 0;   // the source's length
  int64_t sectors = 0;  // the size estimate of the build
  // The LPCM format of the track's title, and for another than 16-bit 48 kHz the
  // source's own bits (0: finer than 24 or lossy-coded, rounded in any format).
  LpcmFormat format{};
  int source_bits = 16;
};

struct TitlePlan {
  std::vector<TrackPlan> tracks;
  int64_t sectors = 0;
  double seconds = 0;
};

struct BuildPlan {
  std::vector<TitlePlan> titles;
  int64_t sectors = 0;  // EstimatedSectors
  // The message the build would stop or fail with before writing its first VOB; empty
  // when it would go on.
  std::string refusal;
  bool ok() const { return refusal.empty(); }
};

// Plans the project with the settings in `ctx` as a build would check it: the titles,
// the template probe, every track's probe and estimate with the 9 GB, volume and
// gapless limits, the caption files. Reads the inputs only.
BuildPlan PlanBuild(Context& ctx, text::Language lang);

// What the build does to one track on its way to 16-bit 48 kHz stereo, in words:
// "44.1 kHz → 48 kHz (TYPE-II)", "24-bit 96 kHz → 16-bit 48 kHz (libsoxr, dithered)",
// "mono → stereo"; empty for a 48 kHz WAVE track taken as it is. For a title in another
// LPCM format the same words towards that format ("16-bit 48 kHz → 24-bit 96 kHz
// (libsoxr, dithered)"), empty for a track already in it.
std::string ConversionText(const TrackPlan& track, int rate_conv_type, text::Language lang);

// How a volume of `bytes` uses a disc: its share of a single-layer DVD-5 (4.7 GB,
// 2,295,104 sectors) in whole percent, rounded up so that a volume that does not fit
// never shows 100 % or less, and the smallest of DVD-5 and DVD-9 (8.5 GB, 4,173,824
// sectors) that holds it.
struct DiscUse {
  int percent_of_dvd5 = 0;
  enum class Fits { Dvd5, Dvd9, Neither } fits = Fits::Dvd5;
};
constexpr uint64_t kDvd5Bytes = 2295104ull * 2048;
constexpr uint64_t kDvd9Bytes = 4173824ull * 2048;
DiscUse DiscUseOf(uint64_t bytes);
// "793.9 MB — 17 % of a DVD-5 (4.7 GB), fits" and its two other forms.
std::string DiscUseText(uint64_t bytes, text::Language lang);

}  // namespace brisalto::app
