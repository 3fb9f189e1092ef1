/*
 * Runs the title-set reader against small files written into a temporary folder and checks the
 * chapter sectors and VOB paths it collects, or the failure it reports. MakeVtsi builds a
 * well-formed information file, and the tests for damage overwrite or cut bytes of that result.
 * The VOB files beside it hold only zeros, as the expectations concern their names and presence.
 * The last test goes one level up, to the step that turns a file selection into sources and shows
 * an error when it cannot.
 */
#include "extract/vtsi_reader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ifo/fields.h"
#include "support/doubles.h"
#include "support/test_support.h"
#include "text/messages.h"
#include "vtsi_builder.h"

namespace brisalto::extract {
namespace {

using testing::Chain;
using testing::MakeVtsi;
using testing::TempDir;

// Where MakeVtsi puts the PGC of a one-chain file: after the PGCIT header and its search
// entry, in sector 1.
constexpr size_t kPgc = 2048 + ifo::pgcit::kHeaderSize + ifo::pgci_srp::kSize;

// Gives each test a fresh folder and result. Within one test `out` carries over from read to read,
// so a later read also shows that old results are replaced: the VOB files of VTS_03 are read after
// the two of VTS_02 and still count as eight.
class TitleSetInfo : public ::testing::Test {
 protected:
  // Has to run before Read, which looks for the VOB files in the same folder.
  void Vobs(std::initializer_list<const char*> names) {
    for (const char* n : names) testing::WriteBytes(dir / n, std::vector<uint8_t>(2048, 0));
  }
  // The title-set number in `name` decides which VOB files belong to the information file, so a
  // test that changes it must name its VOB files to match.
  TitleSetRead Read(const std::vector<uint8_t>& ifo, const std::string& name = "VTS_01_0.IFO") {
    testing::WriteBytes(dir / name, ifo);
    return ReadTitleSetInfo(io, dir.path(), name, out);
  }
  TempDir dir;
  platform::Io io;
  ExtractionSources out;
};

TEST_F(TitleSetInfo, CollectsTheEntryCellSectorOfEveryProgramInOrder) {
  Vobs({"VTS_01_1.VOB", "VTS_01_2.VOB"});
  // Two programs enter cell 2, the zero after an odd number of programs adds nothing.
  Chain a{{1, 2, 2, 0}, {100, 200, 300}};
  // A program map names cells, not sectors, and its order wins over the order of the cells:
  // entries 3 and 1 give 9000 and then 7000, after the sectors of the first chain.
  Chain b{{3, 1}, {7000, 8000, 9000}};
  ASSERT_EQ(Read(MakeVtsi({a, b})), TitleSetRead::Ok);
  EXPECT_EQ(out.ChapterSectors, (std::vector<uint32_t>{100, 200, 200, 9000, 7000}));
  EXPECT_EQ(out.InputFiles, (std::vector<std::string>{dir / "VTS_01_1.VOB", dir / "VTS_01_2.VOB"}));
}

TEST_F(TitleSetInfo, StopsCollectingAt999Sectors) {
  Vobs({"VTS_01_1.VOB"});
  std::vector<Chain> chains;
  // Six chains of 200 programs make 1200 entries, so the limit of 999 falls inside the fifth
  // chain.
  for (int k = 0; k < 6; ++k) {
    Chain ch;
    for (int i = 0; i < 200; ++i) ch.program_map.push_back(static_cast<uint8_t>(i + 1));
    for (int i = 0; i < 200; ++i) ch.cell_sectors.push_back(static_cast<uint32_t>(k * 1000 + i));
    chains.push_back(ch);
  }
  ASSERT_EQ(Read(MakeVtsi(chains)), TitleSetRead::Ok);
  ASSERT_EQ(out.ChapterSectors.size(), 999u);
  // Chains 0 to 3 fill 800 entries, which makes index 998 the 199th of chain 4: 4 * 1000 + 198.
  EXPECT_EQ(out.ChapterSectors[998], 4198u);  // chain 4, program 199
}

TEST_F(TitleSetInfo, FindsTheVobFilesUpToTheFirstGap) {
  // VTS_02_4 lies behind the missing third part, and VTS_01_3 belongs to another title set and
  // must not fill the gap.
  Vobs({"VTS_02_1.VOB", "VTS_02_2.VOB", "VTS_02_4.VOB", "VTS_01_3.VOB"});
  ASSERT_EQ(Read(MakeVtsi({Chain{{1}, {5}}}), "VTS_02_0.IFO"), TitleSetRead::Ok);
  EXPECT_EQ(out.InputFiles, (std::vector<std::string>{dir / "VTS_02_1.VOB", dir / "VTS_02_2.VOB"}));
  EXPECT_EQ(out.ChapterSectors, (std::vector<uint32_t>{5}));

  // Nine VOB files: only eight are taken.
  Vobs({"VTS_03_1.VOB", "VTS_03_2.VOB", "VTS_03_3.VOB", "VTS_03_4.VOB", "VTS_03_5.VOB",
        "VTS_03_6.VOB", "VTS_03_7.VOB", "VTS_03_8.VOB", "VTS_03_9.VOB"});
  ASSERT_EQ(Read(MakeVtsi({Chain{{1}, {5}}}), "VTS_03_0.IFO"), TitleSetRead::Ok);
  EXPECT_EQ(out.InputFiles.size(), 8u);
}

TEST_F(TitleSetInfo, AMissingFirstVobFailsEvenWhenLaterOnesExist) {
  Vobs({"VTS_01_2.VOB", "VTS_01_3.VOB"});
  // The information file is well formed, so only the missing first part can cause the failure. Its
  // chapter sector 5 must not be handed out either.
  EXPECT_EQ(Read(MakeVtsi({Chain{{1}, {5}}})), TitleSetRead::NoVob);
  EXPECT_TRUE(out.InputFiles.empty());
  EXPECT_TRUE(out.ChapterSectors.empty());
  EXPECT_EQ(TitleSetReadMessage(TitleSetRead::NoVob, text::Language::Japanese),
            "VTSIファイルに対応するVOBファイルが見つかりません.");
}

TEST_F(TitleSetInfo, AFolderNamedLikeAVobIsNotOne) {
  // The name matches exactly, so the reader has to tell a folder from a file and cannot go by
  // existence alone.
  std::filesystem::create_directory(dir / "VTS_01_1.VOB");
  EXPECT_EQ(Read(MakeVtsi({Chain{{1}, {5}}})), TitleSetRead::NoVob);
}

TEST_F(TitleSetInfo, VobNamesInAnotherCaseAreFound) {
  Vobs({"vts_01_1.vob"});
  ASSERT_EQ(Read(MakeVtsi({Chain{{1}, {5}}}), "vts_01_0.ifo"), TitleSetRead::Ok);
  // The path comes back spelled as on disk, which a case-sensitive file system needs to open it.
  EXPECT_EQ(out.InputFiles, (std::vector<std::string>{dir / "vts_01_1.vob"}));
}

TEST_F(TitleSetInfo, FormatFailures) {
  // With this file in place, a missing VOB cannot be what makes the cases below fail.
  Vobs({"VTS_01_1.VOB"});
  struct Case {
    const char* what;
    std::vector<uint8_t> ifo;
  };
  std::vector<Case> cases;
  cases.push_back({"video manager", MakeVtsi({}, 1, "DVDVIDEO-VMG")});
  // These eight bytes agree with the identifier as far as they go, so a comparison limited to the
  // bytes present would let them pass.
  cases.push_back({"shorter than the identifier", {'D', 'V', 'D', 'V', 'I', 'D', 'E', 'O'}});
  {
    // The table lies past the 65,536 bytes read, though the file holds it.
    cases.push_back({"PGCI beyond 64 KiB", MakeVtsi({Chain{{1}, {5}}}, 32)});
  }
  {
    auto f = MakeVtsi({Chain{{1}, {5}}});
    // The PGCIT header and its first search entry are cut short.
    f.resize(2048 + ifo::pgcit::kHeaderSize + ifo::pgci_srp::kSize - 1);
    cases.push_back({"PGCIT cut short", f});
  }
  {
    auto f = MakeVtsi({Chain{{1}, {5}}});
    // Search pointers past the end of the file.
    PutBe16(f.data(), 2048 + ifo::pgcit::kNrOfPgcs, 4000);
    cases.push_back({"search pointer past the bytes read", f});
  }
  {
    auto f = MakeVtsi({Chain{{1}, {5}}});
    // Added to the table's start at 2048 in 32 bits, this offset would wrap to 2032 and seem to
    // lie inside the file. The bounds check must not be fooled by that.
    PutBe32(f.data(), 2048 + ifo::pgcit::kHeaderSize + ifo::pgci_srp::kPgcStart, 0xFFFFFFF0u);
    cases.push_back({"PGC offset past the bytes read", f});
  }
  {
    auto f = MakeVtsi({Chain{{1}, {5}}});
    // The cell playback table at the program map.
    PutBe16(f.data(), kPgc + ifo::pgc::kCellPlaybackOffset, ifo::pgc::kHeaderSize);
    cases.push_back({"cell playback not after the program map", f});
  }
  {
    auto f = MakeVtsi({Chain{{1}, {5}}});
    PutBe16(f.data(), kPgc + ifo::pgc::kCellPositionOffset, 0xFFFF);
    cases.push_back({"cell position table past the bytes read", f});
  }
  {
    // Entry cell 200 of a one-cell chain: its playback entry lies past the file's end.
    auto f = MakeVtsi({Chain{{1, 200}, {5}}});
    cases.push_back({"entry cell beyond the bytes read", f});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.ifo), TitleSetRead::BadFormat) << c.what;
    // The case with entry cell 200 has a usable first program at sector 5, yet the list must be
    // empty: a failure part-way keeps nothing of what was gathered.
    EXPECT_TRUE(out.ChapterSectors.empty()) << c.what;
  }
  EXPECT_EQ(TitleSetReadMessage(TitleSetRead::BadFormat, text::Language::Japanese),
            "VTSIファイルの形式が異常です.");
}

TEST_F(TitleSetInfo, AnEntryCellInsideTheBytesReadIsTaken) {
  // Cell 3 of a one-cell chain lies in the following bytes of the file: it is read from
  // there, as the walk does not check cell numbers against the cell count.
  Vobs({"VTS_01_1.VOB"});
  auto f = MakeVtsi({Chain{{3}, {5}}});
  // Makes the file long enough to hold a third playback entry. Without this, cell 3 would fail the
  // way cell 200 does in FormatFailures.
  f.resize(f.size() + 100, 0);
  // After the one-byte program map, the entry of cell 3.
  PutBe32(f.data(),
          kPgc + ifo::pgc::kHeaderSize + 1 + 2 * ifo::cell_playback::kSize +
              ifo::cell_playback::kFirstVobuStart,
          4242);
  ASSERT_EQ(Read(f), TitleSetRead::Ok);
  EXPECT_EQ(out.ChapterSectors, (std::vector<uint32_t>{4242}));
}

TEST_F(TitleSetInfo, AFileThatCannotBeOpenedOrReadIsReportedSo) {
  Vobs({"VTS_01_1.VOB"});
  EXPECT_EQ(ReadTitleSetInfo(io, dir.path(), "VTS_09_0.IFO", out), TitleSetRead::CannotOpen);
  testing::WriteBytes(dir / "VTS_01_0.IFO", MakeVtsi({Chain{{1}, {5}}}));
  // The file exists and is well formed, so the failure comes from this planted fault. A caller
  // sees no difference between a file that will not open and one that will not read.
  io.InjectFault(platform::IoOp::Read, 1);
  EXPECT_EQ(ReadTitleSetInfo(io, dir.path(), "VTS_01_0.IFO", out), TitleSetRead::CannotOpen);
  EXPECT_EQ(TitleSetReadMessage(TitleSetRead::CannotOpen, text::Language::Japanese),
            "VTSIファイルが開けません.");
}

TEST_F(TitleSetInfo, ConfirmTakesTheSelectionOrTheFirstIfo) {
  platform::ScriptedPrompter prompter;
  EXPECT_FALSE(GatherInputFiles(io, prompter, kSplitCells, {}, out));
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].caption, platform::Caption::Error);
  EXPECT_EQ(prompter.shown[0].text, "ファイルが選択されていません.");

  // None of these files has been written at this point, so a selection of VOB files is taken over
  // by name, in its own order, without their having to exist.
  std::vector<std::string> vobs = {dir / "VTS_01_1.VOB", dir / "B.VRO", dir / "VTS_01_2.VOB"};
  ASSERT_TRUE(GatherInputFiles(io, prompter, kSplitSilence, vobs, out));
  EXPECT_EQ(out.InputFiles, vobs);
  EXPECT_TRUE(out.ChapterSectors.empty());

  // Needed from here on, since an information file yields sources only if its first VOB file
  // exists.
  Vobs({"VTS_01_1.VOB"});
  testing::WriteBytes(dir / "VTS_01_0.IFO", MakeVtsi({Chain{{1}, {77}}}));
  testing::WriteBytes(dir / "VTS_02_0.IFO", MakeVtsi({}, 1, "DVDVIDEO-VMG"));
  // The second file would be refused as a video manager, so success shows that only the first one
  // counts. Its single VOB replaces the three paths of the earlier selection.
  ASSERT_TRUE(GatherInputFiles(io, prompter, kSplitChapters,
                               {dir / "VTS_01_0.IFO", dir / "VTS_02_0.IFO"}, out));
  EXPECT_EQ(out.ChapterSectors, (std::vector<uint32_t>{77}));
  EXPECT_EQ(out.InputFiles, (std::vector<std::string>{dir / "VTS_01_1.VOB"}));

  // `shown` keeps earlier messages, and the count of one below holds only once they are gone.
  prompter.shown.clear();
  // This title set has no VOB file either. The message is about the format, so that failure takes
  // precedence over the missing VOB.
  EXPECT_FALSE(GatherInputFiles(io, prompter, kSplitChapters, {dir / "VTS_02_0.IFO"}, out));
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].caption, platform::Caption::Error);
  EXPECT_EQ(prompter.shown[0].text, "VTSIファイルの形式が異常です.");
}

}  // namespace
}  // namespace brisalto::extract
