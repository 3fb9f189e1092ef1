/*
 * Packs a volume folder into an image file and carries a finished build through its optional last
 * steps. RunIso checks the command line, finds the volume and hands over to WriteImage, which runs
 * the writer and turns its outcome into messages and an exit code. FinishAuthor calls the same
 * WriteImage after a build, then verifies, then burns. Each of those steps needs a finished build,
 * and verify and burn start only while the exit code is still kExitDone.
 */
#include <cstdio>
#include <optional>
#include <string>

#include "app/iso_image.h"
#include "app/json_report.h"
#include "cli/cli.h"

namespace brisalto::cli {

using text::Fill;
using text::Msg;

namespace {
enum IsoOption { kOutput, kVolumeId };
}  // namespace

const std::vector<OptionRow>& IsoOptions() {
  static const std::vector<OptionRow> rows = {
      {.id = kOutput,
       .name = "output",
       .short_name = 'o',
       .arg = ArgKind::Value,
       .metavar = "FILE",
       .help = Msg::CliOptIsoOutput},
      {.id = kVolumeId,
       .name = "volume-id",
       .arg = ArgKind::Value,
       .metavar = "ID",
       .help = Msg::CliOptVolumeId},
  };
  return rows;
}

// The caller fills image.path beforehand; the written flag, the size and the message come back in
// the same object. With json set, only the success line is dropped, so stdout stays free for the
// caller's document, while errors still go to stderr.
int WriteImage(Env& env, const std::string& volume_folder, const std::string& volume_id, bool json,
               app::IsoResult& image) {
  app::IsoRequest request;
  request.volume_folder = volume_folder;
  request.image_path = image.path;
  request.volume_id = volume_id;
  request.lang = env.lang;
  request.prompter = env.prompter;
  const app::IsoReport r = app::WriteIsoImage(request, *env.progress, env.session.cancel_flag());
  image.written = r.outcome == app::IsoOutcome::Done;
  image.bytes = r.bytes;
  image.message = r.message;
  switch (r.outcome) {
    case app::IsoOutcome::Done:
      if (!json) {
        char mb[32];
        // The size is shown in units of 1048576 bytes: 734003200 bytes print as 700.0.
        std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(r.bytes) / 1048576.0);
        env.Say(Fill(Text(Msg::CliIsoWritten, env.lang), {image.path, mb}));
      }
      return kExitDone;
    case app::IsoOutcome::BadVolumeId:
      return UsageError(env, r.message);
    case app::IsoOutcome::Cancelled:
      std::fprintf(stderr, "brisalto: %s\n", TerminalSafe(r.message).c_str());
      return kExitCancelled;
    default:
      std::fprintf(stderr, "brisalto: %s\n", TerminalSafe(r.message).c_str());
      return kExitFailed;
  }
}

// The exit passed in is the build's own and is returned unchanged when no later step runs.
int FinishAuthor(Env& env, const app::BuildReport& report, const std::string& last_error,
                 const AuthorOutputs& outputs, int exit, const app::AuthorDetail& detail) {
  app::IsoResult image;
  image.path = outputs.iso;
  std::string message = last_error;
  if (report.outcome == app::BuildOutcome::Done && !outputs.iso.empty()) {
    exit = WriteImage(env, report.output_folder, outputs.volume_id, outputs.json, image);
    // A failed image replaces the build's last error, so the JSON document reports why the run
    // ended.
    if (exit != kExitDone) message = image.message;
  }
  std::optional<app::VerifyReport> verified;
  if (report.outcome == app::BuildOutcome::Done && outputs.verify && exit == kExitDone) {
    // The folder is checked here, even when an image was written from it.
    verified = app::VerifyVolume(env.session.context(), report.output_folder, true);
    // As text the report is printed at once and sets the exit code. With --json it waits for the
    // document below, so only a failed check changes the code.
    if (!outputs.json)
      exit = PrintVerifyReport(env, *verified, false);
    else if (!verified->ok())
      exit = kExitFailed;
  }
  // The volume (or the image just written) to the drive, once everything before is done.
  if (report.outcome == app::BuildOutcome::Done && outputs.burn && exit == kExitDone) {
    // With --json stdout holds only the document: the burn's own line stays off it.
    const bool quiet = env.quiet;
    env.quiet = quiet || outputs.json;
    exit = BurnVolume(env, outputs.iso.empty() ? report.output_folder : outputs.iso, outputs.device,
                      outputs.speed, outputs.volume_id);
    // env belongs to the caller, so the borrowed quiet flag is put back whatever the burn
    // returned.
    env.quiet = quiet;
  }
  if (outputs.json) {
    // The document is made after a failed build too. A null image or verify pointer means that
    // step was not asked for or, for verify, not reached.
    const std::string doc = app::AuthorJson(report, env.session.authoring(), env.session.project(),
                                            env.lang, app::VolumeFiles(report.output_folder),
                                            message, outputs.iso.empty() ? nullptr : &image, detail,
                                            verified ? &*verified : nullptr);
    std::fputs(doc.c_str(), stdout);
  }
  return exit;
}

int RunIso(Env& env) {
  std::string output;
  std::string volume_id = app::kDefaultVolumeId;
  std::vector<std::string> folders;
  // A repeated -o or --volume-id replaces the earlier value, whereas folders add up so that a
  // second one can be refused.
  for (const ParsedItem& item : env.items) {
    if (item.id == kOperand) folders.push_back(item.value);
    if (item.id == kOutput) output = item.value;
    if (item.id == kVolumeId) volume_id = item.value;
  }
  if (output.empty())
    return UsageError(env, Fill(Text(Msg::CliRequired, env.lang), {"iso", "-o FILE"}));
  if (folders.size() != 1)
    return UsageError(env, std::string(Text(Msg::CliIsoOneFolder, env.lang)));
  if (!app::ValidVolumeId(volume_id))
    return UsageError(env, Fill(Text(Msg::CliBadVolumeId, env.lang), {"iso"}));
  // An empty result means no volume was found; the message then quotes the folder as typed, not
  // its absolute form.
  const std::string volume = app::FindVolumeFolder(AbsolutePath(folders[0]));
  if (volume.empty()) return Failure(Fill(Text(Msg::CliNoVolume, env.lang), {folders[0]}));
  app::IsoResult image;
  image.path = AbsolutePath(output);
  return WriteImage(env, volume, volume_id, false, image);
}

}  // namespace brisalto::cli
