/*
 * Generates a schedule, built-in or extended, and writes it to the file named by -o. RunSchedule
 * picks the extent, lets vob::GenerateSchedule build the bytes in memory, and writes them only
 * once they are complete. The extent and the shape returned by the generator then supply the
 * figures for the closing line.
 */
#include <cstdio>

#include "cli/cli.h"
#include "platform/replace_file.h"
#include "text/messages.h"
#include "vob/schedule_gen.h"

namespace brisalto::cli {

namespace {
enum ScheduleOption { kOutput, kExtended };
}  // namespace

const std::vector<OptionRow>& ScheduleOptions() {
  static const std::vector<OptionRow> rows = {
      {.id = kOutput,
       .name = "output",
       .short_name = 'o',
       .arg = ArgKind::Value,
       .metavar = "FILE",
       .help = text::Msg::CliOptScheduleOutput},
      {.id = kExtended, .name = "extended", .help = text::Msg::CliOptExtended},
  };
  return rows;
}

int RunSchedule(Env& env) {
  using text::Fill;
  using text::Msg;
  std::string out;
  bool extended = false;
  for (const ParsedItem& item : env.items) {
    if (item.id == kOutput) out = item.value;
    if (item.id == kExtended) extended = true;
    // The command takes no operands, so a stray word ends the run before anything is generated.
    if (item.id == kOperand)
      return UsageError(env, Fill(Text(Msg::CliUnknownOption, env.lang), {"schedule", item.value}));
  }
  if (out.empty())
    return UsageError(env, Fill(Text(Msg::CliRequired, env.lang), {"schedule", "-o FILE"}));

  const vob::ScheduleExtent& extent = extended ? vob::kExtendedSchedule : vob::kBuiltInSchedule;
  vob::ScheduleShape shape;
  // Fills shape as well as returning the bytes; the message below reads its counts.
  std::vector<uint8_t> bytes = vob::GenerateSchedule(extent, &shape);
  // Through a temporary file: a full disk never leaves a partial schedule under the name.
  if (!platform::ReplaceFile(env.session.io(), out, bytes))
    return Failure(Fill(Text(Msg::CliCannotWrite, env.lang), {out}));
  // The length is a whole number of seconds, since the integer division drops any remainder. The
  // last argument is an extra remark for the extended schedule and is empty otherwise.
  env.Say(Fill(Text(Msg::CliScheduleWritten, env.lang),
               {out, std::to_string(bytes.size()), std::to_string(shape.vobus),
                std::to_string(shape.audio_packs),
                std::to_string(extent.audio_bytes / vob::kAudioBytesPerSecond),
                extended ? Text(Msg::CliScheduleOneMore, env.lang) : ""}));
  return kExitDone;
}

}  // namespace brisalto::cli
