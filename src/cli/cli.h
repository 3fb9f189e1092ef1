// The command line: one function per sub-command, sharing the start-up, the terminal
// prompter and progress, and the exit statuses.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/progress.h"
#include "platform/prompter.h"
#include "project/build.h"
#include "project/context.h"

namespace brisalto::cli {

enum Exit { kExitDone = 0, kExitFailed = 1, kExitUsage = 2, kExitCancelled = 130 };

struct Env {
  Context ctx;
  std::vector<std::string> args;  // the arguments after the sub-command
  bool yes = false;               // --yes was given
  platform::TerminalPrompter* prompter = nullptr;
  platform::TerminalProgress* progress = nullptr;
};

// A command-line path as a full path: relative paths are taken from the current folder.
std::string AbsolutePath(const std::string& path);

// The build's summary after "正常終了しました." and the exit status of a build outcome.
void PrintBuildSummary(const Context& ctx);
int ExitOf(BuildOutcome outcome);

// Prints "brisalto: <text>" and the sub-command's usage hint on stderr; returns 2.
int UsageError(const std::string& text);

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
