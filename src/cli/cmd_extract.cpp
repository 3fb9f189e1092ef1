/*
 * Extracts audio tracks from given files or from a whole disc into an output folder. RunExtract
 * applies the options to the session's settings, then tries a single source as a disc; if it is
 * one, ExtractDisc runs the engine once for each title set, and otherwise the sources are checked
 * and go through a single run. Both paths hand the session a callback that fills in the sources,
 * and both record messages so that a JSON document can carry the reason for a failure. The
 * settings must be final before Extract is called, because they are changed in place in the
 * session.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/whole_disc.h"
#include "cli/cli.h"
#include "extract/engine.h"
#include "extract/vtsi_reader.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "text/messages.h"

namespace brisalto::cli {

namespace {

using text::Fill;
using text::Msg;

// These ids tie a parsed item to its row. Each row names its id explicitly, so the order here need
// not match the table.
enum ExtractOption {
  kJson,
  kOutput,
  kSplit,
  kResampler,
  kDownsample,
  kSilenceSplit,
  kSilenceLevel,
  kSilenceTime,
  kMinInterval,
  kAnyLpcm,
  kStream,
  kFormat,
};

}  // namespace

// Rows with a `setting` are bound to a stored field and are applied generically by ApplySetting.
// The rows without one, output, json and stream, are picked out by hand in RunExtract, so a new
// row needs one treatment or the other.
const std::vector<OptionRow>& ExtractOptions() {
  static const std::vector<OptionRow> rows = {
      {.id = kOutput,
       .name = "output",
       .short_name = 'o',
       .arg = ArgKind::Value,
       .metavar = "OUTDIR",
       .help = Msg::CliOptOutput},
      {.id = kSplit,
       .name = "split",
       .arg = ArgKind::Value,
       .values = {{"cells", kSplitCells}, {"chapters", kSplitChapters}, {"silence", kSplitSilence}},
       .help = Msg::CliOptSplit,
       .setting = ExtractionSetting<&ExtractionSettings::SplitMode>()},
      {.id = kResampler,
       .name = "resampler",
       .arg = ArgKind::Value,
       .values = ResamplerChoices(),
       .help = Msg::CliOptExtractResampler,
       .setting = AuthoringSetting<&AuthoringSettings::RateConvType>()},
      {.id = kDownsample,
       .name = "downsample",
       .negatable = true,
       .help = Msg::CliOptDownsample,
       .setting = ExtractionSetting<&ExtractionSettings::Downsample441>()},
      {.id = kSilenceSplit,
       .name = "silence-split",
       .negatable = true,
       .help = Msg::CliOptSilenceSplit,
       .setting = ExtractionSetting<&ExtractionSettings::SilenceSplit>()},
      {.id = kSilenceLevel,
       .name = "silence-level",
       .arg = ArgKind::Value,
       .min = 0,
       .max = 6,
       .help = Msg::CliOptSilenceLevel,
       .setting = ExtractionSetting<&ExtractionSettings::SilenceLevelIndex>()},
      {.id = kSilenceTime,
       .name = "silence-time",
       .arg = ArgKind::Value,
       .min = 0,
       .max = 9,
       .help = Msg::CliOptSilenceTime,
       .setting = ExtractionSetting<&ExtractionSettings::SilenceTimeIndex>()},
      {.id = kJson, .name = "json", .help = Msg::CliOptJson},
      {.id = kAnyLpcm,
       .name = "any-lpcm",
       .negatable = true,
       .help = Msg::CliOptAnyLpcm,
       .setting = ExtractionSetting<&ExtractionSettings::AnyLpcm>()},
      {.id = kMinInterval,
       .name = "min-interval",
       .arg = ArgKind::Value,
       .min = 0,
       .max = 3,
       .help = Msg::CliOptMinInterval,
       .setting = ExtractionSetting<&ExtractionSettings::MinIntervalIndex>()},
      {.id = kStream,
       .name = "stream",
       .arg = ArgKind::Value,
       .values = {{"auto", kStreamAuto},
                  {"1", 1},
                  {"2", 2},
                  {"3", 3},
                  {"4", 4},
                  {"5", 5},
                  {"6", 6},
                  {"7", 7},
                  {"8", 8}},
       .help = Msg::CliOptStream},
      {.id = kFormat,
       .name = "format",
       .arg = ArgKind::Value,
       .values = {{"wav", kFormatWave}, {"flac", kFormatFlac}},
       .help = Msg::CliOptFormat,
       .setting = ExtractionSetting<&ExtractionSettings::Format>()},
  };
  return rows;
}

// An id with no row, or a null row, gives an empty string instead of a default.
std::string ExtractDefault(int id, app::Session& session) {
  const OptionRow* row = RowOf(ExtractOptions(), id);
  return row ? SettingDefault(*row, session) : "";
}

namespace {

// Passes everything on but each title's own final "正常終了しました.", which a whole
// disc's run shows once at its end.
class TitlePrompter : public platform::Prompter {
 public:
  // Only a reference is kept, so the wrapped prompter must outlive this object.
  explicit TitlePrompter(platform::Prompter& inner) : inner_(inner) {}
  void Show(platform::Caption caption, const std::string& text) override {
    // The match is on the whole text in the inner prompter's language, and only for Info captions;
    // an error with any wording still gets through.
    if (caption == platform::Caption::Info && text == Text(Msg::Finished, inner_.language()))
      return;
    inner_.Show(caption, text);
  }
  bool Ask(const std::string& text) override { return inner_.Ask(text); }
  text::Language language() const override { return inner_.language(); }

 private:
  platform::Prompter& inner_;
};

// Rounds to whole milliseconds before splitting, so a carry reaches the larger units: 59.9996 s
// becomes 60000 ms and prints as 00:01:00.000, not as 60 seconds. Hours are not wrapped and simply
// grow wider past 99.
std::string Clock(double seconds) {
  const auto ms = static_cast<long long>(seconds * 1000 + 0.5);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  return buf;
}

// Every title set of a disc into a folder of its own under `out_abs`, by chapters unless
// --split said otherwise; the tracks written are listed (or the document printed).
int ExtractDisc(Env& env, const std::vector<app::DiscTitleSet>& titles, const app::DiscImage& image,
                const std::string& out_abs, bool json) {
  app::Session& session = env.session;
  const int split_mode = session.extraction().SplitMode;
  const std::string folder = platform::EnsureTrailingSlash(out_abs);
  app::RecordingPrompter prompter(*env.prompter);
  // Two layers: the engine talks to `quiet`, which drops each title's finish message and passes
  // the rest to `prompter`, which records it for the JSON document. The single closing message is
  // shown on `prompter` directly, or the filter would swallow it too.
  TitlePrompter quiet(prompter);
  extract::ExtractResult code = extract::ExtractResult::NotRun;
  std::vector<std::string> done;
  for (const app::DiscTitleSet& t : titles) {
    // The callback has two ways to find a title set: from byte ranges inside an image, or from its
    // IFO on disk. Both gather chapter positions whatever the split mode, and these are cleared
    // again when the split is by cells or silences.
    code = session.Extract(
        folder + t.folder,
        [&](ExtractionSources& chosen) {
          if (!t.image.empty()) {
            // Read in place: the image's byte ranges of the title set's files.
            const extract::TitleSetRead r =
                extract::ReadIsoTitleSet(session.io(), t.image, image.files, t.number, chosen);
            if (r != extract::TitleSetRead::Ok) {
              quiet.Show(platform::Caption::Error,
                         std::string(extract::TitleSetReadMessage(r, quiet.language())));
              return false;
            }
          } else if (!extract::GatherInputFiles(session.io(), quiet, kSplitChapters, {t.ifo},
                                                chosen)) {
            return false;
          }
          // By cells or silences the title set's VOB files are the sources as they are.
          if (split_mode != kSplitChapters) chosen.ChapterSectors.clear();
          return true;
        },
        quiet, *env.progress);
    // Added before the result is checked, so a title that failed or was cancelled is still listed
    // with whatever tracks it had written.
    done.push_back(t.folder);
    // The first title that does not finish ends the disc, and its result stays in `code` to decide
    // the message and the exit code.
    if (code != extract::ExtractResult::Done) break;
  }
  if (code == extract::ExtractResult::Done)
    prompter.Show(platform::Caption::Info, std::string(Text(Msg::Finished, env.lang)));
  if (json) {
    std::fputs(
        app::ExtractJson(session.io(), code, out_abs,
                         code == extract::ExtractResult::Done ? "" : prompter.failure_message(),
                         session.cancel_flag() != 0, done)
            .c_str(),
        stdout);
  } else {
    // A track whose rate is zero has no length to show, so dashes take the place of the clock.
    for (const std::string& sub : done)
      for (const app::ExtractedTrack& track : app::ExtractedTracks(session.io(), out_abs, sub))
        env.Say(Fill(Text(Msg::CliTrackWritten, env.lang),
                     {track.name, track.rate ? Clock(track.seconds) : "--:--:--.---"}));
  }
  PrintOutputFolderHint(env, out_abs);
  switch (code) {
    case extract::ExtractResult::Done:
      return kExitDone;
    case extract::ExtractResult::Cancelled:
      return session.cancel_flag() ? kExitCancelled : kExitFailed;
    default:
      return kExitFailed;
  }
}

}  // namespace

int RunExtract(Env& env) {
  app::Session& session = env.session;
  // A reference, not a copy: changes made through `x` are what session.Extract works with later.
  ExtractionSettings& x = session.extraction();  // the stored settings are the defaults
  std::string output;
  std::vector<std::string> sources;
  bool json = false;
  bool split_given = false;
  // A pass of its own, because the loop below moves on as soon as a setting is applied, so --split
  // would not reach its switch.
  for (const ParsedItem& item : env.items) {
    json = json || item.id == kJson;
    split_given = split_given || item.id == kSplit;
  }
  // With --json a run refused before it began gives its document too: "stopped", no
  // tracks.
  std::string out_abs;
  // Captures by reference, so the document reports `out_abs` as it stands at the moment of
  // refusal: empty for the early checks, the absolute folder once it has been worked out.
  const auto usage = [&](const std::string& text) {
    if (json)
      std::fputs(
          app::ExtractJson(session.io(), extract::ExtractResult::NotRun, out_abs, text).c_str(),
          stdout);
    return UsageError(env, text);
  };
  for (const ParsedItem& item : env.items) {
    if (const OptionRow* row = RowOf(ExtractOptions(), item.id);
        row && ApplySetting(*row, item, session))
      continue;
    switch (item.id) {
      case kOperand:
        sources.push_back(item.value);
        break;
      case kOutput:
        output = item.value;
        break;
      case kStream:  // for this run only: no stored default to show
        // The item carries the name as typed, so it is looked up among the row's choices to get
        // the stored number: "5" gives 5, and "auto" gives kStreamAuto.
        for (const Choice& c : RowOf(ExtractOptions(), kStream)->values)
          if (c.name == item.value) x.Stream = c.stored;
        break;
    }
  }
  const text::Language lang = env.lang;
  if (output.empty()) return usage(Fill(Text(Msg::CliRequired, lang), {"extract", "-o OUTDIR"}));
  if (sources.empty()) return usage(Fill(Text(Msg::CliNothingGiven, lang), {"extract", "SOURCE"}));
  // A whole disc: one SOURCE that is a VIDEO_TS folder (or the folder holding one), its
  // VIDEO_TS.IFO or an ISO image; every title set, by chapters unless --split says
  // otherwise.
  std::vector<app::DiscTitleSet> disc;
  app::DiscImage image;
  // Filled in by the disc search below and still needed when that search fails: it tells an ISO
  // image without usable title sets from an ordinary file.
  extract::IsoRead iso = extract::IsoRead::NotIso;
  if (sources.size() == 1 &&
      app::FindDiscTitleSets(session.io(), AbsolutePath(sources[0]), disc, image, &iso)) {
    // A whole disc ignores the stored split mode; only a --split on this command line overrides
    // chapters.
    if (!split_given) x.SplitMode = kSplitChapters;
    out_abs = AbsolutePath(output);
    // Each title set goes into a subfolder, so the length check includes the first one's name and
    // not just the output folder.
    if (!platform::PathFits(platform::EnsureTrailingSlash(out_abs) + disc.front().folder + "/"))
      return usage(Fill(Text(Msg::CliPathTooLong, lang), {"extract", output}));
    return ExtractDisc(env, disc, image, out_abs, json);
  }
  // An ISO image that holds no title set it can read is refused, not read as a VOB file.
  if (iso != extract::IsoRead::NotIso && iso != extract::IsoRead::CannotOpen)
    return usage(Fill(Text(Msg::CliIsoUnusable, lang), {sources[0]}));
  // Chapter positions come from a title set's IFO: name what it takes.
  if (x.SplitMode == kSplitChapters && split_given && sources.size() == 1 &&
      !app::IsTitleSetInfoName(sources[0]))
    return usage(Fill(Text(Msg::CliChaptersNeedsIfo, lang), {sources[0]}));
  // Applies to a stored chapters setting as well as to --split, since chapter positions are read
  // from one IFO only.
  if (x.SplitMode == kSplitChapters && sources.size() != 1)
    return usage(std::string(Text(Msg::CliChaptersOneIfo, lang)));
  if (sources.size() > kMaxSelectedFiles)
    return usage(std::string(Text(Msg::CliTooManySources, lang)));
  // Sources become absolute here, before the old-track check further down compares them with the
  // absolute output folder; a relative path could slip past that comparison.
  for (std::string& s : sources) {
    s = AbsolutePath(s);
    if (!platform::PathFits(s)) return usage(Fill(Text(Msg::CliPathTooLong, lang), {"extract", s}));
    if (!platform::FileSize(s) || platform::IsDirectory(s))
      return usage(Fill(Text(Msg::CliNotAFile, lang), {s}));
  }

  if (!output.empty()) out_abs = AbsolutePath(output);
  if (!platform::PathFits(platform::EnsureTrailingSlash(out_abs)))
    return usage(Fill(Text(Msg::CliPathTooLong, lang), {"extract", output}));

  const int split_mode = x.SplitMode;
  app::RecordingPrompter prompter(*env.prompter);
  // A source among the old tracks the run deletes first would be gone before it is read:
  // the run is refused before anything is deleted.
  extract::ExtractResult code = extract::ExtractResult::NotRun;
  const std::string folder = platform::EnsureTrailingSlash(out_abs);
  const auto taken = std::find_if(sources.begin(), sources.end(), [&](const std::string& s) {
    return extract::IsOldTrackOf(s, folder);
  });
  // Nothing has run in this case, so `code` stays NotRun, which ends as a failed exit. The message
  // goes through the recording prompter so that it also lands in the JSON document.
  if (taken != sources.end()) {
    prompter.Show(platform::Caption::Error, Fill(Text(Msg::InputIsOldOutput, lang), {*taken}));
  } else {
    // The sources are gathered inside the callback, so the session decides when they are read; a
    // false return tells it that nothing usable was gathered.
    code = session.Extract(
        out_abs,
        [&](ExtractionSources& chosen) {
          return extract::GatherInputFiles(session.io(), prompter, split_mode, sources, chosen);
        },
        prompter, *env.progress);
  }
  // Printed for failed and cancelled runs too, so a caller reading stdout gets a document either
  // way; the failure text is left empty on success.
  if (json)
    std::fputs(
        app::ExtractJson(session.io(), code, out_abs,
                         code == extract::ExtractResult::Done ? "" : prompter.failure_message(),
                         session.cancel_flag() != 0)
            .c_str(),
        stdout);
  PrintOutputFolderHint(env, out_abs);
  switch (code) {
    case extract::ExtractResult::Done:
      return kExitDone;
    case extract::ExtractResult::Cancelled:
      // The engine also stops so when its question is answered No: declined, not
      // cancelled.
      return session.cancel_flag() ? kExitCancelled : kExitFailed;
    // Covers NotRun as well as the engine's own failures.
    default:
      return kExitFailed;
  }
}

}  // namespace brisalto::cli
