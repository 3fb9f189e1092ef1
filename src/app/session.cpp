#include "app/session.h"

#include "app/cue_input.h"
#include "app/folder_tracks.h"
#include "app/schedule_load.h"
#include "app/settings_file.h"
#include "audio/import.h"
#include "audio/tags.h"
#include "audio/temp_wave.h"
#include "audio/wave.h"
#include "platform/folder_lock.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "text/messages.h"

namespace brisalto::app {

bool Session::Start(std::string* error) {
  if (!StartUp(ctx_, error)) return false;
  // Copies left by a run that was killed or lost its power go; those another running
  // copy holds stay.
  audio::RemoveStaleTempWaves(ctx_.project.ProgramFolder);
  return true;
}

std::string Session::SettingsPath() const { return SettingsFilePath(ctx_.project.ProgramFolder); }

bool Session::SaveSettings() {
  return WriteSettingsFile(ctx_, SettingsPath(), platform::HomeFolder());
}

void Session::ResetSettings() { SetDefaults(ctx_, platform::HomeFolder()); }

SettingsRows Session::ListSettings() const { return SettingsList(ctx_); }

void Session::UseLongTracksSetting() { app::UseLongTracksSetting(ctx_); }

AddResult Session::AddInputs(const std::vector<AuthorInput>& inputs) {
  UseLongTracksSetting();
  AddResult result;
  // Every track is held to the length the titles' LPCM format allows.
  const LpcmFormat format = ctx_.authoring.Format();
  // Entries are collected first and added together, so that a rejected input leaves the
  // project as it was.
  struct Entry {
    std::vector<std::string> tracks;
    std::vector<TrackPart> parts;
    bool title_start = false;
  };
  std::vector<Entry> entries;
  std::vector<std::string> run;  // consecutive WAVE files form one entry
  bool run_title = false;
  auto flush = [&]() {
    if (!run.empty()) entries.push_back({run, {}, run_title});
    run.clear();
  };
  // A cue sheet is an entry of its own that opens a title; false when it is refused.
  auto add_cue = [&](const std::string& cue) {
    CueEntry e;
    if (!ReadCueEntry(ctx_.io, ctx_.ExeDataEnable(), ctx_.authoring.TakesOtherForms(), cue,
                      ctx_.language, e, result.message))
      return false;
    entries.push_back({std::move(e.paths), std::move(e.parts), true});
    return true;
  };
  auto fail = [&](AddResult::Problem problem, const std::string& path) {
    result.problem = problem;
    result.path = path;
    return result;
  };
  for (const AuthorInput& in : inputs) {
    if (platform::IsDirectory(in.path)) {
      flush();
      // A folder with cue sheets is its sheets' entries; the files they name are theirs.
      if (const std::vector<std::string> cues = FolderCueSheets(in.path); !cues.empty()) {
        for (const std::string& cue : cues)
          if (!add_cue(cue)) return fail(AddResult::Problem::CueRefused, cue);
        continue;
      }
      std::vector<std::string> tracks;
      if (!FolderTracks(in.path, ctx_.authoring.TakesOtherForms(), tracks))
        return fail(AddResult::Problem::FolderUnreadable, in.path);
      if (tracks.empty()) {
        // The files import would take, for the hint that names them.
        if (!ctx_.authoring.Import) FolderTracks(in.path, true, result.importable);
        return fail(AddResult::Problem::FolderEmpty, in.path);
      }
      // A folder's tracks are probed as files named alone are: a refused one stops the
      // inputs with its own message, before anything is built.
      for (const std::string& track : tracks) {
        const int code = audio::CheckTrackInFormat(ctx_.io, ctx_.ExeDataEnable(),
                                                   ctx_.authoring.Import, track, format);
        if (code != audio::kWave441 && code != audio::kWave48) {
          result.message = audio::WaveAddMessageInFormat(code, ctx_.ExeDataEnable(), track, format,
                                                         ctx_.language);
          return fail(AddResult::Problem::WaveRejected, track);
        }
      }
      entries.push_back({tracks, {}, in.opens_title});
      continue;
    }
    if (IsCueName(in.path)) {
      flush();
      if (!add_cue(in.path)) return fail(AddResult::Problem::CueRefused, in.path);
      continue;
    }
    const int code = audio::CheckTrackInFormat(ctx_.io, ctx_.ExeDataEnable(),
                                               ctx_.authoring.TakesOtherForms(), in.path, format);
    if (code != audio::kWave441 && code != audio::kWave48) {
      result.message =
          audio::WaveAddMessageInFormat(code, ctx_.ExeDataEnable(), in.path, format, ctx_.language);
      return fail(AddResult::Problem::WaveRejected, in.path);
    }
    if (run.empty() || in.opens_title) {
      flush();
      run_title = in.opens_title;
    }
    run.push_back(in.path);
  }
  flush();
  for (Entry& e : entries) {
    // A file's own tags name its track; a cue sheet's names came with its parts.
    if (e.parts.empty())
      for (const std::string& track : e.tracks) e.parts.push_back({{}, audio::ReadTagNames(track)});
    if (!ctx_.project.AddEntry(e.tracks, e.parts, e.title_start))
      return fail(AddResult::Problem::ProjectFull, e.tracks.front());
    result.added_tracks += static_cast<int>(e.tracks.size());
  }
  return result;
}

BuildReport Session::Author(platform::Prompter& prompter, platform::Progress& progress) {
  if (!ctx_.Busy) UseLongTracksSetting();
  return app::Author(ctx_, prompter, progress);
}

extract::ExtractResult Extract(Context& ctx, const std::string& output_folder,
                               const extract::SourceChooser& choose, platform::Prompter& prompter,
                               platform::Progress& progress) {
  if (ctx.Busy) return extract::ExtractResult::NotRun;
  // One run per output folder: the lock is taken on the folder the extraction will
  // create (or fails to create, which it then reports itself), before its old tracks go.
  platform::FolderLock lock;
  if (platform::IsFullPath(output_folder) &&
      platform::EnsureFolder(platform::EnsureTrailingSlash(output_folder)) &&
      lock.Lock(platform::EnsureTrailingSlash(output_folder)) ==
          platform::FolderLock::Result::Busy) {
    prompter.Show(platform::Caption::Error,
                  std::string(text::Text(text::Msg::OutputFolderBusy, prompter.language())));
    return extract::ExtractResult::NotRun;
  }
  BusyGuard guard(ctx);
  return extract::ExtractAudio(ctx.extract_job(prompter, progress), output_folder, choose);
}

extract::ExtractResult Session::Extract(const std::string& output_folder,
                                        const extract::SourceChooser& choose,
                                        platform::Prompter& prompter,
                                        platform::Progress& progress) {
  return app::Extract(ctx_, output_folder, choose, prompter, progress);
}

}  // namespace brisalto::app
