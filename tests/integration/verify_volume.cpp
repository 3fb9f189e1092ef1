// `brisalto verify`: every volume of three titles authored in each play mode, with and
// without autoplay, gapless or not, passes (its tracks compared with its chapters, the
// ISO image of one as well), and each kind of damage to a good volume is found and named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "support/test_support.h"
#include "text/sjis.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

using Bytes = std::vector<uint8_t>;

// Three titles: a 48 kHz track with captions; two 44.1 kHz tracks (one rate, as a gapless
// title takes them); a 48 kHz track. Noise in every track, so that one changed sample shows.
struct Tracks {
  TempDir dir;
  std::string inputs;  // as author and verify take them

  // Leaves `inputs` as " a.wav -t b.wav c.wav -t d.wav" with each path quoted: three titles of
  // one, two and one chapters, four chapters in all. The leading space lets a command line take it
  // without a separator.
  Tracks() {
    const auto add = [&](const std::string& name, uint32_t rate, double seconds, double freq,
                         bool opens_title) {
      std::vector<int16_t> s = testing::StereoSine(rate, freq, seconds, 0.3);
      // Seeded with the track's frequency, so each track gets its own noise, the same on every
      // run.
      uint32_t noise = static_cast<uint32_t>(freq);
      for (int16_t& v : s) {
        // Unsigned arithmetic wraps modulo 2^32, which this generator relies on.
        noise = noise * 1664525u + 1013904223u;
        // The top ten bits give 0 to 1023, so the noise added lies between -512 and 511.
        v = static_cast<int16_t>(v + static_cast<int>(noise >> 22) - 512);
      }
      testing::WriteBytes(dir / name, testing::MakeWave(rate, 2, 16, s));
      inputs += (opens_title ? " -t " : " ") + Quote(dir / name);
    };
    // The first track belongs to the first title without a `-t`, hence false here although it
    // begins one.
    add("a.wav", 48000, 1.3, 440, false);
    bool ok = false;
    // The captions lie beside a.wav under the same base name, in the Japanese code page rather
    // than UTF-8; no path to them is passed to the command.
    testing::WriteText(dir / "a.atr",
                       text::Utf8ToCp932("@START\r\n@TIME 0.3\r\n字幕\r\n@TIME 1.0\r\n", &ok));
    add("b.wav", 44100, 1.1, 330, true);
    add("c.wav", 44100, 0.9, 550, false);
    add("d.wav", 48000, 1.0, 660, true);
  }
};

// What one run of the program left behind. `json` is flat: "titles#" holds the length of the list
// and "titles.0.follows" a member of its first element. `status` stays -1 until a command has run.
struct Outcome {
  int status = -1;
  std::string out, err;
  std::map<std::string, std::string> json;
};

// The tracks are made once for the suite and shared, so a test must not change them. `home_` and
// `work_` belong to the fixture object, which gtest creates anew for each test, so settings and
// volumes do not pass from one test to the next.
class VerifyVolume : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tracks_ = new Tracks; }
  static void TearDownTestSuite() {
    delete tracks_;
    tracks_ = nullptr;
  }

  // Variables set in front of the command give the program a home of the test's own and English
  // messages, which the text searches below depend on.
  std::string Cli() const {
    return "BRISALTO_HOME=" + Quote(home_.path()) + " BRISALTO_LANG=en " + Quote(BRISALTO_CLI);
  }
  Outcome Author(const std::string& folder, const std::string& options) {
    Outcome r;
    r.status = RunCommand(
        Cli() + " author --yes --subtitles -o " + Quote(folder) + " " + options + tracks_->inputs,
        &r.out, &r.err);
    return r;
  }
  // verify of `volume` with `options` and the tracks, its JSON document parsed.
  Outcome Verify(const std::string& volume, const std::string& options) {
    Outcome r;
    r.status =
        RunCommand(Cli() + " verify --json " + options + " " + Quote(volume) + tracks_->inputs,
                   &r.out, &r.err);
    // Parsed whatever the exit status, since a damaged volume ends with status 1 and its faults
    // are read from here.
    r.json = testing::ParseJson(r.out);
    return r;
  }

  static Tracks* tracks_;
  TempDir home_, work_;
};

Tracks* VerifyVolume::tracks_ = nullptr;

// The faults a document names, anywhere in it.
std::vector<std::string> Faults(const Outcome& r) {
  std::vector<std::string> out;
  // ".fault" has six characters, so a key must have something before it to count. The values come
  // in the order of the sorted keys, not of the document.
  for (const auto& [key, value] : r.json)
    if (key.size() > 6 && key.ends_with(".fault")) out.push_back(value);
  return out;
}

TEST_F(VerifyVolume, EveryPlayModeWithAndWithoutAutoplayPassesWithWhatFollowsEachTitle) {
  struct Case {
    const char* options;
    std::vector<std::string> follows;  // after titles 1, 2, 3
    const char* first_play;
  } cases[] = {
      {"--play-mode next", {"2", "3", "stop"}, "1"},
      {"--play-mode endless", {"2", "3", "1"}, "1"},
      {"--play-mode stop", {"stop", "stop", "stop"}, "1"},
      {"--play-mode repeat", {"1", "2", "3"}, "1"},
      {"--play-mode next --no-autoplay", {"2", "3", "stop"}, "none"},
      {"--play-mode endless --no-autoplay --gapless", {"2", "3", "1"}, "none"},
      {"--play-mode stop --gapless", {"stop", "stop", "stop"}, "1"},
      {"--play-mode next --no-menu-key-next --resampler 1", {"2", "3", "stop"}, "1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string folder = work_ / ("v" + std::to_string(++n));
    const Outcome made = Author(folder, c.options);
    ASSERT_EQ(made.status, 0) << made.err;
    // Verify gets the options the volume was authored with, as it judges what follows a title by
    // the play mode it is told. `r` is not const because operator[] inserts an empty string for a
    // missing key, which then fails the comparison.
    Outcome r = Verify(folder, c.options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.json["ok"], "true");
    EXPECT_EQ(r.json["sources_compared"], "true");
    EXPECT_EQ(r.json["first_play"], c.first_play);
    EXPECT_EQ(r.json["player_open"], "1");
    ASSERT_EQ(r.json["titles#"], "3");
    // The document counts titles from 0, the failure message from 1.
    for (int t = 0; t < 3; ++t)
      EXPECT_EQ(r.json["titles." + std::to_string(t) + ".follows"],
                c.follows[static_cast<size_t>(t)])
          << "title " << t + 1;
    EXPECT_TRUE(Faults(r).empty());
  }
}

TEST_F(VerifyVolume, AHiResVolumePassesWithoutItsAudioComparedWithTheSources) {
  for (const char* lpcm : {"--lpcm 24/48", "--lpcm 24/96"}) {
    SCOPED_TRACE(lpcm);
    // Skips "--lpcm 24/" and takes two characters, giving "hires48" and "hires96": the slash must
    // not get into the folder name.
    const std::string folder = work_ / ("hires" + std::string(lpcm + 10, 2));
    const Outcome made = Author(folder, lpcm + std::string(" --verify"));
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("the audio was not compared with sources"), std::string::npos)
        << made.out;
    EXPECT_NE(made.out.find("everything holds"), std::string::npos) << made.out;
    Outcome r = Verify(folder, lpcm);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.json["ok"], "true");
    EXPECT_EQ(r.json["sources_compared"], "false");
    EXPECT_TRUE(Faults(r).empty());
  }
}

TEST_F(VerifyVolume, AuthorVerifyChecksTheVolumeItBuiltAndTheIsoImageIsCheckedLikeTheFolder) {
  const std::string folder = work_ / "built";
  const Outcome made = Author(folder, "--verify");
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("every chapter's audio compared with its source"), std::string::npos)
      << made.out;
  EXPECT_NE(made.out.find("everything holds"), std::string::npos) << made.out;

  // The checks of the folder have already run by now; the skip drops just the part about the
  // image.
  if (RunCommand("command -v genisoimage >/dev/null") != 0) GTEST_SKIP() << "no genisoimage";
  const std::string iso = work_ / "built.iso";
  ASSERT_EQ(RunCommand(Cli() + " iso -o " + Quote(iso) + " " + Quote(folder)), 0);
  // No options, as the volume was authored without a play mode either; the tracks are still
  // passed, so the image's audio is compared too.
  Outcome r = Verify(iso, "");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.json["titles#"], "3");
}

// The first LPCM pack of a VOB, past its first `skip` ones.
size_t LpcmPack(const Bytes& vob, int skip) {
  // Steps from pack to pack of 2048 bytes; an incomplete one at the end is not looked at.
  for (size_t at = 0; at + 2048 <= vob.size(); at += 2048) {
    const uint8_t* p = vob.data() + at;
    // After the 14-byte pack header comes a private stream 1 packet; byte 22 is the length of its
    // optional header, so the substream number stands at 23 plus that, 0xA0 being the first LPCM
    // stream. `skip` counts down on matching packs alone: 20 returns the 21st.
    if (GetBe32(p, 14) == 0x000001BD && p[23 + p[22]] == 0xA0 && skip-- == 0) return at;
  }
  // Also the result when fewer than `skip` + 1 packs match.
  return 0;
}

// The counterpart of LpcmPack for NAV packs, told by the system header that follows their pack
// header. A `skip` of 1 gives the second one, and 0 is returned when there are too few.
size_t NavPack(const Bytes& vob, int skip) {
  for (size_t at = 0; at + 2048 <= vob.size(); at += 2048)
    if (GetBe32(vob.data(), at + 14) == 0x000001BB && skip-- == 0) return at;
  return 0;
}

// The byte offset of title set 1's PGC in its IFO.
size_t Pgc(const Bytes& ifo) { return GetBe32(ifo.data(), 0xCC) * 2048 + 16; }

TEST_F(VerifyVolume, EachDamageToAGoodVolumeIsFoundAndNamed) {
  const std::string good = work_ / "good";
  ASSERT_EQ(Author(good, "--play-mode stop").status, 0);
  // The undamaged volume has to pass first, otherwise a fault found later could not be put down to
  // the damage.
  ASSERT_EQ(Verify(good, "--play-mode stop").status, 0);

  // Both information files of title set 1 changed alike.
  const auto both = [](const std::string& folder, const std::function<void(Bytes&)>& change) {
    // Changing the IFO alone would make it differ from its BUP, a fault of its own beside the one
    // a case is after.
    for (const char* name : {"/VTS_01_0.IFO", "/VTS_01_0.BUP"}) {
      Bytes b = testing::ReadBytes(folder + name);
      change(b);
      testing::WriteBytes(folder + name, b);
    }
  };
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    const char* fault;
  } cases[] = {
      {"a NAV pack names a wrong own sector",
       [](const std::string& f) {
         Bytes vob = testing::ReadBytes(f + "/VTS_01_1.VOB");
         const size_t at = NavPack(vob, 1);
         // The DSI packet starts at 0x400; its 6-byte header, the substream byte and a 4-byte
         // clock value put its own sector number at 0x40B.
         PutBe32(vob.data(), at + 0x40B, GetBe32(vob.data(), at + 0x40B) + 1);
         testing::WriteBytes(f + "/VTS_01_1.VOB", vob);
       },
       "nav-own-sector"},
      {"a cell ends past its VOB",
       [&](const std::string& f) {
         // Sectors count from 0, so a VOB of 1000 sectors ends at 999; the cell is made to end at
         // 1008.
         const auto vob_sectors =
             static_cast<uint32_t>(std::filesystem::file_size(f + "/VTS_01_1.VOB") / 2048);
         both(f, [&](Bytes& b) {
           // Pgc follows the sector pointer at 0xCC to the PGC table and passes its 8-byte header
           // and one 8-byte entry. The 16-bit value at 0xE8 leads, relative to the PGC, to the
           // cell playback table, where byte 20 of an entry begins the cell's last sector.
           const size_t pgc = Pgc(b);
           const size_t cell = pgc + GetBe16(b.data(), pgc + 0xE8);
           PutBe32(b.data(), cell + 20, vob_sectors + 8);
         });
       },
       "cell-outside-vobs"},
      {"a BUP differs from its IFO",
       [](const std::string& f) {
         Bytes b = testing::ReadBytes(f + "/VTS_02_0.BUP");
         b[0x3F0] ^= 0x01;  // a reserved byte of VTSI_MAT
         testing::WriteBytes(f + "/VTS_02_0.BUP", b);
       },
       "bup-differs"},
      {"an LPCM byte flipped",
       [](const std::string& f) {
         Bytes vob = testing::ReadBytes(f + "/VTS_02_1.VOB");
         const size_t at = LpcmPack(vob, 20);
         // Byte 100 lies well behind the packet headers, so the flipped bit falls into the audio
         // and leaves the structure intact.
         vob[at + 100] ^= 0x10;
         testing::WriteBytes(f + "/VTS_02_1.VOB", vob);
       },
       "audio-differs"},
      {"a post command loops a stop-mode title",
       [&](const std::string& f) {
         both(f, [](Bytes& b) {
           // The command table follows the PGC's fixed part of 0xEC bytes and has an 8-byte header
           // of its own; commands take 8 bytes each.
           const size_t post = Pgc(b) + 0xEC + 8 + 3 * 8;  // after the three pre-commands
           const uint8_t jump_ptt_1[8] = {0x30, 0x05, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
           // Overwrites a command in place, so no length or offset in the file changes.
           std::copy(std::begin(jump_ptt_1), std::end(jump_ptt_1),
                     b.begin() + static_cast<long>(post));
         });
       },
       "follower"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = work_ / ("damaged" + std::to_string(++n));
    // A fresh copy for each case keeps the damages from adding up.
    std::filesystem::copy(good, copy, std::filesystem::copy_options::recursive);
    c.damage(copy);
    Outcome r = Verify(copy, "--play-mode stop");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.json["ok"], "false");
    const std::vector<std::string> faults = Faults(r);
    // One damage may raise several faults, so the expected one just has to be among them.
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end()) << r.out;
  }
}

TEST_F(VerifyVolume, ReadableReportAndUsage) {
  const std::string folder = work_ / "plain";
  ASSERT_EQ(Author(folder, "--play-mode next").status, 0);
  std::string out, err;
  // Without the tracks: the volume alone, one line per title.
  EXPECT_EQ(RunCommand(Cli() + " verify --play-mode next " + Quote(folder), &out, &err), 0) << out;
  EXPECT_NE(out.find("  title  1: 1 chapter(s), 00:00:01, then title 2: OK"), std::string::npos)
      << out;
  EXPECT_NE(out.find("  title  3: 1 chapter(s), 00:00:01, then stop: OK"), std::string::npos)
      << out;
  EXPECT_NE(out.find("the audio was not compared with sources"), std::string::npos) << out;
  // The stored play mode is not the one the volume was built with: its last title is
  // said to stop where endless play was promised.
  EXPECT_EQ(RunCommand(Cli() + " verify --play-mode endless " + Quote(folder), &out, &err), 1);
  EXPECT_NE(out.find("after the title: stop (the play mode promises title 1)"), std::string::npos)
      << out;
  // Tracks in another order than the volume's.
  EXPECT_EQ(RunCommand(Cli() + " verify --play-mode next " + Quote(folder) + " " +
                           Quote(tracks_->dir / "d.wav") + " -t " + Quote(tracks_->dir / "a.wav"),
                       &out, &err),
            1);
  // The volume holds a, b, c and d, while the command names d and a: the differing counts are what
  // gets reported.
  EXPECT_NE(out.find("the volume's chapters (4) do not match the tracks given (2)"),
            std::string::npos)
      << out;
  // A missing argument is a usage error with status 2; a volume that does not exist ends with 1,
  // like one that fails the check.
  EXPECT_EQ(RunCommand(Cli() + " verify", &out, &err), 2);
  EXPECT_EQ(RunCommand(Cli() + " verify " + Quote(work_ / "none"), &out, &err), 1);
}

}  // namespace
}  // namespace brisalto
