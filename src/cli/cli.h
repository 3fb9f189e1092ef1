// The command line: one function per sub-command, sharing the start-up, the option
// parser, the terminal prompter and progress, and the exit statuses.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/iso_image.h"
#include "app/json_report.h"
#include "app/session.h"
#include "app/verify.h"
#include "cli/options.h"
#include "cli/terminal.h"
#include "text/language.h"

namespace brisalto::cli {

enum Exit { kExitDone = 0, kExitFailed = 1, kExitUsage = 2, kExitCancelled = 130 };

// The ids of the options every sub-command takes (before or after its name); the
// sub-commands number their own from 0.
enum GlobalOption { kOptYes = 900, kOptLang, kOptQuiet, kOptHelp, kOptVersion };

// The global option rows; with `version` also --version (before a sub-command only).
std::vector<OptionRow> GlobalOptions(bool version);

struct Env {
  app::Session session;
  std::string command;            // the sub-command's name
  std::vector<ParsedItem> items;  // its own options and operands, in the order given
  bool yes = false;               // --yes was given
  bool quiet = false;             // -q: only errors
  text::Language lang = text::Language::Japanese;
  TerminalPrompter* prompter = nullptr;
  TerminalProgress* progress = nullptr;

  // The operands, for the sub-commands whose options do not depend on their place.
  std::vector<std::string> Operands() const;
  // Prints `line` on stdout unless -q was given.
  void Say(const std::string& line) const;
};

// The Setting of one stored field, for the option rows: `Field` a member of the authoring
// or the extraction settings (int or bool).
template <auto Field>
constexpr Setting AuthoringSetting() {
  return {[](app::Session& s) { return static_cast<int>(s.authoring().*Field); },
          [](app::Session& s, int v) {
            using T = std::remove_reference_t<decltype(s.authoring().*Field)>;
            s.authoring().*Field = static_cast<T>(v);
          }};
}
template <auto Field>
constexpr Setting ExtractionSetting() {
  return {[](app::Session& s) { return static_cast<int>(s.extraction().*Field); },
          [](app::Session& s, int v) {
            using T = std::remove_reference_t<decltype(s.extraction().*Field)>;
            s.extraction().*Field = static_cast<T>(v);
          }};
}

// The converter choices of --resampler, the authoring setting RateConvType that governs
// both the build's conversion and the extraction's down-sampling.
inline const std::vector<Choice>& ResamplerChoices() {
  static const std::vector<Choice> choices = {{"1", 0}, {"2", 1}, {"hq", 2}};
  return choices;
}

// A command-line path as a full path: relative paths are taken from the current folder.
std::string AbsolutePath(const std::string& path);

// The build's summary after "正常終了しました." (titles, sizes, the region, the play mode
// and autoplay) and the exit status of a build outcome.
void PrintBuildSummary(const app::BuildReport& report, const AuthoringSettings& settings,
                       text::Language lang);
int ExitOf(app::BuildOutcome outcome);

// Prints "brisalto: <text>" and the hint to the sub-command's help on stderr; returns 2.
int UsageError(const Env& env, const std::string& text);
// Prints "brisalto: <text>" on stderr; returns 1.
int Failure(const std::string& text);
// Prints "hint: <text>" (in the run's language) on stderr, after a fixed message.
void PrintHint(text::Language lang, const std::string& hint);

// After the output folder could not be made ("出力先フォルダが作成できません."): the hint
// that names the level of `folder` that is not a folder or could not be created.
void PrintOutputFolderHint(const Env& env, const std::string& folder);

// The hints after a refused WAVE file: what is wrong with it, and for a file longer than
// the built-in schedule covers, how to write the extended one.
std::vector<std::string> WaveHints(Env& env, int code, const std::string& path);
// The hint for material longer than the built-in schedule covers: --long, or the
// extension schedule written once into the program folder.
std::string LongHint(const Env& env);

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
  bool verify = false;  // --verify: the volume checked after the build
  bool burn = false;    // --burn: the volume (its image, with --iso) burned after the build
  std::string device;   // --device: the drive; empty: the system's only one
  int speed = 0;        // --speed; 0: the drive's own choice
};

// After a build: the image when it is done and one was asked for, the check, the burn,
// then the JSON document when asked for. The exit status: `exit` (the build's), or the image's when
// that fails.
int FinishAuthor(Env& env, const app::BuildReport& report, const std::string& last_error,
                 const AuthorOutputs& outputs, int exit, const app::AuthorDetail& detail = {});

int RunIso(Env& env);
int RunBurn(Env& env);
// Burns `source` (a volume folder or an ISO image) to the drive given, else the system's
// only one; a folder's image is made first. The exit status.
int BurnVolume(Env& env, const std::string& source, const std::string& device, int speed,
               const std::string& volume_id);
// The --device and --speed rows BurnVolume's callers offer, under the caller's own ids.
OptionRow DeviceOptionRow(int id);
OptionRow SpeedOptionRow(int id);
int RunSchedule(Env& env);
int RunSettings(Env& env);
int RunAuthor(Env& env);
int RunDemo(Env& env);
int RunProbe(Env& env);
int RunExtract(Env& env);
int RunVerify(Env& env);

// author's options that verify takes as well; ApplyAuthorSetting applies one of the
// setting options of both (false for any other item).
const std::vector<OptionRow>& VerifyOptions();
bool ApplyAuthorSetting(app::Session& session, const ParsedItem& item);
bool IsTitleOption(int id);
bool IsJsonOption(int id);

// Prints the verification's report (readable on stdout, or its JSON document when
// `json`); the exit status: done when everything holds, else failed.
int PrintVerifyReport(Env& env, const app::VerifyReport& report, bool json);

struct Command {
  const char* name;
  const char* synopsis;  // after "brisalto "
  text::Msg about;
  const std::vector<OptionRow>& (*options)();
  // The default of an option as the stored settings give it ("" for none).
  std::string (*default_of)(int id, app::Session& session);
  int (*run)(Env& env);
  std::optional<text::Msg> details;  // a paragraph the help gives after `about`
};

const std::vector<OptionRow>& AuthorOptions();
const std::vector<OptionRow>& ExtractOptions();
const std::vector<OptionRow>& ProbeOptions();
const std::vector<OptionRow>& ScheduleOptions();
const std::vector<OptionRow>& SettingsOptions();
const std::vector<OptionRow>& DemoOptions();
const std::vector<OptionRow>& IsoOptions();
const std::vector<OptionRow>& BurnOptions();
std::string AuthorDefault(int id, app::Session& session);
std::string ExtractDefault(int id, app::Session& session);

// The table of sub-commands, in the order --help lists them.
const std::vector<Command>& Commands();

// The help of one sub-command (its usage, every option with its allowed values and the
// default from the stored settings, the global options) and of the program.
std::string CommandHelp(const Command& command, app::Session* session, text::Language lang);
std::string ProgramHelp(text::Language lang);

// The whole command line: `args` are the arguments after the program's name; the exit
// status.
int Main(const std::vector<std::string>& args);

}  // namespace brisalto::cli
