/*
 * Makes a small demo disc volume from nothing: it synthesises three stereo WAV tracks, writes a
 * caption file for the first, and authors them into a VIDEO_TS folder. RunDemo drives the steps in
 * order, since the tracks must exist on disk before they are added to the session's project and
 * authored. A failed write ends the run at once with a message naming the path. The exit code
 * comes from the build's outcome.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/author.h"
#include "audio/wave.h"
#include "cli/cli.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "subtitle/captions.h"
#include "text/messages.h"
#include "text/sjis.h"

namespace brisalto::cli {

namespace {

struct DemoTrack {
  const char* name;
  uint32_t rate;
  double seconds;
  double notes[3];  // a chord, in Hz
};

const DemoTrack kTracks[] = {
    {"01_morning.wav", 48000, 14.0, {261.63, 329.63, 392.00}},
    {"02_noon.wav", 44100, 11.0, {293.66, 369.99, 440.00}},
    {"03_evening.wav", 48000, 16.0, {220.00, 277.18, 329.63}},
};

// A soft chord with a slow tremolo and fades, so the demo sounds like something.
bool WriteDemoTrack(platform::Io& io, const std::string& path, const DemoTrack& t) {
  // A frame is one 16-bit sample for each of two channels, 4 bytes. The first track has 48000 * 14
  // = 672000 frames, so its header announces 2688000 data bytes, and the loop below must write
  // exactly that many.
  const uint32_t frames = static_cast<uint32_t>(t.rate * t.seconds);
  audio::WaveInfo info = audio::WaveInfo::Canonical(t.rate, frames * 4);
  platform::File f;
  if (!f.Open(io, path, platform::OpenMode::Write)) return false;
  if (!f.Write(info.bytes.data(), info.bytes.size())) return false;
  std::vector<uint8_t> chunk;
  chunk.reserve(4 * 4096);
  for (uint32_t i = 0; i < frames; ++i) {
    double time = static_cast<double>(i) / t.rate;
    // The smallest of three values wins: full level, a rise over the first 0.5 s and a fall over
    // the last 1.5 s. In a 14 s track the level is 0.5 both at 0.25 s and at 13.25 s.
    double env = std::min({1.0, time / 0.5, (t.seconds - time) / 1.5});
    double v = 0;
    for (double n : t.notes) v += std::sin(2 * M_PI * n * time);
    // Swings between 0.6 and 1.0 once every two seconds.
    double trem = 0.8 + 0.2 * std::sin(2 * M_PI * 0.5 * time);
    double l = 0.22 * env * trem * v;
    // The right channel moves against the left: its factor is 0.8 when the left is at 1.0, and 1.2
    // when the left is at 0.6. With three notes the peak stays below 0.22 * 1.2 * 3 = 0.792, short
    // of full scale.
    double r = 0.22 * env * (1.8 - trem) * v;
    for (double x : {l, r}) {
      // Clamping before scaling keeps the result within ±32767, so the narrowing cast cannot wrap.
      auto s = static_cast<int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767));
      // WAV samples are little-endian, low byte first: -2 is 0xFFFE and goes out as FE, FF.
      chunk.push_back(static_cast<uint8_t>(s));
      chunk.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    // Writes go out 4096 frames at a time. The last frame also flushes, or the tail would be lost:
    // 672000 frames make 164 full chunks and 256 frames over.
    if (chunk.size() >= 4 * 4096 || i + 1 == frames) {
      if (!f.Write(chunk.data(), chunk.size())) return false;
      chunk.clear();
    }
  }
  // Data still buffered can fail to reach the disk at closing, so that result counts as part of
  // the write.
  return f.Close();
}

// Subtitles for the first track: Japanese text in two colours, a page that repeats the
// previous one in other colours, and a page in another font.
constexpr const char* kDemoCaptions =
    "Brisalto demo captions (Shift-JIS)\r\n"
    "@START\r\n"
    "@@ The first page appears half a second into the track.\r\n"
    "@TIME 0.5\r\n"
    "@FONT=\"ＭＳ 明朝\", 36, 6\r\n"
    "@POS 60, 340\r\n"
    "@COLOR 1\r\n"
    "朝の光 ― Morning\r\n"
    "@COLOR 2\r\n"
    "ブリザルト・デモ\r\n"
    "@TIME 5\r\n"
    "@DIFF 2, 1\r\n"
    "@TIME 9.5\r\n"
    "@FONT=\"IPAGothic\", 40, 0, 1\r\n"
    "@POS 120, 380\r\n"
    "@COLOR 3\r\n"
    "おはようございます\r\n"
    "@END\r\n";

bool WriteDemoCaptions(platform::Io& io, const std::string& track) {
  // The literal is UTF-8 in the source, while the caption file is to be Shift-JIS, so the size
  // written must be that of the converted string.
  std::string sjis = text::Utf8ToCp932(kDemoCaptions);
  return platform::WriteWholeFile(io, subtitle::CaptionFilePath(track), sjis.data(), sjis.size());
}

}  // namespace

namespace {
enum DemoOption { kOutput };
}  // namespace

const std::vector<OptionRow>& DemoOptions() {
  static const std::vector<OptionRow> rows = {
      {.id = kOutput,
       .name = "output",
       .short_name = 'o',
       .arg = ArgKind::Value,
       .metavar = "DIR",
       .help = text::Msg::CliOptDemoOutput},
  };
  return rows;
}

int RunDemo(Env& env) {
  using text::Fill;
  using text::Msg;
  const text::Language lang = env.lang;
  std::string dir = "demo";
  for (const ParsedItem& item : env.items) {
    if (item.id == kOutput) dir = item.value;
    if (item.id == kOperand)
      return UsageError(env, Fill(Text(Msg::CliUnknownOption, lang), {"demo", item.value}));
  }
  dir = platform::EnsureTrailingSlash(AbsolutePath(dir));
  // `dir` keeps its trailing slash for joining names later; only this call gets the path without
  // it.
  if (platform::CreateFolderPath(dir.substr(0, dir.size() - 1)) != 0)
    return Failure(Fill(Text(Msg::CliCannotCreate, lang), {dir}));
  app::Session& session = env.session;
  std::vector<std::string> tracks;
  for (const DemoTrack& t : kTracks) {
    std::string path = dir + t.name;
    if (!WriteDemoTrack(session.io(), path, t))
      return Failure(Fill(Text(Msg::CliCannotWrite, lang), {path}));
    env.Say(Fill(Text(Msg::CliDemoMade, lang),
                 {path, std::to_string(std::lround(t.seconds)), std::to_string(t.rate)}));
    tracks.push_back(path);
  }
  if (!WriteDemoCaptions(session.io(), tracks.front()))
    return Failure(Fill(Text(Msg::CliCannotWriteCaptions, lang), {tracks.front()}));
  env.Say(Fill(Text(Msg::CliDemoMadeCaptions, lang), {subtitle::CaptionFilePath(tracks.front())}));
  // Pushes out the lines printed so far, which may sit in a buffer when stdout is a pipe, before
  // the long build begins.
  std::fflush(stdout);
  session.project().AddEntry(tracks, false);
  // The demo replaces its own earlier volume without asking.
  TerminalPrompter yes(true, env.quiet, lang);
  env.progress->ExpectPointerUpdates(app::VobuPointerPassExpected(session.authoring()));
  // The demo's own folder, and no template.
  session.project().TemplatePath.clear();
  session.project().OutputFolder = dir + "VIDEO_TS";
  const app::BuildReport report = session.Author(yes, *env.progress);
  const app::BuildOutcome o = report.outcome;
  if (o == app::BuildOutcome::Done && !env.quiet) {
    PrintBuildSummary(report, session.authoring(), lang);
    std::printf(
        "%s", TerminalSafe(Fill(Text(Msg::CliDemoPlay, lang), {dir + "VIDEO_TS", dir + "VIDEO_TS"}))
                  .c_str());
  }
  return ExitOf(o);
}

}  // namespace brisalto::cli
