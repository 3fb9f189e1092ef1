#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/settings_file.h"
#include "audio/wave.h"
#include "cli/cli.h"
#include "platform/fs.h"
#include "platform/program_folder.h"
#include "project/build.h"
#include "project/paths.h"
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
    {"--resampler", &AuthoringSettings::RateConvType, {{"1", 0}, {"2", 1}}},
};

// Collects the *.wav files of a folder, sorted by path.
bool FolderTracks(const std::string& folder, std::vector<std::string>& out) {
  std::vector<platform::DirEntry> entries;
  if (!platform::ListFolder(folder, "*.wav", platform::kListFiles, entries)) return false;
  for (const auto& e : entries) out.push_back(EnsureTrailingSlash(folder) + e.name);
  return true;
}

std::string Duration(const std::array<uint8_t, 4>& bcd) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02x:%02x:%02x", bcd[0], bcd[1], bcd[2]);
  return buf;
}

}  // namespace

void PrintBuildSummary(const Context& ctx) {
  double total = 0;
  std::printf("%d title(s) in %s\n", ctx.titles.DC_TitleNum, ctx.project.OutputFolder.c_str());
  for (int t = 0; t < ctx.titles.DC_TitleNum; ++t) {
    const TitleLayout& l = ctx.layouts[t];
    total += l.TotalSize;
    std::printf("  title %2d: %3d chapter(s), %s, %.1f MB\n", t + 1, ctx.titles.DC_ChapterNum[t],
                Duration(l.TotalTime).c_str(), l.TotalSize / 1048576.0);
  }
  std::printf("  total %.1f MB\n", total / 1048576.0);
}

int ExitOf(BuildOutcome outcome) {
  switch (outcome) {
    case BuildOutcome::Done:
      return kExitDone;
    case BuildOutcome::Cancelled:
      return kExitCancelled;
    default:
      return kExitFailed;
  }
}

int RunAuthor(Env& env) {
  Context& ctx = env.ctx;
  AuthoringSettings& s = ctx.authoring;
  std::string output;
  bool save = false;
  bool next_opens_title = false;
  std::vector<std::string> run;  // consecutive WAVE files form one entry
  bool run_title = false;
  std::vector<std::pair<std::vector<std::string>, bool>> entries;
  auto flush = [&]() {
    if (!run.empty()) entries.emplace_back(run, run_title);
    run.clear();
  };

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
      flush();
      next_opens_title = true;
      continue;
    }
    if (arg == "--template") {
      std::string t;
      if (!value(&t)) return UsageError("author: --template needs a file");
      ctx.project.TemplatePath = AbsolutePath(t);
      s.SmpEnable = 1;
      continue;
    }
    if (arg == "--save-settings") {
      save = true;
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

    // An input: a folder is one entry of its own; WAVE files join the running entry.
    std::string path = AbsolutePath(arg);
    if (path.size() > kPathBytes - 1) return UsageError("author: path too long: " + arg);
    if (platform::IsDirectory(path)) {
      flush();
      std::vector<std::string> tracks;
      if (!FolderTracks(path, tracks)) return UsageError("author: cannot read folder " + arg);
      if (tracks.empty()) return UsageError("author: no *.wav files in " + arg);
      entries.emplace_back(tracks, next_opens_title);
      next_opens_title = false;
      continue;
    }
    int code = audio::CheckWave(ctx.io, ctx.ExeDataEnable(), path);
    if (code != audio::kWave441 && code != audio::kWave48) {
      env.prompter->Show(platform::Caption::Error,
                         text::WaveAddMessage(code, ctx.ExeDataEnable(), path));
      return kExitFailed;
    }
    if (run.empty()) {
      run_title = next_opens_title;
      next_opens_title = false;
    }
    run.push_back(path);
  }
  flush();
  if (output.empty()) return UsageError("author: -o OUTDIR is required");
  if (entries.empty()) return UsageError("author: no input WAVE files");
  std::string out_abs = AbsolutePath(output);
  if (out_abs.size() > kPathBytes - 1) return UsageError("author: output path too long");

  for (const auto& [tracks, title_start] : entries) {
    if (!ctx.project.AddEntry(tracks, title_start))
      return UsageError("author: more than 1000 tracks");
  }
  if (save) {
    ctx.project.OutputFolder = EnsureTrailingSlash(out_abs);
    // Settings asked to be stored that cannot be are the command's failure, before any
    // build: a volume made after it would hide that they were lost.
    const std::string path = app::SettingsFilePath(ctx.project.ProgramFolder);
    if (!app::WriteSettingsFile(ctx, path, platform::HomeFolder())) {
      std::fprintf(stderr, "brisalto: cannot write %s\n", path.c_str());
      return kExitFailed;
    }
  }
  BuildOutcome o = Build(ctx, ctx.project.TemplatePath, out_abs);
  if (o == BuildOutcome::Done) PrintBuildSummary(ctx);
  return ExitOf(o);
}

}  // namespace brisalto::cli
