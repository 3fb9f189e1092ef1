// A DVD-Video image of a finished volume, for burning: genisoimage run without a shell
// with "-dvd-video -udf" (the UDF bridge, VIDEO_TS first and its files in order).
// genisoimage must be pointed at the folder that holds VIDEO_TS, and an output folder
// need not be named so: the image is always made from a temporary folder that holds a
// VIDEO_TS folder of symbolic links to the volume's .IFO, .BUP and .VOB files (followed
// with -f) and an empty AUDIO_TS, so that nothing else of the output folder (the WAVE
// files of a build made beside them) enters the image.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/progress.h"
#include "platform/prompter.h"
#include "project/project.h"
#include "text/language.h"

namespace brisalto::app {

constexpr char kDefaultVolumeId[] = "BRISALTO";

// A volume id genisoimage takes as it is: 1 to 32 of A–Z, 0–9 and "_".
bool ValidVolumeId(const std::string& id);

// The volume id an album's name gives: its ASCII letters upper-cased and its digits, every
// other run of characters one "_", none at either end, at most 32; kDefaultVolumeId when
// nothing is left.
std::string VolumeIdOf(const std::string& album);
// The volume id of a project's first album (from a cue sheet or the tags), else
// kDefaultVolumeId.
std::string ProjectVolumeId(const Project& project);

// The folder holding VIDEO_TS.IFO for `folder`: the folder itself, or its VIDEO_TS
// subfolder; empty when neither holds one.
std::string FindVolumeFolder(const std::string& folder);

struct IsoRequest {
  std::string volume_folder;  // holds VIDEO_TS.IFO (FindVolumeFolder)
  std::string image_path;     // a full path
  std::string volume_id = kDefaultVolumeId;
  std::string program = "genisoimage";
  text::Language lang = text::Language::Japanese;  // of the messages
  // Asked before an existing file at the image path is replaced; none: it is not replaced.
  platform::Prompter* prompter = nullptr;
};

enum class IsoOutcome {
  Done,
  NoVolume,  // no VIDEO_TS.IFO in the volume folder
  BadVolumeId,
  ImageIsNotFile,  // a symbolic link, a folder or a device at the image path: refused
  ImageInVolume,   // the image path is a file of the volume or lies in its folder: refused
  Declined,        // an existing file at the image path is not to be replaced
  ProgramMissing,  // genisoimage could not be started
  Failed,          // staging, the temporary image or genisoimage failed
  Cancelled,
};

struct IsoReport {
  IsoOutcome outcome = IsoOutcome::Failed;
  std::string message;  // the reason, for every outcome but Done
  uint64_t bytes = 0;   // the image's size when Done
};

// Writes the image: to a temporary file beside `image_path` first, renamed over it only
// when genisoimage succeeded, so that a failed or cancelled run leaves no partial image.
// The image never takes the place of a file of the volume it is made from (the same file
// under any name) nor goes into the volume's folder; an existing file at the image path is
// replaced only when the prompter's question is answered Yes.
// genisoimage's percentage goes to `progress`; `cancel` ends it.
IsoReport WriteIsoImage(const IsoRequest& request, platform::Progress& progress,
                        const std::atomic<int>& cancel);

}  // namespace brisalto::app
