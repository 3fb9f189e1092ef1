/*
 * Lists the session's settings, one name and value per line, below a line with the settings file's
 * path. With --reset they are first reset and saved, and the listing then shows the new state.
 */
#include <cstdio>

#include "app/settings_file.h"
#include "cli/cli.h"
#include "platform/program_folder.h"
#include "text/messages.h"

namespace brisalto::cli {

namespace {
enum SettingsOption { kReset };
}  // namespace

const std::vector<OptionRow>& SettingsOptions() {
  static const std::vector<OptionRow> rows = {
      {.id = kReset, .name = "reset", .help = text::Msg::CliOptReset},
  };
  return rows;
}

int RunSettings(Env& env) {
  using text::Fill;
  using text::Msg;
  bool reset = false;
  for (const ParsedItem& item : env.items) {
    if (item.id == kReset) reset = true;
    // Only options are taken, so a stray word is reported as an unknown option before anything is
    // reset.
    if (item.id == kOperand)
      return UsageError(env, Fill(Text(Msg::CliUnknownOption, env.lang), {"settings", item.value}));
  }
  app::Session& session = env.session;
  std::string path = session.SettingsPath();
  if (reset) {
    session.ResetSettings();
    // Checked between the reset and the save: a value that cannot be stored ends the command
    // before the file is written.
    if (const auto [name, value] = app::UnstorableSetting(session.context()); !name.empty())
      return Failure(Fill(Text(Msg::CliSettingTooLong, env.lang), {name, TerminalName(value)}));
    if (!session.SaveSettings()) return Failure(Fill(Text(Msg::CliCannotWrite, env.lang), {path}));
    std::printf("%s\n", TerminalSafe(Fill(Text(Msg::CliSettingsReset, env.lang), {path})).c_str());
  } else {
    std::printf("# %s\n", TerminalName(path).c_str());
  }
  for (const auto& [name, value] : session.ListSettings())
    std::printf("%-18s %s\n", name.c_str(), TerminalName(value).c_str());
  return kExitDone;
}

}  // namespace brisalto::cli
