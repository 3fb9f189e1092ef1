/*
 * Drives the models behind the extraction's source dialog and its silence detail dialog without
 * opening a window. Each test builds a small DVD folder or a bare settings object, calls the model
 * as the dialog would, and compares the returned view and the settings. The source model writes
 * clicks into the shared settings at once, but the folder and the input files are taken only by a
 * successful Confirm. SetUp comes first, as it fills the file list whose row numbers Confirm
 * receives. The detail model stores its choices in Ok.
 */
#include "app/models/extract_dialog_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extract/vtsi_builder.h"
#include "support/doubles.h"
#include "support/test_support.h"
#include "text/messages.h"

namespace brisalto::app {
namespace {

namespace pd = ext_path_dialog;
namespace dd = ext_detail_dialog;
using Lines = std::vector<std::string>;
using testing::TempDir;

// A DVD folder with two title sets, VR files and things never listed.
struct Disc {
  // Has to stay the first member: folder is initialised from it, and members are built in order of
  // declaration.
  TempDir dir;
  // Ends in a slash because file names are appended to it directly, here and in the expected
  // paths.
  std::string folder = dir / "DVD/";
  ExtractionSettings settings;
  platform::Io io;
  platform::ScriptedPrompter prompter;

  // The two IFO files both match the chapter mask, but the second carries a video manager's
  // identifier, so it is listed and then refused when read. The first holds one chain whose
  // sectors, 0 and 300, come back as the chapter sectors.
  Disc() {
    // Its name matches the VOB mask, so only the check for a folder keeps it off the list. The
    // call also creates the DVD folder itself and so must precede the writes.
    std::filesystem::create_directories(folder + "VTS_09_1.VOB");  // a folder: never listed
    testing::WriteBytes(folder + "VTS_01_0.IFO",
                        testing::MakeVtsi({testing::Chain{{1, 2}, {0, 300}}}));
    testing::WriteBytes(folder + "VTS_02_0.IFO", testing::MakeVtsi({}, 1, "DVDVIDEO-VMG"));
    for (const char* name : {"VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_02_1.VOB", "vts_01_0.bup",
                             "VIDEO_TS.IFO", "VIDEO_TS.VOB", "b.vro", "A.VRO", "VR_MOVIE.VRO.txt"})
      testing::WriteText(folder + name, "x");
    // Differs from the disc's folder so that a test can tell whether Confirm replaced it.
    settings.SourceFolder = "/elsewhere/";
  }
  // The drive list is replaced by a fixed one, which keeps the result independent of the machine
  // running the test.
  FolderBrowser Browser() {
    BrowserSources sources;
    sources.drives = [] { return Lines{"/"}; };
    return FolderBrowser(BrowserKind::ExtractSources, folder, "", text::Language::Japanese,
                         sources);
  }
};

// The unqualified constants are the stored split modes, and those under pd are the dialog's
// control ids; SplitModeRadio maps one to the other. An unknown stored mode such as 7 falls back
// to cells, for the radio button and the file masks alike.
TEST(ExtractDialogModel, SplitModeShowsItsRadioButtonAndMasks) {
  const struct {
    int mode;
    int radio;
    bool detail;
    Lines files;
  } cases[] = {
      {kSplitCells, pd::kSplitCells, false, {"VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_02_1.VOB"}},
      {kSplitChapters, pd::kSplitChapters, false, {"VTS_01_0.IFO", "VTS_02_0.IFO"}},
      // VOB and VRO files together in name order, case ignored.
      {kSplitSilence,
       pd::kSplitSilence,
       true,
       {"A.VRO", "b.vro", "VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_02_1.VOB"}},
      {7, pd::kSplitCells, false, {"VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_02_1.VOB"}},
  };
  for (const auto& c : cases) {
    Disc d;
    d.settings.SplitMode = c.mode;
    // Set for one mode only, so the loop sees the box both checked and clear.
    d.settings.Downsample441 = c.mode == kSplitSilence;
    FolderBrowser browser = d.Browser();
    ExtPathSelectModel m(d.settings, browser);
    const ExtPathView v = m.SetUp();
    EXPECT_EQ(v.checked_radio, c.radio) << c.mode;
    EXPECT_EQ(v.detail_enabled, c.detail) << c.mode;
    EXPECT_EQ(v.downsample_checked, c.mode == kSplitSilence) << c.mode;
    EXPECT_EQ(v.browser.file_lines, c.files) << c.mode;
    EXPECT_EQ(v.browser.file_selected, std::vector<int>{0}) << c.mode;
    EXPECT_EQ(v.browser.path_label, d.folder);
    EXPECT_EQ(SplitModeRadio(c.mode), c.radio);
  }
  EXPECT_EQ(SplitModeMasks(kSplitChapters), Lines{"VTS_??_0.IFO"});
  EXPECT_EQ(SplitModeMasks(kSplitCells), Lines{"VTS_??_?.VOB"});
  EXPECT_EQ(SplitModeMasks(kSplitSilence), (Lines{"VTS_??_?.VOB", "*.VRO"}));
}

// There is no separate commit step for clicks: the model changes the caller's settings directly.
// Leaving the inner scope destroys the model and browser, as a cancel would, and a second model on
// the same settings must then show the silence mode and the checked box.
TEST(ExtractDialogModel, ClicksTakeEffectAtOnceAndSurviveACancel) {
  Disc d;
  {
    FolderBrowser browser = d.Browser();
    ExtPathSelectModel m(d.settings, browser);
    m.SetUp();
    ExtPathView v = m.SplitModeClicked(pd::kSplitChapters);
    EXPECT_EQ(d.settings.SplitMode, kSplitChapters);
    EXPECT_EQ(v.checked_radio, pd::kSplitChapters);
    EXPECT_EQ(v.browser.file_lines, (Lines{"VTS_01_0.IFO", "VTS_02_0.IFO"}));
    EXPECT_EQ(v.browser.file_selected, std::vector<int>{0});
    EXPECT_FALSE(v.detail_enabled);
    v = m.SplitModeClicked(pd::kSplitSilence);
    EXPECT_EQ(d.settings.SplitMode, kSplitSilence);
    EXPECT_TRUE(v.detail_enabled);
    v = m.SplitModeClicked(pd::kDownsample);  // not a radio: nothing changes
    EXPECT_EQ(v.checked_radio, pd::kSplitSilence);
    EXPECT_EQ(d.settings.SplitMode, kSplitSilence);
    EXPECT_TRUE(m.DownsampleClicked(true).downsample_checked);
    EXPECT_EQ(d.settings.Downsample441, 1);
    // The dialog is cancelled here: nothing to call.
  }
  FolderBrowser browser = d.Browser();
  ExtPathSelectModel next(d.settings, browser);
  const ExtPathView v = next.SetUp();
  EXPECT_EQ(v.checked_radio, pd::kSplitSilence);
  EXPECT_TRUE(v.detail_enabled);
  EXPECT_TRUE(v.downsample_checked);
  EXPECT_FALSE(next.DownsampleClicked(false).downsample_checked);
  EXPECT_EQ(d.settings.Downsample441, 0);
  // Neither the clicks nor the cancel may move the stored source folder.
  EXPECT_EQ(d.settings.SourceFolder, "/elsewhere/");
}

// The rows arrive as 2, 0, 1 but the files come out as rows 0, 1, 2, so the order of selection has
// no effect on the order of extraction input.
TEST(ExtractDialogModel, ConfirmTakesTheFilesInListOrder) {
  Disc d;
  d.settings.SplitMode = kSplitCells;
  FolderBrowser browser = d.Browser();
  ExtPathSelectModel m(d.settings, browser);
  m.SetUp();
  ExtractionSources sources;
  const ExtPathConfirm c = m.Confirm({2, 0, 1}, d.io, d.prompter, sources);
  ASSERT_TRUE(c.accepted);
  EXPECT_EQ(c.folder, d.folder);
  EXPECT_EQ(sources.InputFiles, (Lines{d.folder + "VTS_01_1.VOB", d.folder + "VTS_01_2.VOB",
                                       d.folder + "VTS_02_1.VOB"}));
  EXPECT_TRUE(sources.ChapterSectors.empty());
  EXPECT_EQ(d.settings.SourceFolder, d.folder);
  EXPECT_TRUE(d.prompter.shown.empty());
}

// A refused Confirm shows exactly one error and leaves the stored folder alone. Row 9 lies beyond
// the five files of the silence list, so it is dropped and the selection counts as empty.
TEST(ExtractDialogModel, ConfirmFailuresKeepTheDialogOpen) {
  const struct {
    const char* what;
    int mode;
    std::vector<int> rows;
    text::Msg message;
  } cases[] = {
      {"nothing selected", kSplitCells, {}, text::Msg::NoFileSelected},
      {"rows beyond the list only", kSplitSilence, {9}, text::Msg::NoFileSelected},
      {"a video manager file as the title set's", kSplitChapters, {1}, text::Msg::VtsiBadFormat},
  };
  for (const auto& c : cases) {
    // A new disc for each case starts the prompter's record empty, which the count of one message
    // relies on.
    Disc d;
    d.settings.SplitMode = c.mode;
    FolderBrowser browser = d.Browser();
    ExtPathSelectModel m(d.settings, browser);
    m.SetUp();
    ExtractionSources sources;
    EXPECT_FALSE(m.Confirm(c.rows, d.io, d.prompter, sources).accepted) << c.what;
    ASSERT_EQ(d.prompter.shown.size(), 1u) << c.what;
    EXPECT_EQ(d.prompter.shown[0].caption, platform::Caption::Error);
    EXPECT_EQ(d.prompter.shown[0].text, text::Text(c.message, text::Language::Japanese)) << c.what;
    EXPECT_EQ(d.settings.SourceFolder, "/elsewhere/") << c.what;
  }
}

// The chosen IFO is replaced by the VOB files of its own title set, so VTS_02_1.VOB is absent. Had
// row 1 been read, its identifier would have raised the bad format message and Confirm would have
// failed.
TEST(ExtractDialogModel, ChapterModeReadsOnlyTheFirstSelectedIfo) {
  Disc d;
  d.settings.SplitMode = kSplitChapters;
  FolderBrowser browser = d.Browser();
  ExtPathSelectModel m(d.settings, browser);
  m.SetUp();
  ExtractionSources sources;
  // Row 1 (VTS_02_0.IFO, a video manager file) comes after row 0 and is not read.
  ASSERT_TRUE(m.Confirm({1, 0}, d.io, d.prompter, sources).accepted);
  EXPECT_EQ(sources.InputFiles, (Lines{d.folder + "VTS_01_1.VOB", d.folder + "VTS_01_2.VOB"}));
  EXPECT_EQ(sources.ChapterSectors, (std::vector<uint32_t>{0, 300}));
  EXPECT_TRUE(d.prompter.shown.empty());
}

// The stored indices are zero-based rows: level 6 is "-42", time 9 is "10" and interval 2 is "30".
// They are shown even while the lists are disabled. An index outside its table becomes -1, no
// selection, rather than the nearest row.
TEST(ExtDetailModel, SetUpShowsTheStoredRowsAndEnablingFollowsTheRadio) {
  ExtractionSettings s;
  s.SilenceSplit = 0;
  s.SilenceLevelIndex = 6;
  s.SilenceTimeIndex = 9;
  s.MinIntervalIndex = 2;
  ExtDetailView v = ExtDetailModel(s, text::Language::Japanese).SetUp();
  EXPECT_EQ(v.checked_radio, dd::kNoSplit);
  EXPECT_FALSE(v.lists_enabled);  // disabled, with their last selections
  EXPECT_EQ(v.level_selected, 6);
  EXPECT_EQ(v.time_selected, 9);
  EXPECT_EQ(v.interval_selected, 2);
  EXPECT_EQ(v.level_rows, (Lines{"-80", "-72", "-66", "-60 推奨", "-54", "-48", "-42"}));
  EXPECT_EQ(v.time_rows, (Lines{" 1 推奨", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10"}));
  EXPECT_EQ(v.interval_rows, (Lines{" 5 推奨", "10", "30", "60"}));
  EXPECT_TRUE(ExtDetailModel::ListsEnabled(dd::kSilenceSplit));
  EXPECT_FALSE(ExtDetailModel::ListsEnabled(dd::kNoSplit));

  s.SilenceSplit = 1;
  s.SilenceLevelIndex = 7;  // outside the table: no row
  s.SilenceTimeIndex = -1;
  v = ExtDetailModel(s, text::Language::Japanese).SetUp();
  EXPECT_EQ(v.checked_radio, dd::kSilenceSplit);
  EXPECT_TRUE(v.lists_enabled);
  EXPECT_EQ(v.level_selected, -1);
  EXPECT_EQ(v.time_selected, -1);
}

// A selected row is stored as it is. For -1 the old index is kept but limited to its table: level
// 42 becomes 6, the last of seven rows, time -4 becomes 0, and interval 2 is already valid.
TEST(ExtDetailModel, OkStoresTheRadioAndTheRows) {
  const struct {
    int radio, level, time, interval;
    int split, stored_level, stored_time, stored_interval;
  } cases[] = {
      {dd::kSilenceSplit, 0, 9, 3, 1, 0, 9, 3},
      {dd::kNoSplit, 4, 1, 0, 0, 4, 1, 0},
      // No row selected: the stored index, brought within the table.
      {dd::kSilenceSplit, -1, -1, -1, 1, 6, 0, 2},
  };
  for (const auto& c : cases) {
    ExtractionSettings s;
    // Neither 0 nor 1, so each case proves that Ok writes the value from the radio button.
    s.SilenceSplit = 5;
    s.SilenceLevelIndex = 42;
    s.SilenceTimeIndex = -4;
    s.MinIntervalIndex = 2;
    s.SplitMode = kSplitSilence;
    ExtDetailModel(s, text::Language::Japanese).Ok(c.radio, c.level, c.time, c.interval);
    EXPECT_EQ(s.SilenceSplit, c.split);
    EXPECT_EQ(s.SilenceLevelIndex, c.stored_level);
    EXPECT_EQ(s.SilenceTimeIndex, c.stored_time);
    EXPECT_EQ(s.MinIntervalIndex, c.stored_interval);
    EXPECT_EQ(s.SplitMode, kSplitSilence);
  }
}

}  // namespace
}  // namespace brisalto::app
