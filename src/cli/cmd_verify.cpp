/*
 * Checks a volume and prints what was found. RunVerify splits the operands into the volume and the
 * inputs to compare it with, loads those inputs into the session and has the volume checked.
 * PrintVerifyReport turns the report into text or JSON and into the exit code. It is kept apart
 * from the command because the build's own verify step prints through it too.
 */
#include <cstdio>
#include <string>

#include "app/verify.h"
#include "cli/cli.h"
#include "platform/fs.h"

namespace brisalto::cli {

using text::Fill;
using text::Msg;

namespace {

// Whole seconds only, the fraction dropped: 5025.9 gives 01:23:45. Hours are not wrapped at 24.
std::string Duration(double seconds) {
  const auto s = static_cast<long long>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

// Title 0 stands for nothing starting, so it needs its own text instead of a title's.
std::string Started(int title, text::Language lang) {
  return title == 0 ? std::string(Text(Msg::VerNothingStarts, lang))
                    : app::FollowerText(title, lang);
}

}  // namespace

// Both forms take their exit code from report.ok(). A missing library ends the text form as a
// failure before any verdict is printed, while the JSON form leaves it to the document.
int PrintVerifyReport(Env& env, const app::VerifyReport& report, bool json) {
  const text::Language lang = env.lang;
  const verify::VolumeCheck& v = report.check;
  if (json) {
    std::fputs(app::VerifyJson(report).c_str(), stdout);
    return report.ok() ? kExitDone : kExitFailed;
  }
  if (!v.missing_library.empty())
    return Failure(Fill(Text(Msg::VerNoLibrary, lang), {v.missing_library}));
  const auto say = [&](const std::string& line) {
    std::printf("%s\n", TerminalSafe(line).c_str());
  };
  const auto verdict = [&](bool ok) {
    return std::string(Text(ok ? Msg::VerOk : Msg::VerFail, lang));
  };
  say(Fill(Text(Msg::VerVolume, lang), {report.volume}));
  // Counts the volume's own findings here and each title's and menu's below, for the closing line.
  size_t faults = v.findings.size();
  // What starts first is reported only for a volume that was walked. A finding of the matching
  // fault turns that line's verdict to failed; its reason follows in the loop after this block.
  if (v.walked) {
    bool fp_ok = true, open_ok = true;
    for (const verify::Finding& f : v.findings) {
      fp_ok = fp_ok && f.fault != verify::Fault::FirstPlay;
      open_ok = open_ok && f.fault != verify::Fault::PlayerOpen;
    }
    say(Fill(Text(Msg::VerFirstPlay, lang), {Started(v.first_play, lang), verdict(fp_ok)}));
    say(Fill(Text(Msg::VerPlayerOpen, lang), {Started(v.player_open, lang), verdict(open_ok)}));
  }
  for (const verify::Finding& f : v.findings)
    say(Fill(Text(Msg::VerReason, lang), {app::FindingText(f, lang)}));
  for (const verify::TitleCheck& t : v.titles) {
    char number[24];
    std::snprintf(number, sizeof number, "%2d", t.title);
    say(Fill(Text(Msg::VerTitle, lang),
             {number, std::to_string(t.chapters), Duration(t.seconds),
              app::FollowerText(t.follower, lang), verdict(t.findings.empty())}));
    for (const verify::Finding& f : t.findings)
      say(Fill(Text(Msg::VerReason, lang), {app::FindingText(f, lang)}));
    faults += t.findings.size();
  }
  for (const verify::MenuCheck& m : v.menus) {
    say(Fill(Text(Msg::VerMenu, lang), {app::MenuText(m.title, lang), std::to_string(m.pages),
                                        std::to_string(m.buttons), verdict(m.findings.empty())}));
    for (const verify::Finding& f : m.findings)
      say(Fill(Text(Msg::VerReason, lang), {app::FindingText(f, lang)}));
    faults += m.findings.size();
  }
  say(std::string(Text(report.compared ? Msg::VerCompared : Msg::VerNotCompared, lang)));
  say(report.ok() ? std::string(Text(Msg::VerAllHeld, lang))
                  : Fill(Text(Msg::VerFaults, lang), {std::to_string(faults)}));
  return report.ok() ? kExitDone : kExitFailed;
}

// The first operand is the volume and each later one an input, in the order given. Settings are
// applied to the session during the same pass, so they are in place before the inputs are added.
int RunVerify(Env& env) {
  app::Session& session = env.session;
  std::string volume;
  bool json = false;
  bool next_opens_title = false;
  std::vector<app::AuthorInput> inputs;
  for (const ParsedItem& item : env.items) {
    if (item.id == kOperand) {
      if (volume.empty()) {
        volume = AbsolutePath(item.value);
        continue;
      }
      inputs.push_back({AbsolutePath(item.value), next_opens_title});
      // A title option marks just the next input: with A, the option, B, C, only B opens a title.
      // The volume operand leaves the flag alone, so an option before it still reaches the first
      // input.
      next_opens_title = false;
      continue;
    }
    if (ApplyAuthorSetting(session, item)) continue;
    if (IsTitleOption(item.id)) next_opens_title = true;
    if (IsJsonOption(item.id)) json = true;
  }
  if (volume.empty()) return UsageError(env, std::string(Text(Msg::CliVerifyOneVolume, env.lang)));
  // Either form will do: an image has a file size, a volume folder is a directory.
  if (!platform::FileSize(volume).has_value() && !platform::IsDirectory(volume))
    return Failure(Fill(Text(Msg::CliNoVolume, env.lang), {volume}));
  const app::AddResult added = session.AddInputs(inputs);
  // A refused track or cue sheet brings its own message and counts as a failure. Folder problems
  // and too many tracks are reported as usage errors.
  switch (added.problem) {
    case app::AddResult::Problem::None:
      break;
    case app::AddResult::Problem::WaveRejected:
    case app::AddResult::Problem::CueRefused:
      env.prompter->Show(platform::Caption::Error, added.message);
      return kExitFailed;
    case app::AddResult::Problem::FolderUnreadable:
      return UsageError(env,
                        Fill(Text(Msg::CliFolderUnreadable, env.lang), {"verify", added.path}));
    case app::AddResult::Problem::FolderEmpty:
      return UsageError(env, Fill(Text(Msg::CliFolderEmpty, env.lang), {"verify", added.path}));
    case app::AddResult::Problem::ProjectFull:
      return UsageError(env, Fill(Text(Msg::CliTooManyTracks, env.lang), {"verify"}));
  }
  // With no inputs there is nothing to compare with, so the last argument is false and the volume
  // is checked by itself.
  const app::VerifyReport report = app::VerifyVolume(session.context(), volume, !inputs.empty());
  return PrintVerifyReport(env, report, json);
}

}  // namespace brisalto::cli
