/*
 * Checks how a cue sheet becomes the tracks of a project entry, first through ReadCueEntry alone
 * and then through a Session. The first test puts WAVE files, links and a FIFO into a temporary
 * folder and runs a table of sheets against them, where each row expects either track spans or a
 * refusal at a given line. Spans count CD frames, 75 to the second, from the start of the audio
 * file, and an end of -1 means the rest of that file. The later tests cover track names in two
 * encodings and sheets added directly or through their folder.
 */
#include "app/cue_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/session.h"
#include "platform/fs.h"
#include "support/test_support.h"
#include "text/messages.h"
#include "text/sjis.h"

namespace brisalto::app {
namespace {

using testing::TempDir;
using text::Msg;

// 10 s of 48 kHz stereo: 750 CD frames.
std::vector<uint8_t> TenSeconds() {
  // The length sets the limits used in the table: frame 749 (00:09:74) is the last one an index
  // can name, and 750 (00:10:00) is already past the end.
  return testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 10.0, 0.3));
}

// What one sheet should give. Empty spans select the refusal checks, which use the line, reason
// and field; otherwise only the spans and files are compared.
struct Expected {
  std::vector<TrackSpan> spans;  // empty: refused
  // Counted from 1 over the whole sheet, header lines included.
  int line = 0;
  Msg reason = Msg::CueSyntax;
  // The text from the sheet that the message should quote, filled into the reason's wording; empty
  // where the row expects none.
  std::string field;
  // Names are given without ".wav". Left empty, every track is expected to come from a.wav.
  std::vector<std::string> files;  // each track's file name, when they differ
};

Expected Tracks(std::vector<TrackSpan> spans, std::vector<std::string> files = {}) {
  Expected e;
  e.spans = std::move(spans);
  e.files = std::move(files);
  return e;
}
Expected Refused(int line, Msg reason, std::string field = {}) {
  Expected e;
  e.line = line;
  e.reason = reason;
  e.field = std::move(field);
  return e;
}

struct Case {
  const char* name;
  std::string sheet;
  bool import;
  Expected want;
};

const std::string kHead = "TITLE \"Album\"\nPERFORMER \"Band\"\nFILE \"a.wav\" WAVE\n";

// ASCII text as UTF-16 with its byte-order mark.
std::string Utf16(const std::string& ascii, bool big) {
  // The mark is FF FE for little-endian and FE FF for big-endian. Each ASCII character then
  // becomes two bytes, the zero one second or first to match, so the sheet is full of NUL bytes
  // and must be handled by length, not as a C string.
  std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    out += big ? '\0' : c;
    out += big ? c : '\0';
  }
  return out;
}

TEST(CueInput, SheetsAndTheirTracksOrTheLineThatStopsThem) {
  TempDir dir, outside;
  testing::WriteBytes(dir / "a.wav", TenSeconds());
  testing::WriteBytes(dir / "b.wav", TenSeconds());
  std::filesystem::create_directories(dir / "sub");
  testing::WriteBytes(dir / "sub/c.wav", TenSeconds());
  testing::WriteBytes(outside / "x.wav", TenSeconds());
  // Two links that look alike by name: out.wav points outside the sheet's folder and must be
  // refused, while in.wav points to a file within it and is accepted.
  ASSERT_EQ(::symlink((outside / "x.wav").c_str(), (dir / "out.wav").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "a.wav").c_str(), (dir / "in.wav").c_str()), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and nothing here ever
  // writes to it, so a reader that opened it like a plain file would hang the test instead of
  // failing it.
  ASSERT_EQ(::mkfifo((dir / "p.wav").c_str(), 0644), 0);
  std::filesystem::create_directories(dir / "d.wav");
  // A FLAC copy, for the sheet that needs --import.
  const bool ffmpeg =
      testing::RunCommand("ffmpeg -nostdin -v error -y -i " + testing::Quote(dir / "a.wav") + " " +
                          testing::Quote(dir / "a.flac")) == 0;

  // In the first row 00:04:10 is 4 * 75 + 10 = 310, where track 1 ends and track 2 starts; the
  // INDEX 00 at 275 does not cut, so the pre-gap stays with track 1. In the two-file row track 2
  // has its INDEX 00 in a.wav but its INDEX 01 in b.wav, so it starts at frame 0 of b.wav and
  // track 1 keeps a.wav to its end. Track 4 also starts at 0 rather than 150, unlike the hidden
  // audio in front of the sheet's very first track, which is dropped.
  const Case cases[] = {
      {"three tracks, the pre-gap with the track before",
       kHead + "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:03:50\n"
               "    INDEX 01 00:04:10\n  TRACK 03 AUDIO\n    INDEX 01 00:09:74\n",
       false, Tracks({{0, 310}, {310, 749}, {749, -1}})},
      {"hidden audio before the first index is left out",
       kHead + "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n", false,
       Tracks({{150, -1}})},
      {"two files: a later file's head is its first track's",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
       "    INDEX 00 00:08:00\nFILE \"b.wav\" WAVE\n    INDEX 01 00:00:00\n  TRACK 03 AUDIO\n"
       "    INDEX 01 00:05:00\nFILE \"sub\\c.wav\" WAVE\n  TRACK 04 AUDIO\n    INDEX 00 00:00:00\n"
       "    INDEX 01 00:02:00\n",
       false, Tracks({{0, -1}, {0, 375}, {375, -1}, {0, -1}}, {"a", "b", "b", "c"})},
      {"a link that stays in the folder",
       "FILE \"in.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:01:00\n", false,
       Tracks({{75, -1}}, {"a"})},
      {"frames of 75", kHead + "  TRACK 01 AUDIO\n    INDEX 01 00:01:75\n", false,
       Refused(5, Msg::CueFramesTooLarge, "00:01:75")},
      {"seconds of 60", kHead + "  TRACK 01 AUDIO\n    INDEX 01 00:60:00\n", false,
       Refused(5, Msg::CueSecondsTooLarge, "00:60:00")},
      {"a time of another form", kHead + "  TRACK 01 AUDIO\n    INDEX 01 1:02\n", false,
       Refused(5, Msg::CueBadTime, "1:02")},
      {"an index before the one of the track before",
       kHead + "  TRACK 01 AUDIO\n    INDEX 01 00:05:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n",
       false, Refused(7, Msg::CueIndexNotIncreasing)},
      {"index numbers that do not rise",
       kHead + "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    INDEX 01 00:01:00\n", false,
       Refused(6, Msg::CueIndexNumber, "01")},
      {"track numbers that do not rise",
       kHead + "  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n",
       false, Refused(6, Msg::CueTrackNumber, "02")},
      {"an index past the end of the file",
       kHead + "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n",
       false, Refused(7, Msg::CueIndexPastEnd, "00:10:00")},
      {"a missing file", "FILE \"gone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", false,
       Refused(1, Msg::CueFileMissing, "gone.wav")},
      {"a file reached through ..",
       "FILE \"../x.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", false,
       Refused(1, Msg::CueFileOutside, "../x.wav")},
      {"a file reached through a link that leads out",
       "FILE \"out.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", false,
       Refused(1, Msg::CueFileOutside, "out.wav")},
      {"an absolute file name",
       "FILE \"" + (outside / "x.wav") + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       false, Refused(1, Msg::CueFileOutside, outside / "x.wav")},
      {"a track before any file", "TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", false,
       Refused(1, Msg::CueTrackBeforeFile)},
      {"an index before any track", "FILE \"a.wav\" WAVE\n  INDEX 01 00:00:00\n", false,
       Refused(2, Msg::CueIndexOutsideTrack)},
      {"a track without INDEX 01",
       kHead + "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n",
       false, Refused(4, Msg::CueNoIndex01)},
      {"a data track", kHead + "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n", false,
       Refused(4, Msg::CueNotAudio, "MODE1/2352")},
      {"a UTF-16 sheet",
       Utf16("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    "
             "INDEX 01 00:05:00\n",
             false),
       false, Tracks({{0, 375}, {375, -1}})},
      {"a big-endian UTF-16 sheet",
       Utf16("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    "
             "INDEX 01 00:05:00\n",
             true),
       false, Tracks({{0, 375}, {375, -1}})},
      {"lines that end in CR alone",
       "FILE \"a.wav\" WAVE\r  TRACK 01 AUDIO\r    INDEX 01 00:00:00\r  TRACK 02 AUDIO\r"
       "    INDEX 01 00:05:00\r",
       false, Tracks({{0, 375}, {375, -1}})},
      {"a file no index lies in is not read",
       "FILE \"s.cue\" WAVE\nFILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", false,
       Tracks({{0, -1}})},
      {"a FIFO as file", "FILE \"p.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", false,
       Refused(1, Msg::CueFileNotRegular, "p.wav")},
      {"a folder as file", "FILE \"d.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", false,
       Refused(1, Msg::CueFileNotRegular, "d.wav")},
      {"a quote never closed", "TITLE \"Album\nFILE \"a.wav\" WAVE\n", false,
       Refused(1, Msg::CueSyntax)},
      {"an unknown command", kHead + "  TRACK 01 AUDIO\n    START 00:00:00\n", false,
       Refused(5, Msg::CueSyntax)},
  };
  // All rows write to the same s.cue, so each sheet replaces the one before. The row that names
  // s.cue as an audio file therefore points at the sheet itself, which exists but is not a WAVE
  // file, and passes only if a file without indexes is left unread.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteText(dir / "s.cue", c.sheet);
    platform::Io io;
    CueEntry e;
    std::string message;
    const bool ok =
        ReadCueEntry(io, 0, c.import, dir / "s.cue", text::Language::English, e, message);
    if (c.want.spans.empty()) {
      EXPECT_FALSE(ok);
      EXPECT_NE(message.find("at line " + std::to_string(c.want.line) + ":"), std::string::npos)
          << message;
      EXPECT_NE(message.find(
                    text::Fill(text::Text(c.want.reason, text::Language::English), {c.want.field})),
                std::string::npos)
          << message;
      continue;
    }
    ASSERT_TRUE(ok) << message;
    // Stops the test on a different count, since the loop below indexes the expected lists by the
    // entry's parts.
    ASSERT_EQ(e.parts.size(), c.want.spans.size());
    for (size_t k = 0; k < e.parts.size(); ++k) {
      EXPECT_EQ(e.parts[k].span, c.want.spans[k]) << k;
      const std::string file = c.want.files.empty() ? "a" : c.want.files[k];
      // The path is compared after links are resolved: the sheet that names in.wav is expected to
      // give a.wav.
      EXPECT_EQ(platform::BaseName(e.paths[k]), file + ".wav") << k;
    }
  }

  // A FLAC file needs --import; it then gives its tracks as a WAVE file does.
  if (ffmpeg) {
    // The sheet still says WAVE for the FLAC file, so acceptance hangs on the import flag and not
    // on the type word. The refusal is told at the FILE line, and the same entry and message are
    // then reused for the accepted read.
    testing::WriteText(dir / "f.cue",
                       "FILE \"a.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                       "  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n");
    platform::Io io;
    CueEntry e;
    std::string message;
    EXPECT_FALSE(ReadCueEntry(io, 0, false, dir / "f.cue", text::Language::English, e, message));
    EXPECT_NE(message.find("at line 1:"), std::string::npos) << message;
    EXPECT_NE(message.find("--import"), std::string::npos) << message;
    ASSERT_TRUE(ReadCueEntry(io, 0, true, dir / "f.cue", text::Language::English, e, message))
        << message;
    EXPECT_EQ(e.parts[1].span, (TrackSpan{375, -1}));
  }
}

TEST(CueInput, TitlesAndPerformersBecomeTheTracksNames) {
  TempDir dir;
  testing::WriteBytes(dir / "a.wav", TenSeconds());
  platform::Io io;
  // Shift-JIS names, as Japanese rips write them; a UTF-8 sheet with its byte-order mark.
  const std::string sjis = "TITLE \"" + text::Utf8ToCp932("ライブ") +
                           "\"\nPERFORMER \"Band\"\nFILE \"a.wav\" WAVE\n"
                           "  TRACK 01 AUDIO\n    TITLE \"" +
                           text::Utf8ToCp932("一曲目") +
                           "\"\n    INDEX 01 00:00:00\n"
                           "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    PERFORMER \"Guest\"\n"
                           "    INDEX 01 00:05:00\n";
  // Both sheets hold the same names, one as Shift-JIS without any mark and one as UTF-8 with it,
  // so one set of UTF-8 expectations serves for both.
  for (const std::string& sheet :
       {sjis, "\xEF\xBB\xBF" + std::string("TITLE \"ライブ\"\nPERFORMER \"Band\"\n") +
                  "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"一曲目\"\n"
                  "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n"
                  "    PERFORMER \"Guest\"\n    INDEX 01 00:05:00\n"}) {
    testing::WriteText(dir / "s.cue", sheet);
    CueEntry e;
    std::string message;
    ASSERT_TRUE(ReadCueEntry(io, 0, false, dir / "s.cue", text::Language::English, e, message))
        << message;
    ASSERT_EQ(e.parts.size(), 2u);
    // The order is track title, performer, album title. Track 1 has no PERFORMER of its own and
    // takes the sheet's "Band"; track 2 overrides it with "Guest".
    EXPECT_EQ(e.parts[0].names, (TrackNames{"一曲目", "Band", "ライブ"}));
    EXPECT_EQ(e.parts[1].names, (TrackNames{"Two", "Guest", "ライブ"}));
  }
}

TEST(CueInput, ASheetOrAFolderOfSheetsIsAnEntryThatOpensATitle) {
  TempDir home, dir;
  ::setenv("BRISALTO_HOME", home.path().c_str(), 1);
  std::filesystem::create_directories(dir / "live");
  testing::WriteBytes(dir / "live/a.wav", TenSeconds());
  testing::WriteBytes(dir / "loose.wav", TenSeconds());
  testing::WriteText(dir / "live/a.cue",
                     "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n"
                     "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n");
  Session session;
  std::string error;
  ASSERT_TRUE(session.Start(&error)) << error;
  // The same sheet goes in twice, once by name and once through its folder, and both stay as
  // separate entries. The tracks add up to 1 + 2 + 2 = 5.
  const AddResult r = session.AddInputs(
      {{dir / "loose.wav", false}, {dir / "live/a.cue", false}, {dir / "live", false}});
  ASSERT_TRUE(r.ok()) << r.message;
  const Project& p = session.project();
  ASSERT_EQ(p.entries.size(), 3u);
  EXPECT_EQ(p.entries[1].TitleStart, 1);
  EXPECT_EQ(p.entries[1].TrackCount, 2);
  // The folder also holds a.wav, which must not be added again as a loose track beside the sheet
  // that uses it.
  EXPECT_EQ(p.entries[2].TrackCount, 2);  // the folder is its sheet's tracks
  ASSERT_EQ(p.TrackCount(), 5);
  EXPECT_TRUE(p.Span(0).Whole());
  // Tracks are numbered from 0 across all entries: 0 is loose.wav, 1 and 2 come from the sheet, 3
  // and 4 from the folder. Track 2 is thus the sheet's second, starting at 5 * 75 = 375, and track
  // 3 is "One" again.
  EXPECT_EQ(p.Span(2), (TrackSpan{375, -1}));
  EXPECT_EQ(p.Names(3).title, "One");

  // A refused sheet leaves the project as it was.
  testing::WriteText(dir / "bad.cue", "FILE \"live/a.wav\" WAVE\n  TRACK 01 AUDIO\n");
  // The audio file exists, but the only track has no INDEX 01 and no later line closes it, so the
  // lack has to be noticed at the end of the sheet.
  const AddResult bad = session.AddInputs({{dir / "bad.cue", false}});
  EXPECT_EQ(bad.problem, AddResult::Problem::CueRefused);
  EXPECT_FALSE(bad.message.empty());
  EXPECT_EQ(session.project().TrackCount(), 5);
}

}  // namespace
}  // namespace brisalto::app
