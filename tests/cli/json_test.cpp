// The --json documents of author, probe and extract, parsed and checked against the
// files they describe.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

// Runs author, probe and extract with --json and compares each document with the input files, the
// files written and the exit code. ParseJson flattens the document into a map of text values,
// keyed by dotted path with zero-based indexes; "#" after an array's path gives its length, and a
// JSON null reads as "null". Num turns one such value into a number: a missing key is reported as
// a failure, then read as an empty text, which atof makes 0, so the test carries on. The fixture
// gives each test its own program folder and work folder, and extraction tests first build the
// disc they read.
double Num(std::map<std::string, std::string>& doc, const std::string& key) {
  EXPECT_TRUE(doc.count(key)) << key;
  return std::atof(doc[key].c_str());
}

class JsonDocuments : public ::testing::Test {
 protected:
  // Japanese is the default here; tests that look for English text add --lang en, which overrides
  // the variable. The string ends without a space, so callers start their arguments with one.
  std::string Cli() const {
    return "BRISALTO_LANG=ja BRISALTO_HOME=" + Quote(home.path()) + " " BRISALTO_CLI;
  }
  std::string Wave(const std::string& name, uint32_t rate, double seconds) {
    const std::string path = work / name;
    testing::WriteBytes(
        path, testing::MakeWave(rate, 2, 16, testing::StereoSine(rate, 440, seconds, 0.3)));
    return path;
  }
  TempDir home, work;
};

// Title 1: two tracks (2.0 s at 48 kHz, 1.5 s at 44.1 kHz); title 2: one of 1.0 s.
TEST_F(JsonDocuments, AuthorDescribesATwoTitleBuild) {
  const std::string a = Wave("a.wav", 48000, 2.0), b = Wave("b.wav", 44100, 1.5),
                    c = Wave("c.wav", 48000, 1.0);
  const std::string out = work / "disc";
  std::string json, err;
  // -t starts a second title with c.wav. The play mode and region are given so that the settings
  // block below can be seen to repeat them.
  ASSERT_EQ(RunCommand(Cli() + " author --yes --json --play-mode endless --region all -o " +
                           Quote(out) + " " + Quote(a) + " " + Quote(b) + " -t " + Quote(c),
                       &json, &err),
            0)
      << err;
  auto doc = testing::ParseJson(json);
  ASSERT_FALSE(doc.empty()) << json;
  EXPECT_EQ(doc["command"], "author");
  EXPECT_EQ(doc["outcome"], "done");
  EXPECT_EQ(doc["message"], "null");
  EXPECT_EQ(doc["output_folder"], out + "/");
  ASSERT_EQ(doc["titles#"], "2");
  EXPECT_EQ(doc["titles.0.chapters#"], "2");
  EXPECT_EQ(doc["titles.1.chapters#"], "1");
  EXPECT_EQ(doc["titles.0.tracks.0"], a);
  EXPECT_EQ(doc["titles.0.tracks.1"], b);
  EXPECT_EQ(doc["titles.1.tracks.0"], c);

  // Chapters follow each other and fill their title; each lasts its track and less
  // than a second more (the still picture's lead).
  const double seconds[2][2] = {{2.0, 1.5}, {1.0, 0}};
  for (int t = 0; t < 2; ++t) {
    const std::string title = "titles." + std::to_string(t);
    // Sum of the durations so far, which is where the next chapter must start and, after the last
    // one, how long the title must be.
    double at = 0;
    for (int k = 0; k < (t == 0 ? 2 : 1); ++k) {
      const std::string ch = title + ".chapters." + std::to_string(k);
      EXPECT_EQ(doc[ch + ".chapter"], std::to_string(k + 1));
      EXPECT_NEAR(Num(doc, ch + ".start"), at, 0.0005) << ch;
      // For the first chapter, a 2.0 s track, the accepted range is from 1.95 up to but not
      // including 3.0 s; the second must then start exactly where that measured duration ends, not
      // at 2.0.
      const double d = Num(doc, ch + ".duration");
      EXPECT_GE(d, seconds[t][k] - 0.05) << ch;
      EXPECT_LT(d, seconds[t][k] + 1.0) << ch;
      at += d;
    }
    // Wider than the tolerance for a start because rounding adds up: two chapters and the title,
    // each rounded to a millisecond, can differ by 0.0015 s.
    EXPECT_NEAR(Num(doc, title + ".duration"), at, 0.002) << title;
  }

  // Sizes and files are those in the folder.
  EXPECT_EQ(doc["files#"], "8");
  double vobs = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string f = "files." + std::to_string(i);
    // file_size throws for a name that is not in the folder, so this also proves that each listed
    // file exists.
    const auto size = std::filesystem::file_size(out + "/" + doc[f + ".name"]);
    EXPECT_EQ(Num(doc, f + ".bytes"), static_cast<double>(size)) << doc[f + ".name"];
    if (doc[f + ".name"].ends_with(".VOB")) vobs += static_cast<double>(size);
  }
  EXPECT_EQ(doc["files.0.name"], "VIDEO_TS.BUP");
  EXPECT_EQ(doc["files.7.name"], "VTS_02_1.VOB");
  EXPECT_EQ(Num(doc, "titles.0.bytes"),
            static_cast<double>(std::filesystem::file_size(out + "/VTS_01_1.VOB")));
  // The total counts the VOB files only; IFO and BUP files are listed under files but left out of
  // this sum.
  EXPECT_EQ(Num(doc, "total_bytes"), vobs);

  EXPECT_EQ(doc["settings.play_mode"], "endless");
  EXPECT_EQ(doc["settings.region"], "all");
  // Autoplay, the template and the subtitle background were not given on the command line, so
  // these are the values a fresh program folder yields.
  EXPECT_EQ(doc["settings.autoplay"], "true");
  EXPECT_EQ(doc["settings.template"], "null");
  EXPECT_EQ(doc["settings.subtitle_background"], "15");
  // Uses count because indexing the map would insert the missing key and give an empty text.
  EXPECT_EQ(doc.count("iso#"), 0u);  // no image asked for
}

TEST_F(JsonDocuments, AuthorThatFailsStillGivesItsDocument) {
  const std::string a = Wave("a.wav", 48000, 1.0);
  // The bad line is the third one, counted from 1, and the message must name that number.
  testing::WriteText(work / "a.atr", "@START\n@TIME 1\n@BAD\n");
  std::string json, err;
  EXPECT_EQ(RunCommand(Cli() + " author --yes --json -o " + Quote(work / "disc") + " " + Quote(a),
                       &json, &err),
            1);
  auto doc = testing::ParseJson(json);
  // "failed" marks a run that had begun; a refusal before it begins gives "stopped", as the last
  // test shows.
  EXPECT_EQ(doc["outcome"], "failed") << json;
  EXPECT_NE(doc["message"].find("行番号＝3"), std::string::npos) << doc["message"];
  EXPECT_EQ(doc["titles#"], "0");
}

TEST_F(JsonDocuments, ProbeGivesCodeMessageFormatAndDuration) {
  const std::string good = Wave("good.wav", 44100, 1.5);
  const std::string mono = work / "mono.wav";
  testing::WriteBytes(mono, testing::MakeWave(48000, 1, 16, std::vector<int16_t>(4800)));
  const std::string text = work / "notes.txt";
  // At 56 bytes the text is longer than a plain 44-byte WAVE header, so it is refused for its
  // content and not for being too short.
  testing::WriteText(text, "not a wave file at all, but long enough to be read whole");
  std::string json, err;
  // One refused file is enough for exit code 1, although good.wav is accepted and all three are
  // reported.
  ASSERT_EQ(
      RunCommand(Cli() + " probe --json " + Quote(good) + " " + Quote(mono) + " " + Quote(text),
                 &json, &err),
      1);
  auto doc = testing::ParseJson(json);
  ASSERT_EQ(doc["files#"], "3") << json;
  EXPECT_EQ(doc["files.0.path"], good);
  EXPECT_EQ(doc["files.0.code"], "0");
  EXPECT_EQ(doc["files.0.accepted"], "true");
  EXPECT_EQ(doc["files.0.message"], "null");
  EXPECT_EQ(doc["files.0.format.rate"], "44100");
  // 1.5 s at 44100 Hz is 66150 frames, each of 4 bytes (two 16-bit channels): 264600 bytes.
  EXPECT_EQ(doc["files.0.format.data_bytes"], std::to_string(66150 * 4));
  EXPECT_EQ(doc["files.0.duration"], "1.500");

  EXPECT_EQ(doc["files.1.code"], "13");  // refused format: the header is still shown
  EXPECT_EQ(doc["files.1.format.channels"], "1");
  EXPECT_EQ(doc["files.1.duration"], "null");
  EXPECT_NE(doc["files.1.message"].find(mono), std::string::npos);

  EXPECT_EQ(doc["files.2.accepted"], "false");
  // Unlike the mono file, this one has no header to show, so the whole format is null.
  EXPECT_EQ(doc["files.2.format"], "null");
}

TEST_F(JsonDocuments, ExtractListsTheTracksWritten) {
  const std::string a = Wave("a.wav", 48000, 2.0), b = Wave("b.wav", 48000, 1.0);
  const std::string disc = work / "disc";
  std::string json, err;
  ASSERT_EQ(RunCommand(Cli() + " author --yes -o " + Quote(disc) + " " + Quote(a) + " " + Quote(b),
                       &json, &err),
            0)
      << err;
  const std::string out = work / "tracks";
  ASSERT_EQ(RunCommand(Cli() + " extract --yes --json -o " + Quote(out) + " " +
                           Quote(disc + "/VTS_01_1.VOB"),
                       &json, &err),
            0)
      << err;
  auto doc = testing::ParseJson(json);
  EXPECT_EQ(doc["code"], "0") << json;
  ASSERT_EQ(doc["tracks#"], "2") << json;
  const double seconds[] = {2.0, 1.0};
  for (int i = 0; i < 2; ++i) {
    const std::string t = "tracks." + std::to_string(i);
    // File names count from 1 while the document's indexes count from 0: tracks.0 is Track001.wav.
    EXPECT_EQ(doc[t + ".name"], "Track00" + std::to_string(i + 1) + ".wav");
    const auto bytes = std::filesystem::file_size(out + "/" + doc[t + ".name"]);
    EXPECT_EQ(Num(doc, t + ".bytes"), static_cast<double>(bytes));
    EXPECT_EQ(doc[t + ".rate"], "48000");
    // The whole cell comes back, the still picture's lead included.
    EXPECT_NEAR(Num(doc, t + ".duration"), static_cast<double>(bytes - 44) / 192000.0, 0.0005);
    // No margin below: the extracted track may be longer than its source but never shorter.
    EXPECT_GE(Num(doc, t + ".duration"), seconds[i]) << t;
  }
}

// A run that finds nothing to extract (24-bit LPCM without --any-lpcm) fails with the
// message it showed under the Information caption, not a null one.
TEST_F(JsonDocuments, AnExtractionWithNoAudioCarriesItsMessage) {
  const std::string a = Wave("a.wav", 48000, 1.0);
  const std::string disc = work / "hires";
  std::string json, err;
  // Makes a disc with 24-bit sound, which the extraction below does not take without --any-lpcm.
  ASSERT_EQ(RunCommand(Cli() + " author --yes --lpcm 24/48 -o " + Quote(disc) + " " + Quote(a),
                       &json, &err),
            0)
      << err;
  EXPECT_EQ(RunCommand(Cli() + " --lang en extract --yes --json -o " + Quote(work / "tracks") +
                           " " + Quote(disc + "/VTS_01_1.VOB"),
                       &json, &err),
            1);
  auto doc = testing::ParseJson(json);
  EXPECT_EQ(doc["outcome"], "failed") << json;
  EXPECT_NE(doc["message"].find("no audio that can be extracted"), std::string::npos) << json;
}

// Every refusal before a run begins still gives one document, "stopped", with the
// message in the run's language and, for a refused file, the reason the probe found.
TEST_F(JsonDocuments, EveryRefusalGivesAStoppedDocument) {
  const std::string good = Wave("good.wav", 48000, 0.5);
  const std::string mono = work / "mono.wav";
  testing::WriteBytes(mono, testing::MakeWave(48000, 1, 16, std::vector<int16_t>(4800)));
  std::filesystem::create_directories(work / "empty");
  const std::string out = Quote(work / "disc");
  struct Case {
    const char* command;
    std::string args;
    int exit;
    const char* message;  // part of it
    const char* reason;   // "null" for none
  };
  // The exit code depends on the command as well as the fault: a missing input gives 1 for author
  // but 2 for extract. Only the mono file has a reason, since it is the only input refused for its
  // format.
  const Case cases[] = {
      {"author", "-o " + out + " " + Quote(work / "missing.wav"), 1, "missing.wav", "null"},
      {"author", "-o " + out + " " + Quote(mono), 1, "mono.wav", "mono"},
      {"author", "-o " + out + " " + Quote(work / "empty"), 2, "empty", "null"},
      {"author", Quote(good), 2, "-o OUTDIR", "null"},
      {"author", "--no-such -o " + out + " " + Quote(good), 2, "--no-such", "null"},
      {"probe", "", 2, "WAVE", "null"},
      {"extract", "-o " + out + " " + Quote(work / "missing.vob"), 2, "missing.vob", "null"},
      {"extract", Quote(good), 2, "-o OUTDIR", "null"},
  };
  for (const Case& c : cases) {
    std::string json, err;
    EXPECT_EQ(RunCommand(Cli() + " --lang en " + c.command + " --json " + c.args, &json, &err),
              c.exit)
        << c.command << " " << c.args << err;
    auto doc = testing::ParseJson(json);
    ASSERT_FALSE(doc.empty()) << c.args << ": " << json;
    EXPECT_EQ(doc["command"], c.command) << c.args;
    EXPECT_EQ(doc["outcome"], "stopped") << c.args;
    EXPECT_NE(doc["message"].find(c.message), std::string::npos) << c.args << doc["message"];
    EXPECT_EQ(doc["reason"], c.reason) << c.args;
    // Wrapped in std::string because == on two char pointers would compare addresses. An
    // extraction that never began must still carry its track list, empty.
    if (std::string(c.command) == "extract") {
      EXPECT_EQ(doc["tracks#"], "0") << c.args;
    }
  }
  // Holds for all the author cases at once, as they share this output folder.
  EXPECT_FALSE(std::filesystem::exists(work / "disc"));

  // The probe's own document: each refused file's reason and its message in English.
  std::string json;
  EXPECT_EQ(RunCommand(Cli() + " --lang en probe --json " + Quote(mono) + " " + Quote(good), &json),
            1);
  auto doc = testing::ParseJson(json);
  // For probe, a refused file is a result and not a stop: the outcome is "done" while the exit
  // code is 1. Only the call with no file at all, in the table above, is "stopped".
  EXPECT_EQ(doc["outcome"], "done") << json;
  EXPECT_EQ(doc["files.0.reason"], "mono");
  EXPECT_NE(doc["files.0.message"].find("cannot be used"), std::string::npos)
      << doc["files.0.message"];
  EXPECT_EQ(doc["files.1.reason"], "null");
}

}  // namespace
}  // namespace brisalto
