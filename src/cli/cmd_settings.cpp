#include <cstdio>

#include "app/settings_file.h"
#include "cli/cli.h"
#include "platform/program_folder.h"

namespace brisalto::cli {

int RunSettings(Env& env) {
  bool reset = false;
  for (const std::string& a : env.args) {
    if (a == "--reset") {
      reset = true;
    } else {
      return UsageError("settings: unknown option '" + a + "'");
    }
  }
  app::Session& session = env.session;
  std::string path = session.SettingsPath();
  if (reset) {
    session.ResetSettings();
    if (!session.SaveSettings()) {
      std::fprintf(stderr, "brisalto: cannot write %s\n", TerminalSafe(path).c_str());
      return kExitFailed;
    }
    std::printf("# defaults written to %s\n", TerminalSafe(path).c_str());
  } else {
    std::printf("# %s\n", TerminalSafe(path).c_str());
  }
  for (const auto& [name, value] : session.ListSettings())
    std::printf("%-18s %s\n", name.c_str(), value.c_str());
  return kExitDone;
}

}  // namespace brisalto::cli
