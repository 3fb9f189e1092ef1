#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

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

enum ExtractOption {
  kJson,
  kOutput,
  kSplit,
  kResampler,
  kDownsample,
  kSilenceSplit,
  kSilenceLevel,
  kSilenceTime,
  kMinInterval
};

}  // namespace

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
      {.id = kMinInterval,
       .name = "min-interval",
       .arg = ArgKind::Value,
       .min = 0,
       .max = 3,
       .help = Msg::CliOptMinInterval,
       .setting = ExtractionSetting<&ExtractionSettings::MinIntervalIndex>()},
  };
  return rows;
}

std::string ExtractDefault(int id, app::Session& session) {
  const OptionRow* row = RowOf(ExtractOptions(), id);
  return row ? SettingDefault(*row, session) : "";
}

int RunExtract(Env& env) {
  app::Session& session = env.session;
  ExtractionSettings& x = session.extraction();  // the stored settings are the defaults
  std::string output;
  std::vector<std::string> sources;
  bool json = false;
  for (const ParsedItem& item : env.items) json = json || item.id == kJson;
  // With --json a run refused before it began gives its document too: "stopped", no
  // tracks.
  std::string out_abs;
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
    }
  }
  const text::Language lang = env.lang;
  if (output.empty()) return usage(Fill(Text(Msg::CliRequired, lang), {"extract", "-o OUTDIR"}));
  if (sources.empty()) return usage(Fill(Text(Msg::CliNothingGiven, lang), {"extract", "SOURCE"}));
  if (x.SplitMode == kSplitChapters && sources.size() != 1)
    return usage(std::string(Text(Msg::CliChaptersOneIfo, lang)));
  if (sources.size() > kMaxSelectedFiles)
    return usage(std::string(Text(Msg::CliTooManySources, lang)));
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
  if (taken != sources.end()) {
    prompter.Show(platform::Caption::Error, Fill(Text(Msg::InputIsOldOutput, lang), {*taken}));
  } else {
    code = session.Extract(
        out_abs,
        [&](ExtractionSources& chosen) {
          return extract::GatherInputFiles(session.io(), prompter, split_mode, sources, chosen);
        },
        prompter, *env.progress);
  }
  if (json)
    std::fputs(app::ExtractJson(session.io(), code, out_abs,
                                code == extract::ExtractResult::Done ? "" : prompter.last_error(),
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
    default:
      return kExitFailed;
  }
}

}  // namespace brisalto::cli
