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
void PrintMessage(const std::string& text) {
  std::printf("  message   ");
  for (char c : TerminalSafe(text)) {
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

int RunProbe(Env& env) {
  std::vector<std::string> files;
  bool options_done = false;
  bool json = false;
  for (const std::string& a : env.args) {
    if (!options_done && a == "--") {
      options_done = true;
    } else if (!options_done && a == "--json") {
      json = true;
    } else if (!options_done && a.size() > 1 && a[0] == '-') {
      return UsageError("probe: unknown option '" + a + "'");
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) return UsageError("probe: no WAVE file given");

  app::Session& session = env.session;
  bool all_accepted = true;
  if (json) {
    std::fputs(
        app::ProbeJson(session.io(), session.exe_data_enable(), files, &all_accepted).c_str(),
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

    std::printf("%s\n  code      %d\n", TerminalSafe(path).c_str(), code);
    if (!accepted) {
      PrintMessage(text::WaveAddMessage(code, session.exe_data_enable(), FullPath(path)));
      // A refused format still shows what the file declares.
      if (code == audio::kWaveBadFormat || code == audio::kWaveTooLarge)
        std::printf("  format    tag %u, %u Hz, %u channels, %u bits\n", info.FormatTag(),
                    info.SampleRate(), info.Channels(), info.BitsPerSample());
      // Why, and whether --import takes the file.
      const std::string why = audio::RefusalLine(audio::FindRefusal(session.io(), path), false);
      if (!why.empty()) std::printf("  %s\n", TerminalSafe(why).c_str());
      continue;
    }
    uint32_t rate = info.SampleRate();
    // Every consumer reads the data as 16-bit stereo frames.
    double seconds = static_cast<double>(info.DataSize()) / (4.0 * rate);
    std::printf(
        "  rate      %u\n  channels  %u\n  bits      %u\n  DataSize  %u\n  duration  %.3f s\n",
        rate, info.Channels(), info.BitsPerSample(), info.DataSize(), seconds);
  }
  return all_accepted ? kExitDone : kExitFailed;
}

}  // namespace brisalto::cli
