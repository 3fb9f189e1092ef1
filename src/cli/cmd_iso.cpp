#include <cstdio>
#include <string>

#include "app/iso_image.h"
#include "app/json_report.h"
#include "cli/cli.h"

namespace brisalto::cli {

int WriteImage(Env& env, const std::string& volume_folder, const std::string& volume_id, bool json,
               app::IsoResult& image) {
  app::IsoRequest request;
  request.volume_folder = volume_folder;
  request.image_path = image.path;
  request.volume_id = volume_id;
  const app::IsoReport r = app::WriteIsoImage(request, *env.progress, env.session.cancel_flag());
  image.written = r.outcome == app::IsoOutcome::Done;
  image.bytes = r.bytes;
  image.message = r.message;
  switch (r.outcome) {
    case app::IsoOutcome::Done:
      if (!json)
        std::printf("ISO image %s, %.1f MB\n", TerminalSafe(image.path).c_str(),
                    static_cast<double>(r.bytes) / 1048576.0);
      return kExitDone;
    case app::IsoOutcome::BadVolumeId:
      return UsageError(r.message);
    case app::IsoOutcome::Cancelled:
      std::fprintf(stderr, "brisalto: %s\n", TerminalSafe(r.message).c_str());
      return kExitCancelled;
    default:
      std::fprintf(stderr, "brisalto: %s\n", TerminalSafe(r.message).c_str());
      return kExitFailed;
  }
}

int FinishAuthor(Env& env, const app::BuildReport& report, const std::string& last_error,
                 const AuthorOutputs& outputs, int exit) {
  app::IsoResult image;
  image.path = outputs.iso;
  std::string message = last_error;
  if (report.outcome == app::BuildOutcome::Done && !outputs.iso.empty()) {
    exit = WriteImage(env, report.output_folder, outputs.volume_id, outputs.json, image);
    if (exit != kExitDone) message = image.message;
  }
  if (outputs.json) {
    const std::string doc = app::AuthorJson(report, env.session.authoring(), env.session.project(),
                                            app::VolumeFiles(report.output_folder), message,
                                            outputs.iso.empty() ? nullptr : &image);
    std::fputs(doc.c_str(), stdout);
  }
  return exit;
}

int RunIso(Env& env) {
  std::string output;
  std::string volume_id = app::kDefaultVolumeId;
  std::vector<std::string> folders;
  const auto& a = env.args;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string& arg = a[i];
    if (arg == "-o" || arg == "--output" || arg == "--volume-id") {
      if (i + 1 >= a.size() || a[i + 1].empty())
        return UsageError("iso: " + arg +
                          (arg == "--volume-id" ? " needs an id" : " needs a file"));
      (arg == "--volume-id" ? volume_id : output) = a[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("iso: unknown option '" + arg + "'");
    } else {
      folders.push_back(arg);
    }
  }
  if (output.empty()) return UsageError("iso: -o FILE is required");
  if (folders.size() != 1) return UsageError("iso: one volume folder (VIDEO_TS or its parent)");
  if (!app::ValidVolumeId(volume_id))
    return UsageError("iso: --volume-id takes 1 to 32 of A-Z, 0-9 and _");
  const std::string volume = app::FindVolumeFolder(AbsolutePath(folders[0]));
  if (volume.empty()) {
    std::fprintf(stderr, "brisalto: no DVD-Video volume (VIDEO_TS.IFO) in %s\n",
                 TerminalSafe(folders[0]).c_str());
    return kExitFailed;
  }
  app::IsoResult image;
  image.path = AbsolutePath(output);
  return WriteImage(env, volume, volume_id, false, image);
}

}  // namespace brisalto::cli
