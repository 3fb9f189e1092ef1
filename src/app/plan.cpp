/*
 * Works out ahead of time what a build would produce and turns the result into words. PlanBuild
 * forms the titles, checks the template, then walks the tracks title by title, adding up sectors
 * against the limits, and ends with the captions; the first check that fails ends the plan with
 * its message. ProbeTrack fills the TrackPlan that ConversionText later describes, so the text
 * depends on fields set during planning. The disc-use functions stand apart and need only a byte
 * count.
 */
#include "app/plan.h"

#include <cmath>
#include <cstdio>

#include "app/author.h"
#include "audio/import.h"
#include "audio/wave.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "subtitle/captions.h"
#include "text/messages.h"
#include "vob/template_probe.h"

namespace brisalto::app {

using text::Msg;

namespace {

// %g drops trailing zeros, so 44100 gives "44.1 kHz" and 48000 gives "48 kHz".
std::string Kilohertz(uint32_t rate) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g kHz", rate / 1000.0);
  return buf;
}

// The track's probe and length; false when the build would refuse it.
bool ProbeTrack(Context& ctx, const std::string& path, TrackPlan& out, const TrackSpan& span) {
  out.path = path;
  audio::ImportProbe imported;
  out.code = audio::CheckTrack(ctx.io, ctx.ExeDataEnable(), ctx.authoring.TakesOtherForms(), path,
                               &imported, span);
  if (out.code != audio::kWave441 && out.code != audio::kWave48) return false;
  // A track that goes through import takes its rate and length from the import probe; the path
  // below reads them from the WAVE header instead.
  if (imported.code == audio::kWave48) {
    out.imported = true;
    out.import = imported;
    out.rate = static_cast<uint32_t>(imported.rate);
    out.seconds = imported.rate > 0 ? static_cast<double>(imported.frames) / imported.rate : 0;
    return true;
  }
  platform::File stream;
  audio::WaveInfo info;
  audio::OpenWave(ctx.io, ctx.ExeDataEnable(), path, stream, info);
  stream.Close();
  out.rate = info.SampleRate();
  // A frame is 4 bytes, two channels of 16 bits, so 176,400 data bytes at 44,100 Hz last 1 second.
  // A zero rate gives length 0 instead of a division by zero.
  out.seconds = out.rate > 0 ? static_cast<double>(info.DataSize()) / (4.0 * out.rate) : 0;
  return true;
}

}  // namespace

BuildPlan PlanBuild(Context& ctx, text::Language lang) {
  BuildPlan plan;
  const AuthoringSettings& s = ctx.authoring;
  const Project& project = ctx.project;
  const bool smp = s.SmpEnable == 1;
  // Returns a copy of the plan as it stands. A refused plan keeps the titles already finished,
  // while the title in progress is missing from the list even though its sectors may be in the
  // total.
  const auto refuse = [&](std::string_view message) {
    plan.refusal = std::string(message);
    return plan;
  };

  TitleCounts counts;
  switch (FormTitles(project, counts)) {
    case TitleFormResult::TooManyTitles:
      return refuse(text::Text(Msg::TooManyTitles, lang));
    case TitleFormResult::TooManyTracks:
      return refuse(text::Text(Msg::TooManyTracks, lang));
    case TitleFormResult::NoTracks:
      return refuse(text::Text(Msg::NoWaveFiles, lang));
    case TitleFormResult::Ok:
      break;
  }

  // Stays 0 without a template and goes into every track's estimate below.
  int64_t template_bytes = 0;
  if (smp) {
    if (!platform::IsFullPath(project.TemplatePath))
      return refuse(text::Text(Msg::TemplateNotFullPath, lang));
    if (!platform::AnyMatch(project.TemplatePath))
      return refuse(text::Text(Msg::TemplateMissing, lang));
    vob::TemplateInfo info;
    if (const vob::ProbeResult r = vob::ProbeTemplate(ctx.io, project.TemplatePath, info);
        r != vob::ProbeResult::Ok)
      return refuse(text::TemplateProbeMessage(static_cast<int>(r), lang));
    template_bytes = info.ByteCount;
  }

  // The estimate and its limits, track by track as the build takes them.
  const bool gapless = s.Gapless && !smp;
  // Runs on across titles, because the project keeps its tracks in one flat list: with titles of 3
  // and 2 tracks, the second title reads entries 3 and 4. Resetting it per title would plan the
  // first tracks again.
  size_t n = 0;
  for (int t = 0; t < counts.DC_TitleNum; ++t) {
    TitlePlan title;
    // These sums and format_title start afresh with each title, as the gapless limits apply to one
    // title at a time.
    uint64_t bytes_48k = 0, bytes_441k = 0;
    FormatTitle format_title;
    for (int i = 0; i < counts.DC_ListNum[static_cast<size_t>(t)]; ++i, ++n) {
      const std::string& path = project.SRC_SrcFName[n];
      TrackPlan track;
      const TrackSpan& span = project.Span(n);
      if (!ProbeTrack(ctx, path, track, span))
        return refuse(text::Fill(text::Text(Msg::TrackUnusable, lang), {path}));
      // An imported track counts with the size of its 48 kHz copy, since that is what the build
      // reads. Any other track counts with its whole file, or 0 when the size cannot be told.
      const uint64_t size =
          track.imported ? track.import.copy_bytes : platform::FileSize(path).value_or(0);
      const bool is_48k = track.code == audio::kWave48;
      track.sectors = TrackEstimateSectors(size, is_48k, smp, template_bytes);
      if (const LpcmFormat f = s.Format(); !f.IsDefault()) {
        // Estimated, and held to the schedule's reach, by its stream in the format.
        const audio::FormatProbe p =
            audio::ProbeInFormat(ctx.io, ctx.ExeDataEnable(), path, f, span);
        if (p.code != audio::kWave48)
          return refuse(text::Fill(text::Text(Msg::TrackUnusable, lang), {path}));
        track.format = f;
        // Floating-point sources are marked 0, which ConversionText takes as always needing
        // rounding; a WAVE track read directly is 16-bit.
        track.source_bits = track.imported ? (track.import.floating ? 0 : track.import.bits) : 16;
        // Replaces the estimate made above from the file size, which holds only for the default
        // format.
        track.sectors = FormatEstimateSectors(p.data_bytes, f);
        if (gapless && !format_title.Add(path, p, f, ctx.ExeDataEnable(), lang))
          return refuse(format_title.refusal);
      }
      // The track is added before the limits are tested, so the one that crosses a limit is
      // refused, while a total exactly at the limit still passes.
      title.sectors += track.sectors;
      title.seconds += track.seconds;
      plan.sectors += track.sectors;
      if (title.sectors > kTitleSectorLimit) return refuse(text::Text(Msg::TitleOver9Gb, lang));
      if (plan.sectors > kVolumeSectorLimit) return refuse(text::Text(Msg::OutputTooLarge, lang));
      (is_48k ? bytes_48k : bytes_441k) += size;
      // Tested after each track with the title's bytes so far, kept apart by sample rate. Titles
      // in another format have been held to their limit by format_title above.
      if (gapless && s.Format().IsDefault() &&
          !GaplessTitleFits(bytes_48k, bytes_441k, ctx.ExeDataEnable()))
        return refuse(GaplessTooLongText({}, ctx.ExeDataEnable(), lang));
      title.tracks.push_back(std::move(track));
    }
    plan.titles.push_back(std::move(title));
  }

  // Every caption file, as the build checks them before its first VOB.
  int index = 0;
  std::string caption_message;
  // Needs the counts from FormTitles, and runs last, so a track problem is reported before a
  // caption problem.
  if (subtitle::CheckAllCaptions(ctx.io, s, project, counts, index, ctx.caption_state, lang,
                                 caption_message) != 0)
    return refuse(caption_message);
  return plan;
}

// Three cases, tried in order: a title in another format, a WAVE track read directly, and an
// imported track. The first must come first, because it covers imported and direct tracks alike.
std::string ConversionText(const TrackPlan& track, int rate_conv_type, text::Language lang) {
  if (!track.format.IsDefault()) {
    const LpcmFormat& f = track.format;
    const uint32_t rate = track.imported ? static_cast<uint32_t>(track.import.rate) : track.rate;
    const bool resample = rate != static_cast<uint32_t>(f.rate);
    // Going to more bits at the same rate is exact, so 16-bit to 24-bit is not rounded; 24-bit to
    // 20-bit is, and so is anything resampled.
    const bool rounded = resample || track.source_bits == 0 || track.source_bits > f.bits;
    // Unknown depth (0) leaves the bits out, so the text starts with the rate alone.
    std::string from = track.source_bits ? std::to_string(track.source_bits) + "-bit " : "";
    from += Kilohertz(rate);
    std::string line;
    if (resample || track.source_bits != f.bits)
      line = from + " → " + std::to_string(f.bits) + "-bit " +
             Kilohertz(static_cast<uint32_t>(f.rate));
    if (track.imported && track.import.channels == 1)
      (line.empty() ? line : line += ", ") += text::Text(Msg::CliConvMono, lang);
    std::vector<std::string> how;
    if (resample) how.emplace_back("libsoxr");
    if (rounded) how.emplace_back(text::Text(Msg::CliConvDithered, lang));
    // The first item opens the bracket and later ones follow a comma. Resampling or rounding
    // implies a change of rate or bits, so the line already has words before the bracket.
    for (size_t i = 0; i < how.size(); ++i) (line += i ? ", " : " (") += how[i];
    if (!how.empty()) line += ")";
    return line;
  }
  if (!track.imported) {
    if (track.code != audio::kWave441) return {};
    // Any value other than 0 and 2 is worded as TYPE-II.
    const Msg kernel = rate_conv_type == 0   ? Msg::CliConvTypeI
                       : rate_conv_type == 2 ? Msg::CliConvHq
                                             : Msg::CliConvTypeII;
    return text::Fill(text::Text(Msg::CliConvRate, lang),
                      {Kilohertz(track.rate), "48 kHz", text::Text(kernel, lang)});
  }
  const audio::ImportProbe& p = track.import;
  // Only the properties that change are listed, in step on both sides: 24-bit at 44.1 kHz gives
  // "24-bit 44.1 kHz → 16-bit 48 kHz", while 16-bit at 96 kHz gives just "96 kHz → 48 kHz".
  std::vector<std::string> from, to;
  if (p.bits != 16 && p.bits != 0) {
    from.push_back(p.floating
                       ? text::Fill(text::Text(Msg::CliConvFloat, lang), {std::to_string(p.bits)})
                       : std::to_string(p.bits) + "-bit");
    to.push_back("16-bit");
  }
  if (p.rate != 48000) {
    from.push_back(Kilohertz(static_cast<uint32_t>(p.rate)));
    to.push_back("48 kHz");
  }
  const auto join = [](const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) (out.empty() ? out : out += ' ') += part;
    return out;
  };
  std::string line;
  if (!from.empty()) line = join(from) + " → " + join(to);
  if (p.channels == 1) {
    if (!line.empty()) line += ", ";
    line += text::Text(Msg::CliConvMono, lang);
  }
  // A WAVE file's samples copied as they are (the part a cue sheet takes of it) change
  // in nothing.
  if (line.empty() && p.form == "WAV" && !p.dithered) return {};
  // Rate, depth and channels all stay, so the change of file form is what is left to tell.
  if (line.empty()) line = (p.form.empty() ? std::string("?") : p.form) + " → WAVE";
  std::vector<std::string> how;
  if (p.rate != 48000) how.emplace_back("libsoxr");
  if (p.dithered) how.emplace_back(text::Text(Msg::CliConvDithered, lang));
  if (!how.empty()) {
    line += " (";
    for (size_t i = 0; i < how.size(); ++i) (line += i ? ", " : "") += how[i];
    line += ")";
  }
  return line;
}

// The percentage and the fit come from separate integer comparisons, so neither suffers from
// floating-point rounding near the capacity.
DiscUse DiscUseOf(uint64_t bytes) {
  DiscUse use;
  // Whole percent, rounded up, in integers: bytes × 100 / capacity.
  const unsigned __int128 scaled = static_cast<unsigned __int128>(bytes) * 100;
  // Adding capacity minus 1 before dividing rounds up: a full DVD-5 gives 100, one byte more gives
  // 101, and 0 bytes give 0. The product is 128 bits wide because bytes × 100 could overflow 64.
  use.percent_of_dvd5 = static_cast<int>((scaled + kDvd5Bytes - 1) / kDvd5Bytes);
  use.fits = bytes <= kDvd5Bytes   ? DiscUse::Fits::Dvd5
             : bytes <= kDvd9Bytes ? DiscUse::Fits::Dvd9
                                   : DiscUse::Fits::Neither;
  return use;
}

std::string DiscUseText(uint64_t bytes, text::Language lang) {
  const DiscUse use = DiscUseOf(bytes);
  char mb[32];
  // MB here means 1,048,576 bytes, unlike the decimal GB of the disc names.
  std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(bytes) / 1048576.0);
  const Msg msg = use.fits == DiscUse::Fits::Dvd5   ? Msg::CliDiscUseDvd5
                  : use.fits == DiscUse::Fits::Dvd9 ? Msg::CliDiscUseDvd9
                                                    : Msg::CliDiscUseTooLarge;
  return text::Fill(text::Text(msg, lang), {mb, std::to_string(use.percent_of_dvd5)});
}

}  // namespace brisalto::app
