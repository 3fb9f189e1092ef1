// The ISO image of `author --iso` and `brisalto iso`, opened by libdvdread as a file.
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

// What libdvdread finds on a disc: per title its chapters, and per chapter (one cell
// each here) the playback time in frames of 30; the bytes of every title's first VOB.
struct Disc {
  // Indexed by title, as are the two vectors below; ReadDisc appends to all three, so it needs a
  // fresh Disc.
  std::vector<int> chapters;
  std::vector<std::vector<int>> cell_frames;
  std::vector<std::vector<uint8_t>> vobs;
  // Stays empty when the source yields no UDF volume information.
  std::string volume_id;
};

// The time fields are BCD, and the top two bits of frame_u hold the frame rate, so they are masked
// off. For 0:01:02 with frame_u 0xC5, the result is 62 * 30 + 5 = 1865.
int Frames(const dvd_time_t& t) {
  auto bcd = [](uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); };
  return ((bcd(t.hour) * 60 + bcd(t.minute)) * 60 + bcd(t.second)) * 30 + bcd(t.frame_u & 0x3F);
}

// Takes a folder or an image, which lets the tests compare the two through the same code. False
// means that some part could not be opened or read in full; disc may then be partly filled.
bool ReadDisc(const std::string& path, Disc& disc) {
  dvd_reader_t* dvd = DVDOpen(path.c_str());
  if (!dvd) return false;
  bool ok = false;
  if (ifo_handle_t* vmg = ifoOpen(dvd, 0)) {
    ok = vmg->tt_srpt != nullptr;
    // The title table is read only while ok holds, since ok starts as "the table exists". A
    // failure in one title also ends the loop here.
    for (int t = 0; ok && t < (ok ? vmg->tt_srpt->nr_of_srpts : 0); ++t) {
      const title_info_t& ti = vmg->tt_srpt->title[t];
      disc.chapters.push_back(ti.nr_of_ptts);
      ifo_handle_t* vts = ifoOpen(dvd, ti.title_set_nr);
      // Leaves by break, not return, so that vmg and dvd are still closed below.
      if (!vts) {
        ok = false;
        break;
      }
      // Only the first program chain is looked at, which is enough for titles whose cells all
      // belong to one chain.
      const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
      std::vector<int> frames;
      for (int c = 0; c < pgc->nr_of_cells; ++c)
        frames.push_back(Frames(pgc->cell_playback[c].playback_time));
      disc.cell_frames.push_back(frames);
      ifoClose(vts);
      // This domain presents the title VOBs of the set as one run of blocks, without the menu VOB.
      dvd_file_t* f = DVDOpenFile(dvd, ti.title_set_nr, DVD_READ_TITLE_VOBS);
      ok = f != nullptr;
      if (f) {
        // DVDFileSize counts 2048-byte blocks, not bytes, so a result of 500 makes a buffer of
        // 1024000 bytes.
        std::vector<uint8_t> bytes(static_cast<size_t>(DVDFileSize(f)) * 2048);
        // DVDReadBlocks returns the number of blocks read, so a short read counts as failure too.
        ok = DVDReadBlocks(f, 0, bytes.size() / 2048, bytes.data()) ==
             static_cast<ssize_t>(bytes.size() / 2048);
        disc.vobs.push_back(std::move(bytes));
        DVDCloseFile(f);
      }
    }
    ifoClose(vmg);
  }
  // Room for an identifier of 32 characters and its terminating zero.
  char id[33] = {};
  // A failure here leaves ok alone: the identifier is checked by the tests that care about it.
  if (DVDUDFVolumeInfo(dvd, id, sizeof id, nullptr, 0) == 0) disc.volume_id = id;
  DVDClose(dvd);
  return ok;
}

class IsoImage : public ::testing::Test {
 protected:
  // Builds the start of a shell command, variable assignments first. The text of env is joined on
  // directly, so it must end with a space; tests use it to set TMPDIR or PATH for a single run.
  std::string Cli(const std::string& env = "") const {
    // The command line's English texts are the ones pinned here.
    return env + "BRISALTO_LANG=en BRISALTO_HOME=" + Quote(home.path()) + " " BRISALTO_CLI;
  }
  // Writes t0.wav, t1.wav and t2.wav into work and returns them as arguments with a leading space.
  // The " -t " before the third starts a new title, hence chapters {2, 1}. Files from an earlier
  // call are written again under the same names.
  std::string Tracks() {
    std::string args;
    // Each track has its own length and, below, its own pitch, so tracks in the wrong order change
    // both cell times and VOB bytes.
    const double seconds[] = {1.5, 1.0, 2.0};
    for (int i = 0; i < 3; ++i) {
      std::string name = std::to_string(i);
      // The index 0 becomes "t0" here and "t0.wav" in the next statement; RefusalsLeaveNoImage
      // refers to that name directly.
      name.insert(0, 1, 't');
      const std::string path = work / (name += ".wav");
      testing::WriteBytes(
          path, testing::MakeWave(48000, 2, 16,
                                  testing::StereoSine(48000, 300 + 100 * i, seconds[i], 0.3)));
      // Piecewise: GCC 12 at -O3 reports a false overlap for "literal" + string.
      args += i == 2 ? " -t " : " ";
      args += Quote(path);
    }
    return args;
  }
  TempDir home, work;
};

// An output folder not named VIDEO_TS; the image holds the same titles, chapters, cell
// times and VOB bytes, and the chapter times of the JSON document are those of the disc.
TEST_F(IsoImage, AuthorWritesAnImageLibdvdreadReadsLikeTheFolder) {
  const std::string folder = work / "album", iso = work / "album.iso";
  TempDir tmp;  // where the staging folder goes, and is gone from afterwards
  std::string json, err;
  // TMPDIR points at an empty folder of the test's own, so the is_empty check at the end covers
  // only this run.
  ASSERT_EQ(RunCommand(Cli("TMPDIR=" + Quote(tmp.path()) + " ") + " author --yes --json --iso " +
                           Quote(iso) + " --volume-id MY_ALBUM -o " + Quote(folder) + Tracks(),
                       &json, &err),
            0)
      << err;
  Disc from_folder, from_image;
  ASSERT_TRUE(ReadDisc(folder, from_folder));
  ASSERT_TRUE(ReadDisc(iso, from_image)) << "libdvdread cannot open " << iso;
  EXPECT_EQ(from_folder.chapters, (std::vector<int>{2, 1}));
  EXPECT_EQ(from_image.chapters, from_folder.chapters);
  EXPECT_EQ(from_image.cell_frames, from_folder.cell_frames);
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would try to print the VOB contents on a
  // mismatch.
  EXPECT_TRUE(from_image.vobs == from_folder.vobs);
  EXPECT_EQ(from_image.volume_id, "MY_ALBUM");

  // The parsed document is looked up by dotted paths such as "titles.0.chapters.1.duration", and
  // its values are compared as strings.
  auto doc = testing::ParseJson(json);
  EXPECT_EQ(doc["iso.path"], iso);
  EXPECT_EQ(doc["iso.written"], "true");
  EXPECT_EQ(doc["iso.bytes"], std::to_string(std::filesystem::file_size(iso)));
  for (int t = 0; t < 2; ++t) {
    for (int c = 0; c < from_folder.chapters[static_cast<size_t>(t)]; ++c) {
      const std::string key =
          "titles." + std::to_string(t) + ".chapters." + std::to_string(c) + ".duration";
      // The JSON holds seconds while the disc holds whole frames: 1.5 s is 45 frames, and a
      // rounding difference of up to one frame is accepted.
      EXPECT_NEAR(std::atof(doc[key].c_str()) * 30,
                  from_folder.cell_frames[static_cast<size_t>(t)][static_cast<size_t>(c)], 1.0)
          << key;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  // Nothing is left beside the image.
  for (const auto& e : std::filesystem::directory_iterator(work.path()))
    EXPECT_FALSE(e.path().string().ends_with(".part")) << e.path();
}

TEST_F(IsoImage, IsoCommandTakesAVideoTsFolderOrItsParent) {
  const std::string parent = work / "vol";
  std::string out, err;
  ASSERT_EQ(
      RunCommand(Cli() + " author --yes -o " + Quote(parent + "/VIDEO_TS") + Tracks(), &out, &err),
      0)
      << err;
  Disc folder;
  ASSERT_TRUE(ReadDisc(parent + "/VIDEO_TS", folder));
  // Only the volume's files enter the image.
  testing::WriteText(parent + "/VIDEO_TS/notes.txt", "not part of the disc");
  for (const std::string& dir : {parent, parent + "/VIDEO_TS/"}) {
    SCOPED_TRACE(dir);
    const std::string iso = work / "vol.iso";
    // The second round replaces the first round's image: --yes answers its question.
    ASSERT_EQ(RunCommand(Cli() + " iso --yes -o " + Quote(iso) + " " + Quote(dir), &out, &err), 0)
        << err;
    EXPECT_NE(out.find("ISO image"), std::string::npos) << out;
    Disc image;
    ASSERT_TRUE(ReadDisc(iso, image));
    EXPECT_EQ(image.chapters, folder.chapters);
    EXPECT_TRUE(image.vobs == folder.vobs);
    EXPECT_EQ(image.volume_id, "BRISALTO");
    ASSERT_EQ(RunCommand("isoinfo -f -i " + Quote(iso), &out, &err), 0) << err;
    EXPECT_EQ(out,
              "/AUDIO_TS\n/VIDEO_TS\n/VIDEO_TS/VIDEO_TS.BUP;1\n/VIDEO_TS/VIDEO_TS.IFO;1\n"
              "/VIDEO_TS/VTS_01_0.BUP;1\n/VIDEO_TS/VTS_01_0.IFO;1\n/VIDEO_TS/VTS_01_1.VOB;1\n"
              "/VIDEO_TS/VTS_02_0.BUP;1\n/VIDEO_TS/VTS_02_0.IFO;1\n/VIDEO_TS/VTS_02_1.VOB;1\n");
  }
}

// The image never takes the place of a file of the volume (by its path, through a hard
// link, inside the volume's folder), from `iso` or `author --iso`: refused, the volume
// stays whole for libdvdread. An existing file is replaced only after the question.
TEST_F(IsoImage, NeverOverTheVolumeNorAnExistingFileUnasked) {
  const std::string vol = work / "vol";
  std::string out, err;
  ASSERT_EQ(RunCommand(Cli() + " author --yes -o " + Quote(vol) + Tracks(), &out, &err), 0) << err;
  Disc before;
  ASSERT_TRUE(ReadDisc(vol, before));
  const std::vector<uint8_t> ifo = testing::ReadBytes(vol + "/VIDEO_TS.IFO");
  ASSERT_EQ(::link((vol + "/VTS_01_1.VOB").c_str(), (work / "hard.iso").c_str()), 0);
  const struct {
    const char* what;
    std::string command;
  } refused[] = {
      {"the title's VOB",
       Cli() + " iso --yes -o " + Quote(vol + "/VTS_01_1.VOB") + " " + Quote(vol)},
      {"the video manager",
       Cli() + " iso --yes -o " + Quote(vol + "/VIDEO_TS.IFO") + " " + Quote(vol)},
      {"a new file in the volume's folder",
       Cli() + " iso --yes -o " + Quote(vol + "/disc.iso") + " " + Quote(vol)},
      {"a hard link to a VOB",
       Cli() + " iso --yes -o " + Quote(work / "hard.iso") + " " + Quote(vol)},
      {"author into its own VOB", Cli() + " author --yes -o " + Quote(vol) + " --iso " +
                                      Quote(vol + "/VTS_01_1.VOB") + " " + Quote(work / "t0.wav")},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunCommand(c.command, &out, &err), 1);
    EXPECT_NE(err.find("is a file of the volume or lies in its folder"), std::string::npos) << err;
    Disc after;
    ASSERT_TRUE(ReadDisc(vol, after));
    EXPECT_EQ(after.chapters, before.chapters);
    EXPECT_TRUE(after.vobs == before.vobs);
    EXPECT_EQ(testing::ReadBytes(vol + "/VIDEO_TS.IFO"), ifo);
    EXPECT_FALSE(std::filesystem::exists(vol + "/disc.iso"));
  }

  // An existing file, read-only: without a terminal the question is answered No.
  const std::string old = work / "old.iso";
  testing::WriteText(old, "keep");
  ASSERT_EQ(::chmod(old.c_str(), 0444), 0);
  EXPECT_EQ(RunCommand(Cli() + " iso -o " + Quote(old) + " " + Quote(vol), &out, &err), 1);
  EXPECT_NE(err.find("exists already. Replace it with the ISO image?"), std::string::npos) << err;
  EXPECT_NE(err.find("was not replaced"), std::string::npos) << err;
  EXPECT_EQ(testing::ReadBytes(old).size(), 4u);
  ASSERT_EQ(RunCommand(Cli() + " iso --yes -o " + Quote(old) + " " + Quote(vol), &out, &err), 0)
      << err;
  Disc image;
  ASSERT_TRUE(ReadDisc(old, image));
  EXPECT_TRUE(image.vobs == before.vobs);
}

TEST_F(IsoImage, RefusalsLeaveNoImage) {
  const std::string vol = work / "vol";
  std::string out, err;
  // Tracks() also leaves t0.wav in work, which the last case takes as its input.
  ASSERT_EQ(RunCommand(Cli() + " author --yes -o " + Quote(vol) + Tracks(), &out, &err), 0) << err;
  const std::string victim = work / "victim";
  testing::WriteText(victim, "keep");
  // Following this link when writing would overwrite victim, whose content is checked after the
  // loop.
  ASSERT_EQ(::symlink(victim.c_str(), (work / "link.iso").c_str()), 0);
  struct Case {
    const char* name;
    std::string command;
    // In these cases 2 stands for a rejected option value and 1 for a command that was understood
    // but could not be carried out.
    int exit;
    const char* message;
    std::string image;  // must not exist afterwards ("" = none to check)
  } cases[] = {
      {"image through a link", Cli() + " iso -o " + Quote(work / "link.iso") + " " + Quote(vol), 1,
       "symbolic link", ""},
      {"genisoimage missing",
       Cli("PATH=/nonexistent ") + " iso -o " + Quote(work / "a.iso") + " " + Quote(vol), 1,
       "genisoimage was not found", work / "a.iso"},
      {"no volume", Cli() + " iso -o " + Quote(work / "b.iso") + " " + Quote(work.path()), 1,
       "no DVD-Video volume", work / "b.iso"},
      {"bad volume id",
       Cli() + " iso --volume-id 'my disc' -o " + Quote(work / "c.iso") + " " + Quote(vol), 2,
       "--volume-id", work / "c.iso"},
      {"author with genisoimage missing",
       Cli("PATH=/nonexistent ") + " author --yes --iso " + Quote(work / "d.iso") + " -o " +
           Quote(work / "vol2") + " " + Quote(work / "t0.wav"),
       1, "genisoimage was not found", work / "d.iso"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunCommand(c.command, &out, &err), c.exit) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // The link case has no image to check: exists() follows links and would find victim. The
    // checks after the loop cover it.
    if (!c.image.empty()) {
      EXPECT_FALSE(std::filesystem::exists(c.image));
    }
  }
  // The four bytes of "keep": nothing was written through the link, and the link itself was not
  // replaced by a regular file, as the last check shows.
  EXPECT_EQ(testing::ReadBytes(victim).size(), 4u);
  for (const auto& e : std::filesystem::directory_iterator(work.path()))
    EXPECT_FALSE(e.path().string().ends_with(".part")) << e.path();
  EXPECT_TRUE(std::filesystem::is_symlink(work / "link.iso"));
}

// burn writes to xorriso's stdio: pseudo drive (a file, as no burner is at hand): from
// the volume folder (its image made on the way and gone after) and from an image, a disc
// libdvdread opens with the volume's titles, chapters and VOB bytes.
TEST_F(IsoImage, BurnToAStdioDriveGivesTheVolume) {
  if (RunCommand("command -v xorriso >/dev/null") != 0) GTEST_SKIP() << "xorriso is missing";
  const std::string parent = work / "vol";
  std::string out, err;
  ASSERT_EQ(
      RunCommand(Cli() + " author --yes -o " + Quote(parent + "/VIDEO_TS") + Tracks(), &out, &err),
      0)
      << err;
  Disc folder;
  ASSERT_TRUE(ReadDisc(parent + "/VIDEO_TS", folder));
  const std::string from_folder = work / "burnt-folder.iso", from_image = work / "burnt-image.iso";
  ASSERT_EQ(
      RunCommand(Cli() + " burn --device " + Quote("stdio:" + from_folder) + " " + Quote(parent),
                 &out, &err),
      0)
      << err;
  EXPECT_EQ(out, "written to stdio:" + from_folder + "\n");
  ASSERT_EQ(RunCommand(Cli() + " iso -o " + Quote(work / "vol.iso") + " " + Quote(parent)), 0);
  ASSERT_EQ(RunCommand(Cli() + " burn --speed 4 --device " + Quote("stdio:" + from_image) + " " +
                           Quote(work / "vol.iso"),
                       &out, &err),
            0)
      << err;
  for (const std::string& burnt : {from_folder, from_image}) {
    Disc disc;
    ASSERT_TRUE(ReadDisc(burnt, disc)) << burnt;
    EXPECT_EQ(disc.chapters, (std::vector<int>{2, 1})) << burnt;
    EXPECT_EQ(disc.cell_frames, folder.cell_frames) << burnt;
    EXPECT_TRUE(disc.vobs == folder.vobs) << burnt;
  }
  for (const auto& e : std::filesystem::directory_iterator(home.path()))
    EXPECT_FALSE(e.path().string().ends_with(".ISO")) << e.path();

  // Without xorriso the command says what it needs.
  EXPECT_EQ(RunCommand(Cli("PATH=/nonexistent ") + " burn --device " +
                           Quote("stdio:" + work / "never.iso") + " " + Quote(work / "vol.iso"),
                       &out, &err),
            1);
  EXPECT_NE(err.find("burning needs xorriso"), std::string::npos) << err;
}

// author --burn burns what it built: the volume (its image made for the burn and gone
// after), or the image --iso wrote; with --json stdout holds the document alone. --device
// without --burn is a usage error before anything is built.
TEST_F(IsoImage, AuthorBurnsTheVolumeItBuilt) {
  if (RunCommand("command -v xorriso >/dev/null") != 0) GTEST_SKIP() << "xorriso is missing";
  const std::string vol = work / "built/VIDEO_TS", burnt = work / "burnt.iso";
  std::string out, err;
  ASSERT_EQ(RunCommand(Cli() + " author --yes --burn --device " + Quote("stdio:" + burnt) + " -o " +
                           Quote(vol) + Tracks(),
                       &out, &err),
            0)
      << err;
  EXPECT_TRUE(out.ends_with("written to stdio:" + burnt + "\n")) << out;
  Disc folder, disc;
  ASSERT_TRUE(ReadDisc(vol, folder));
  ASSERT_TRUE(ReadDisc(burnt, disc));
  EXPECT_EQ(disc.chapters, (std::vector<int>{2, 1}));
  EXPECT_EQ(disc.cell_frames, folder.cell_frames);
  EXPECT_TRUE(disc.vobs == folder.vobs);
  for (const auto& e : std::filesystem::directory_iterator(home.path()))
    EXPECT_FALSE(e.path().string().ends_with(".ISO")) << e.path();

  const std::string image = work / "kept.iso", burnt2 = work / "burnt2.iso";
  ASSERT_EQ(RunCommand(Cli() + " author --yes --json --iso " + Quote(image) +
                           " --burn --speed 2 --device " + Quote("stdio:" + burnt2) + " -o " +
                           Quote(work / "built2/VIDEO_TS") + Tracks(),
                       &out, &err),
            0)
      << err;
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), '{');
  EXPECT_EQ(out.find("written to"), std::string::npos) << out;
  // The image --iso wrote, as the drive got it (xorriso pads what it writes).
  const std::vector<uint8_t> kept = testing::ReadBytes(image), got = testing::ReadBytes(burnt2);
  ASSERT_GE(got.size(), kept.size());
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), got.begin()));
  EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(kept.size()), got.end(),
                          [](uint8_t b) { return b == 0; }));

  EXPECT_EQ(RunCommand(Cli() + " author --yes --device " + Quote("stdio:" + burnt2) + " -o " +
                           Quote(work / "built3/VIDEO_TS") + Tracks(),
                       &out, &err),
            2);
  EXPECT_NE(err.find("--device and --speed go with --burn"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(work / "built3/VIDEO_TS/VIDEO_TS.IFO"));
}

}  // namespace
}  // namespace brisalto
