/*
 * Drives a whole session the way a front end does: start it, add inputs, set options, save, build,
 * and check what the project and the results then hold. The fixture points BRISALTO_HOME at a
 * temporary folder before the session starts, and writes small WAVE files into a second folder as
 * input. The tests then share one pattern: AddInputs either extends the project's entry and track
 * lists or reports a problem with its path, and the later steps work on that same project.
 */
#include "app/session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "audio/wave.h"
#include "support/doubles.h"
#include "support/test_support.h"

namespace brisalto::app {
namespace {

using testing::TempDir;
using P = AddResult::Problem;

// A session whose program folder is a fresh temporary one.
class SessionTest : public ::testing::Test {
 protected:
  // The variable has to be set before Start, which settles the program folder; a failed start ends
  // the test here.
  void SetUp() override {
    ::setenv("BRISALTO_HOME", home.path().c_str(), 1);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
  }
  void TearDown() override { ::unsetenv("BRISALTO_HOME"); }

  // Writes a tenth of a second of 16-bit stereo sine and returns its full path. A name such as
  // "album/2.wav" needs its folder made beforehand.
  std::string Wave(const std::string& name, uint32_t rate = 48000) {
    const std::string path = dir / name;
    testing::WriteBytes(path,
                        testing::MakeWave(rate, 2, 16, testing::StereoSine(rate, 440, 0.1, 0.5)));
    return path;
  }
  // Reduces each entry to its track count and title mark, so one comparison checks the whole
  // grouping.
  std::vector<std::pair<int, int>> Entries() const {
    std::vector<std::pair<int, int>> out;
    for (const FolderEntry& e : session.project().entries)
      out.emplace_back(e.TrackCount, e.TitleStart);
    return out;
  }

  // Members are destroyed in reverse order, so the session goes before the two folder objects.
  TempDir home;
  TempDir dir;
  Session session;
};

TEST_F(SessionTest, InputsFormEntriesAsTheCommandLineGroupsThem) {
  const std::string a = Wave("a.wav"), b = Wave("b.wav"), c = Wave("c.wav", 44100);
  std::filesystem::create_directories(dir / "album");
  // 2.wav is written before 1.WAV, so the order of creation cannot pass for the sorted one.
  const std::string d = Wave("album/2.wav"), e = Wave("album/1.WAV");
  (void)d;
  (void)e;
  // a b | album (title) | c (title) : the folder is an entry of its own, sorted by path;
  // a title mark opens a new entry even in a run of files.
  AddResult r = session.AddInputs({{a, false}, {b, false}, {dir / "album", true}, {c, true}});
  ASSERT_TRUE(r.ok()) << r.path;
  EXPECT_EQ(r.added_tracks, 5);
  EXPECT_EQ(Entries(), (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}, {1, 1}}));
  // Tracks 0 and 1 are a and b, so index 2 is the album's first; the upper-case extension counts
  // as a WAVE file too.
  EXPECT_EQ(session.project().SRC_SrcFName[2], dir / "album/1.WAV");
}

TEST_F(SessionTest, AFailingInputLeavesTheProjectAsItWas) {
  const std::string a = Wave("a.wav");
  testing::WriteText(dir / "bad.wav", "not a wave");
  std::filesystem::create_directories(dir / "empty");
  std::filesystem::create_directories(dir / "mixed");
  Wave("mixed/1.wav");
  testing::WriteText(dir / "mixed/2.wav", "not a wave");
  struct Case {
    const char* name;
    std::string input;
    P problem;
    std::string path;  // the one the problem is about
  } cases[] = {
      {"a file the probe refuses", dir / "bad.wav", P::WaveRejected, dir / "bad.wav"},
      {"a missing file", dir / "missing.wav", P::WaveRejected, dir / "missing.wav"},
      {"a folder without WAVE files", dir / "empty", P::FolderEmpty, dir / "empty"},
      {"a folder holding a refused file", dir / "mixed", P::WaveRejected, dir / "mixed/2.wav"},
  };
  // The sound file a.wav comes first in each call, so an empty project afterwards shows that
  // inputs accepted before the failure are not kept either.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AddResult r = session.AddInputs({{a, false}, {c.input, false}});
    EXPECT_EQ(r.problem, c.problem);
    EXPECT_EQ(r.path, c.path);
    EXPECT_TRUE(session.project().entries.empty());
    if (c.problem == P::WaveRejected) {
      EXPECT_NE(r.message.find(c.path), std::string::npos) << r.message;
    }
  }
}

// A track is held at once to the length the titles' format allows: the schedule reaches
// as many stream bytes in every format, so 1230 s at 16/48 is 410 s at 24/96.
TEST_F(SessionTest, ATrackTooLongForTheTitlesFormatIsRefusedWhenAdded) {
  // Writes only a header and extends the file with zeros, which makes minutes of audio cheap. A
  // stereo 16-bit frame takes 4 bytes: 411 s at 48000 Hz is 78,912,000 bytes after the 44 of the
  // header.
  auto sparse = [&](const std::string& name, uint32_t seconds, uint32_t rate) {
    const std::string path = dir / name;
    const uint32_t data = seconds * rate * 4;
    audio::WaveInfo header = audio::WaveInfo::Canonical(rate, data);
    testing::WriteBytes(path, std::vector<uint8_t>(header.bytes.begin(), header.bytes.end()));
    std::filesystem::resize_file(path, 44 + data);
    return path;
  };
  const std::string t400 = sparse("t400.wav", 400, 48000), t411 = sparse("t411.wav", 411, 48000);
  const std::string t44 = sparse("t44.wav", 700, 44100);
  // The limit follows the titles' format, not the track's own rate. 1230 s at 192,000 bytes a
  // second is 236,160,000 bytes: 410 s at 24/96, 615 s at 16/96 and 820 s at 24/48, so the 700 s
  // track fails at 16/96 and passes at 24/48.
  struct Case {
    LpcmChoice lpcm;
    std::string track;
    uint64_t limit;  // seconds, the length in the message; 0: accepted
  } cases[] = {
      {LpcmChoice::L16_48, t411, 0},   {LpcmChoice::L24_96, t400, 0},
      {LpcmChoice::L24_96, t411, 410}, {LpcmChoice::L16_96, t411, 0},
      {LpcmChoice::L16_96, t44, 615},  {LpcmChoice::L24_48, t44, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track + " " + LpcmFormat::Of(c.lpcm).Name());
    session.authoring().Lpcm = c.lpcm;
    // The three lists describe the same tracks and are emptied together, so each case starts from
    // an empty project.
    session.project().entries.clear();
    session.project().SRC_SrcFName.clear();
    session.project().TrackParts.clear();
    const AddResult r = session.AddInputs({{c.track, false}});
    if (!c.limit) {
      EXPECT_TRUE(r.ok()) << r.message;
      continue;
    }
    EXPECT_EQ(r.problem, P::WaveRejected);
    EXPECT_EQ(r.message, text::Fill(text::Text(text::Msg::WaveAddTooLongFormat, session.language()),
                                    {c.track, LpcmFormat::Of(c.lpcm).Name(),
                                     text::LengthText(c.limit, session.language())}));
  }
}

TEST_F(SessionTest, MoreThanAThousandTracksIsTheProjectFull) {
  const std::string a = Wave("a.wav");
  // One path repeated is enough, as each mention counts as a track. The refused 1001 must leave
  // nothing behind, or the 1000 that follow would not fit.
  std::vector<AuthorInput> many(1001, AuthorInput{a, false});
  EXPECT_EQ(session.AddInputs(many).problem, P::ProjectFull);
  many.resize(1000);
  EXPECT_TRUE(session.AddInputs(many).ok());
  EXPECT_EQ(session.project().TrackCount(), 1000);
}

TEST_F(SessionTest, NoSecondJobWhileBusyAndSettingsSurviveARestart) {
  platform::ScriptedPrompter prompter;
  platform::NullProgress progress;
  // Busy is set by hand to stand for a running job. Both calls must return at once without a
  // prompt, even though the extraction callback would accept its sources.
  session.context().Busy = 1;
  session.project().OutputFolder = dir / "out";
  EXPECT_EQ(session.Author(prompter, progress).outcome, BuildOutcome::Ignored);
  EXPECT_EQ(session.Extract(
                dir / "out", [](ExtractionSources&) { return true; }, prompter, progress),
            extract::ExtractResult::NotRun);
  EXPECT_TRUE(prompter.shown.empty());
  session.context().Busy = 0;

  session.authoring().DC_TitleSeries = 3;
  session.project().OutputFolder = dir / "out/";
  ASSERT_TRUE(session.SaveSettings());
  // A second session on the same program folder can know these values only from the saved file.
  Session next;
  std::string error;
  ASSERT_TRUE(next.Start(&error)) << error;
  EXPECT_EQ(next.authoring().DC_TitleSeries, 3);
  EXPECT_EQ(next.project().OutputFolder, dir / "out/");
  next.ResetSettings();
  EXPECT_EQ(next.authoring().DC_TitleSeries, 0);
}

TEST_F(SessionTest, AFinishedBuildReportsItsTitles) {
  // The title mark on the second file is what makes two titles of one chapter each.
  ASSERT_TRUE(session.AddInputs({{Wave("a.wav"), false}, {Wave("b.wav"), true}}).ok());
  platform::ScriptedPrompter prompter;
  platform::NullProgress progress;
  session.project().OutputFolder = dir / "out";
  const BuildReport report = session.Author(prompter, progress);
  // The streamed text is evaluated only on failure, so at(0) is not reached when the build is
  // done.
  ASSERT_EQ(report.outcome, BuildOutcome::Done) << prompter.shown.at(0).text;
  // The folder was given without a slash; the report holds it with one.
  EXPECT_EQ(report.output_folder, dir / "out/");
  ASSERT_EQ(report.titles.size(), 2u);
  EXPECT_EQ(report.titles[0].chapters, 1);
  EXPECT_GT(report.titles[1].size_bytes, 0);
  EXPECT_DOUBLE_EQ(report.total_bytes(), report.titles[0].size_bytes + report.titles[1].size_bytes);
  EXPECT_FALSE(session.busy());
}

}  // namespace
}  // namespace brisalto::app
