// The machine-readable results of the command line (--json): one JSON document each for
// a build, a WAVE probe and an extraction. The keys are the ones brisalto(1) lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/author.h"
#include "app/plan.h"
#include "app/verify.h"
#include "extract/engine.h"
#include "platform/file.h"
#include "platform/prompter.h"
#include "project/project.h"
#include "project/settings.h"

namespace brisalto::app {

// Passes every message and question on to `inner` and keeps the last error message, for
// the document of a run that did not finish.
class RecordingPrompter : public platform::Prompter {
 public:
  explicit RecordingPrompter(platform::Prompter& inner) : inner_(inner) {}
  void Show(platform::Caption caption, const std::string& text) override {
    if (caption == platform::Caption::Error) last_error_ = text;
    last_shown_ = text;
    inner_.Show(caption, text);
  }
  bool Ask(const std::string& text) override { return inner_.Ask(text); }
  text::Language language() const override { return inner_.language(); }
  const std::string& last_error() const { return last_error_; }
  // What a run that did not finish said last: its error, else the last message shown
  // (extraction tells some failures, "no audio that can be extracted" among them, under
  // the Information caption).
  const std::string& failure_message() const {
    return last_error_.empty() ? last_shown_ : last_error_;
  }

 private:
  platform::Prompter& inner_;
  std::string last_error_;
  std::string last_shown_;
};

// A file of a finished volume or extraction, as it is in its folder.
struct WrittenFile {
  std::string name;  // the name in the folder
  uint64_t bytes = 0;
};

// The volume's information and VOB files in `folder` (*.IFO, *.BUP, *.VOB), by name.
std::vector<WrittenFile> VolumeFiles(const std::string& folder);

// The image written after the build, when one was asked for.
struct IsoResult {
  std::string path;
  bool written = false;
  uint64_t bytes = 0;
  std::string message;  // why it was not written
};

// What the document tells beyond the build's own report: for a run stopped before it
// began, the reason the probe found in a refused file ("mono", "24-bit samples, 96 kHz")
// and the hints the command line printed; for a build or a dry run, what was done to
// each converted track and the volume's size on the disc.
struct TrackConversion {
  std::string track;  // its path
  std::string what;   // "44.1 kHz → 48 kHz (TYPE-II)"
};
struct AuthorDetail {
  std::string reason;  // empty: none known (the document says null)
  std::vector<std::string> hints;
  std::vector<TrackConversion> conversions;
  uint64_t disc_bytes = 0;  // 0: no disc use (the document says null)
};
using StopDetail = AuthorDetail;

// The build's document: its outcome, the output folder, every title with its chapters
// (start times and durations) and tracks, the sizes, the files written and the settings
// that shaped the disc. `message` is the build's last message when it did not finish;
// `detail` what more is known of a refusal.
// `lang`: the language of the settings' "region_note".
std::string AuthorJson(const BuildReport& report, const AuthoringSettings& settings,
                       const Project& project, text::Language lang,
                       const std::vector<WrittenFile>& files, const std::string& message,
                       const IsoResult* iso, const AuthorDetail& detail = {},
                       const VerifyReport* verify = nullptr);

// The dry run's document: outcome "dry-run", the titles as planned (the estimate's bytes,
// one chapter per track with the tracks' own lengths), the conversions and the disc use;
// nothing written, so no files.
std::string PlanJson(const BuildPlan& plan, const std::string& output_folder,
                     const AuthoringSettings& settings, const Project& project, text::Language lang,
                     const AuthorDetail& detail);

// The probe of each WAVE file: its code, the message of a refused file (in `lang`) with
// the reason the probe found, the format fields of its header and, when accepted, its
// duration; for titles in another LPCM `format` than 16/48 also its account there ("lpcm").
// `all_accepted` tells whether every file was (in `format`).
std::string ProbeJson(platform::Io& io, int exe_data_enable, const std::vector<std::string>& files,
                      bool* all_accepted, text::Language lang, const LpcmFormat& format = {});

// The extraction's document: its outcome and result code (extract::ExtractResult::NotRun for a
// run refused before it began, which lists no tracks) and the Track???.wav files in
// `output_folder` with their sizes, sample rates and durations. `cancelled` tells a
// cancel from a declined question, which share the engine's code 4.
// A whole disc's run names the title folders (`subfolders`, "Title01" …) whose tracks
// it lists, by their paths under the output folder ("Title01/Track001.wav").
std::string ExtractJson(platform::Io& io, extract::ExtractResult code,
                        const std::string& output_folder, const std::string& message,
                        bool cancelled = true, const std::vector<std::string>& subfolders = {});

// The Track???.wav files of `output_folder` (+ `subfolder`) as the extraction wrote them:
// the name (under the output folder), the size, and from the header the rate and length
// (rate 0 when the header is not a finished one).
struct ExtractedTrack {
  std::string name;
  uint64_t bytes = 0;
  uint32_t rate = 0;
  double seconds = 0;
};
std::vector<ExtractedTrack> ExtractedTracks(platform::Io& io, const std::string& output_folder,
                                            const std::string& subfolder = "");

// The document of a run whose command line did not parse: the command, outcome
// "stopped", the usage message and a null reason.
std::string UsageJson(const std::string& command, const std::string& message);

}  // namespace brisalto::app
