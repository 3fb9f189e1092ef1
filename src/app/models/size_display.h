// The main dialog's size display (static 110): the estimated size of the volume from the
// tracks' estimates and, with the template option on, the template's ratio of pack bytes
// to audio payload bytes. An estimate only; the build computes its own and no limit is
// checked here.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/file.h"
#include "text/language.h"

namespace brisalto::app {

// SizeFactor: 1.0 with the template option off (nothing is read); with it on, the
// template probe on `template_path` through `io`: 8388608 / its payload byte count on
// success, 1.0 on any failure (missing, shorter than 8 MB, malformed, no picture size, no
// LPCM), which only the build reports.
double SizeFactor(platform::Io& io, bool template_enabled, const std::string& template_path);

// v: the sum of estimate × factor over the tracks in project order, × 1000 × 2^−30 + 0.5,
// truncated, so the size in thousandths of 2^30 bytes, rounded half up.
int64_t SizeThousandths(std::span<const double> estimates, double factor);

// The text of static 110 for v: "DVDｲﾒｰｼﾞのｻｲｽﾞ：%d.%03d GB" (the size in units of 2^30
// bytes, three decimals) in `lang`.
std::string SizeDisplayText(int64_t thousandths, text::Language lang);

struct SizeDisplay {
  double factor = 1.0;
  std::string text;
};

// UpdateSizeDisplay as a whole: the factor from the check box and the template, then the
// text over `estimates` (TrackLists::TrackEstimate()). The caller copies edit 119 into
// TemplatePath first and keeps `factor` for the next refresh of the lists.
SizeDisplay UpdateSizeDisplay(platform::Io& io, bool template_enabled,
                              const std::string& template_path, std::span<const double> estimates,
                              text::Language lang);

// The text for `estimates` with a factor already known (a refresh of the lists with the
// template option unchanged may use it; the dialog itself probes again every time).
std::string SizeDisplayFor(std::span<const double> estimates, double factor, text::Language lang);

}  // namespace brisalto::app
