#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/author.h"
#include "app/iso_image.h"
#include "audio/import.h"
#include "cli/cli.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "text/messages.h"
#include "vob/pack.h"

namespace brisalto::cli {

namespace {

struct Flag {
  const char* name;
  int AuthoringSettings::*field;
  int on_value;
};

// --name / --no-name pairs.
const Flag kFlags[] = {
    {"menu-key-next", &AuthoringSettings::DC_NoMenuMode, 1},
    {"autoplay", &AuthoringSettings::DC_FirstPlayPgc, 1},
    {"vts-attributes", &AuthoringSettings::DC_VtsAtr, 1},
    {"vobu-pointers", &AuthoringSettings::DC_VobuPointer, 1},
    {"subtitles", &AuthoringSettings::CaptionMode, 1},
    {"stop-sequence", &AuthoringSettings::WinDvdMode, 1},
};

struct Choice {
  const char* option;
  int AuthoringSettings::*field;
  std::map<std::string, int> values;
};

const Choice kChoices[] = {
    {"--play-mode",
     &AuthoringSettings::DC_TitleSeries,
     {{"next", 0}, {"endless", 1}, {"stop", 2}, {"repeat", 3}}},
    {"--region", &AuthoringSettings::DC_Region, {{"all", 1}, {"2", 0}}},
    {"--aspect", &AuthoringSettings::DC_Aspect, {{"4:3", 0}, {"16:9", 1}}},
    {"--cell-ids", &AuthoringSettings::DC_CellIdCnt, {{"vob", 0}, {"cell", 1}, {"auto", 2}}},
    {"--resampler", &AuthoringSettings::RateConvType, {{"1", 0}, {"2", 1}, {"hq", 2}}},
};

std::string Duration(const std::array<uint8_t, 4>& bcd) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02x:%02x:%02x", bcd[0], bcd[1], bcd[2]);
  return buf;
}

}  // namespace

void PrintRefusalReason(app::Session& session, const std::string& path) {
  const std::string line = audio::RefusalLine(audio::FindRefusal(session.io(), path), false);
  if (!line.empty()) std::fprintf(stderr, "brisalto: %s\n", TerminalSafe(line).c_str());
}

void PrintBuildSummary(const app::BuildReport& report) {
  std::printf("%zu title(s) in %s\n", report.titles.size(),
              TerminalSafe(report.output_folder).c_str());
  for (size_t t = 0; t < report.titles.size(); ++t) {
    const app::TitleReport& r = report.titles[t];
    std::printf("  title %2zu: %3d chapter(s), %s, %.1f MB\n", t + 1, r.chapters,
                Duration(r.total_time).c_str(), r.size_bytes / 1048576.0);
  }
  std::printf("  total %.1f MB\n", report.total_bytes() / 1048576.0);
}

int ExitOf(app::BuildOutcome outcome) {
  switch (outcome) {
    case app::BuildOutcome::Done:
      return kExitDone;
    case app::BuildOutcome::Cancelled:
      return kExitCancelled;
    default:
      return kExitFailed;
  }
}

int RunAuthor(Env& env) {
  app::Session& session = env.session;
  AuthoringSettings& s = session.authoring();
  std::string output;
  bool save = false;
  AuthorOutputs outputs;
  bool next_opens_title = false;
  std::vector<app::AuthorInput> inputs;
  std::map<std::string, std::string> typed;  // full path → the argument as given

  const auto& a = env.args;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string& arg = a[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= a.size()) return false;
      *out = a[++i];
      return true;
    };
    if (arg == "-o" || arg == "--output") {
      if (!value(&output)) return UsageError("author: " + arg + " needs a folder");
      continue;
    }
    if (arg == "-t" || arg == "--title") {
      next_opens_title = true;
      continue;
    }
    if (arg == "--template") {
      std::string t;
      if (!value(&t)) return UsageError("author: --template needs a file");
      session.project().TemplatePath = AbsolutePath(t);
      if (!platform::PathFits(session.project().TemplatePath))
        return UsageError("author: template path too long: " + t);
      s.SmpEnable = 1;
      continue;
    }
    if (arg == "--no-template") {
      // This run builds its own VOBs even when the stored settings use the template.
      s.SmpEnable = 0;
      continue;
    }
    if (arg == "--json") {
      outputs.json = true;
      continue;
    }
    if (arg == "--iso" || arg == "--volume-id") {
      std::string v;
      if (!value(&v) || v.empty())
        return UsageError("author: " + arg + (arg == "--iso" ? " needs a file" : " needs an id"));
      if (arg == "--iso") {
        outputs.iso = AbsolutePath(v);
      } else if (!app::ValidVolumeId(outputs.volume_id = v)) {
        return UsageError("author: --volume-id takes 1 to 32 of A-Z, 0-9 and _");
      }
      continue;
    }
    if (arg == "--import" || arg == "--no-import") {
      s.Import = arg == "--import";
      continue;
    }
    if (arg == "--save-settings") {
      save = true;
      continue;
    }
    if (arg == "--gapless" || arg == "--no-gapless") {
      s.Gapless = arg == "--gapless";
      continue;
    }
    if (arg == "--subtitles-on" || arg == "--subtitles-off") {
      s.CaptionInitOn = arg == "--subtitles-on" ? 1 : 0;
      continue;
    }
    if (arg == "--subtitle-background") {
      std::string v;
      if (!value(&v)) return UsageError("author: --subtitle-background needs 0-15");
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || n < 0 || n > 15)
        return UsageError("author: --subtitle-background needs 0-15");
      s.CapBackColor = static_cast<int>(n);
      continue;
    }
    bool matched = false;
    for (const Flag& f : kFlags) {
      if (arg == std::string("--") + f.name) {
        s.*f.field = f.on_value;
        matched = true;
      } else if (arg == std::string("--no-") + f.name) {
        s.*f.field = 1 - f.on_value;
        matched = true;
      }
    }
    for (const Choice& c : kChoices) {
      if (arg != c.option) continue;
      std::string v;
      if (!value(&v) || !c.values.count(v)) return UsageError("author: bad value for " + arg);
      s.*c.field = c.values.at(v);
      matched = true;
    }
    if (matched) continue;
    if (arg.rfind("-", 0) == 0) return UsageError("author: unknown option '" + arg + "'");

    // An input: the session forms the entries (a folder is one of its own; WAVE files
    // join the running one).
    std::string path = AbsolutePath(arg);
    if (!platform::PathFits(path)) return UsageError("author: path too long: " + arg);
    typed.emplace(path, arg);
    inputs.push_back({path, next_opens_title});
    next_opens_title = false;
  }
  const app::AddResult added = session.AddInputs(inputs);
  const std::string& arg = typed[added.path];
  switch (added.problem) {
    case app::AddResult::Problem::None:
      break;
    case app::AddResult::Problem::WaveRejected:
      env.prompter->Show(platform::Caption::Error, added.message);
      PrintRefusalReason(session, added.path);
      return kExitFailed;
    case app::AddResult::Problem::FolderUnreadable:
      return UsageError("author: cannot read folder " + arg);
    case app::AddResult::Problem::FolderEmpty:
      return UsageError("author: no *.wav files in " + arg);
    case app::AddResult::Problem::ProjectFull:
      return UsageError("author: more than 1000 tracks");
  }
  if (output.empty()) return UsageError("author: -o OUTDIR is required");
  if (inputs.empty()) return UsageError("author: no input WAVE files");
  std::string out_abs = AbsolutePath(output);
  if (!platform::PathFits(platform::EnsureTrailingSlash(out_abs)))
    return UsageError("author: output path too long");

  if (save) {
    session.project().OutputFolder = platform::EnsureTrailingSlash(out_abs);
    // Settings asked to be stored that cannot be are the command's failure, before any
    // build: a volume made after it would hide that they were lost.
    const std::string path = session.SettingsPath();
    if (!session.SaveSettings()) {
      std::fprintf(stderr, "brisalto: cannot write %s\n", TerminalSafe(path).c_str());
      return kExitFailed;
    }
  }
  app::RecordingPrompter prompter(*env.prompter);
  const app::BuildReport report =
      session.Author({session.project().TemplatePath, out_abs}, prompter, *env.progress);
  if (report.outcome == app::BuildOutcome::Done && !outputs.json) PrintBuildSummary(report);
  return FinishAuthor(env, report, prompter.last_error(), outputs, ExitOf(report.outcome));
}

}  // namespace brisalto::cli
