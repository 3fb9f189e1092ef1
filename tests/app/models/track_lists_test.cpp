/*
 * Exercises TrackLists through the calls a window would make: each passes the carets and selected
 * rows in a ListsInput and gets back a ListsView, which the tests compare with the project that
 * the same call changed. The Lists fixture joins a temporary folder, a Project and a TrackLists,
 * and records the estimate expected for each wave file it writes, so a test can check that paths,
 * parts and estimates moved together. Which list is active is kept between calls: Cut, Copy,
 * Insert and Append work on whole entries while the folder list is active and on tracks while the
 * file list is. The order of selection, focus and edit calls therefore matters.
 */
#include "app/models/track_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/author.h"
#include "audio/wave.h"
#include "platform/fs.h"
#include "support/test_support.h"
#include "text/messages.h"

namespace brisalto::app {
namespace {

using testing::TempDir;
using text::Msg;

// The filled diamond marks the active list and the hollow one the idle list, so a pair of captions
// shows where the next edit will act.
const std::string kFolderActive = "◆ﾌｫﾙﾀﾞ：";
const std::string kFolderIdle = "◇ﾌｫﾙﾀﾞ：";
const std::string kFileActive = "◆ﾌｧｲﾙ：";
const std::string kFileIdle = "◇ﾌｧｲﾙ：";

// A project with its lists over real WAVE files in a temporary folder. `frames` makes
// every file a different size, so a track's estimate tells which file it came from.
struct Lists {
  TempDir dir;
  Project project;
  platform::Io io;
  bool busy = false;
  // Calls on lists change the project above in place, so project has to be declared first. The
  // callback reads busy through this, which ties a Lists to the place it was made: a copy's
  // callback would still read the flag of the first one.
  TrackLists lists{project, io, 0, text::Language::Japanese, [this] { return busy; }};
  // Keyed by the full path exactly as Wave returns it, which must match the path the project
  // stores. Writing the same path again replaces its figure.
  std::map<std::string, double> expected_estimate;
  int frames = 100;

  std::string Wave(const std::string& rel, uint32_t rate = 48000) {
    std::string path = dir / rel;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Two values per frame because the file is stereo. The first file of a test gets 100 frames,
    // which is 400 bytes of samples and 444 with the header; the next gets 101 frames and 448
    // bytes.
    std::vector<int16_t> samples(2 * static_cast<size_t>(frames++), 1000);
    auto bytes = testing::MakeWave(rate, 2, 16, samples);
    testing::WriteBytes(path, bytes);
    // The estimate is the file's byte size times a factor. 1.12629 is 1.03478 times 48000/44100,
    // the growth of a 44.1 kHz file brought to 48 kHz. A 444-byte file at 48 kHz gives about
    // 459.4.
    expected_estimate[path] = bytes.size() * (rate == 44100 ? 1.12629 : 1.03478);
    return path;
  }
  // Records no expected estimate, so if such a file were taken as a track, ExpectEstimatesInStep
  // would fail on the lookup of its path.
  std::string NotWave(const std::string& rel) {
    std::string path = dir / rel;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing::WriteText(path, "not a wave file at all, but long enough to be read");
    return path;
  }
  // Entries of the given folders, one track per name.
  void Entries(const std::vector<std::pair<std::string, std::vector<std::string>>>& entries) {
    // One AddInputFiles call per group, so each group becomes an entry of its own even if two
    // groups name the same folder. Folder and name are simply joined, so the folder has to end in
    // a slash.
    for (const auto& [folder, names] : entries) {
      std::vector<std::string> paths;
      for (const std::string& n : names) paths.push_back(Wave(folder + n));
      lists.AddInputFiles(paths);
    }
    // Each track named after its file, so that a part out of step with its path shows.
    for (size_t k = 0; k < project.SRC_SrcFName.size(); ++k)
      project.PartToSet(k).names.title = platform::BaseName(project.SRC_SrcFName[k]);
  }
  // The track names of the project, entry by entry ("a|b", "c").
  std::vector<std::string> Layout() const {
    std::vector<std::string> out;
    // k runs on across the entries because the project keeps its tracks in one flat list, from
    // which each entry takes the next TrackCount. Counts of 2 and 1 over 1.wav, 2.wav, 3.wav give
    // "1.wav|2.wav" and "3.wav". A leading ">" stands for a set TitleStart.
    size_t k = 0;
    for (const FolderEntry& e : project.entries) {
      std::string s = e.TitleStart ? ">" : "";
      for (int i = 0; i < e.TrackCount; ++i, ++k) {
        if (i > 0) s += '|';
        s += platform::BaseName(project.SRC_SrcFName[k]);
      }
      out.push_back(s);
    }
    return out;
  }
  // Every estimate still sits beside its own track.
  void ExpectEstimatesInStep() const {
    // Fatal because the loop below indexes the estimates by the number of tracks. It leaves this
    // helper alone, though; the calling test goes on.
    ASSERT_EQ(lists.TrackEstimate().size(), project.SRC_SrcFName.size());
    for (size_t i = 0; i < project.SRC_SrcFName.size(); ++i)
      EXPECT_DOUBLE_EQ(lists.TrackEstimate()[i], expected_estimate.at(project.SRC_SrcFName[i]))
          << project.SRC_SrcFName[i];
    ASSERT_EQ(project.TrackParts.size(), project.SRC_SrcFName.size());
    for (size_t i = 0; i < project.SRC_SrcFName.size(); ++i) {
      const std::string& title = project.Names(i).title;
      // A track without a title passes, so tests that add files without going through Entries can
      // use this check too.
      if (!title.empty()) {
        EXPECT_EQ(title, platform::BaseName(project.SRC_SrcFName[i]));
      }
    }
  }
};

// Folder caret, file caret and selected file rows, counted from 0. At(1, 0, {0, 2}) is the second
// entry with the caret on its first track and its first and third tracks selected.
ListsInput At(int e, int t = 0, std::vector<int> selected = {}) { return {e, t, selected}; }

// 109 is asked second, out of number order, to keep related buttons together: the first two and
// last two flags come on when there is an entry, the middle two when the clipboard holds
// something.
std::vector<bool> Buttons(const ListsView& v) {
  return {v.ButtonEnabled(102), v.ButtonEnabled(109), v.ButtonEnabled(103),
          v.ButtonEnabled(104), v.ButtonEnabled(105), v.ButtonEnabled(106)};
}

TEST(TrackLists, SetUpShowsEmptyListsAndDisabledButtons) {
  Lists f;
  ListsView v = f.lists.Clear();
  EXPECT_TRUE(v.folder_lines.empty());
  EXPECT_TRUE(v.file_lines.empty());
  // The folder list counts as active from the start, before any focus or selection call.
  EXPECT_EQ(v.folder_caption, kFolderActive);
  EXPECT_EQ(v.file_caption, kFileIdle);
  EXPECT_EQ(Buttons(v), std::vector<bool>(6, false));
}

TEST(TrackLists, ThreeFilesOfOneFolderBecomeOneEntry) {
  Lists f;
  std::string a = f.Wave("in/a.wav"), b = f.Wave("in/b.wav", 44100), c = f.Wave("in/c.wav");
  ListsView v = f.lists.AddInputFiles({a, b, c});

  // Entry numbers are padded to two digits and track numbers to three. The folder line shows the
  // full path with its closing slash, the file lines just the base name.
  EXPECT_EQ(v.folder_lines, std::vector<std::string>{"01: " + f.dir.path() + "in/"});
  EXPECT_EQ(v.file_lines, (std::vector<std::string>{"001: a.wav", "002: b.wav", "003: c.wav"}));
  EXPECT_EQ(v.folder_caret, 0);
  EXPECT_EQ(v.file_caret, 0);
  EXPECT_EQ(v.file_selected, std::vector<int>{0});
  EXPECT_EQ(v.folder_caption, kFolderActive);
  EXPECT_EQ(v.file_caption, kFileIdle);
  EXPECT_TRUE(v.focus_folder_list);
  EXPECT_TRUE(v.messages.empty());
  // Cut, copy, title split and play come on; nothing to paste yet.
  EXPECT_EQ(Buttons(v), (std::vector<bool>{true, true, false, false, true, true}));

  ASSERT_EQ(f.project.entries.size(), 1u);
  EXPECT_EQ(f.project.entries[0].TrackCount, 3);
  EXPECT_EQ(f.project.entries[0].TitleStart, 0);
  f.ExpectEstimatesInStep();  // b.wav at 44.1 kHz carries the larger factor
  // The files hold 100, 101 and 102 frames, so 444, 448 and 452 bytes. That makes about 459.4 +
  // 504.6 + 467.7 = 1431.7, the middle one raised by the 44.1 kHz factor.
  EXPECT_DOUBLE_EQ(f.lists.EstimatedBytes(),
                   f.expected_estimate[a] + f.expected_estimate[b] + f.expected_estimate[c]);

  v = f.lists.FileFocused();
  EXPECT_EQ(v.folder_caption, kFolderIdle);
  EXPECT_EQ(v.file_caption, kFileActive);
  v = f.lists.FolderFocused();
  EXPECT_EQ(v.folder_caption, kFolderActive);
  EXPECT_EQ(v.file_caption, kFileIdle);
}

TEST(TrackLists, FolderSelectionShowsThatEntrysTracksAndActivatesTheFolderList) {
  Lists f;
  f.Entries({{"a/", {"1.wav", "2.wav"}}, {"b/", {"3.wav"}}});
  // A selection in the file list makes that list active without a focus call. ActiveList is 1 for
  // the file list and 0 for the folder list.
  f.lists.FileSelectionChanged(At(1, 0, {0}));
  EXPECT_EQ(f.lists.ActiveList(), 1);
  // Choosing an entry takes the active state back and restarts the file list at row 0 of the new
  // entry.
  ListsView v = f.lists.FolderSelectionChanged(At(0, 0, {0}));
  EXPECT_EQ(v.file_lines, (std::vector<std::string>{"001: 1.wav", "002: 2.wav"}));
  EXPECT_EQ(v.file_caret, 0);
  EXPECT_EQ(v.file_selected, std::vector<int>{0});
  EXPECT_EQ(v.folder_caption, kFolderActive);
  EXPECT_EQ(f.lists.ActiveList(), 0);
}

TEST(TrackLists, LongLinesWidenTheScrollExtentCountingHalfWidthKatakanaOnce) {
  Lists f;
  std::string deep = "a-folder-name-long-enough-to-pass-forty/";
  f.Entries({{deep, {"ﾃｽﾄ.wav"}}});
  ListsView v = f.lists.View();
  ASSERT_EQ(v.folder_lines.size(), 1u);
  // size() counts bytes, which equals the width only for plain ASCII, so the long folder name has
  // to stay ASCII. The name alone is 40 characters, so with the number and the temporary path
  // before it the line passes the minimum extent of 40.
  EXPECT_EQ(v.folder_extent, (ScrollExtent{static_cast<int>(v.folder_lines[0].size()), 40}));
  // A line narrower than the page leaves the extent at the page width. Here 5 columns for "001: ",
  // 3 for the half-width katakana and 4 for ".wav" make 12, well below 34.
  EXPECT_EQ(v.file_extent, (ScrollExtent{34, 34}));  // "001: ﾃｽﾄ.wav" is 12 wide
  EXPECT_EQ(LineWidth("001: ﾃｽﾄ.wav"), 12);
  // Full-width katakana take two columns each, so three of them make 6, where three half-width
  // ones make 3.
  EXPECT_EQ(LineWidth("テスト"), 6);
  // The pixel width scales with the ratio of the two columns counts: 300 × 80 / 40 = 600.
  EXPECT_EQ(ScrollExtent({80, 40}).Pixels(300), 600);
}

TEST(TrackLists, DropTakesLooseWaveFilesFirstThenEachFolder) {
  Lists f;
  std::string upper = f.Wave("drop/B.WAV"), lower = f.Wave("drop/a.wav");
  // The extension has to be .wav in either case: B.WAV is taken, while this one is passed over
  // without a message.
  std::string wave4 = f.Wave("drop/c.wave");
  f.Wave("drop/dir/x.wav");
  f.Wave("drop/dir/Y.wav");
  f.Wave("drop/dir/.x.wav");  // a dot file is a hidden file: no track
  // A dropped folder gives the waves directly inside it; its subfolders are not searched.
  f.Wave("drop/dir/sub/deeper.wav");
  testing::WriteText(f.dir / "drop/dir/notes.txt", "x");
  std::string folder = f.dir / "drop/dir";

  // The folder comes first here and the loose files are out of order, so the result shows the
  // sorting. drop/missing.wav and drop/sub do not exist, and both are skipped silently.
  ListsView v =
      f.lists.Drop({folder, upper, wave4, f.dir / "drop/missing.wav", lower, f.dir / "drop/sub"});
  // Names sort without regard to case: a.wav stands before B.WAV and x.wav before Y.wav, although
  // plain byte order would put the capitals first.
  EXPECT_EQ(f.Layout(), (std::vector<std::string>{"a.wav|B.WAV", "x.wav|Y.wav"}));
  EXPECT_EQ(v.folder_lines,
            (std::vector<std::string>{"01: " + f.dir.path() + "drop/", "02: " + folder + "/"}));
  EXPECT_EQ(v.folder_caret, 1);  // the last entry
  EXPECT_EQ(v.file_lines.size(), 2u);
  EXPECT_TRUE(v.focus_folder_list);
  EXPECT_TRUE(v.raise_window);
  EXPECT_TRUE(v.messages.empty());
  EXPECT_EQ(f.lists.ActiveList(), 0);
  f.ExpectEstimatesInStep();
}

TEST(TrackLists, ADroppedCueSheetOrAFolderOfOneIsAnEntryOfItsTracksThatOpensATitle) {
  Lists f;
  f.frames = 48000 * 4;  // 4 s: 300 CD frames
  const std::string loose = f.Wave("drop/loose.wav");
  const std::string live = f.Wave("drop/live/live.wav");
  testing::WriteText(f.dir / "drop/live/live.cue",
                     "FILE \"live.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n"
                     "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n"
                     "    INDEX 01 00:02:00\n");
  // The wave it names exists, but its track has no INDEX line. It stays out of the first drop and
  // is tried alone further down.
  testing::WriteText(f.dir / "drop/bad.cue", "FILE \"loose.wav\" WAVE\n  TRACK 01 AUDIO\n");
  // The same sheet arrives twice, once as a file and once through its folder, and each makes its
  // own entry. In the folder the sheet takes precedence, so live.wav is not added again as a whole
  // track.
  ListsView v = f.lists.Drop({f.dir / "drop/live/live.cue", loose, f.dir / "drop/live"});
  EXPECT_EQ(f.Layout(),
            (std::vector<std::string>{"loose.wav", ">live.wav|live.wav", ">live.wav|live.wav"}));
  // Track 2 is the second cue track, after loose.wav and the first one. Its INDEX of 00:02:00 is 2
  // s × 75 = frame 150, and -1 leaves the end open to the end of the file.
  EXPECT_EQ(f.project.Span(2), (TrackSpan{150, -1}));
  EXPECT_EQ(f.project.Names(1).title, "One");
  // The drop leaves the last entry selected, so entry 1 has to be chosen to see its lines. Tracks
  // that share one file are told apart by start time and title.
  v = f.lists.FolderSelectionChanged(At(1));
  EXPECT_EQ(v.file_lines, (std::vector<std::string>{"001: live.wav [00:00:00] One",
                                                    "002: live.wav [00:02:00] Two"}));
  // Each cue track is estimated by its part's 48 kHz copy: the two make the file.
  EXPECT_NEAR(f.lists.TrackEstimate()[1] + f.lists.TrackEstimate()[2],
              f.expected_estimate.at(live) + 44 * 1.03478, 1.0);
  v = f.lists.Drop({f.dir / "drop/bad.cue"});
  ASSERT_EQ(v.messages.size(), 1u);
  EXPECT_NE(v.messages[0].text.find("bad.cue"), std::string::npos);
  // Still 1 + 2 + 2 tracks: a sheet that fails adds nothing.
  EXPECT_EQ(f.project.TrackCount(), 5);
}

TEST(TrackLists, DroppedFoldersGoInFoldedOrderAndAFailingOneDoesNotStopTheNext) {
  Lists f;
  f.Wave("Zeta/1.wav");
  f.Wave("alpha/1.wav");
  std::string bad = f.NotWave("alpha/2.wav");
  f.Wave("alpha/3.wav");
  // The failing file sorts first in its folder, so mid has no track before the failure and gets no
  // entry at all.
  std::string first_bad = f.NotWave("mid/0.wav");
  f.Wave("mid/1.wav");
  // Worked through as alpha, mid, Zeta. alpha keeps 1.wav and stops at 2.wav, so 3.wav is left
  // out; mid fails at once; Zeta still goes in. That leaves two entries of one track each.
  ListsView v = f.lists.Drop({f.dir / "Zeta", f.dir / "mid", f.dir / "alpha"});
  EXPECT_EQ(f.Layout(), (std::vector<std::string>{"1.wav", "1.wav"}));
  EXPECT_EQ(platform::DirName(f.project.SRC_SrcFName[0]), f.dir / "alpha/");
  EXPECT_EQ(platform::DirName(f.project.SRC_SrcFName[1]), f.dir / "Zeta/");
  // Each with the reason line the command line gives.
  const std::string why = "\n理由: WAVE ファイルではありません (--import でも読めません)";
  // Messages come in the order the folders are worked through, alpha before mid, not in the order
  // they were dropped.
  std::vector<DialogMessage> expected = {
      {platform::Caption::Error,
       text::WaveAddMessage(audio::kWaveNotWave, 0, bad, text::Language::Japanese) + why},
      {platform::Caption::Error,
       text::WaveAddMessage(audio::kWaveNotWave, 0, first_bad, text::Language::Japanese) + why}};
  EXPECT_EQ(v.messages, expected);
}

TEST(TrackLists, AFailingFileEndsTheBatchWithTheTracksBeforeIt) {
  struct Case {
    const char* name;
    bool missing;
    int code;
    const char* why;  // the reason line after the fixed message
  };
  for (Case c : {Case{"not a wave", false, audio::kWaveNotWave,
                      "\n理由: WAVE ファイルではありません (--import でも読めません)"},
                 Case{"missing", true, audio::kWaveCannotOpen, ""}}) {
    SCOPED_TRACE(c.name);
    Lists f;
    // The missing file is just a path that was not written. It gets the fixed message without a
    // reason line, unlike the file that can be opened but is no wave.
    std::string third = c.missing ? f.dir / "in/3.wav" : f.NotWave("in/3.wav");
    ListsView v = f.lists.AddInputFiles(
        {f.Wave("in/1.wav"), f.Wave("in/2.wav"), third, f.Wave("in/4.wav"), f.Wave("in/5.wav")});
    // 4.wav and 5.wav are good files, but they follow the failure and are left out, while the two
    // before it stay.
    EXPECT_EQ(f.Layout(), std::vector<std::string>{"1.wav|2.wav"});
    EXPECT_EQ(v.messages,
              (std::vector<DialogMessage>{
                  {platform::Caption::Error,
                   text::WaveAddMessage(c.code, 0, third, text::Language::Japanese) + c.why}}));
    f.ExpectEstimatesInStep();
  }
}

TEST(TrackLists, TheThousandTrackLimit) {
  // One folder of 995 tracks shared by both cases; three more files make 998.
  TempDir shared;
  // Eight values are four stereo frames, which keeps 995 files quick to write.
  std::vector<int16_t> samples(8, 0);
  // Counting from 1000 to 1994 gives each name four digits, so sorting by name is also sorting by
  // number.
  for (int i = 0; i < 995; ++i)
    testing::WriteBytes(shared.path() + "t" + std::to_string(1000 + i) + ".wav",
                        testing::MakeWave(48000, 2, 16, samples));
  // Entry 0 holds the 995 dropped tracks and entry 1 the three of x/. The dropped files are not
  // written by Wave and have no expected estimate, so ExpectEstimatesInStep cannot be used on this
  // project.
  auto at998 = [&](Lists& f) {
    f.lists.Drop({shared.path()});
    f.Entries({{"x/", {"1.wav", "2.wav", "3.wav"}}});
    ASSERT_EQ(f.project.TrackCount(), 998);
  };

  {
    SCOPED_TRACE("adding five accepts two, silently");
    Lists f;
    at998(f);
    std::string bad = f.NotWave("y/3.wav");  // never reached: no message
    // 998 + 2 = 1000, so adding stops before the third file is read.
    ListsView v = f.lists.AddInputFiles(
        {f.Wave("y/1.wav"), f.Wave("y/2.wav"), bad, f.Wave("y/4.wav"), f.Wave("y/5.wav")});
    EXPECT_TRUE(v.messages.empty());
    EXPECT_EQ(f.project.TrackCount(), 1000);
    EXPECT_EQ(f.Layout().back(), "1.wav|2.wav");
    v = f.lists.AddInputFiles({f.Wave("y/6.wav")});
    EXPECT_TRUE(v.messages.empty());
    // An add to a full project leaves no empty entry behind: the shared folder, x/ and y/ remain.
    EXPECT_EQ(f.project.entries.size(), 3u);
  }
  {
    SCOPED_TRACE("pasting three refuses, pasting two reaches 1000");
    Lists f;
    at998(f);
    f.lists.Copy(At(1));  // the three tracks of entry x/
    // 998 + 3 = 1001, so the paste is refused as a whole. Adding files fills up to the limit, but
    // a paste goes in complete or not at all.
    ListsView v = f.lists.Insert(At(1));
    EXPECT_EQ(v.messages, (std::vector<DialogMessage>{
                              {platform::Caption::Error,
                               std::string(Text(Msg::PasteOverLimit, text::Language::Japanese))}}));
    EXPECT_EQ(f.project.TrackCount(), 998);
    EXPECT_EQ(f.project.entries.size(), 2u);

    // Without this the copy would take the whole entry of three again and the paste would be
    // refused once more.
    f.lists.FileFocused();
    f.lists.Copy(At(1, 0, {0, 2}));
    v = f.lists.Append(At(1, 0, {0, 2}));
    EXPECT_TRUE(v.messages.empty());
    EXPECT_EQ(f.project.TrackCount(), 1000);
    // Rows 0 and 2, 1.wav and 3.wav, land after the caret track 1.wav, which brings the project
    // from 998 to exactly 1000.
    EXPECT_EQ(f.Layout().back(), "1.wav|1.wav|3.wav|2.wav|3.wav");
  }
}

TEST(TrackLists, CopyThenInsertThreeTimesKeepsTheCurrentEntrySelected) {
  Lists f;
  f.Entries({{"a/", {"1.wav"}}, {"b/", {"2.wav", "3.wav"}}, {"c/", {"4.wav"}}});
  // Marked before the copy, so that the clipboard and each pasted entry carry the mark.
  f.lists.ToggleTitleStart(At(1));
  f.lists.Copy(At(1));
  ListsView v = f.lists.View();
  EXPECT_TRUE(v.insert_enabled && v.append_enabled);
  EXPECT_EQ(f.lists.Clipboard().ClipTitleStart, 1);
  // The view's carets go back in as the next input, as a window would do. Each insert lands before
  // the current entry and pushes it down by one, so the caret goes 1, 2, 3, 4 and stays on the
  // entry first copied.
  for (int i = 0; i < 3; ++i) v = f.lists.Insert(At(v.folder_caret, v.file_caret));
  EXPECT_EQ(f.Layout(), (std::vector<std::string>{"1.wav", ">2.wav|3.wav", ">2.wav|3.wav",
                                                  ">2.wav|3.wav", ">2.wav|3.wav", "4.wav"}));
  EXPECT_EQ(v.folder_caret, 4);
  EXPECT_EQ(v.folder_lines[4], "05:>" + f.dir.path() + "b/");
  EXPECT_EQ(f.lists.Clipboard().ClipCount(), 2);
  f.ExpectEstimatesInStep();
}

TEST(TrackLists, PastePositionsAndTheSelectionThatStays) {
  struct Case {
    const char* name;
    bool file_list;
    bool append;
    std::vector<std::string> layout;
    int folder_caret, file_caret;
  };
  // The input is entry 1 with the caret on row 1, 3.wav. Inserting 6.wav and 7.wav before it moves
  // 3.wav to row 1 + 2 = 3; appending after it leaves it at row 1. In the folder list the entry
  // moves from 1 to 2 on an insert and stays on an append, and the file caret returns to 0.
  const Case cases[] = {
      {"insert before the entry",
       false,
       false,
       {"1.wav", "6.wav|7.wav", "2.wav|3.wav|4.wav|5.wav"},
       2,
       0},
      {"append after the entry",
       false,
       true,
       {"1.wav", "2.wav|3.wav|4.wav|5.wav", "6.wav|7.wav"},
       1,
       0},
      {"insert before the caret track",
       true,
       false,
       {"1.wav", "2.wav|6.wav|7.wav|3.wav|4.wav|5.wav"},
       1,
       3},
      {"append after the caret track",
       true,
       true,
       {"1.wav", "2.wav|3.wav|6.wav|7.wav|4.wav|5.wav"},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lists f;
    f.Entries({{"a/", {"1.wav"}}, {"b/", {"2.wav", "3.wav", "4.wav", "5.wav"}}});
    // Two tracks of the same folder on the clipboard, taken from an entry then removed.
    f.Entries({{"b/", {"6.wav", "7.wav"}}});
    // The folder list is active here, so the cut takes the whole entry. Coming from b/ as well,
    // its tracks may be pasted among those of entry 1.
    f.lists.Cut(At(2));
    f.lists.FolderSelectionChanged(At(1));
    // The same Insert and Append calls serve both lists; this focus call alone decides whether the
    // paste makes a new entry or joins the one at the caret.
    if (c.file_list) f.lists.FileFocused();
    ListsInput in = At(1, 1, {1});
    ListsView v = c.append ? f.lists.Append(in) : f.lists.Insert(in);
    EXPECT_EQ(f.Layout(), c.layout);
    EXPECT_EQ(v.folder_caret, c.folder_caret);
    EXPECT_EQ(v.file_caret, c.file_caret);
    EXPECT_EQ(v.file_selected, std::vector<int>{c.file_caret});
    EXPECT_TRUE(v.messages.empty());
    f.ExpectEstimatesInStep();
  }
}

TEST(TrackLists, CuttingEverySelectedTrackRemovesTheEntry) {
  Lists f;
  f.Entries({{"a/", {"1.wav"}}, {"b/", {"2.wav", "3.wav", "4.wav"}}, {"c/", {"5.wav"}}});
  f.lists.ToggleTitleStart(At(1));
  f.lists.FolderSelectionChanged(At(1));
  f.lists.FileFocused();
  // With no track left the entry itself goes, and focus moves to the folder list because the file
  // list no longer has that entry to show.
  ListsView v = f.lists.Cut(At(1, 2, {0, 1, 2}));
  EXPECT_EQ(f.Layout(), (std::vector<std::string>{"1.wav", "5.wav"}));
  EXPECT_TRUE(v.focus_folder_list);
  EXPECT_EQ(f.lists.ActiveList(), 0);
  EXPECT_EQ(v.folder_caption, kFolderActive);
  // The caret falls back to the entry before the one that vanished. Cutting an entry from the
  // folder list instead leaves the caret at the same index, on the entry that follows.
  EXPECT_EQ(v.folder_caret, 0);
  EXPECT_EQ(v.file_lines, std::vector<std::string>{"001: 1.wav"});
  EXPECT_EQ(f.lists.Clipboard().ClipCount(), 3);
  // Taking all tracks of the entry takes its title mark along too.
  EXPECT_EQ(f.lists.Clipboard().ClipTitleStart, 1);
  EXPECT_TRUE(v.insert_enabled && v.append_enabled);
  f.ExpectEstimatesInStep();

  // Pasted as a whole entry, the mark comes back with it.
  v = f.lists.Append(At(0));
  EXPECT_EQ(f.Layout(), (std::vector<std::string>{"1.wav", ">2.wav|3.wav|4.wav", "5.wav"}));
  f.ExpectEstimatesInStep();
}

TEST(TrackLists, CutTracksTheCaretKeepsItsTrack) {
  struct Case {
    const char* name;
    int caret;
    std::vector<int> selected;
    std::string clip;  // names on the clipboard
    std::string left;
    int file_caret;
  };
  // First case: the caret on row 3, 4.wav, loses two rows above it, 3 - 2 = 1. Second: the caret
  // track itself goes and row 1 now holds 4.wav. Third: row 4 is past the three tracks left, so
  // the caret becomes 2; the selection is given as 4, 3, yet the clipboard follows track order.
  const Case cases[] = {
      {"caret stays, tracks before it go", 3, {0, 1}, "1.wav|2.wav", "3.wav|4.wav|5.wav", 1},
      {"caret cut, the row stays", 1, {1, 2}, "2.wav|3.wav", "1.wav|4.wav|5.wav", 1},
      {"caret cut at the end, limited to the last",
       4,
       {4, 3},
       "4.wav|5.wav",
       "1.wav|2.wav|3.wav",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lists f;
    f.Entries({{"a/", {"1.wav", "2.wav", "3.wav", "4.wav", "5.wav"}}, {"b/", {"6.wav"}}});
    f.lists.FolderSelectionChanged(At(0));
    f.lists.FileFocused();
    ListsView v = f.lists.Cut(At(0, c.caret, c.selected));
    std::string clip;
    for (const std::string& n : f.lists.Clipboard().ClipNames) {
      if (!clip.empty()) clip += '|';
      clip += platform::BaseName(n);
    }
    EXPECT_EQ(clip, c.clip);
    EXPECT_EQ(f.lists.Clipboard().ClipTitleStart, 0);
    EXPECT_EQ(f.Layout(), (std::vector<std::string>{c.left, "6.wav"}));
    EXPECT_EQ(v.folder_caret, 0);
    EXPECT_EQ(v.file_caret, c.file_caret);
    EXPECT_EQ(v.file_selected, std::vector<int>{c.file_caret});
    EXPECT_FALSE(v.focus_folder_list);
    f.ExpectEstimatesInStep();
  }
}

TEST(TrackLists, CutWithNothingSelectedEmptiesTheClipboard) {
  Lists f;
  f.Entries({{"a/", {"1.wav", "2.wav"}}});
  // Fills the clipboard first, so that the empty count below can only come from the cut.
  f.lists.Copy(At(0));
  f.lists.FileFocused();
  ListsView v = f.lists.Cut(At(0, 1, {}));
  EXPECT_EQ(f.lists.Clipboard().ClipCount(), 0);
  EXPECT_FALSE(v.insert_enabled);
  EXPECT_FALSE(v.append_enabled);
  EXPECT_EQ(f.Layout(), std::vector<std::string>{"1.wav|2.wav"});
  EXPECT_EQ(v.file_caret, 1);
  // A paste with an empty clipboard does nothing.
  f.lists.Insert(At(0, 1));
  EXPECT_EQ(f.Layout(), std::vector<std::string>{"1.wav|2.wav"});
}

TEST(TrackLists, CutEntriesSelectTheNextOrTheNewLast) {
  Lists f;
  f.Entries({{"a/", {"1.wav"}}, {"b/", {"2.wav"}}, {"c/", {"3.wav"}}});
  ListsView v = f.lists.Cut(At(1));
  EXPECT_EQ(f.Layout(), (std::vector<std::string>{"1.wav", "3.wav"}));
  EXPECT_EQ(v.folder_caret, 1);
  // Row 1 is now the last entry, so the caret moves back to 0 after the cut; the cut before it
  // kept index 1 because c/ moved up into its place.
  v = f.lists.Cut(At(1));
  EXPECT_EQ(v.folder_caret, 0);
  v = f.lists.Cut(At(0));
  EXPECT_TRUE(f.project.entries.empty());
  EXPECT_TRUE(v.folder_lines.empty());
  // With no entry there is nothing to cut, copy, mark or play, but both pastes stay on because the
  // clipboard still holds the last entry cut.
  EXPECT_EQ(Buttons(v), (std::vector<bool>{false, false, true, true, false, false}));

  // With the file list active and no entry left, the paste makes an entry again.
  f.lists.FileFocused();
  // -1 stands for no caret in either list. There is no entry for the track to join, so the paste
  // makes one and the folder list becomes active again.
  v = f.lists.Insert(At(-1, -1));
  EXPECT_EQ(f.Layout(), std::vector<std::string>{"1.wav"});
  EXPECT_TRUE(v.focus_folder_list);
  EXPECT_EQ(f.lists.ActiveList(), 0);
  f.ExpectEstimatesInStep();
}

TEST(TrackLists, TitleStartMarkStandsRightAfterTheColon) {
  Lists f;
  std::string track = f.Wave("in/1.wav");
  // The same file may be added any number of times up to the track limit, and each call makes its
  // own entry, so this gives 100 entries of one folder.
  for (int i = 0; i < 100; ++i) f.lists.AddInputFiles({track});
  const std::string folder = f.dir.path() + "in/";
  struct Case {
    int entry;
    std::string plain, marked;
  };
  // The mark takes the place of the blank after the colon, so the path keeps its column. The cases
  // cover a padded number, a plain two-digit one and one that grows to three digits.
  for (const Case& c :
       {Case{11, "12: ", "12:>"}, Case{99, "100: ", "100:>"}, Case{0, "01: ", "01:>"}}) {
    SCOPED_TRACE(c.plain);
    ListsView before = f.lists.FolderSelectionChanged(At(c.entry));
    ListsView v = f.lists.ToggleTitleStart(At(c.entry));
    EXPECT_EQ(v.folder_lines[c.entry], c.marked + folder);
    EXPECT_EQ(f.project.entries[c.entry].TitleStart, 1);
    EXPECT_EQ(v.folder_caret, c.entry);
    EXPECT_EQ(v.file_lines, before.file_lines);
    v = f.lists.ToggleTitleStart(At(c.entry));
    EXPECT_EQ(v.folder_lines[c.entry], c.plain + folder);
    EXPECT_EQ(f.project.entries[c.entry].TitleStart, 0);
  }
}

TEST(TrackLists, TracksPasteOnlyIntoAnEntryOfTheirOwnFolder) {
  struct Case {
    const char* target;
    bool accepted;
  };
  // Folder names are compared without regard to case, so tracks of A/ may join an entry of a/ but
  // not one of B/.
  for (Case c : {Case{"a/", true}, Case{"B/", false}}) {
    SCOPED_TRACE(c.target);
    Lists f;
    f.Entries({{"A/", {"1.wav", "2.wav"}}, {c.target, {"3.wav"}}});
    f.lists.FolderSelectionChanged(At(0));
    f.lists.FileFocused();
    // Takes 2.wav although the caret is on 1.wav: the selected rows decide what is copied.
    f.lists.Copy(At(0, 0, {1}));
    f.lists.FolderSelectionChanged(At(1));
    // Choosing the entry above made the folder list active, so focus has to return to the file
    // list. Otherwise the paste would make a new entry and no folder would be compared.
    f.lists.FileFocused();
    ListsView v = f.lists.Insert(At(1, 0, {0}));
    if (c.accepted) {
      EXPECT_TRUE(v.messages.empty());
      EXPECT_EQ(f.Layout(), (std::vector<std::string>{"1.wav|2.wav", "2.wav|3.wav"}));
      // 2.wav went in before 3.wav, so the caret follows 3.wav from row 0 to row 1.
      EXPECT_EQ(v.file_caret, 1);
    } else {
      EXPECT_EQ(v.messages,
                (std::vector<DialogMessage>{
                    {platform::Caption::Error,
                     std::string(Text(Msg::PasteOtherFolder, text::Language::Japanese))}}));
      EXPECT_EQ(f.Layout(), (std::vector<std::string>{"1.wav|2.wav", "3.wav"}));
    }
    f.ExpectEstimatesInStep();
  }
}

TEST(TrackLists, NothingHappensWhileBusy) {
  Lists f;
  f.Entries({{"a/", {"1.wav", "2.wav"}}, {"b/", {"3.wav"}}});
  // Gives the insert and append below something to paste, so that their doing nothing is due to
  // the busy flag and not to an empty clipboard.
  f.lists.Copy(At(0));
  const ListsView before = f.lists.View();
  const std::vector<std::string> layout = f.Layout();
  const TrackClipboard clip = f.lists.Clipboard();
  std::string more = f.Wave("c/4.wav");
  f.busy = true;

  using Command = std::function<ListsView()>;
  // The commands are built here but run in the loop, one after another on the same fixture, so a
  // change made by one would show in those after it too.
  const std::vector<std::pair<const char*, Command>> commands = {
      {"folder focus", [&] { return f.lists.FolderFocused(); }},
      {"file focus", [&] { return f.lists.FileFocused(); }},
      {"folder selection", [&] { return f.lists.FolderSelectionChanged(At(1)); }},
      {"file selection", [&] { return f.lists.FileSelectionChanged(At(0, 1, {1})); }},
      {"copy", [&] { return f.lists.Copy(At(1)); }},
      {"cut", [&] { return f.lists.Cut(At(0)); }},
      {"insert", [&] { return f.lists.Insert(At(0)); }},
      {"append", [&] { return f.lists.Append(At(0)); }},
      {"title start", [&] { return f.lists.ToggleTitleStart(At(0)); }},
      {"input files", [&] { return f.lists.AddInputFiles({more}); }},
      {"drop",
       [&] {
         return f.lists.Drop({more, f.dir / "c"});
       }},
  };
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    ListsView v = command();
    EXPECT_EQ(v.folder_lines, before.folder_lines);
    EXPECT_EQ(v.file_lines, before.file_lines);
    EXPECT_EQ(v.folder_caption, before.folder_caption);
    EXPECT_EQ(v.file_caption, before.file_caption);
    // A refused command also asks nothing of the window: no focus change, no raising and no
    // message.
    EXPECT_FALSE(v.focus_folder_list || v.raise_window);
    EXPECT_TRUE(v.messages.empty());
    EXPECT_EQ(f.Layout(), layout);
    EXPECT_EQ(f.lists.ActiveList(), 0);
    EXPECT_EQ(f.lists.Clipboard().ClipNames, clip.ClipNames);
  }
}

}  // namespace
}  // namespace brisalto::app

namespace brisalto::app {
namespace {

// In another LPCM format a track is estimated by the packs its stream makes in that
// format, and the estimates follow the format when the settings change it.
TEST(TrackListsFormat, EstimatesCountTheFormatsBytesAndFollowAChange) {
  Lists l;
  LpcmFormat format = LpcmFormat::Of(LpcmChoice::L24_96);
  // The query holds a reference to the local format, so assigning to format below changes what
  // later estimates see; format must outlive the calls that estimate.
  l.lists.SetFormatQuery([&format] { return format; });
  l.frames = 48000;  // one second at 48 kHz
  const std::string a = l.Wave("a.wav");
  l.lists.AddInputFiles({a});
  ASSERT_EQ(l.lists.TrackEstimate().size(), 1u);
  // One second of 24/96 stereo: 576,000 stream bytes in 288 packs of 2004 bytes, and
  // its NAV packs.
  const double at96 = static_cast<double>(FormatEstimateSectors(576000, format)) * 2048;
  EXPECT_DOUBLE_EQ(l.lists.TrackEstimate()[0], at96);
  // 24/96 carries three times the bytes of 16/48. The 288 packs at 2048 bytes are 589,824, just
  // under three 48 kHz estimates (about 596,170), so the factor 0.95 lowers the bound to about
  // 566,361.
  EXPECT_GT(at96, 3 * l.expected_estimate[a] * 0.95);

  format = LpcmFormat{};
  // Changing the format does not touch estimates already made; they are brought up to date by this
  // call.
  l.lists.Reestimate();
  EXPECT_DOUBLE_EQ(l.lists.TrackEstimate()[0], l.expected_estimate[a]);
}

}  // namespace
}  // namespace brisalto::app
