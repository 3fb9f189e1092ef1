#include <cstdio>

#include "cli/cli.h"
#include "platform/replace_file.h"
#include "vob/schedule_gen.h"

namespace brisalto::cli {

int RunSchedule(Env& env) {
  std::string out;
  bool extended = false;
  for (size_t i = 0; i < env.args.size(); ++i) {
    const std::string& a = env.args[i];
    if (a == "-o" || a == "--output") {
      if (i + 1 == env.args.size()) return UsageError("schedule: " + a + " needs a file name");
      out = env.args[++i];
    } else if (a == "--extended") {
      extended = true;
    } else {
      return UsageError("schedule: unknown option '" + a + "'");
    }
  }
  if (out.empty()) return UsageError("schedule: -o FILE is required");

  const vob::ScheduleExtent& extent = extended ? vob::kExtendedSchedule : vob::kBuiltInSchedule;
  vob::ScheduleShape shape;
  std::vector<uint8_t> bytes = vob::GenerateSchedule(extent, &shape);
  // Through a temporary file: a full disk never leaves a partial schedule under the name.
  if (!platform::ReplaceFile(env.session.io(), out, bytes)) {
    std::fprintf(stderr, "brisalto: cannot write %s\n", TerminalSafe(out).c_str());
    return kExitFailed;
  }
  std::printf("%s: %zu bytes, %d VOBUs, %lld audio packs (%llu s of audio%s)\n",
              TerminalSafe(out).c_str(), bytes.size(), shape.vobus,
              static_cast<long long>(shape.audio_packs),
              static_cast<unsigned long long>(extent.audio_bytes / vob::kAudioBytesPerSecond),
              extended ? " and one VOBU more" : "");
  return kExitDone;
}

}  // namespace brisalto::cli
