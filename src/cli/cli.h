// The command line: one function per sub-command, sharing the start-up, the terminal
// prompter and progress, and the exit statuses.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "app/iso_image.h"
#include "app/json_report.h"
#include "app/session.h"
#include "cli/terminal.h"

namespace brisalto::cli {

enum Exit { kExitDone = 0, kExitFailed = 1, kExitUsage = 2, kExitCancelled = 130 };

struct Env {
  app::Session session;
  std::vector<std::string> args;  // the arguments after the sub-command
  bool yes = false;               // --yes was given
  TerminalPrompter* prompter = nullptr;
  TerminalProgress* progress = nullptr;
};

// A command-line path as a full path: relative paths are taken from the current folder.
std::string AbsolutePath(const std::string& path);

// After the fixed message of a refused input: one line saying why, and whether --import
// takes the file.
void PrintRefusalReason(app::Session& session, const std::string& path);
// The build's summary after "正常終了しました." and the exit status of a build outcome.
void PrintBuildSummary(const app::BuildReport& report);
int ExitOf(app::BuildOutcome outcome);

// Prints "brisalto: <text>" and the sub-command's usage hint on stderr; returns 2.
int UsageError(const std::string& text);

// Writes the ISO image image.path of the volume in `volume_folder` with its progress,
// fills `image` and prints the outcome (on stdout when done, unless `json`); the exit
// status.
int WriteImage(Env& env, const std::string& volume_folder, const std::string& volume_id, bool json,
               app::IsoResult& image);

// What author's --json, --iso and --volume-id ask for.
struct AuthorOutputs {
  bool json = false;
  std::string iso;  // a full path; empty: no image
  std::string volume_id = app::kDefaultVolumeId;
};

// After a build: the image when it is done and one was asked for, then the JSON document
// when asked for. The exit status: `exit` (the build's), or the image's when that fails.
int FinishAuthor(Env& env, const app::BuildReport& report, const std::string& last_error,
                 const AuthorOutputs& outputs, int exit);

int RunIso(Env& env);
int RunSchedule(Env& env);
int RunSettings(Env& env);
int RunAuthor(Env& env);
int RunDemo(Env& env);
int RunProbe(Env& env);
int RunExtract(Env& env);

struct Command {
  const char* name;
  const char* synopsis;
  int (*run)(Env& env);
};

// The table of sub-commands, in the order --help lists them.
const std::vector<Command>& Commands();

}  // namespace brisalto::cli
