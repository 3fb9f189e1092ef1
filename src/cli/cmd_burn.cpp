/*
 * Burns one source, either a ready image file or a folder holding a volume, to a disc drive.
 * RunBurn reduces the parsed items to a source, drive, speed and volume ID, and turns bad input
 * away before BurnVolume starts. BurnVolume settles on a drive, makes a temporary image when the
 * source is a folder, burns, deletes that image and maps the outcome to an exit code. The drive is
 * chosen first, so a missing one is reported before time goes into an image.
 */
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/burn.h"
#include "app/iso_image.h"
#include "cli/cli.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace brisalto::cli {

using text::Fill;
using text::Msg;

namespace {
enum BurnOption { kDevice, kSpeed, kVolumeId };
}  // namespace

// The id is a parameter, so a table with its own option enum can reuse this row and still
// recognise the parsed item.
OptionRow DeviceOptionRow(int id) {
  return {.id = id,
          .name = "device",
          .arg = ArgKind::Value,
          .metavar = "DEV",
          .help = Msg::CliOptDevice};
}

OptionRow SpeedOptionRow(int id) {
  return {.id = id,
          .name = "speed",
          .arg = ArgKind::Value,
          .min = 1,
          .max = 64,
          .help = Msg::CliOptSpeed};
}

const std::vector<OptionRow>& BurnOptions() {
  static const std::vector<OptionRow> rows = {
      DeviceOptionRow(kDevice),
      SpeedOptionRow(kSpeed),
      {.id = kVolumeId,
       .name = "volume-id",
       .arg = ArgKind::Value,
       .metavar = "ID",
       .help = Msg::CliOptVolumeId},
  };
  return rows;
}

int BurnVolume(Env& env, const std::string& source, const std::string& device_given, int speed,
               const std::string& volume_id) {
  app::Session& session = env.session;
  // The drive: the one given, else the system's only one.
  std::string device = device_given;
  if (device.empty()) {
    bool missing = false;
    const std::vector<std::string> drives =
        app::ListDrives("xorriso", session.cancel_flag(), &missing);
    if (missing) return Failure(Fill(Text(Msg::BurnProgramMissing, env.lang), {"xorriso"}));
    if (drives.empty()) return Failure(std::string(Text(Msg::CliBurnNoDrive, env.lang)));
    if (drives.size() > 1) {
      std::string list;
      // The separator is chosen while the list is still without the new name, so the first drive
      // gets none: two drives "a" and "b" give "a, b".
      for (const std::string& d : drives) (list += list.empty() ? "" : ", ") += d;
      return Failure(Fill(Text(Msg::CliBurnDrives, env.lang), {list}));
    }
    device = drives.front();
  }
  // A folder's image is made first, in the program folder, and goes after the burn.
  std::string image = source;
  std::string made;
  if (platform::IsDirectory(source)) {
    const std::string volume = app::FindVolumeFolder(source);
    if (volume.empty()) return Failure(Fill(Text(Msg::CliNoVolume, env.lang), {source}));
    // The process ID in the name keeps two burns running at once from writing to the same
    // temporary image.
    made = platform::EnsureTrailingSlash(session.program_folder()) + "BURN-" +
           std::to_string(::getpid()) + ".ISO";
    app::IsoResult result;
    result.path = made;
    if (int exit = WriteImage(env, volume, volume_id, true, result); exit != kExitDone) {
      // A failed or cancelled build may leave part of an image behind, and the delete after the
      // burn is not reached from here.
      platform::DeleteFile(made);
      return exit;
    }
    image = made;
  }
  app::BurnRequest request;
  request.image = image;
  request.device = device;
  request.speed = speed;
  request.blank = env.yes;  // a used RW is blanked only when every question is answered Yes
  request.lang = env.lang;
  const app::BurnReport r = app::BurnImage(request, *env.progress, session.cancel_flag());
  // Runs before the switch so that every outcome cleans up. `made` is empty when the source was
  // already an image, which keeps the user's own file from being deleted.
  if (!made.empty()) platform::DeleteFile(made);
  switch (r.outcome) {
    case app::BurnOutcome::Done:
      env.Say(Fill(Text(Msg::CliBurnDone, env.lang), {device}));
      return kExitDone;
    case app::BurnOutcome::Cancelled:
      std::fprintf(stderr, "brisalto: %s\n", TerminalSafe(r.message).c_str());
      return kExitCancelled;
    default:
      return Failure(r.message);
  }
}

int RunBurn(Env& env) {
  std::string device, volume_id = app::kDefaultVolumeId;
  // Zero stands for no --speed given; the option itself accepts only 1 to 64, so the two cannot be
  // confused.
  int speed = 0;
  std::vector<std::string> sources;
  for (const ParsedItem& item : env.items) {
    if (item.id == kOperand) sources.push_back(item.value);
    if (item.id == kDevice) device = item.value;
    if (item.id == kSpeed) speed = std::atoi(item.value.c_str());  // the parser checked 1-64
    if (item.id == kVolumeId) volume_id = item.value;
  }
  if (sources.size() != 1)
    return UsageError(env, std::string(Text(Msg::CliBurnOneSource, env.lang)));
  if (!app::ValidVolumeId(volume_id))
    return UsageError(env, Fill(Text(Msg::CliBadVolumeId, env.lang), {"burn"}));
  const std::string source = AbsolutePath(sources.front());
  if (!platform::FileSize(source) && !platform::IsDirectory(source))
    return UsageError(env, Fill(Text(Msg::CliNotAFile, env.lang), {source}));
  return BurnVolume(env, source, device, speed, volume_id);
}

}  // namespace brisalto::cli
