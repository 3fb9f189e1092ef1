// author --dry-run: the plan a build would follow, printed or as its document, with
// nothing written; and the account every summary ends with (conversions, disc use).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

// Runs the command-line program through a shell and checks what --dry-run reports: titles,
// chapters, conversions and disc use, with no output folder created. Each test puts its input
// files in work, then runs the command from Cli, which makes home the program folder and fixes
// English, the language of the expected texts. The JSON document arrives flattened into text
// values under dotted paths with zero-based indexes, and a key ending in "#" holds an array's
// length. The last test makes real builds, so that their summary and document can be held against
// the files on disk.
class DryRun : public ::testing::Test {
 protected:
  std::string Cli() const {
    return "BRISALTO_LANG=en BRISALTO_HOME=" + Quote(home.path()) + " " BRISALTO_CLI " ";
  }
  std::string Wave(const std::string& name, uint32_t rate, double seconds) {
    testing::WriteBytes(
        work / name, testing::MakeWave(rate, 2, 16, testing::StereoSine(rate, 440, seconds, 0.2)));
    return work / name;
  }
  // Nothing but the settings and schedule files the start-up may leave in the program
  // folder: no temporary copy.
  void ExpectNoTemporaryCopy() {
    // rfind with position 0 is a prefix test: it gives 0 only for names that start with TMP.
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
      EXPECT_EQ(e.path().filename().string().rfind("TMP", 0), std::string::npos) << e.path();
  }
  TempDir home, work;
};

// A file a cue sheet cuts into three tracks is converted once in the account, not once a
// track.
TEST_F(DryRun, AFileOfSeveralCueTracksIsOneConversionLine) {
  Wave("live.wav", 44100, 6.0);
  // INDEX times are minutes, seconds and frames, so the cuts fall at 0, 2 and 4 s of the 6 s file.
  testing::WriteText(work / "live.cue", std::string("FILE \"live.wav\" WAVE\n"
                                                    "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                    "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n"
                                                    "  TRACK 03 AUDIO\n    INDEX 01 00:04:00\n"));
  std::string text, err;
  ASSERT_EQ(RunCommand(Cli() + "author --dry-run --json -o " + Quote(work / "disc") + " " +
                           Quote(work / "live.cue"),
                       &text, &err),
            0)
      << err;
  auto doc = testing::ParseJson(text);
  // The tracks become chapters of one title, while conversions are counted by source file, here
  // the single 44.1 kHz one.
  EXPECT_EQ(doc["titles.0.chapters#"], "3") << text;
  EXPECT_EQ(doc["conversions#"], "1") << text;
  EXPECT_EQ(doc["conversions.0.track"], work / "live.wav");
}

TEST_F(DryRun, ShowsThePlanAndWritesNothing) {
  const std::string a = Wave("a.wav", 48000, 2.0), b = Wave("b.wav", 44100, 1.5),
                    c = Wave("c.wav", 48000, 61.0);
  const std::string out = work / "disc";
  std::string text, err;
  ASSERT_EQ(RunCommand(Cli() + "author --dry-run -o " + Quote(out) + " " + Quote(a) + " " +
                           Quote(b) + " -t " + Quote(c),
                       &text, &err),
            0)
      << err;
  // The text shows whole seconds: b.wav's 1.5 s appears as 00:00:02, and title 1, 2.0 + 1.5 = 3.5
  // s, as 00:00:04. The JSON below keeps the milliseconds.
  for (const std::string& line : std::vector<std::string>{
           "dry run: 2 title(s) for " + out + "/ (nothing written)\n",
           "  title  1: 2 chapter(s), 00:00:04, about ", "      1  00:00:02  a.wav\n",
           "      2  00:00:02  b.wav\n", "  title  2: 1 chapter(s), 00:01:01, about ",
           "      1  00:01:01  c.wav\n", "  total about ", "  b.wav: 44.1 kHz → 48 kHz (TYPE-II)\n",
           "% of a DVD-5 (4.7 GB), fits\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(err, "");
  EXPECT_FALSE(std::filesystem::exists(out));
  ExpectNoTemporaryCopy();

  ASSERT_EQ(RunCommand(Cli() + "author --dry-run --json -o " + Quote(out) + " " + Quote(a) + " " +
                           Quote(b) + " -t " + Quote(c),
                       &text, &err),
            0)
      << err;
  auto doc = testing::ParseJson(text);
  EXPECT_EQ(doc["outcome"], "dry-run") << text;
  EXPECT_EQ(doc["titles#"], "2");
  EXPECT_EQ(doc["titles.0.chapters.1.start"], "2.000");
  EXPECT_EQ(doc["titles.0.chapters.1.duration"], "1.500");
  EXPECT_EQ(doc["titles.1.tracks.0"], c);
  // Only b.wav is at 44.1 kHz; a.wav and c.wav are already at 48 kHz and need no entry.
  EXPECT_EQ(doc["conversions#"], "1");
  EXPECT_EQ(doc["conversions.0.track"], b);
  EXPECT_EQ(doc["disc_use.fits"], "dvd5");
  // With nothing written the two figures agree. After a real build, disc use is the sum of all
  // files in the folder, as the last test checks.
  EXPECT_EQ(doc["disc_use.bytes"], doc["total_bytes"]);
  EXPECT_EQ(doc["files#"], "0");
  EXPECT_FALSE(std::filesystem::exists(out));
}

// What the build would refuse before its first VOB, the dry run refuses with the same
// message (and the same hint).
TEST_F(DryRun, RefusesWhatTheBuildWould) {
  const std::string a = Wave("a.wav", 48000, 0.5);
  // The caption file is found by its name beside a.wav; the command line never mentions it. g1 and
  // g2 have none, so the other cases get past this check.
  testing::WriteText(work / "a.atr", "@START\n@BAD\n");
  const std::string g1 = work / "g1.wav", g2 = work / "g2.wav";
  for (const std::string& g : {g1, g2}) {
    testing::WriteBytes(g,
                        testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.1, 0.2)));
    // 44 header bytes, then 192000 bytes a second (48000 frames of 4 bytes). Each file lasts 660
    // s, under the limit of 1230 s, but the two joined last 1320 s and exceed it. truncate leaves
    // the header's sizes as they were.
    ASSERT_EQ(::truncate(g.c_str(), 44 + 660 * 192000), 0);  // 11 minutes of zeros
  }
  struct Case {
    std::string args;
    int exit;
    const char* says;
  };
  const Case cases[] = {
      {Quote(a), 1, "The caption file is not written correctly."},
      {"--gapless " + Quote(g1) + " " + Quote(g2), 1,
       "A gapless title is too long (its tracks together up to 20 min 30 s)."},
      {"--gapless --long " + Quote(g1) + " " + Quote(g2), 0, "fits"},
  };
  for (const Case& c : cases) {
    std::string text, err;
    EXPECT_EQ(RunCommand(Cli() + "author --dry-run -o " + Quote(work / "disc") + " " + c.args,
                         &text, &err),
              c.exit)
        << c.args << err;
    EXPECT_NE((text + err).find(c.says), std::string::npos) << c.args << text << err;
  }
  // Repeats the second case to look for its hint, which must be on stderr; the exit code was
  // already checked in the loop.
  std::string text, err;
  RunCommand(Cli() + "author --dry-run -o " + Quote(work / "disc") + " --gapless " + Quote(g1) +
                 " " + Quote(g2),
             &text, &err);
  EXPECT_NE(err.find("hint: for tracks over 20 min 30 s, give --long"), std::string::npos) << err;
  // Covers every run above, the accepted --long plan included.
  EXPECT_FALSE(std::filesystem::exists(work / "disc"));
}

// A build's summary ends with its conversions and the disc use of the files written;
// its document carries both.
TEST_F(DryRun, TheSummaryEndsWithConversionsAndTheDiscUse) {
  const std::string a = Wave("a.wav", 48000, 1.0), b = Wave("b.wav", 44100, 1.0);
  const std::string out = work / "disc";
  std::string text, err;
  ASSERT_EQ(RunCommand(Cli() + "--yes author --resampler 1 -o " + Quote(out) + " " + Quote(a) +
                           " " + Quote(b),
                       &text, &err),
            0)
      << err;
  // The conversion must come straight after the region line, which also shows that a.wav, already
  // at 48 kHz, gets no line of its own.
  EXPECT_NE(text.find(": --region all plays everywhere\n  b.wav: 44.1 kHz → 48 kHz (TYPE-I)\n  "),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("% of a DVD-5 (4.7 GB), fits\n")) << text;

  // Builds into the same folder again, so --yes is needed to answer the question about the
  // existing files. Without --resampler the conversion is TYPE-II, where the first build had
  // TYPE-I.
  ASSERT_EQ(
      RunCommand(Cli() + "--yes author --json -o " + Quote(out) + " " + Quote(a) + " " + Quote(b),
                 &text, &err),
      0)
      << err;
  auto doc = testing::ParseJson(text);
  uint64_t files = 0;
  // Adds up everything in the folder, so a file left over from the first build and not counted by
  // the second would break the equality.
  for (const auto& e : std::filesystem::directory_iterator(out)) files += e.file_size();
  EXPECT_EQ(doc["disc_use.bytes"], std::to_string(files)) << text;
  EXPECT_EQ(doc["conversions.0.what"], "44.1 kHz → 48 kHz (TYPE-II)");
}

}  // namespace
}  // namespace brisalto
