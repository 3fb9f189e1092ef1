#include "app/models/size_display.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "text/messages.h"
#include "vob/template_info.h"
#include "vob/template_probe.h"

namespace brisalto::app {

double SizeFactor(platform::Io& io, bool template_enabled, const std::string& template_path) {
  if (!template_enabled) return 1.0;
  vob::TemplateInfo info;
  if (vob::ProbeTemplate(io, template_path, info) != vob::ProbeResult::Ok || info.ByteCount <= 0)
    return 1.0;
  // The template's pack bytes per audio payload byte over its first 8 MB.
  return static_cast<double>(vob::kTemplateProbeBytes) / static_cast<double>(info.ByteCount);
}

int64_t SizeThousandths(std::span<const double> estimates, double factor) {
  double sum = 0.0;
  for (double e : estimates) sum += e * factor;
  return static_cast<int64_t>(sum * 1000.0 * (1.0 / 1073741824.0) + 0.5);
}

std::string SizeDisplayText(int64_t thousandths, text::Language lang) {
  // 1000 tracks of the largest WAVE files stay far below the range of %d.
  const int64_t v = std::clamp<int64_t>(thousandths, 0, std::numeric_limits<int>::max());
  // The table's literal, with its %d and %03d fields.
  const std::string format(text::Text(text::Msg::SizeDisplay, lang));
  char buf[96];
  std::snprintf(buf, sizeof buf, format.c_str(), static_cast<int>(v / 1000),
                static_cast<int>(v % 1000));
  return buf;
}

std::string SizeDisplayFor(std::span<const double> estimates, double factor, text::Language lang) {
  return SizeDisplayText(SizeThousandths(estimates, factor), lang);
}

SizeDisplay UpdateSizeDisplay(platform::Io& io, bool template_enabled,
                              const std::string& template_path, std::span<const double> estimates,
                              text::Language lang) {
  SizeDisplay d;
  d.factor = SizeFactor(io, template_enabled, template_path);
  d.text = SizeDisplayFor(estimates, d.factor, lang);
  return d;
}

}  // namespace brisalto::app
