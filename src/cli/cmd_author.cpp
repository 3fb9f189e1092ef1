/*
 * Carries the author sub-command from its option table to its exit status. RunAuthor walks the
 * parsed items in order: ApplyAuthorSetting writes the options bound to a setting into the
 * session, the others go into local variables and AuthorOutputs, and the operands reach the
 * session together in one AddInputs call. Checks on the output folder, the burn options and the
 * image path follow, and then either DryRun plans the build or session.Author performs it and
 * FinishAuthor deals with what comes after. The same option table feeds verify's options, the
 * defaults shown in the help and the play mode named in the summary.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/author.h"
#include "app/iso_image.h"
#include "app/plan.h"
#include "app/settings_file.h"
#include "audio/import.h"
#include "audio/wave.h"
#include "cli/cli.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "subtitle/lyrics.h"
#include "text/messages.h"
#include "vob/pack.h"

namespace brisalto::cli {

namespace {

using text::Fill;
using text::Msg;

// An id links a parsed item to its row in AuthorOptions and to the switches below, so each row
// needs its own. The values run from 0 and must stay below 900, where GlobalOption starts.
enum AuthorOption {
  kOutput,
  kTitle,
  kTemplate,
  kNoTemplate,
  kSaveSettings,
  kPlayMode,
  kMenuKeyNext,
  kAutoplay,
  kVtsAttributes,
  kRegion,
  kVobuPointers,
  kAspect,
  kCellIds,
  kResampler,
  kSubtitles,
  kSubtitlesOn,
  kSubtitlesOff,
  kSubtitleBackground,
  kStopSequence,
  kSubtitleLang,
  kLyricsFont,
  kLyricsSize,
  kLyricsPosition,
  kGapless,
  kImport,
  kJson,
  kIso,
  kVolumeId,
  kLong,
  kVerify,
  kDryRun,
  kLpcm,
  kPictures,
  kPicture,
  kMenu,
  kBurn,
  kDevice,
  kSpeed,
  kNowPlaying,
};

// The bytes are binary-coded decimal, so printing them as hexadecimal yields the decimal digits:
// 0x01, 0x23, 0x45 becomes "01:23:45". The fourth byte is left out.
std::string Duration(const std::array<uint8_t, 4>& bcd) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02x:%02x:%02x", bcd[0], bcd[1], bcd[2]);
  return buf;
}

// Counts in units of 1,048,576 bytes with one decimal: 1,572,864 bytes gives "1.5".
std::string Megabytes(double bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", bytes / 1048576.0);
  return buf;
}

}  // namespace

// The table is built once and lives until the program ends, so references and row pointers taken
// from it stay valid. A row with a setting is read and written through its accessors and needs no
// code elsewhere: "--region all" stores 1 in DC_Region, "--region 2" stores 0. A row without one
// needs a case in ApplyAuthorSetting or RunAuthor, and one in AuthorDefault if the help is to show
// a default.
const std::vector<OptionRow>& AuthorOptions() {
  static const std::vector<OptionRow> rows = {
      {.id = kOutput,
       .name = "output",
       .short_name = 'o',
       .arg = ArgKind::Value,
       .metavar = "OUTDIR",
       .help = Msg::CliOptOutput},
      {.id = kTitle, .name = "title", .short_name = 't', .help = Msg::CliOptTitle},
      {.id = kTemplate,
       .name = "template",
       .arg = ArgKind::Value,
       .metavar = "FILE",
       .help = Msg::CliOptTemplate},
      {.id = kNoTemplate, .name = "no-template", .help = Msg::CliOptNoTemplate},
      {.id = kSaveSettings, .name = "save-settings", .help = Msg::CliOptSaveSettings},
      {.id = kPlayMode,
       .name = "play-mode",
       .arg = ArgKind::Value,
       .values = {{"next", 0}, {"endless", 1}, {"stop", 2}, {"repeat", 3}},
       .help = Msg::CliOptPlayMode,
       .setting = AuthoringSetting<&AuthoringSettings::DC_TitleSeries>()},
      {.id = kMenuKeyNext,
       .name = "menu-key-next",
       .negatable = true,
       .help = Msg::CliOptMenuKeyNext,
       .setting = AuthoringSetting<&AuthoringSettings::DC_NoMenuMode>()},
      {.id = kAutoplay,
       .name = "autoplay",
       .negatable = true,
       .help = Msg::CliOptAutoplay,
       .setting = AuthoringSetting<&AuthoringSettings::DC_FirstPlayPgc>()},
      {.id = kVtsAttributes,
       .name = "vts-attributes",
       .negatable = true,
       .help = Msg::CliOptVtsAttributes,
       .setting = AuthoringSetting<&AuthoringSettings::DC_VtsAtr>()},
      {.id = kRegion,
       .name = "region",
       .arg = ArgKind::Value,
       .values = {{"all", 1}, {"2", 0}},
       .help = Msg::CliOptRegion,
       .setting = AuthoringSetting<&AuthoringSettings::DC_Region>()},
      {.id = kVobuPointers,
       .name = "vobu-pointers",
       .negatable = true,
       .help = Msg::CliOptVobuPointers,
       .setting = AuthoringSetting<&AuthoringSettings::DC_VobuPointer>()},
      {.id = kAspect,
       .name = "aspect",
       .arg = ArgKind::Value,
       .values = {{"4:3", 0}, {"16:9", 1}},
       .help = Msg::CliOptAspect,
       .setting = AuthoringSetting<&AuthoringSettings::DC_Aspect>()},
      {.id = kCellIds,
       .name = "cell-ids",
       .arg = ArgKind::Value,
       .values = {{"vob", 0}, {"cell", 1}, {"auto", 2}},
       .help = Msg::CliOptCellIds,
       .setting = AuthoringSetting<&AuthoringSettings::DC_CellIdCnt>()},
      {.id = kResampler,
       .name = "resampler",
       .arg = ArgKind::Value,
       .values = ResamplerChoices(),
       .help = Msg::CliOptResampler,
       .setting = AuthoringSetting<&AuthoringSettings::RateConvType>()},
      {.id = kSubtitles,
       .name = "subtitles",
       .negatable = true,
       .help = Msg::CliOptSubtitles,
       .setting = AuthoringSetting<&AuthoringSettings::CaptionMode>()},
      {.id = kSubtitlesOn, .name = "subtitles-on", .help = Msg::CliOptSubtitlesOn},
      {.id = kSubtitlesOff, .name = "subtitles-off", .help = Msg::CliOptSubtitlesOff},
      {.id = kSubtitleBackground,
       .name = "subtitle-background",
       .arg = ArgKind::Value,
       .min = 0,
       .max = 15,
       .help = Msg::CliOptSubtitleBackground,
       .setting = AuthoringSetting<&AuthoringSettings::CapBackColor>()},
      {.id = kStopSequence,
       .name = "stop-sequence",
       .negatable = true,
       .help = Msg::CliOptStopSequence,
       .setting = AuthoringSetting<&AuthoringSettings::WinDvdMode>()},
      {.id = kSubtitleLang,
       .name = "subtitle-lang",
       .arg = ArgKind::Value,
       .metavar = "CODE",
       .help = Msg::CliOptSubtitleLang},
      {.id = kLyricsFont,
       .name = "lyrics-font",
       .arg = ArgKind::Value,
       .metavar = "FONT",
       .help = Msg::CliOptLyricsFont},
      {.id = kLyricsSize,
       .name = "lyrics-size",
       .arg = ArgKind::Value,
       .min = 10,
       .max = 72,
       .help = Msg::CliOptLyricsSize,
       .setting = AuthoringSetting<&AuthoringSettings::LyricsSize>()},
      {.id = kLyricsPosition,
       .name = "lyrics-position",
       .arg = ArgKind::Value,
       .metavar = "bottom|middle|top|X,Y",
       .help = Msg::CliOptLyricsPosition},
      {.id = kGapless,
       .name = "gapless",
       .negatable = true,
       .help = Msg::CliOptGapless,
       .setting = AuthoringSetting<&AuthoringSettings::Gapless>()},
      {.id = kImport,
       .name = "import",
       .negatable = true,
       .help = Msg::CliOptImport,
       .setting = AuthoringSetting<&AuthoringSettings::Import>()},
      {.id = kDryRun, .name = "dry-run", .help = Msg::CliOptDryRun},
      {.id = kLong,
       .name = "long",
       .negatable = true,
       .help = Msg::CliOptLong,
       .setting = AuthoringSetting<&AuthoringSettings::LongTracks>()},
      {.id = kLpcm,
       .name = "lpcm",
       .arg = ArgKind::Value,
       .values =
           {{"16/48", 0}, {"24/48", 1}, {"16/96", 2}, {"24/96", 3}, {"20/48", 4}, {"20/96", 5}},
       .help = Msg::CliOptLpcm,
       .setting = AuthoringSetting<&AuthoringSettings::Lpcm>()},
      {.id = kPictures,
       .name = "pictures",
       .negatable = true,
       .help = Msg::CliOptPictures,
       .setting = AuthoringSetting<&AuthoringSettings::Pictures>()},
      {.id = kPicture,
       .name = "picture",
       .arg = ArgKind::Value,
       .metavar = "FILE",
       .help = Msg::CliOptPicture},
      {.id = kJson, .name = "json", .help = Msg::CliOptJson},
      {.id = kIso, .name = "iso", .arg = ArgKind::Value, .metavar = "FILE", .help = Msg::CliOptIso},
      {.id = kVolumeId,
       .name = "volume-id",
       .arg = ArgKind::Value,
       .metavar = "ID",
       .help = Msg::CliOptAuthorVolumeId},
      {.id = kVerify, .name = "verify", .help = Msg::CliOptVerify},
      {.id = kMenu,
       .name = "menu",
       .negatable = true,
       .help = Msg::CliOptMenu,
       .setting = AuthoringSetting<&AuthoringSettings::Menu>()},
      {.id = kBurn, .name = "burn", .help = Msg::CliOptAuthorBurn},
      DeviceOptionRow(kDevice),
      SpeedOptionRow(kSpeed),
      {.id = kNowPlaying,
       .name = "now-playing",
       .negatable = true,
       .help = Msg::CliOptNowPlaying,
       .setting = AuthoringSetting<&AuthoringSettings::NowPlaying>()},
  };
  return rows;
}

// The list is filtered from AuthorOptions rather than written out again, so names, ranges and
// setting accessors cannot drift apart between the two sub-commands.
const std::vector<OptionRow>& VerifyOptions() {
  // author's options that shape what the volume promises or how its tracks became its
  // audio, -t to group the tracks into titles, and --json.
  static const std::vector<OptionRow> rows = [] {
    std::vector<OptionRow> out;
    for (const OptionRow& row : AuthorOptions()) {
      switch (row.id) {
        // These cases drop their row: inside the switch, continue moves on to the next row of the
        // loop.
        case kOutput:
        case kTemplate:
        case kSaveSettings:
        case kIso:
        case kVolumeId:
        case kVerify:
        case kDryRun:
        case kBurn:
        case kDevice:
        case kSpeed:
        case kSubtitleLang:  // the caption stream's language code: no part of the check
          continue;
        case kJson:
          // The help text is replaced on the copy just pushed, so author's own --json row keeps
          // its wording.
          out.push_back(row);
          out.back().help = Msg::CliOptVerifyJson;
          continue;
        // Whatever is not listed above passes through. An option added to author therefore becomes
        // one of verify's too, unless its id joins the dropped cases.
        default:
          out.push_back(row);
      }
    }
    return out;
  }();
  return rows;
}

// Returns true when the item has been dealt with, so the caller can go on to the next one. Rows
// bound to a setting are tried first, then the few options that change a setting without an
// accessor in their row. Items apply in the order given, so of two that write the same field the
// later one stands.
bool ApplyAuthorSetting(app::Session& session, const ParsedItem& item) {
  if (const OptionRow* row = RowOf(AuthorOptions(), item.id);
      row && ApplySetting(*row, item, session)) {
    // The now-playing page is a subtitle page: asking for it turns subtitles on.
    if (item.id == kNowPlaying && session.authoring().NowPlaying)
      session.authoring().CaptionMode = 1;
    return true;
  }
  AuthoringSettings& s = session.authoring();
  // Only rows that ApplySetting did not take come this far. False leaves the item to the caller,
  // as with --output or --title.
  switch (item.id) {
    case kNoTemplate:
      // This run builds its own VOBs even when the stored settings use the template.
      s.SmpEnable = 0;
      return true;
    case kSubtitlesOn:
    case kSubtitlesOff:
      // Both switches write the one field, 1 for on and 0 for off, so the last one on the command
      // line decides.
      s.CaptionInitOn = item.id == kSubtitlesOn ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// AuthorOption is local to this source file, so code elsewhere that handles these rows tests an id
// through this function and the next.
bool IsTitleOption(int id) { return id == kTitle; }
bool IsJsonOption(int id) { return id == kJson; }

// Gives the default as text for the help. A row with a getter is answered from its setting; the
// switch covers those that have none, and an empty string means no default is shown.
std::string AuthorDefault(int id, app::Session& session) {
  const AuthoringSettings& s = session.authoring();
  if (const OptionRow* row = RowOf(AuthorOptions(), id); row && row->setting.get)
    return SettingDefault(*row, session);
  switch (id) {
    // The stored path counts as a default only while SmpEnable is 1. After --no-template has set
    // it to 0 the path may still be there, but it is not in use.
    case kTemplate:
      // A stored path: its line breaks escaped too, as the help shows it on a line.
      return s.SmpEnable == 1 ? TerminalName(session.project().TemplatePath) : "";
    // Either id gets the same answer, the switch now in force, since the two options share one
    // field.
    case kSubtitlesOn:
    case kSubtitlesOff:
      return s.CaptionInitOn == 1 ? "--subtitles-on" : "--subtitles-off";
    case kSubtitleLang:
      return s.SubtitleLang;
    case kLyricsFont:
      return s.LyricsFont;
    case kLyricsPosition:
      return s.LyricsPosition;
    default:
      return "";
  }
}

void PrintBuildSummary(const app::BuildReport& report, const AuthoringSettings& settings,
                       text::Language lang) {
  // Titles and names come from files and tags, so each finished line goes through TerminalSafe
  // before it is printed.
  const auto say = [](const std::string& line) { std::printf("%s\n", TerminalSafe(line).c_str()); };
  say(Fill(Text(Msg::CliSummaryTitles, lang),
           {std::to_string(report.titles.size()), report.output_folder}));
  for (size_t t = 0; t < report.titles.size(); ++t) {
    const app::TitleReport& r = report.titles[t];
    char number[24];
    // Padded to two places so that the titles line up. The 24 bytes hold the 20 digits of the
    // largest 64-bit number and its terminator.
    std::snprintf(number, sizeof number, "%2zu", t + 1);
    say(Fill(Text(Msg::CliSummaryTitle, lang), {number, std::to_string(r.chapters),
                                                Duration(r.total_time), Megabytes(r.size_bytes)}));
    // The tracks that have names (from a cue sheet or their tags), by chapter.
    for (size_t c = 0; c < r.names.size(); ++c) {
      const std::string label = r.names[c].Label();
      // A chapter without a name gets no line, but c still advances, so the numbers printed stay
      // the real chapter numbers.
      if (label.empty()) continue;
      char chapter[24];
      std::snprintf(chapter, sizeof chapter, "%3zu", c + 1);
      say(Fill(Text(Msg::CliSummaryTrackName, lang), {chapter, label}));
    }
  }
  say(Fill(Text(Msg::CliSummaryTotal, lang), {Megabytes(report.total_bytes())}));
  // Printed only when the audio format differs from the default. The rate is shown in kHz: 96000 /
  // 1000 gives 96.
  if (const LpcmFormat f = settings.Format(); !f.IsDefault())
    say(Fill(Text(Msg::CliSummaryLpcm, lang),
             {std::to_string(f.bits), std::to_string(f.rate / 1000)}));
  // The stored number is turned back into its command-line word through the same row that parsed
  // it: 1 in DC_TitleSeries prints as "endless". The pointer is dereferenced without a check, so
  // kPlayMode must keep its row.
  const OptionRow& play_mode = *RowOf(AuthorOptions(), kPlayMode);
  // The region last: for region 2, which players it means and how to reach the others.
  say(Fill(Text(Msg::CliSummaryDisc, lang),
           {ChoiceName(play_mode, settings.DC_TitleSeries),
            Text(settings.DC_FirstPlayPgc == 1 ? Msg::CliOn : Msg::CliOff, lang),
            Text(settings.DC_Region == 1 ? Msg::CliRegionAll : Msg::CliRegion2Only, lang)}));
}

// An outcome that is neither Done nor Cancelled, including one added later, counts as failed and
// exits with 1.
int ExitOf(app::BuildOutcome outcome) {
  switch (outcome) {
    case app::BuildOutcome::Done:
      return kExitDone;
    case app::BuildOutcome::Cancelled:
      return kExitCancelled;
    default:
      return kExitFailed;
  }
}

// Takes the probe's code for the refused file and returns the hints in the order they should be
// printed, possibly none. The code parameter is a local copy: the import check below may replace
// it, and the two tests after it work on the result.
std::vector<std::string> WaveHints(Env& env, int code, const std::string& path) {
  std::vector<std::string> hints;
  const int extended = env.session.exe_data_enable();
  const bool import = env.session.authoring().TakesOtherForms();
  // With import on, a file of another form is judged by its 48 kHz copy: one too long
  // for the schedule in use is refused for its length, not for its form.
  if (import && code != audio::kWaveTooLarge &&
      audio::CheckTrackInFormat(env.session.io(), extended, true, path,
                                env.session.authoring().Format()) == audio::kWaveTooLarge)
    code = audio::kWaveTooLarge;
  // What is wrong with the file, and whether --import takes it.
  if (!(import && code == audio::kWaveTooLarge)) {
    // Skipped when import is on and length is the trouble, because the file's form is then no
    // reason to refuse it. For an importable file whose converted copy is too long, the result is
    // the length hint alone, or nothing when the extended schedule is in use already.
    const std::string why =
        audio::RefusalLine(audio::FindRefusal(env.session.io(), path), env.lang);
    if (!why.empty()) hints.push_back(why);
  }
  // With exe_data_enable at 1 the extended schedule is already in use, so advice to write it would
  // not help.
  if (code == audio::kWaveTooLarge && extended != 1) hints.push_back(LongHint(env));
  return hints;
}

std::string LongHint(const Env& env) {
  // The hint gives the full path of the extension file, so the user can see where it has to be.
  const std::string ext =
      platform::EnsureTrailingSlash(env.session.program_folder()) + "BRISALTO.EXT";
  return Fill(Text(Msg::CliHintExtended, env.lang), {ext});
}

namespace {

// Formats seconds as hh:mm:ss. Rounding comes before the split, so a fraction carries into the
// minutes: 59.6 becomes 60 and prints "00:01:00", never "00:00:60". Hours do not wrap at 24.
std::string Clock(double seconds) {
  const auto s = static_cast<int64_t>(std::llround(seconds));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

// What the build does to each converted file, by path: once a file, though a cue sheet
// makes several tracks of it.
std::vector<app::TrackConversion> Conversions(const app::BuildPlan& plan, int rate_conv_type,
                                              text::Language lang) {
  // Entries keep the order in which the plan first meets them, which is the order they are printed
  // in.
  std::vector<app::TrackConversion> out;
  for (const app::TitlePlan& title : plan.titles)
    for (const app::TrackPlan& track : title.tracks) {
      std::string what = app::ConversionText(track, rate_conv_type, lang);
      // Empty text means there is no conversion to tell of for this track.
      if (what.empty()) continue;
      // Both the path and the text must match. Ten cue tracks cut from one file with the same
      // conversion give one entry, while a file converted in two different ways keeps two.
      const bool told = std::any_of(out.begin(), out.end(), [&](const app::TrackConversion& c) {
        return c.track == track.path && c.what == what;
      });
      if (!told) out.push_back({track.path, std::move(what)});
    }
  return out;
}

// The end of every summary: one line per converted track, then the disc use.
void PrintDiscAccount(const app::AuthorDetail& detail, text::Language lang) {
  // Only the file's name is shown, not its folder. The callers fill disc_bytes differently: DryRun
  // from the planned sectors, RunAuthor from the sizes of the files written.
  for (const app::TrackConversion& c : detail.conversions)
    std::printf("%s\n", TerminalSafe(Fill(Text(Msg::CliConversion, lang),
                                          {platform::BaseName(c.track), c.what}))
                            .c_str());
  std::printf("%s\n", app::DiscUseText(detail.disc_bytes, lang).c_str());
}

// --dry-run: the plan, printed or as the document; nothing is written, not even the
// output folder.
int DryRun(Env& env, const std::string& out_abs, const AuthorOutputs& outputs) {
  app::Session& session = env.session;
  const AuthoringSettings& s = session.authoring();
  const app::BuildPlan plan = app::PlanBuild(session.context(), env.lang);
  const std::string folder = platform::EnsureTrailingSlash(out_abs);
  if (!plan.ok()) {
    // A refused plan is shown through the prompter and, with --json, also reported as a document
    // on stdout. Either way the exit status is 1.
    env.prompter->Show(platform::Caption::Error, plan.refusal);
    if (outputs.json)
      std::fputs(
          app::AuthorJson({}, s, session.project(), env.lang, {}, plan.refusal, nullptr).c_str(),
          stdout);
    // The refusal carries no code, so it is recognised by its text. The comparison holds only
    // while both sides are made by GaplessTooLongText with the same format and language.
    if (session.exe_data_enable() != 1 &&
        plan.refusal == app::GaplessTooLongText(s.Format(), 0, env.lang))
      PrintHint(env.lang, LongHint(env));
    return kExitFailed;
  }
  app::AuthorDetail detail;
  detail.conversions = Conversions(plan, s.RateConvType, env.lang);
  // Widened before the multiplication, so the product is worked out in 64 bits: 2,500,000 sectors
  // of 2048 bytes make 5,120,000,000, more than 32 bits can hold.
  detail.disc_bytes = static_cast<uint64_t>(plan.sectors) * 2048;
  // Tested before quiet, so -q does not suppress a document that was asked for.
  if (outputs.json) {
    std::fputs(app::PlanJson(plan, folder, s, session.project(), env.lang, detail).c_str(), stdout);
    return kExitDone;
  }
  if (env.quiet) return kExitDone;
  const auto say = [](const std::string& line) { std::printf("%s\n", TerminalSafe(line).c_str()); };
  say(Fill(Text(Msg::CliDryRunHead, env.lang), {std::to_string(plan.titles.size()), folder}));
  // Counts tracks across the whole project, as Names expects, while c starts again in each title.
  // After a first title of three tracks, the second title's first track has c = 0 and track_index
  // = 3.
  size_t track_index = 0;
  for (size_t t = 0; t < plan.titles.size(); ++t) {
    const app::TitlePlan& title = plan.titles[t];
    char number[24];
    std::snprintf(number, sizeof number, "%2zu", t + 1);
    say(Fill(Text(Msg::CliDryRunTitle, env.lang),
             {number, std::to_string(title.tracks.size()), Clock(title.seconds),
              Megabytes(static_cast<double>(title.sectors) * 2048)}));
    for (size_t c = 0; c < title.tracks.size(); ++c, ++track_index) {
      char chapter[24];
      std::snprintf(chapter, sizeof chapter, "%3zu", c + 1);
      std::string what = platform::BaseName(title.tracks[c].path);
      // The name follows the file name after two spaces; a track without one shows the file name
      // alone.
      if (const std::string label = session.project().Names(track_index).Label(); !label.empty())
        what += "  " + label;
      say(Fill(Text(Msg::CliDryRunTrack, env.lang),
               {chapter, Clock(title.tracks[c].seconds), what}));
    }
  }
  say(Fill(Text(Msg::CliDryRunTotal, env.lang),
           {Megabytes(static_cast<double>(plan.sectors) * 2048)}));
  PrintDiscAccount(detail, env.lang);
  return kExitDone;
}

}  // namespace

// Returns the exit status: 2 for a command line that cannot be used, 1 for material or settings
// refused, otherwise the status of the dry run or of FinishAuthor. Settings are changed in the
// session while the items are read, but they are stored only with --save-settings.
int RunAuthor(Env& env) {
  app::Session& session = env.session;
  AuthoringSettings& s = session.authoring();
  std::string output;
  bool save = false;
  bool dry_run = false;
  AuthorOutputs outputs;
  // Set by -t and cleared by the next operand, so "-t a.wav b.wav" opens a title at a.wav and
  // b.wav joins it. Repeated before one operand it counts once, and after the last operand it does
  // nothing.
  bool next_opens_title = false;
  std::vector<app::AuthorInput> inputs;
  std::map<std::string, std::string> typed;  // full path → the argument as given
  // --json is looked for in a pass of its own, because an item refused in the main loop may stand
  // before it on the command line and the refusal must already know that a document is wanted.
  for (const ParsedItem& item : env.items) outputs.json = outputs.json || item.id == kJson;
  // With --json every way out gives its document: a run refused before its build is
  // "stopped", with the message and what more is known of the refusal.
  const auto stopped = [&](const std::string& message, const app::StopDetail& detail = {}) {
    // Without --json this does nothing, so the refusals below can call it unconditionally.
    if (!outputs.json) return;
    const app::BuildReport none;
    std::fputs(
        app::AuthorJson(none, s, session.project(), env.lang, {}, message, nullptr, detail).c_str(),
        stdout);
  };
  const auto usage = [&](const std::string& text) {
    // The document goes to stdout and the message to stderr, so a program reading the JSON does
    // not find the two mixed.
    stopped(text);
    return UsageError(env, text);
  };

  for (const ParsedItem& item : env.items) {
    if (item.id == kOperand) {
      // An input: the session forms the entries (a folder is one of its own; WAVE files
      // join the running one).
      std::string path = AbsolutePath(item.value);
      // The length is judged on the full path, since a short relative argument can become too long
      // once the current folder is put before it. The message still quotes the argument as typed.
      if (!platform::PathFits(path))
        return usage(Fill(Text(Msg::CliPathTooLong, env.lang), {"author", item.value}));
      // emplace leaves an existing entry alone, so a file given twice under different spellings is
      // reported under the first.
      typed.emplace(path, item.value);
      inputs.push_back({path, next_opens_title});
      next_opens_title = false;
      continue;
    }
    // Whatever this takes never reaches the switch below, which handles only options specific to a
    // run of author. --json falls through that switch unhandled, having been read already.
    if (ApplyAuthorSetting(session, item)) continue;
    switch (item.id) {
      case kOutput:
        output = item.value;
        break;
      case kTitle:
        next_opens_title = true;
        break;
      case kTemplate:
        // Naming a template also turns its use on. A later --no-template sets SmpEnable back to 0
        // and leaves the path as it is.
        session.project().TemplatePath = AbsolutePath(item.value);
        if (!platform::PathFits(session.project().TemplatePath))
          return usage(Fill(Text(Msg::CliPathTooLong, env.lang), {"author", item.value}));
        s.SmpEnable = 1;
        break;
      case kSaveSettings:
        save = true;
        break;
      case kVerify:
        outputs.verify = true;
        break;
      case kBurn:
        outputs.burn = true;
        break;
      case kDevice:
        outputs.device = item.value;
        break;
      case kSpeed:
        // Since a given speed is at least 1, 0 remains free to mean that none was given, which the
        // --burn check below relies on.
        outputs.speed = std::atoi(item.value.c_str());  // the parser checked 1-64
        break;
      case kDryRun:
        dry_run = true;
        break;
      case kSubtitleLang: {
        std::string code = item.value;
        // Lowers only A to Z and does not depend on the locale, so "JA" is checked and stored as
        // "ja".
        for (char& c : code) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (!IsLanguageCode(code))
          return UsageError(env, Fill(Text(Msg::CliBadValue, env.lang),
                                      {"author", item.value, "--subtitle-lang",
                                       std::string(Text(Msg::CliLanguageCodes, env.lang))}));
        s.SubtitleLang = code;
        break;
      }
      case kLyricsFont:
        // The limit is in bytes, not characters: a font name in Japanese script uses several bytes
        // of it per character in UTF-8.
        if (item.value.empty() || item.value.size() > subtitle::kFontFaceBytes)
          return UsageError(env, Fill(Text(Msg::CliBadValue, env.lang),
                                      {"author", item.value, "--lyrics-font",
                                       std::string(Text(Msg::CliOptLyricsFont, env.lang))}));
        s.LyricsFont = item.value;
        break;
      case kLyricsPosition: {
        // The layout only receives the result of the check and is then dropped; what the setting
        // keeps is the text as typed.
        subtitle::LyricsLayout layout;
        if (!subtitle::ParseLyricsPosition(item.value, layout))
          return UsageError(env, Fill(Text(Msg::CliBadValue, env.lang),
                                      {"author", item.value, "--lyrics-position",
                                       "bottom, middle, top, X,Y (0-719, 0-479)"}));
        s.LyricsPosition = item.value;
        break;
      }
      case kIso:
        // An empty outputs.iso means that no image was asked for, so an empty value is refused
        // here rather than taken for a path.
        if (item.value.empty())
          return UsageError(env,
                            Fill(Text(Msg::CliNeedsValue, env.lang), {"author", "--iso", "FILE"}));
        outputs.iso = AbsolutePath(item.value);
        break;
      case kPicture:
        if (item.value.empty())
          return UsageError(
              env, Fill(Text(Msg::CliNeedsValue, env.lang), {"author", "--picture", "FILE"}));
        s.PictureFile = AbsolutePath(item.value);
        break;
      case kVolumeId:
        outputs.volume_id = item.value;
        if (!app::ValidVolumeId(outputs.volume_id))
          return usage(Fill(Text(Msg::CliBadVolumeId, env.lang), {"author"}));
        break;
    }
  }
  // Runs after the loop, so every option has been applied before the session looks at the inputs;
  // --import, for one, may stand after the files it concerns.
  const app::AddResult added = session.AddInputs(inputs);
  // The image of an album is named after it unless --volume-id says otherwise.
  if (!std::any_of(env.items.begin(), env.items.end(),
                   [](const ParsedItem& i) { return i.id == kVolumeId; }))
    outputs.volume_id = app::ProjectVolumeId(session.project());
  // The tracks a folder gave are names the messages may hold too.
  for (const std::string& track : session.project().SRC_SrcFName) env.prompter->AddName(track);
  // Finds the argument as typed for the path at fault. A path that was not typed, such as a track
  // found inside a folder, gives an empty string; the cases for a refused WAVE file or cue sheet
  // therefore print added.message instead.
  const std::string& arg = typed[added.path];
  switch (added.problem) {
    case app::AddResult::Problem::None:
      break;
    case app::AddResult::Problem::WaveRejected: {
      env.prompter->Show(platform::Caption::Error, added.message);
      app::StopDetail detail;
      // The session hands back a message but not the probe's code, so the file is probed again to
      // get the code WaveHints needs. The hints go to stderr and into the document alike.
      detail.hints = WaveHints(
          env, audio::CheckWave(session.io(), session.exe_data_enable(), added.path), added.path);
      for (const std::string& hint : detail.hints) PrintHint(env.lang, hint);
      if (const audio::Refusal why = audio::FindRefusal(session.io(), added.path); why.found)
        detail.reason = why.What(env.lang);
      stopped(added.message, detail);
      return kExitFailed;
    }
    case app::AddResult::Problem::CueRefused:
      env.prompter->Show(platform::Caption::Error, added.message);
      stopped(added.message);
      return kExitFailed;
    case app::AddResult::Problem::FolderUnreadable:
      return usage(Fill(Text(Msg::CliFolderUnreadable, env.lang), {"author", arg}));
    case app::AddResult::Problem::FolderEmpty: {
      const std::string message = Fill(Text(Msg::CliFolderEmpty, env.lang), {"author", arg});
      if (added.importable.empty()) return usage(message);
      // A folder of FLAC (or other) files: name them and the option that takes them.
      std::string names;
      // Names at most three files; more are marked by an ellipsis. Five files give "a.flac,
      // b.flac, c.flac, …", and the hint states the full count separately.
      for (size_t i = 0; i < added.importable.size() && i < 3; ++i)
        (names += names.empty() ? "" : ", ") += platform::BaseName(added.importable[i]);
      if (added.importable.size() > 3) names += ", …";
      app::AuthorDetail detail;
      detail.hints.push_back(Fill(Text(Msg::CliHintImportFolder, env.lang),
                                  {arg, std::to_string(added.importable.size()), names}));
      stopped(message, detail);
      // The usage helper is not called here because its document would lack the hint. The status
      // is kept so that the hint can be printed after the message it belongs to.
      const int exit = UsageError(env, message);
      PrintHint(env.lang, detail.hints.front());
      return exit;
    }
    case app::AddResult::Problem::ProjectFull:
      return usage(Fill(Text(Msg::CliTooManyTracks, env.lang), {"author"}));
  }
  // These checks follow AddInputs, so a bad input is reported before a missing -o. When both the
  // output and the inputs are missing, -o is the one reported.
  if (output.empty()) return usage(Fill(Text(Msg::CliRequired, env.lang), {"author", "-o OUTDIR"}));
  // --device and --speed mean nothing without --burn, so giving either alone is refused rather
  // than ignored.
  if (!outputs.burn && (!outputs.device.empty() || outputs.speed != 0))
    return usage(std::string(Text(Msg::CliBurnOptionsNeedBurn, env.lang)));
  if (inputs.empty()) return usage(Fill(Text(Msg::CliNothingGiven, env.lang), {"author", "INPUT"}));
  std::string out_abs = AbsolutePath(output);
  // Measured with the trailing slash, because that is the form the project stores.
  if (!platform::PathFits(platform::EnsureTrailingSlash(out_abs)))
    return usage(Fill(Text(Msg::CliPathTooLong, env.lang), {"author", output}));

  // The image never goes among the volume's own files: refused before anything is built.
  if (!outputs.iso.empty()) {
    // The two paths are compared as text first; SameFolder is asked only when the spellings
    // differ, to catch one folder reached by two paths.
    const std::string image_folder = platform::EnsureTrailingSlash(platform::DirName(outputs.iso));
    if (image_folder == platform::EnsureTrailingSlash(out_abs) ||
        platform::SameFolder(image_folder, out_abs)) {
      const std::string message =
          Fill(Text(Msg::IsoInVolume, env.lang), {TerminalName(outputs.iso)});
      stopped(message);
      return Failure(message);
    }
  }
  // The folder the build writes into, and --save-settings stores.
  session.project().OutputFolder = platform::EnsureTrailingSlash(out_abs);
  // Leaves before the settings are stored, so --save-settings has no effect together with
  // --dry-run. The checks above still apply to a dry run.
  if (dry_run) return DryRun(env, out_abs, outputs);
  if (save) {
    // Settings asked to be stored that cannot be are the command's failure, before any
    // build: a volume made after it would hide that they were lost.
    const std::string path = session.SettingsPath();
    // A non-empty name marks a setting that cannot be stored, and that one is named to the user.
    // By now the whole command line has been applied, so options placed after --save-settings are
    // stored as well.
    if (const auto [name, value] = app::UnstorableSetting(session.context()); !name.empty()) {
      const std::string message =
          Fill(Text(Msg::CliSettingTooLong, env.lang), {name, TerminalName(value)});
      stopped(message);
      return Failure(message);
    }
    if (!session.SaveSettings()) {
      const std::string message = Fill(Text(Msg::CliCannotWrite, env.lang), {path});
      stopped(message);
      return Failure(message);
    }
  }
  // Has to precede the build, so that the progress display knows beforehand whether a pointer pass
  // is to come.
  env.progress->ExpectPointerUpdates(app::VobuPointerPassExpected(s));
  // Passes messages on to the terminal prompter and remembers the last error, which is needed
  // after the build for the gapless hint and for FinishAuthor.
  app::RecordingPrompter prompter(*env.prompter);
  const app::BuildReport report = session.Author(prompter, *env.progress);
  app::AuthorDetail detail;
  if (report.outcome == app::BuildOutcome::Done) {
    // The account of what was done: the tracks' conversions as the probes tell them,
    // and the volume's files on the disc.
    detail.conversions =
        Conversions(app::PlanBuild(session.context(), env.lang), s.RateConvType, env.lang);
    // Adds up the files found in the output folder, so the figure reflects the finished volume and
    // not the plan's estimate.
    for (const app::WrittenFile& f : app::VolumeFiles(report.output_folder))
      detail.disc_bytes += f.bytes;
    // The detail above is filled even when nothing is printed here, because FinishAuthor needs it
    // for the document.
    if (!env.quiet && !outputs.json) {
      PrintBuildSummary(report, s, env.lang);
      PrintDiscAccount(detail, env.lang);
    }
  }
  // Goes to stderr and does not depend on -q or --json, so it reaches the user without disturbing
  // a document on stdout.
  if (report.outcome == app::BuildOutcome::Done && s.DC_VtsAtr == 0)
    std::fprintf(stderr, "brisalto: %s\n",
                 std::string(Text(Msg::CliVtsAttributesWarning, env.lang)).c_str());
  PrintOutputFolderHint(env, out_abs);
  // A gapless title over the built-in schedule's length: the extension schedule lifts it.
  if (session.exe_data_enable() != 1 &&
      prompter.last_error() == app::GaplessTooLongText(s.Format(), 0, env.lang))
    PrintHint(env.lang, LongHint(env));
  // Called for failed and cancelled builds too. The build's status goes in as the starting point,
  // and the image, the check, the burn and the document are left to FinishAuthor.
  return FinishAuthor(env, report, prompter.last_error(), outputs, ExitOf(report.outcome), detail);
}

}  // namespace brisalto::cli
