/*
 * Takes the program from argv to its exit status. The first argument must be a help or version
 * word or a command name; --yes is picked out of the remaining ones, and the rest go to the
 * command in env.args. The command is looked up before the session starts, and the prompter,
 * progress display and interrupt handler are set up before it runs.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "brisalto_version.h"
#include "cli/cli.h"

namespace brisalto::cli {

const std::vector<Command>& Commands() {
  // Each synopsis holds the usage and its description in one string, with the blanks that align
  // the columns, so PrintHelp prints it as it stands.
  static const std::vector<Command> table = {
      {"author", "author -o OUTDIR [options] INPUT...    build a VIDEO_TS volume", RunAuthor},
      {"extract",
       "extract -o OUTDIR [options] SOURCE...  VOB/VRO (or one VTS_nn_0.IFO) to Track001.wav …",
       RunExtract},
      {"iso", "iso -o FILE [--volume-id ID] DIR        a DVD-Video ISO image of a built volume",
       RunIso},
      {"probe", "probe WAVE...                           WAVE check result and header of each file",
       RunProbe},
      {"schedule",
       "schedule -o FILE [--extended]           write the built-in or the 10,830-second schedule",
       RunSchedule},
      {"settings", "settings [--reset]                      show (or reset) the stored settings",
       RunSettings},
      {"demo",
       "demo [-o DIR]                           make sample tracks with captions and author them",
       RunDemo},
  };
  return table;
}

// Falls back to the path as given when the current folder or the path cannot be resolved.
std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

// Returns the exit code so that a caller can report and leave in one statement.
int UsageError(const std::string& text) {
  std::fprintf(stderr, "brisalto: %s\nTry 'brisalto --help'.\n", TerminalSafe(text).c_str());
  return kExitUsage;
}

static void PrintHelp() {
  std::printf(
      "Brisalto %s: audio-only DVD-Video volumes from WAVE files, and the LPCM audio of\n"
      "DVD-Video VOB and DVD-VR VRO files back into WAVE files.\n\n"
      "usage:\n",
      BRISALTO_VERSION);
  for (const Command& c : Commands()) std::printf("  brisalto %s\n", c.synopsis);
  std::printf(
      "\n  --yes       answer Yes to every confirmation (otherwise asked on a terminal,\n"
      "              and answered No when there is none)\n"
      "  --help      this text\n"
      "  --version   the version\n\n"
      "Messages are the system's fixed texts on stderr as \"caption: text\".\n"
      "Exit status: 0 done, 1 failed or declined, 2 usage error, 128 + the signal when\n"
      "cancelled (130 Ctrl-C/SIGINT, 143 SIGTERM, 129 SIGHUP).\n"
      "Settings, BRISALTO.EXT and BRISALTO.OBJ live in $BRISALTO_HOME, else\n"
      "$XDG_DATA_HOME/brisalto, else ~/.local/share/brisalto.\n");
}

}  // namespace brisalto::cli

int main(int argc, char** argv) {
  using namespace brisalto::cli;
  // A missing command prints the same help as --help does, but exits with the usage status.
  if (argc < 2) {
    PrintHelp();
    return kExitUsage;
  }
  std::string cmd = argv[1];
  // Recognised only as the first argument; after a command name these words are passed on to the
  // command.
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    PrintHelp();
    return kExitDone;
  }
  if (cmd == "--version") {
    std::printf("brisalto %s\n", BRISALTO_VERSION);
    return kExitDone;
  }
  const Command* found = nullptr;
  // Runs through the whole table; the names differ, so at most one row matches. The pointer stays
  // valid because the table is static.
  for (const Command& c : Commands())
    if (cmd == c.name) found = &c;
  if (!found) return UsageError("unknown command '" + cmd + "'");

  Env env;
  for (int i = 2; i < argc; ++i) {
    // Accepted at any position after the command name and removed, so commands never see it among
    // their arguments.
    if (std::strcmp(argv[i], "--yes") == 0) {
      env.yes = true;
    } else {
      env.args.emplace_back(argv[i]);
    }
  }
  std::string error;
  if (!env.session.Start(&error)) {
    std::fprintf(stderr, "brisalto: %s\n", TerminalSafe(error).c_str());
    return kExitFailed;
  }
  // A refused schedule file does not end the run; the notice only says what is used instead.
  if (const std::string& why = env.session.schedule_file_refused(); !why.empty()) {
    std::fprintf(stderr, "brisalto: BRISALTO.EXT is not used (%s); the built-in schedule applies\n",
                 why.c_str());
  }
  // These are locals that env merely points to, so they must outlive the call to run. The progress
  // display shares the session's cancel flag.
  TerminalPrompter prompter(env.yes);
  TerminalProgress progress(env.session.cancel_flag());
  InstallInterruptHandler();
  env.prompter = &prompter;
  env.progress = &progress;
  const int code = found->run(env);
  // An interrupted question is reported as 128 plus the signal number, ahead of the command's own
  // result. A cancelled run gets its status from the progress display.
  if (prompter.interrupted()) return 128 + prompter.interrupted();
  return code == kExitCancelled ? progress.CancelledExit() : code;
}
