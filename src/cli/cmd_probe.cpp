#include <cstdio>
#include <filesystem>
#include <string>

#include "audio/import.h"
#include "audio/wave.h"
#include "cli/cli.h"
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

std::string FullPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

}  // namespace

namespace {
enum ProbeOption { kJson };
}  // namespace

const std::vector<OptionRow>& ProbeOptions() {
  static const std::vector<OptionRow> rows = {
      {.id = kJson, .name = "json", .help = text::Msg::CliOptJson},
  };
  return rows;
}

int RunProbe(Env& env) {
  const std::vector<std::string> files = env.Operands();
  bool json = false;
  for (const ParsedItem& item : env.items) json = json || item.id == kJson;
  if (files.empty()) {
    const std::string text =
        text::Fill(Text(text::Msg::CliNothingGiven, env.lang), {"probe", "WAVE"});
    if (json) std::fputs(app::UsageJson("probe", text).c_str(), stdout);
    return UsageError(env, text);
  }

  app::Session& session = env.session;
  bool all_accepted = true;
  if (json) {
    std::fputs(
        app::ProbeJson(session.io(), session.exe_data_enable(), files, &all_accepted, env.lang)
            .c_str(),
        stdout);
    return all_accepted ? kExitDone : kExitFailed;
  }
  for (const std::string& path : files) {
    platform::File stream;
    audio::WaveInfo info;
    int code = audio::OpenWave(session.io(), session.exe_data_enable(), path, stream, info);
    stream.Close();
    bool accepted = code == audio::kWave441 || code == audio::kWave48;
    all_accepted = all_accepted && accepted;

    std::printf("%s\n  code      %d\n", TerminalName(path).c_str(), code);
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
  }
  return all_accepted ? kExitDone : kExitFailed;
}

}  // namespace brisalto::cli
