#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "extract/engine.h"
#include "extract/title_set_info.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace brisalto::cli {

namespace {

// "--name VALUE" or "--name=VALUE"; advances `i` past a separate value.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
               std::string& value, bool& missing) {
  const std::string& a = args[i];
  if (a == name) {
    if (i + 1 >= args.size()) {
      missing = true;
      return true;
    }
    value = args[++i];
    return true;
  }
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
    value = a.substr(name.size() + 1);
    return true;
  }
  return false;
}

bool ParseIndex(const std::string& text, int max, int& out) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return false;
  out = text[0] - '0';
  return out <= max;
}

void PrintExtractHelp() {
  std::printf(
      "usage: brisalto extract -o OUTDIR [options] SOURCE...\n\n"
      "Writes the 16-bit 48 kHz stereo LPCM audio of VOB and VRO files into OUTDIR as\n"
      "Track001.wav, Track002.wav, ... SOURCEs are read in the order given; with\n"
      "--split chapters the one SOURCE is a VTS_nn_0.IFO and its VOB files are read.\n\n"
      "  --split cells|chapters|silence   where a new track starts\n"
      "  --[no-]downsample                convert each track to 44.1 kHz\n"
      "  --resampler 1|2|hq               its converter: TYPE-I, TYPE-II, libsoxr\n"
      "  --[no-]silence-split             in silence mode, split at silences too\n"
      "  --silence-level 0-6              threshold -80 -72 -66 -60 -54 -48 -42 dB\n"
      "  --silence-time 0-9               a silence lasts more than 1 to 10 seconds\n"
      "  --min-interval 0-3               silence splits at least 5, 10, 30, 60 s apart\n"
      "  --json                           the tracks written, as one JSON document on stdout\n"
      "  --yes                            answer Yes to every confirmation\n\n"
      "The stored settings (brisalto settings) are the defaults; nothing is stored.\n");
}

}  // namespace

int RunExtract(Env& env) {
  app::Session& session = env.session;
  ExtractionSettings& x = session.extraction();  // the stored settings are the defaults
  std::string output;
  std::vector<std::string> sources;
  bool options_done = false;
  bool json = false;
  const std::vector<std::string>& args = env.args;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_done || a.empty() || a[0] != '-' || a == "-") {
      sources.push_back(a);
      continue;
    }
    std::string value;
    bool missing = false;
    if (a == "--") {
      options_done = true;
    } else if (a == "--help" || a == "-h") {
      PrintExtractHelp();
      return kExitDone;
    } else if (TakeValue(args, i, "-o", value, missing) ||
               TakeValue(args, i, "--output", value, missing)) {
      if (missing) return UsageError("extract: -o needs a folder");
      output = value;
    } else if (TakeValue(args, i, "--split", value, missing)) {
      if (value == "cells") {
        x.SplitMode = kSplitCells;
      } else if (value == "chapters") {
        x.SplitMode = kSplitChapters;
      } else if (value == "silence") {
        x.SplitMode = kSplitSilence;
      } else {
        return UsageError("extract: --split takes cells, chapters or silence");
      }
    } else if (a == "--json") {
      json = true;
    } else if (TakeValue(args, i, "--resampler", value, missing)) {
      // The converter of --downsample (the authoring setting RateConvType governs both
      // directions).
      if (value == "1" || value == "2" || value == "hq")
        session.authoring().RateConvType = value == "1" ? 0 : value == "2" ? 1 : 2;
      else
        return UsageError("extract: --resampler takes 1, 2 or hq");
    } else if (a == "--downsample" || a == "--no-downsample") {
      x.Downsample441 = a == "--downsample" ? 1 : 0;
    } else if (a == "--silence-split" || a == "--no-silence-split") {
      x.SilenceSplit = a == "--silence-split" ? 1 : 0;
    } else if (TakeValue(args, i, "--silence-level", value, missing)) {
      if (missing || !ParseIndex(value, 6, x.SilenceLevelIndex))
        return UsageError("extract: --silence-level takes 0 to 6");
    } else if (TakeValue(args, i, "--silence-time", value, missing)) {
      if (missing || !ParseIndex(value, 9, x.SilenceTimeIndex))
        return UsageError("extract: --silence-time takes 0 to 9");
    } else if (TakeValue(args, i, "--min-interval", value, missing)) {
      if (missing || !ParseIndex(value, 3, x.MinIntervalIndex))
        return UsageError("extract: --min-interval takes 0 to 3");
    } else {
      return UsageError("extract: unknown option '" + a + "'");
    }
  }
  if (output.empty()) return UsageError("extract: -o OUTDIR is required");
  if (sources.empty()) return UsageError("extract: no SOURCE given");
  if (x.SplitMode == kSplitChapters && sources.size() != 1)
    return UsageError("extract: --split chapters takes one VTS_nn_0.IFO");
  if (sources.size() > kMaxSelectedFiles) return UsageError("extract: at most 1000 sources");
  for (std::string& s : sources) {
    s = AbsolutePath(s);
    if (!platform::PathFits(s)) return UsageError("extract: path too long: " + s);
    if (!platform::FileSize(s) || platform::IsDirectory(s))
      return UsageError("extract: '" + s + "' is not a file");
  }

  const std::string out_abs = AbsolutePath(output);
  if (!platform::PathFits(platform::EnsureTrailingSlash(out_abs)))
    return UsageError("extract: output path too long");

  const int split_mode = x.SplitMode;
  app::RecordingPrompter prompter(*env.prompter);
  int code = session.Extract(
      out_abs,
      [&](ExtractionSources& chosen) {
        return extract::GatherInputFiles(session.io(), prompter, split_mode, sources, chosen);
      },
      prompter, *env.progress);
  if (json)
    std::fputs(app::ExtractJson(session.io(), code, out_abs, code == 0 ? "" : prompter.last_error())
                   .c_str(),
               stdout);
  switch (code) {
    case extract::kExtractDone:
      return kExitDone;
    case extract::kExtractCancelled:
      // The engine also stops so when its question is answered No: declined, not
      // cancelled.
      return session.cancel_flag() ? kExitCancelled : kExitFailed;
    default:
      return kExitFailed;
  }
}

}  // namespace brisalto::cli
