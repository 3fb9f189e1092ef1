// The application layer both front ends call: start-up and shutdown, adding WAVE files
// and folders as folder entries, the settings, the build and the extraction, cancel and
// the busy state. It owns the program's state; the command line and the window only
// translate their input into these calls and show what comes back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/author.h"
#include "app/context.h"
#include "extract/engine.h"
#include "platform/progress.h"
#include "platform/prompter.h"

namespace brisalto::app {

// One input of a build as the user named it: a WAVE file or a folder, and whether its
// entry opens a new title.
struct AuthorInput {
  std::string path;  // a full path
  bool opens_title = false;
};

// What adding inputs came to. Problem::None with every input taken; otherwise the first
// problem, with the inputs before it already added.
struct AddResult {
  enum class Problem {
    None,
    WaveRejected,  // a WAVE file the probe does not accept: `message` is its fixed text
    FolderUnreadable,
    FolderEmpty,  // a folder without *.wav files
    ProjectFull,  // more than 1000 tracks or entries
    CueRefused,   // a cue sheet that cannot be used: `message` says where and why
  };
  Problem problem = Problem::None;
  std::string path;     // the input the problem is about
  std::string message;  // the probe's fixed message for WaveRejected (also a folder's track)
  // FolderEmpty with import off: the folder's files that import would take.
  std::vector<std::string> importable;
  int added_tracks = 0;
  bool ok() const { return problem == Problem::None; }
};

using SettingsRows = std::vector<std::pair<std::string, std::string>>;

// The extraction command on the program state: nothing while busy, busy while it runs.
extract::ExtractResult Extract(Context& ctx, const std::string& output_folder,
                               const extract::SourceChooser& choose, platform::Prompter& prompter,
                               platform::Progress& progress);

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Start-up: the program folder (created when missing), the multiplex schedule, every
  // setting's default, then the settings file over them, and the conversion tables.
  // False (with a reason) when the program folder cannot be created.
  bool Start(std::string* error);
  // Shutdown and --save-settings: writes the settings file; false when it could not be
  // written (the old file then stays as it was).
  bool SaveSettings();
  // Every setting back to its default (the settings file is not touched).
  void ResetSettings();
  SettingsRows ListSettings() const;
  // Brings the schedule in use in line with the long-tracks setting after it changed
  // (the settings dialog, --long); adding inputs and the build do it themselves.
  void UseLongTracksSetting();
  std::string SettingsPath() const;

  // The inputs of a build: a folder is one entry of its own (its tracks as FolderTracks
  // gives them: *.wav, natural order, no dot files); consecutive WAVE files form one
  // entry. Every WAVE file is probed first, those of a folder too. A cue sheet ("*.cue")
  // is an entry of its own tracks that opens a title; a folder holding cue sheets is the
  // entries of its sheets.
  AddResult AddInputs(const std::vector<AuthorInput>& inputs);

  // The build of the project into project().OutputFolder (over TemplatePath with the
  // template option on), as the front end set them.
  BuildReport Author(platform::Prompter& prompter, platform::Progress& progress);
  // The extraction into `output_folder` with the sources `choose` gives; the engine's
  // code, or extract::ExtractResult::NotRun (also while busy).
  extract::ExtractResult Extract(const std::string& output_folder,
                                 const extract::SourceChooser& choose, platform::Prompter& prompter,
                                 platform::Progress& progress);

  // Thread-safe: the progress window's close and SIGINT call it.
  void RequestCancel() { ctx_.CancelRequested = 1; }
  std::atomic<int>& cancel_flag() { return ctx_.CancelRequested; }
  bool busy() const { return ctx_.Busy != 0; }

  Project& project() { return ctx_.project; }
  const Project& project() const { return ctx_.project; }
  AuthoringSettings& authoring() { return ctx_.authoring; }
  ExtractionSettings& extraction() { return ctx_.extraction; }
  std::string& input_folder() { return ctx_.InputFolder; }
  const std::string& program_folder() const { return ctx_.project.ProgramFolder; }
  int exe_data_enable() const { return ctx_.ExeDataEnable(); }
  // Why start-up did not take the schedule file it found; empty when it took it or
  // found none.
  const std::string& schedule_file_refused() const { return ctx_.schedule.FileRefused; }
  platform::Io& io() { return ctx_.io; }
  // The language of the texts the session words itself (the prompters bring their own).
  text::Language language() const { return ctx_.language; }
  void set_language(text::Language lang) { ctx_.language = lang; }

  // The whole state, for the diagnostics and the tests that look inside a build.
  Context& context() { return ctx_; }

 private:
  Context ctx_;
};

}  // namespace brisalto::app
