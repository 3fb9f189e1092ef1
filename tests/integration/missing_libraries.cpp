// The command line on a system without libsndfile, libsoxr, the font libraries, libdvdnav
// or FFmpeg's libraries: each feature that needs one fails cleanly (or, for captions, draws no
// text) and the rest of the program works. The libraries are hidden from dlopen by a preloaded
// shim.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "text/sjis.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

struct Outcome {
  int status;
  std::string err;
  std::string out;  // the output folder
};

class MissingLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<int16_t> stereo = testing::StereoSine(44100, 440, 1.0, 0.3);
    testing::WriteBytes(dir / "d44.wav", testing::MakeWave(44100, 2, 16, stereo));
    std::vector<int16_t> mono(48000);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<int16_t>((i % 96) * 200);
    testing::WriteBytes(dir / "mono.wav", testing::MakeWave(48000, 1, 16, mono));
    testing::WriteBytes(dir / "sub48.wav",
                        testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 330, 1.5, 0.3)));
    bool ok = false;
    testing::WriteText(dir / "sub48.atr",
                       text::Utf8ToCp932("captions\r\n@START\r\n@TIME 0.2\r\n"
                                         "@COLOR 1\r\n字幕の試験\r\n@TIME 1.0\r\n"
                                         "@END\r\n",
                                         &ok));
    ASSERT_TRUE(ok);
    ASSERT_EQ(RunCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=red:s=64x64 "
                         "-frames:v 1 " +
                         Quote(dir / "cover.png")),
              0);
  }

  // `brisalto author` of `args` into a fresh output folder, with `hidden` not loadable.
  Outcome Author(const std::string& hidden, const std::string& args) {
    const std::string out = dir / ("out" + std::to_string(++runs));
    Outcome r{0, "", out};
    r.status = RunCommand("BRISALTO_HOME=" + Quote(home.path()) +
                              " BRISALTO_LANG=en LD_PRELOAD=" + Quote(BRISALTO_HIDE_SHIM) +
                              " BRISALTO_HIDE_LIBRARIES=" + Quote(hidden) + " " +
                              Quote(BRISALTO_CLI) + " author --yes -o " + Quote(out) + " " + args,
                          nullptr, &r.err);
    return r;
  }

  TempDir dir, home;
  int runs = 0;
};

TEST_F(MissingLibraries, EachFeatureFailsCleanlyWithoutItsLibrary) {
  struct Case {
    const char* name;
    std::string hidden;
    std::string args;
    int status;        // with the library hidden; with it there, every case is done (0)
    const char* says;  // in the messages on stderr
  } cases[] = {
      {"import", "libsndfile.so.1", "--import " + Quote(dir / "mono.wav"), 1,
       "reason: mono; libsndfile cannot be loaded"},
      {"hq resampler", "libsoxr.so.0", "--resampler hq " + Quote(dir / "d44.wav"), 1,
       "Not PCM, 44.1 kHz, stereo (during sample-rate conversion)."},
      // As with no usable font: the pages carry no text, and the volume is made.
      {"captions", "libfontconfig.so.1:libfreetype.so.6", "--subtitles " + Quote(dir / "sub48.wav"),
       0, ""},
      // The volume is made; only its check cannot be run.
      // A picture asked for by name cannot be left out: the build is refused before any VOB.
      {"picture", "libavcodec.so.59:libavformat.so.59:libswscale.so.6",
       "--picture " + Quote(dir / "cover.png") + " " + Quote(dir / "d44.wav"), 1,
       "libavcodec, libavformat, libswscale"},
      {"verify", "libdvdnav.so.4", "--verify " + Quote(dir / "d44.wav"), 1,
       "libdvdnav.so.4 cannot be loaded: verify needs libdvdread and libdvdnav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome hidden = Author(c.hidden, c.args);
    EXPECT_EQ(hidden.status, c.status) << hidden.err;
    EXPECT_NE(hidden.err.find(c.says), std::string::npos) << hidden.err;
    const Outcome present = Author("", c.args);
    EXPECT_EQ(present.status, 0) << present.err;
    if (c.status == 0) {  // the text the fonts draw is all that differs
      EXPECT_NE(testing::ReadBytes(hidden.out + "/VTS_01_1.VOB"),
                testing::ReadBytes(present.out + "/VTS_01_1.VOB"));
    }
  }
}

// Without TagLib, probe says the tags were not read, and the build is made as before.
TEST_F(MissingLibraries, WithoutTagLibProbeSaysTheTagsAreNotRead) {
  const auto probe = [&](const std::string& hidden) {
    std::string out;
    EXPECT_EQ(RunCommand("BRISALTO_HOME=" + Quote(home.path()) +
                             " BRISALTO_LANG=en LD_PRELOAD=" + Quote(BRISALTO_HIDE_SHIM) +
                             " BRISALTO_HIDE_LIBRARIES=" + Quote(hidden) + " " +
                             Quote(BRISALTO_CLI) + " probe " + Quote(dir / "d44.wav"),
                         &out),
              0);
    return out;
  };
  const std::string note = "tags      not read (libtag_c.so.0 cannot be loaded";
  EXPECT_NE(probe("libtag_c.so.0").find(note), std::string::npos);
  EXPECT_EQ(probe("").find(note), std::string::npos);
  EXPECT_EQ(Author("libtag_c.so.0", Quote(dir / "d44.wav")).status, 0);
}

// Without HarfBuzz (and FriBidi) the program starts and builds caption discs: a Shift-JIS
// caption file gives the very bytes it gives with them (its pages never need shaping), and
// an Arabic lyrics file is drawn letter by letter on the plain path instead of shaped.
TEST_F(MissingLibraries, WithoutTheShapingLibrariesCaptionDiscsAreStillMade) {
  testing::WriteBytes(dir / "arabic.wav",
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 330, 1.5, 0.3)));
  testing::WriteText(dir / "arabic.lrc", "[00:00.20]مرحبا بالعالم\n");
  const std::string hidden = "libharfbuzz.so.0:libfribidi.so.0";
  for (const char* track : {"sub48.wav", "arabic.wav"}) {
    SCOPED_TRACE(track);
    const Outcome without = Author(hidden, "--subtitles " + Quote(dir / track));
    const Outcome with = Author("", "--subtitles " + Quote(dir / track));
    ASSERT_EQ(without.status, 0) << without.err;
    ASSERT_EQ(with.status, 0) << with.err;
    const bool same = testing::ReadBytes(without.out + "/VTS_01_1.VOB") ==
                      testing::ReadBytes(with.out + "/VTS_01_1.VOB");
    EXPECT_EQ(same, std::string(track) == "sub48.wav");
  }
}

}  // namespace
}  // namespace brisalto
