#include <cstdio>
#include <filesystem>
#include <string>

#include "app/author.h"
#include "app/cue_input.h"
#include "audio/cue_sheet.h"
#include "audio/import.h"
#include "audio/tags.h"
#include "audio/wave.h"
#include "cli/cli.h"
#include "platform/fs.h"
#include "text/messages.h"

namespace brisalto::cli {

namespace {

// The message text indented under its label, one line per line of the text.
void PrintMessage(const std::string& text, const std::vector<std::string>& names) {
  std::printf("  message   ");
  for (char c : TerminalSafe(text, names)) {
    std::putchar(c);
    if (c == '\n') std::printf("            ");
  }
  std::putchar('\n');
}

// Besides making the path absolute, this resolves "." and ".." by text alone: "/a/b/../c.wav"
// becomes "/a/c.wav". If no absolute path can be formed, the given one is used.
std::string FullPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

}  // namespace

namespace {
enum ProbeOption { kJson, kLpcm };

// A file judged for titles in another LPCM format than 16-bit 48 kHz: whether it is taken,
// its stream in the format and the sectors it makes.
void PrintInFormat(Env& env, const std::string& path, const LpcmFormat& format, bool& accepted) {
  app::Session& session = env.session;
  audio::FormatProbe p;
  const int code = audio::CheckTrackInFormat(session.io(), session.exe_data_enable(), true, path,
                                             format, nullptr, &p);
  accepted = code == audio::kWave441 || code == audio::kWave48;
  std::printf("  lpcm      %s\n  lpcm code %d\n", format.Name().c_str(), code);
  if (!accepted) {
    const std::string full = FullPath(path);
    PrintMessage(
        audio::WaveAddMessageInFormat(code, session.exe_data_enable(), full, format, env.lang),
        {path, full});
    return;
  }
  std::printf("  stream    %llu bytes\n  duration  %.3f s\n  sectors   %lld\n",
              static_cast<unsigned long long>(p.data_bytes),
              static_cast<double>(p.data_bytes) / static_cast<double>(format.BytesPerSecond()),
              static_cast<long long>(app::FormatEstimateSectors(p.data_bytes, format)));
}

}  // namespace

const std::vector<OptionRow>& ProbeOptions() {
  static const std::vector<OptionRow> rows = {
      {.id = kJson, .name = "json", .help = text::Msg::CliOptJson},
      {.id = kLpcm,
       .name = "lpcm",
       .arg = ArgKind::Value,
       .values =
           {{"16/48", 0}, {"24/48", 1}, {"16/96", 2}, {"24/96", 3}, {"20/48", 4}, {"20/96", 5}},
       .help = text::Msg::CliOptProbeLpcm,
       .setting = AuthoringSetting<&AuthoringSettings::Lpcm>()},
  };
  return rows;
}

int RunProbe(Env& env) {
  const std::vector<std::string> files = env.Operands();
  bool json = false;
  app::Session& session = env.session;
  // The titles' format: the stored one, or --lpcm for this run.
  for (const ParsedItem& item : env.items) {
    json = json || item.id == kJson;
    if (const OptionRow* row = RowOf(ProbeOptions(), item.id); row && item.id == kLpcm)
      ApplySetting(*row, item, session);
  }
  const LpcmFormat format = session.authoring().Format();
  if (files.empty()) {
    const std::string text =
        text::Fill(Text(text::Msg::CliNothingGiven, env.lang), {"probe", "WAVE"});
    if (json) std::fputs(app::UsageJson("probe", text).c_str(), stdout);
    return UsageError(env, text);
  }

  bool all_accepted = true;
  if (json) {
    std::fputs(app::ProbeJson(session.io(), session.exe_data_enable(), files, &all_accepted,
                              env.lang, format)
                   .c_str(),
               stdout);
    return all_accepted ? kExitDone : kExitFailed;
  }
  for (const std::string& path : files) {
    // A cue sheet: its tracks, where each starts in its file, and their names.
    if (app::IsCueName(path)) {
      app::CueEntry e;
      std::string message;
      std::printf("%s\n", TerminalName(path).c_str());
      if (!app::ReadCueEntry(session.io(), session.exe_data_enable(), true, FullPath(path),
                             env.lang, e, message)) {
        PrintMessage(message, {path});
        all_accepted = false;
        continue;
      }
      for (size_t k = 0; k < e.paths.size(); ++k) {
        const TrackPart& part = e.parts[k];
        std::string line = platform::BaseName(e.paths[k]) + " " + audio::CueTime(part.span.start);
        if (const std::string label = part.names.Label(); !label.empty()) line += "  " + label;
        std::printf("  track %02zu  %s\n", k + 1, TerminalSafe(line).c_str());
      }
      continue;
    }
    platform::File stream;
    audio::WaveInfo info;
    int code = audio::OpenWave(session.io(), session.exe_data_enable(), path, stream, info);
    stream.Close();
    bool accepted = code == audio::kWave441 || code == audio::kWave48;

    std::printf("%s\n  code      %d\n", TerminalName(path).c_str(), code);
    // The names its tags give.
    const TrackNames tags = audio::ReadTagNames(path);
    if (!tags.title.empty()) std::printf("  title     %s\n", TerminalSafe(tags.title).c_str());
    if (!tags.artist.empty()) std::printf("  artist    %s\n", TerminalSafe(tags.artist).c_str());
    if (!tags.album.empty()) std::printf("  album     %s\n", TerminalSafe(tags.album).c_str());
    if (!audio::TagLibAvailable())
      std::printf("%s\n", std::string(Text(text::Msg::CliProbeNoTagLib, env.lang)).c_str());
    // In another format any form libsndfile reads is taken: the file's account in it,
    // after the WAVE probe's, decides.
    const auto in_format = [&] {
      bool taken = accepted;
      if (!format.IsDefault()) PrintInFormat(env, path, format, taken);
      all_accepted = all_accepted && taken;
    };
    if (!accepted) {
      const std::string full = FullPath(path);
      PrintMessage(text::WaveAddMessage(code, session.exe_data_enable(), full, env.lang),
                   {path, full});
      for (const std::string& hint : WaveHints(env, code, path))
        std::printf("  hint      %s\n", TerminalSafe(hint).c_str());
      // A refused format still shows what the file declares.
      if (code == audio::kWaveBadFormat || code == audio::kWaveTooLarge)
        std::printf("  format    tag %u, %u Hz, %u channels, %u bits\n", info.FormatTag(),
                    info.SampleRate(), info.Channels(), info.BitsPerSample());
      in_format();
      continue;
    }
    uint32_t rate = info.SampleRate();
    // Every consumer reads the data as 16-bit stereo frames.
    double seconds = static_cast<double>(info.DataSize()) / (4.0 * rate);
    std::printf(
        "  rate      %u\n  channels  %u\n  bits      %u\n  DataSize  %u\n  duration  %.3f s\n",
        rate, info.Channels(), info.BitsPerSample(), info.DataSize(), seconds);
    // A file that ends before its data: what is there is used, and said.
    if (const std::string cut =
            audio::CutShortWarning(session.io(), session.exe_data_enable(), path, env.lang);
        !cut.empty())
      std::printf("  warning   %s\n", TerminalSafe(cut, {path}).c_str());
    in_format();
  }
  return all_accepted ? kExitDone : kExitFailed;
}

}  // namespace brisalto::cli
