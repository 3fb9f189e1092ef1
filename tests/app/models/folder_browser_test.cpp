/*
 * Drives a folder browser through real folders in a temporary tree and compares the views it
 * returns. Tree builds the files, supplies a fixed drive list and opens browsers of a chosen kind,
 * and Row turns a line's text into the row number that the selection calls take. The tests cover
 * moving up and down, finding the mount that holds a path, file masks, unreadable folders,
 * selection and confirming. A browser keeps its position between calls, so the steps inside a test
 * build on each other.
 */
#include "app/models/folder_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brisalto::app {
namespace {

using testing::TempDir;
using Lines = std::vector<std::string>;

// A temporary tree with two fake mounts: <tmp>/mnt/ and <tmp>/mnt/inner/, plus a mount
// that is listed but gone (<tmp>/gone/).
struct Tree {
  TempDir dir;
  std::string mnt = dir / "mnt/";
  std::string inner = dir / "mnt/inner/";
  std::string gone = dir / "gone/";
  // The tests name drives by their index here: 0 is the root, 1 mnt, 2 inner and 3 gone.
  // Reordering the list breaks the drive_selected checks.
  Lines drives = {"/", mnt, inner, gone};

  // Creating inner creates mnt on the way; gone is left out so that it stays a listed drive
  // without a folder.
  Tree() { std::filesystem::create_directories(inner); }
  std::string Folder(const std::string& rel) {
    std::filesystem::create_directories(mnt + rel);
    return mnt + rel;
  }
  // The mode is set after writing, so the umask has no say in it. The Player list depends on this,
  // as it shows files by their execute bits.
  std::string File(const std::string& rel, unsigned mode = 0644) {
    std::string path = mnt + rel;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing::WriteText(path, "x");
    ::chmod(path.c_str(), mode);
    return path;
  }
  FolderBrowser Open(BrowserKind kind, const std::string& initial,
                     const std::string& program_folder = "",
                     text::Language lang = text::Language::Japanese) {
    BrowserSources sources;
    // The lambda holds a pointer to this Tree, so the Tree must outlive the browsers it opens and
    // stay at its address.
    sources.drives = [this] { return drives; };
    return FolderBrowser(kind, initial, program_folder, lang, sources);
  }
};

// A missing line is a non-fatal failure: the test carries on with -1 as the row.
int Row(const Lines& lines, const std::string& line) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return static_cast<int>(i);
  ADD_FAILURE() << "no line " << line;
  return -1;
}

TEST(FolderBrowser, UpOneLevelStopsAtTheMountRoot) {
  Tree t;
  t.Folder("A/b2");
  t.Folder("A/B1");
  t.Folder("A/c3");
  t.Folder("A/.hid");
  FolderBrowser b = t.Open(BrowserKind::OutputFolder, t.mnt + "A");
  BrowserView v = b.View();
  EXPECT_EQ(v.path_label, t.mnt + "A/");
  EXPECT_EQ(v.folder_lines, (Lines{"..", ".hid", "B1", "b2", "c3"}));
  EXPECT_EQ(v.folder_selected, 0);
  EXPECT_EQ(v.drive_selected, 1);

  v = b.SelectFolder(Row(v.folder_lines, "b2"));
  EXPECT_EQ(v.path_label, t.mnt + "A/b2/");
  EXPECT_EQ(v.folder_lines, Lines{".."});
  v = b.SelectFolder(0);
  EXPECT_EQ(v.path_label, t.mnt + "A/");
  v = b.SelectFolder(0);
  EXPECT_EQ(v.path_label, t.mnt);
  EXPECT_EQ(v.folder_lines, (Lines{"A", "inner"}));  // no ".." at a mount root
  EXPECT_EQ(b.Root().path_label, t.mnt);

  // Goes down two levels again, so that Root has to pass more than one level to reach the mount
  // root.
  b.SelectFolder(Row(b.View().folder_lines, "A"));
  b.SelectFolder(Row(b.View().folder_lines, "c3"));
  EXPECT_EQ(b.Root().path_label, t.mnt);
  // inner lies inside mnt but is a mount of its own, so entering it through the folder list also
  // moves the drive selection from 1 to 2. Being an empty mount root, it shows no lines, not even
  // "..".
  v = b.SelectFolder(Row(b.View().folder_lines, "inner"));
  EXPECT_EQ(v.path_label, t.inner);
  EXPECT_EQ(v.drive_selected, 2);
  EXPECT_TRUE(v.folder_lines.empty());

  // The real root has no level above either.
  FolderBrowser root(BrowserKind::OutputFolder, "/", "", text::Language::Japanese);
  EXPECT_EQ(root.View().path_label, "/");
  EXPECT_EQ(root.View().drive_lines.front(), "/");
  const Lines& top = root.View().folder_lines;
  EXPECT_EQ(std::count(top.begin(), top.end(), ".."), 0);
}

TEST(FolderBrowser, DriveRootIsTheLongestMountHoldingThePath) {
  Tree t;
  FolderBrowser b = t.Open(BrowserKind::OutputFolder, t.mnt);
  EXPECT_EQ(b.View().drive_lines, t.drives);
  struct Case {
    std::string path, root;
  };
  // A mount holds a path by whole folder names: innerx/ begins with the same letters as inner yet
  // belongs to mnt, while inner without its last slash still counts as inner. Relative and empty
  // paths fall back to "/".
  for (const Case& c :
       {Case{t.inner + "x/y/", t.inner}, Case{t.inner, t.inner},
        Case{t.inner.substr(0, t.inner.size() - 1), t.inner}, Case{t.mnt + "innerx/", t.mnt},
        Case{t.mnt + "a/", t.mnt}, Case{"/etc/", "/"}, Case{"relative/", "/"}, Case{"", "/"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(b.DriveRoot(c.path), c.root);
  }
  // An empty folder opens the drive root of the program folder.
  FolderBrowser empty = t.Open(BrowserKind::InputFiles, "", t.inner + "prog/");
  EXPECT_EQ(empty.View().path_label, t.inner);
  EXPECT_EQ(empty.View().drive_selected, 2);
  EXPECT_EQ(t.Open(BrowserKind::InputFiles, "", "").View().path_label, "/");
}

TEST(FolderBrowser, FileListsFollowTheirMasksRegardlessOfCase) {
  Tree t;
  t.File("f/a.wav");
  t.File("f/B.WAV");
  t.File("f/c.Wav");
  t.File("f/d.wave");
  t.File("f/vts_01_1.vob");
  t.File("f/VTS_01_0.IFO");
  t.File("f/VTS_1_1.VOB");
  t.File("f/DISC.VRO");
  t.File("f/run", 0755);
  t.File("f/tool", 0700);
  t.Folder("f/dir.wav");
  t.Folder("f/bin");
  ::mkfifo((t.mnt + "f/pipe.wav").c_str(), 0644);
  struct Case {
    BrowserKind kind;
    std::vector<std::string> masks;  // empty: the instance's own
    Lines files;
  };
  const Case cases[] = {
      {BrowserKind::InputFiles, {}, {"a.wav", "B.WAV", "c.Wav"}},
      {BrowserKind::TemplateFile, {}, {"vts_01_1.vob"}},
      {BrowserKind::Player, {}, {"run", "tool"}},
      {BrowserKind::ExtractSources, {"VTS_??_?.VOB", "*.VRO"}, {"DISC.VRO", "vts_01_1.vob"}},
      {BrowserKind::ExtractSources, {"VTS_??_0.IFO"}, {"VTS_01_0.IFO"}},
      {BrowserKind::OutputFolder, {}, {}},  // no file list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Instance(c.kind).dialog);
    // The file choosers open the folder of the file handed over, the others the folder.
    bool file_chooser = c.kind == BrowserKind::TemplateFile || c.kind == BrowserKind::Player;
    FolderBrowser b = t.Open(c.kind, t.mnt + (file_chooser ? "f/run" : "f"));
    BrowserView v = c.masks.empty() ? b.View() : b.SetMasks(c.masks);
    EXPECT_EQ(v.path_label, t.mnt + "f/");
    EXPECT_EQ(v.folder_lines, (Lines{"..", "bin", "dir.wav"}));
    EXPECT_EQ(v.file_lines, c.files);
    // A fresh list starts with its first row selected and the caret on it; an empty list has no
    // selection and caret -1.
    EXPECT_EQ(v.file_selected, c.files.empty() ? std::vector<int>{} : std::vector<int>{0});
    EXPECT_EQ(v.file_caret, c.files.empty() ? -1 : 0);
  }
}

TEST(FolderBrowser, UnreadableFolderAndVanishedDriveGiveEmptyListsWithoutAMessage) {
  Tree t;
  t.File("w/one.wav");
  t.File("w/two.wav");
  FolderBrowser missing = t.Open(BrowserKind::InputFiles, t.mnt + "nowhere");
  // The label keeps the folder asked for even though it does not exist, and no ".." is offered.
  EXPECT_EQ(missing.View().path_label, t.mnt + "nowhere/");
  EXPECT_TRUE(missing.View().folder_lines.empty());
  EXPECT_TRUE(missing.View().file_lines.empty());
  EXPECT_EQ(missing.View().drive_lines, t.drives);

  FolderBrowser b = t.Open(BrowserKind::InputFiles, t.mnt + "w/");
  BrowserView v = b.SelectDrive(Row(b.View().drive_lines, t.gone));
  EXPECT_EQ(v.path_label, t.gone);
  EXPECT_TRUE(v.folder_lines.empty());
  EXPECT_EQ(v.file_lines, (Lines{"one.wav", "two.wav"}));  // left as it was
  EXPECT_EQ(v.drive_selected, 3);

  // mnt can be read but holds no wav file itself, so here the file list is replaced by an empty
  // one instead of being left.
  v = b.SelectDrive(Row(v.drive_lines, t.mnt));
  EXPECT_EQ(v.path_label, t.mnt);
  EXPECT_EQ(v.folder_lines, (Lines{"inner", "w"}));
  EXPECT_TRUE(v.file_lines.empty());
}

TEST(FolderBrowser, SelectAllAndNoneInTheInputFileBrowser) {
  Tree t;
  t.File("w/1.wav");
  t.File("w/2.wav");
  t.File("w/3.wav");
  t.File("w/sub/4.wav");
  t.File("w/sub/5.wav");
  t.File("w/VTS_01_1.VOB");
  t.File("w/VTS_02_1.VOB");
  FolderBrowser b = t.Open(BrowserKind::InputFiles, t.mnt + "w/");
  // The argument is the row that gets the caret and has no bearing on what is selected. The two
  // VOB files are not listed, which leaves three rows.
  BrowserView v = b.SelectAll(1);
  EXPECT_EQ(v.file_selected, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(v.file_caret, 1);
  EXPECT_TRUE(v.focus_file_list);
  v = b.SelectNone(2);
  EXPECT_TRUE(v.file_selected.empty());
  EXPECT_EQ(v.file_caret, 2);
  EXPECT_TRUE(v.focus_file_list);

  // Every move selects the first file only.
  b.SelectAll(0);
  v = b.SelectFolder(Row(b.View().folder_lines, "sub"));
  EXPECT_EQ(v.file_lines, (Lines{"4.wav", "5.wav"}));
  EXPECT_EQ(v.file_selected, std::vector<int>{0});
  EXPECT_FALSE(v.focus_file_list);

  // w/x does not exist, but a file chooser uses just its folder part. Two VOB files are listed
  // there, so the single selected row shows that SelectAll had no effect.
  FolderBrowser other = t.Open(BrowserKind::TemplateFile, t.mnt + "w/x");
  EXPECT_EQ(other.SelectAll(0).file_selected, std::vector<int>{0});  // no such button there
}

TEST(FolderBrowser, ConfirmActions) {
  Tree t;
  t.File("w/VTS_01_1.VOB");
  t.File("w/VTS_02_1.VOB");
  t.File("w/a.wav");
  t.File("w/b.wav");
  t.File("w/c.wav");
  t.File("w/play", 0755);
  const std::string folder = t.mnt + "w/";
  const DialogMessage none = {platform::Caption::Error, "ファイルが選択されていません."};
  struct Case {
    BrowserKind kind;
    std::string initial;
    std::vector<int> selected;
    bool accepted;
    std::string path;
    Lines paths;
  };
  // Rows {2, 0, 2, 7} yield a.wav and c.wav: the result follows list order, the repeated 2 counts
  // once, and 7, beyond the three listed files, is dropped. OutputFolder needs no selection and
  // returns the folder alone.
  const Case cases[] = {
      {BrowserKind::TemplateFile, folder + "VTS_01_1.VOB", {1}, true, folder + "VTS_02_1.VOB", {}},
      {BrowserKind::TemplateFile, folder + "VTS_01_1.VOB", {}, false, "", {}},
      {BrowserKind::OutputFolder, t.mnt + "w", {}, true, "", {}},
      {BrowserKind::InputFiles,
       folder,
       {2, 0, 2, 7},
       true,
       "",
       {folder + "a.wav", folder + "c.wav"}},
      {BrowserKind::InputFiles, folder, {}, false, "", {}},
      {BrowserKind::Player, folder + "play", {0}, true, folder + "play", {}},
      {BrowserKind::Player, folder + "play", {}, false, "", {}},
      {BrowserKind::ExtractSources, folder, {1}, true, "", {folder + "VTS_02_1.VOB"}},
      {BrowserKind::ExtractSources, folder, {}, false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Instance(c.kind).dialog) + (c.accepted ? " accepted" : " refused"));
    FolderBrowser b = t.Open(c.kind, c.initial);
    // The masks have to be set before Confirm, which turns row numbers into names from the current
    // list.
    if (c.kind == BrowserKind::ExtractSources) b.SetMasks({"VTS_??_?.VOB"});
    BrowserResult r = b.Confirm(c.selected);
    EXPECT_EQ(r.accepted, c.accepted);
    EXPECT_EQ(r.message, c.accepted ? DialogMessage{} : none);
    EXPECT_EQ(r.folder, folder);
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.paths, c.paths);
  }
  // A window that speaks English refuses in English.
  const BrowserResult english =
      t.Open(BrowserKind::InputFiles, folder, "", text::Language::English).Confirm({});
  EXPECT_EQ(english.message, (DialogMessage{platform::Caption::Error, "No file is selected."}));
}

}  // namespace
}  // namespace brisalto::app
