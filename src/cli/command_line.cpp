/*
 * Takes the program from its raw arguments to a sub-command's exit code. Main settles the
 * language, parses the global options up to the first plain word, looks that word up in the
 * Commands table and parses the remainder with the command's own rows plus the globals. It then
 * starts the session and either prints help or runs the command. All of this gathers in one Env,
 * which the commands receive. The error, hint and path helpers here are shared by those commands,
 * and the help texts are built from the same tables that drive the parser.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "brisalto_version.h"
#include "cli/cli.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace brisalto::cli {

using text::Fill;
using text::Msg;

// --version is offered only before the sub-command; after one, the rows are built without it and
// it is an unknown option.
std::vector<OptionRow> GlobalOptions(bool version) {
  std::vector<OptionRow> rows = {
      {.id = kOptYes, .name = "yes", .help = Msg::CliOptYes},
      {.id = kOptLang,
       .name = "lang",
       .arg = ArgKind::Value,
       .values = {{"ja"}, {"en"}},
       .help = Msg::CliOptLang},
      {.id = kOptQuiet, .name = "quiet", .short_name = 'q', .help = Msg::CliOptQuiet},
      {.id = kOptHelp, .name = "help", .short_name = 'h', .help = Msg::CliOptHelp},
  };
  if (version) rows.push_back({.id = kOptVersion, .name = "version", .help = Msg::CliOptVersion});
  return rows;
}

// Each entry ties a name to its synopsis, its descriptions, its option rows and its run function.
// A null default function means the command's help shows no stored defaults. verify shares
// author's function for them.
const std::vector<Command>& Commands() {
  static const std::vector<Command> table = {
      {"author",
       "author -o OUTDIR [options] INPUT...",
       Msg::CliCmdAuthor,
       AuthorOptions,
       AuthorDefault,
       RunAuthor,
       {}},
      {"extract", "extract -o OUTDIR [options] SOURCE...", Msg::CliCmdExtract, ExtractOptions,
       ExtractDefault, RunExtract, Msg::CliExtractAbout},
      {"iso", "iso -o FILE [--volume-id ID] DIR", Msg::CliCmdIso, IsoOptions, nullptr, RunIso, {}},
      {"burn",
       "burn [--device DEV] [--speed N] DIR|ISO",
       Msg::CliCmdBurn,
       BurnOptions,
       nullptr,
       RunBurn,
       {}},
      {"probe", "probe [options] FILE...", Msg::CliCmdProbe, ProbeOptions, nullptr, RunProbe, {}},
      {"schedule",
       "schedule -o FILE [--extended]",
       Msg::CliCmdSchedule,
       ScheduleOptions,
       nullptr,
       RunSchedule,
       {}},
      {"settings",
       "settings [--reset]",
       Msg::CliCmdSettings,
       SettingsOptions,
       nullptr,
       RunSettings,
       {}},
      {"demo", "demo [-o DIR]", Msg::CliCmdDemo, DemoOptions, nullptr, RunDemo, {}},
      {"verify", "verify [options] DIR|ISO [INPUT...]", Msg::CliCmdVerify, VerifyOptions,
       AuthorDefault, RunVerify, Msg::CliVerifyAbout},
  };
  return table;
}

std::vector<std::string> Env::Operands() const {
  std::vector<std::string> out;
  for (const ParsedItem& item : items)
    if (item.id == kOperand) out.push_back(item.value);
  return out;
}

void Env::Say(const std::string& line) const {
  if (!quiet) std::printf("%s\n", TerminalSafe(line).c_str());
}

// The path need not exist. If it cannot be made absolute, it is returned as given, so callers
// always have something to show.
std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

// Returns the exit code so that a caller can report and leave in one statement. The second line
// names the current command, as "iso ", or nothing while no command is known.
int UsageError(const Env& env, const std::string& text) {
  const std::string command = env.command.empty() ? "" : env.command + " ";
  std::fprintf(stderr, "brisalto: %s\n%s\n", TerminalSafe(text).c_str(),
               Fill(Text(Msg::CliTryHelp, env.lang), {command}).c_str());
  return kExitUsage;
}

int Failure(const std::string& text) {
  std::fprintf(stderr, "brisalto: %s\n", TerminalSafe(text).c_str());
  return kExitFailed;
}

void PrintHint(text::Language lang, const std::string& hint) {
  std::fprintf(stderr, "%s\n", TerminalSafe(Fill(Text(Msg::CliHint, lang), {hint})).c_str());
}

// Speaks up only when the last error shown was the one about creating the output folder. The texts
// are compared whole, so env.lang must be the language the prompter used.
void PrintOutputFolderHint(const Env& env, const std::string& folder) {
  if (env.prompter->last_error() != Text(Msg::OutputCannotCreate, env.lang)) return;
  // The first level of the folder that is missing or not a folder.
  const std::string path = platform::EnsureTrailingSlash(folder);
  // Tries ever longer prefixes, cutting at each slash. For /a/b/c/ these are /a, /a/b and /a/b/c;
  // if /a is a folder and /a/b is missing, the hint names /a/b and the search ends. Prefixes
  // ending in a slash are passed over, which covers the root and the added trailing slash.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string prefix = path.substr(0, i);
    if (prefix.empty() || prefix.back() == '/' || platform::IsDirectory(prefix)) continue;
    // A prefix with a file size exists but is no folder, which calls for a different hint than one
    // that is absent.
    const bool exists = platform::FileSize(prefix).has_value();
    PrintHint(
        env.lang,
        Fill(Text(exists ? Msg::CliHintNotFolder : Msg::CliHintCannotCreate, env.lang), {prefix}));
    return;
  }
}

std::string CommandHelp(const Command& command, app::Session* session, text::Language lang) {
  std::string out = Fill(Text(Msg::CliHelpCommandUsage, lang), {command.synopsis}) + "\n";
  (out += Text(command.about, lang)) += '\n';
  if (command.details) (out += '\n') += Text(*command.details, lang);
  const std::vector<OptionRow>& own = command.options();
  // Stays empty without a session or a default function, and OptionLines then adds no defaults.
  // The lambda holds references to this call's arguments, so it must not outlive the call.
  std::function<std::string(int)> default_of;
  if (command.default_of && session)
    default_of = [&](int id) { return command.default_of(id, *session); };
  if (!own.empty()) {
    ((out += '\n') += Text(Msg::CliHelpOptions, lang)) += '\n';
    out += OptionLines(own, default_of, lang);
  }
  ((out += '\n') += Text(Msg::CliHelpGlobal, lang)) += '\n';
  out += OptionLines(GlobalOptions(false), nullptr, lang);
  if (command.default_of) ((out += '\n') += Text(Msg::CliHelpStored, lang)) += '\n';
  return out;
}

std::string ProgramHelp(text::Language lang) {
  std::string out = Fill(Text(Msg::CliHelpIntro, lang), {BRISALTO_VERSION}) + "\n";
  (out += Text(Msg::CliHelpUsage, lang)) += '\n';
  // The descriptions in one column, two spaces right of the longest synopsis.
  size_t column = 0;
  // The program name and its spaces take 11 characters, and one more makes the first gap. With the
  // space added before each description, the longest synopsis gets two. Since column exceeds every
  // line's length, the subtraction below cannot wrap around.
  for (const Command& c : Commands()) column = std::max(column, std::strlen(c.synopsis) + 12);
  for (const Command& c : Commands()) {
    std::string line = std::string("  brisalto ") + c.synopsis;
    line.append(column - line.size(), ' ');
    (((out += line) += ' ') += Text(c.about, lang)) += '\n';
  }
  // This line is not in the table and does not count towards column. It is 23 characters long, so
  // the table must keep a synopsis of at least 11.
  std::string help = "  brisalto help COMMAND";
  help.append(column - help.size(), ' ');
  (((out += help) += ' ') += Text(Msg::CliCmdHelp, lang)) += '\n';
  ((out += '\n') += Text(Msg::CliHelpGlobal, lang)) += '\n';
  out += OptionLines(GlobalOptions(true), nullptr, lang);
  (out += '\n') += Text(Msg::CliHelpFooter, lang);
  return out;
}

namespace {

const Command* FindCommand(const std::string& name) {
  for (const Command& c : Commands())
    if (name == c.name) return &c;
  return nullptr;
}

int UnknownCommand(Env& env, const std::string& word) {
  // help is handled in Main and has no table entry, so it is added by hand to be suggested for a
  // near miss.
  std::vector<std::string> names = {"help"};
  for (const Command& c : Commands()) names.emplace_back(c.name);
  std::string text = Fill(Text(Msg::CliUnknownCommand, env.lang), {word});
  if (std::string near = Nearest(word, names); !near.empty())
    (text += '\n') += Fill(Text(Msg::CliDidYouMean, env.lang), {near});
  env.command.clear();
  return UsageError(env, text);
}

// The --lang value among the arguments, looked up before they are parsed so that the
// parser's own messages are already in that language.
std::optional<text::Language> LangArgument(const std::vector<std::string>& args) {
  // The last usable value wins. A value that is no language is skipped here and left for
  // ParseOptions to refuse.
  std::optional<text::Language> found;
  for (size_t i = 0; i < args.size(); ++i) {
    // Words after "--" are operands, so a --lang among them means nothing.
    if (args[i] == "--") break;
    if (args[i] == "--lang" && i + 1 < args.size()) {
      if (auto l = text::ParseLanguage(args[i + 1])) found = l;
    } else if (args[i].rfind("--lang=", 0) == 0) {
      if (auto l = text::ParseLanguage(args[i].substr(7))) found = l;
    }
  }
  return found;
}

// Whether --json is among the arguments (before "--") of a command that has it.
bool JsonAsked(const Command& command, const std::vector<std::string>& args) {
  // Needed because a failed parse leaves no dependable items to look in, so the raw words are
  // searched. Commands without a json row answer false whatever was typed.
  bool has = false;
  for (const OptionRow& row : command.options()) has = has || row.name == "json";
  for (const std::string& a : args) {
    if (a == "--") break;
    if (has && a == "--json") return true;
  }
  return false;
}

// Runs once for the options before the command and once for those after it, so a global works in
// either place and a later --lang wins. What is not a global goes on to env.items, in order, for
// the command to read.
void TakeGlobals(Env& env, const std::vector<ParsedItem>& items, bool* help) {
  for (const ParsedItem& item : items) {
    switch (item.id) {
      case kOptYes:
        env.yes = true;
        break;
      case kOptQuiet:
        env.quiet = true;
        break;
      case kOptLang:
        // Dereferenced without a test because the option's row admits only ja and en, and the
        // parser has already refused anything else.
        env.lang = *text::ParseLanguage(item.value);
        break;
      case kOptHelp:
        *help = true;
        break;
      default:
        env.items.push_back(item);
    }
  }
}

}  // namespace

int Main(const std::vector<std::string>& args) {
  Env env;
  // The parser's messages need a language before --lang is parsed, so it is looked up first, with
  // the environment at hand for when the arguments name none.
  env.lang = text::ChooseLanguage(LangArgument(args), [](const char* n) { return std::getenv(n); });

  // The global options before the sub-command.
  std::vector<std::string> rest;
  const std::vector<OptionRow> globals = GlobalOptions(true);
  ParseResult head = ParseOptions("brisalto", globals, args, env.lang, true, &rest);
  // Its messages name the program as their command; UsageError names it once.
  if (!head.ok()) return UsageError(env, head.error.substr(std::string_view("brisalto: ").size()));
  bool help = false;
  // Looked for before TakeGlobals, so --version wins over --help when both are given.
  for (const ParsedItem& item : head.items) {
    if (item.id == kOptVersion) {
      std::printf("brisalto %s\n", BRISALTO_VERSION);
      return kExitDone;
    }
  }
  TakeGlobals(env, head.items, &help);
  if (help) {
    std::fputs(ProgramHelp(env.lang).c_str(), stdout);
    return kExitDone;
  }
  // The same text as --help, but with the usage exit code, since a run without a command did
  // nothing.
  if (rest.empty()) {
    std::fputs(ProgramHelp(env.lang).c_str(), stdout);
    return kExitUsage;
  }

  std::string name = rest.front();
  const Command* command = nullptr;
  if (name == "help") {
    // "brisalto help" and "brisalto help COMMAND".
    if (rest.size() < 2) {
      std::fputs(ProgramHelp(env.lang).c_str(), stdout);
      return kExitDone;
    }
    command = FindCommand(rest[1]);
    if (!command) return UnknownCommand(env, rest[1]);
    // "help COMMAND" joins the path of "COMMAND --help" from here, session included, so both show
    // the stored defaults.
    help = true;
  } else {
    command = FindCommand(name);
    if (!command) return UnknownCommand(env, name);
    env.command = name;
    // A copy, as the globals are appended to it. TakeGlobals tells items apart by id alone, so no
    // command's option id may equal a global's.
    std::vector<OptionRow> rows = command->options();
    for (const OptionRow& g : GlobalOptions(false)) rows.push_back(g);
    const std::vector<std::string> tail(rest.begin() + 1, rest.end());
    ParseResult parsed = ParseOptions(name, rows, tail, env.lang);
    if (!parsed.ok()) {
      // A run asked for its document gives one even when its options do not parse.
      if (JsonAsked(*command, tail)) std::fputs(app::UsageJson(name, parsed.error).c_str(), stdout);
      return UsageError(env, parsed.error);
    }
    TakeGlobals(env, parsed.items, &help);
  }
  env.command = command->name;
  env.session.set_language(env.lang);

  std::string error;
  // Comes before the help branch because the help shows defaults read from the session. A session
  // that fails to start therefore ends a help request too.
  if (!env.session.Start(&error)) return Failure(error);
  if (help) {
    // A stored path among the defaults reaches the terminal as any other name does.
    std::fputs(TerminalSafe(CommandHelp(*command, &env.session, env.lang)).c_str(), stdout);
    return kExitDone;
  }
  if (const std::string& why = env.session.schedule_file_refused(); !why.empty())
    std::fprintf(stderr, "brisalto: %s\n",
                 Fill(Text(Msg::CliScheduleRefused, env.lang), {why}).c_str());
  // Made only now that both option passes are done, since they are given the final yes, quiet and
  // language. They live on this stack frame, and env merely points to them while the command runs.
  TerminalPrompter prompter(env.yes, env.quiet, env.lang);
  TerminalProgress progress(env.session.cancel_flag(), env.quiet, env.lang);
  InstallInterruptHandler();
  // The paths given reach the messages about them; a line break in one is escaped there.
  for (const ParsedItem& item : env.items) {
    // Messages may quote a path as typed or in its absolute form, so both are registered.
    prompter.AddName(item.value);
    if (!item.value.empty()) prompter.AddName(AbsolutePath(item.value));
  }
  env.prompter = &prompter;
  env.progress = &progress;
  const int code = command->run(env);
  // An interruption at a prompt overrides the command's own code: 2 gives 130, the way shells
  // report a process ended by signal 2.
  if (prompter.interrupted()) return 128 + prompter.interrupted();
  // A cancelled command leaves the final exit code to the progress object, which was given the
  // session's cancel flag.
  return code == kExitCancelled ? progress.CancelledExit() : code;
}

}  // namespace brisalto::cli
