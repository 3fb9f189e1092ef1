/*
 * Drives the folder and file browser dialogs from one class, with a table row supplying what
 * differs between them. Navigation ends in FillLists, which reads the drives, lists the folder,
 * filters and sorts its entries and resets the selections in view_; an unreadable drive is the
 * exception and is handled in SelectDrive. Rows passed in by the dialog are indexes into the lines
 * of view_, so they are meaningful only for the view last returned. Confirm changes nothing and
 * turns such rows into paths.
 */
#include "app/models/folder_browser.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/natural_order.h"
#include "platform/paths.h"
#include "project/project.h"

namespace brisalto::app {

namespace {

using text::Msg;

// Fields follow the order of BrowserInstance. A file list id of 0 keeps the file list empty, and
// an empty mask means that none is set at construction.
const std::array<BrowserInstance, 5> kInstances = {{
    {BrowserKind::TemplateFile, "SmpFileSelectDialog", 11, Msg::BrowseTemplateCaption,
     Msg::BrowseConfirmSelect, 119, FileSelection::Single, 105, "VTS_??_?.VOB", false, 26},
    {BrowserKind::OutputFolder, "DstPathSelectDialog", 3, Msg::BrowseOutputCaption,
     Msg::BrowseConfirmSelect, 0, FileSelection::None, 104, "", false, 30},
    {BrowserKind::InputFiles, "SrcPathSelectDialog", 6, Msg::BrowseInputCaption,
     Msg::BrowseConfirmRead, 104, FileSelection::Multiple, 105, "*.WAV", false, 26},
    {BrowserKind::Player, "PlayerSelectDialog", 7, Msg::BrowsePlayerCaption,
     Msg::BrowseConfirmSelect, 104, FileSelection::Single, 105, "*", true, 26},
    {BrowserKind::ExtractSources, "ExtPathSelectDialog", 8, Msg::BrowseExtractCaption,
     Msg::BrowseConfirmExtract, 104, FileSelection::Multiple, 105, "", false, 26},
}};

// For these kinds the opener passes a file path, which must be cut to its folder because FillLists
// treats its argument as a folder.
bool OpensFolderOfFile(BrowserKind kind) {
  return kind == BrowserKind::TemplateFile || kind == BrowserKind::Player;
}

}  // namespace

std::span<const BrowserInstance> BrowserInstances() { return kInstances; }

const BrowserInstance& Instance(BrowserKind kind) {
  for (const BrowserInstance& i : kInstances)
    if (i.kind == kind) return i;
  // A kind without a row gets the first one, so the returned reference is valid for any argument.
  return kInstances[0];
}

FolderBrowser::FolderBrowser(BrowserKind kind, const std::string& initial,
                             std::string program_folder, text::Language lang,
                             BrowserSources sources)
    : instance_(&Instance(kind)),
      program_folder_(std::move(program_folder)),
      lang_(lang),
      sources_(std::move(sources)) {
  // Without a mask no file matches, so the extraction browser lists folders but no files until
  // SetMasks is called.
  if (*instance_->mask) masks_.push_back(instance_->mask);
  view_.folder_extent = {instance_->folder_width_base, instance_->folder_width_base};
  FillLists(OpensFolderOfFile(kind) ? platform::DirName(initial) : initial);
}

std::vector<std::string> FolderBrowser::Drives() const {
  return sources_.drives ? sources_.drives() : platform::DriveList();
}

bool FolderBrowser::List(const std::string& folder, std::vector<platform::DirEntry>& out) const {
  if (sources_.list) return sources_.list(folder, out);
  return platform::ListFolder(folder, "*", platform::kListAll, out);
}

// Searches view_.drive_lines, so those must be filled before the call. With "/" and "/media/a/"
// listed, "/media/a/b" gives "/media/a/", and a path under no other drive gives "/".
std::string FolderBrowser::DriveRoot(const std::string& path) const {
  // The added slash lets a drive's own folder match: "/media/a" becomes "/media/a/", as long as
  // the drive line itself.
  std::string full = platform::EnsureTrailingSlash(path);
  std::string root = "/";
  for (const std::string& drive : view_.drive_lines) {
    // Requiring a longer line than the best so far makes the deepest mount point win, whatever the
    // order of the list.
    if (drive.size() > root.size() && full.compare(0, drive.size(), drive) == 0) root = drive;
  }
  return root;
}

BrowserView FolderBrowser::SetMasks(std::vector<std::string> masks) {
  masks_ = std::move(masks);
  return FillLists(view_.path_label);
}

BrowserView FolderBrowser::FillLists(const std::string& path) {
  view_.focus_file_list = false;
  // Must come before the DriveRoot calls below, which search these lines.
  view_.drive_lines = Drives();
  // Makes a copy before path_label is written, which matters because SetMasks passes path_label
  // itself as `path`.
  std::string folder =
      path.empty() ? DriveRoot(program_folder_) : platform::EnsureTrailingSlash(path);
  const std::string root = DriveRoot(folder);
  view_.path_label = folder;

  view_.folder_lines.clear();
  view_.file_lines.clear();
  std::vector<platform::DirEntry> entries;
  // When the folder cannot be listed both lists stay empty, without even "..", while the label
  // still shows the folder; the drive list and the root button remain as ways out.
  if (List(folder, entries)) {
    for (const platform::DirEntry& e : entries) {
      if (e.is_dir) {
        view_.folder_lines.push_back(e.name);
        continue;
      }
      if (!instance_->file_list_id || !e.regular) continue;
      // The input files as a folder gives its tracks (app/folder_tracks.h): no dot files.
      if (instance_->kind == BrowserKind::InputFiles && e.hidden) continue;
      if (instance_->executables_only && !e.executable) continue;
      // Asking whether any mask matches, instead of listing once per mask, keeps a file that fits
      // two masks from appearing twice.
      bool match = std::any_of(masks_.begin(), masks_.end(), [&](const std::string& mask) {
        return platform::MatchMask(e.name, mask);
      });
      if (match) view_.file_lines.push_back(e.name);
    }
    // The order file managers show, which the folder entries of the window and the
    // command line take too.
    platform::SortNatural(view_.folder_lines);
    // Sorting comes before the selection is set, since the selected rows and the caret are
    // positions in the sorted list.
    platform::SortNatural(view_.file_lines);
    // The level above, except at a drive root.
    if (folder != root) view_.folder_lines.insert(view_.folder_lines.begin(), "..");
  }
  view_.folder_selected = view_.folder_lines.empty() ? -1 : 0;
  view_.folder_extent = ExtentOf(view_.folder_lines, instance_->folder_width_base);
  // Every refresh selects the first file only.
  view_.file_caret = view_.file_lines.empty() ? -1 : 0;
  view_.file_selected.clear();
  if (!view_.file_lines.empty()) view_.file_selected.push_back(0);
  view_.file_extent = ExtentOf(view_.file_lines, kBrowserFileListWidthBase);

  // The drive of the path is the line of its root; a list without it shows the first.
  auto drive = std::find(view_.drive_lines.begin(), view_.drive_lines.end(), root);
  if (view_.drive_lines.empty())
    view_.drive_selected = -1;
  else if (drive == view_.drive_lines.end())
    view_.drive_selected = 0;
  else
    view_.drive_selected = static_cast<int>(drive - view_.drive_lines.begin());
  return view_;
}

// At a drive root the label is no longer than its root, so the same folder is simply refilled.
BrowserView FolderBrowser::GoUp() {
  const std::string& label = view_.path_label;
  const std::string root = DriveRoot(label);
  std::string up = label;
  if (label.size() > root.size()) {
    // The search starts before the trailing slash: for "/home/user/" it begins at index 9, finds
    // the slash at 5 and leaves "/home/". The label is longer than a root of at least one
    // character here, so the subtraction cannot wrap.
    size_t above = label.rfind('/', label.size() - 2);
    if (above != std::string::npos) up = label.substr(0, above + 1);
    if (up.size() < root.size()) up = root;
  }
  return FillLists(up);
}

BrowserView FolderBrowser::SelectFolder(int row) {
  if (row < 0 || row >= static_cast<int>(view_.folder_lines.size())) return view_;
  // A copy, because FillLists clears folder_lines.
  const std::string name = view_.folder_lines[row];
  if (name == "..") return GoUp();
  return FillLists(view_.path_label + name + "/");
}

BrowserView FolderBrowser::SelectDrive(int row) {
  if (row < 0 || row >= static_cast<int>(view_.drive_lines.size())) return view_;
  // Copied because FillLists replaces drive_lines before it reads its path argument; a reference
  // into the list would dangle.
  const std::string drive = view_.drive_lines[row];
  // Only tests whether the drive can be read; the entries are dropped and FillLists lists the
  // folder again.
  std::vector<platform::DirEntry> probe;
  if (!List(drive, probe)) {
    // A drive that has gone (or cannot be read): its root with nothing under it; the
    // file list stays as it was.
    view_.focus_file_list = false;
    view_.path_label = drive;
    view_.folder_lines.clear();
    view_.folder_selected = -1;
    view_.folder_extent = ExtentOf(view_.folder_lines, instance_->folder_width_base);
    view_.drive_selected = row;
    return view_;
  }
  return FillLists(drive);
}

BrowserView FolderBrowser::Root() { return FillLists(DriveRoot(view_.path_label)); }

BrowserView FolderBrowser::SelectAll(int file_caret) {
  if (instance_->kind != BrowserKind::InputFiles) return view_;
  const int count = static_cast<int>(view_.file_lines.size());
  view_.file_selected.clear();
  for (int i = 0; i < count; ++i) view_.file_selected.push_back(i);
  // The empty case is handled apart because std::clamp needs its lower bound not to exceed the
  // upper one, and count - 1 would be -1.
  view_.file_caret = count == 0 ? -1 : std::clamp(file_caret, 0, count - 1);
  BrowserView out = view_;
  // Set on the returned copy only, so View() and later results do not ask for the focus again.
  out.focus_file_list = true;
  return out;
}

BrowserView FolderBrowser::SelectNone(int file_caret) {
  if (instance_->kind != BrowserKind::InputFiles) return view_;
  const int count = static_cast<int>(view_.file_lines.size());
  // Only the selection is emptied; the caret stays on a line so that keyboard movement continues
  // from there.
  view_.file_selected.clear();
  view_.file_caret = count == 0 ? -1 : std::clamp(file_caret, 0, count - 1);
  BrowserView out = view_;
  out.focus_file_list = true;
  return out;
}

// The output folder browser has no file list, so its current folder is the answer and the rows are
// ignored. The other kinds need at least one usable row.
BrowserResult FolderBrowser::Confirm(const std::vector<int>& selected_files) const {
  BrowserResult result;
  if (instance_->kind == BrowserKind::OutputFolder) {
    result.folder = view_.path_label;
    result.accepted = true;
    return result;
  }
  result.folder = platform::EnsureTrailingSlash(view_.path_label);
  std::vector<int> rows =
      SelectedRows(selected_files, static_cast<int>(view_.file_lines.size()), kMaxTracks);
  if (rows.empty()) {
    result.message = {platform::Caption::Error,
                      std::string(text::Text(Msg::NoFileSelected, lang_))};
    // Not accepted, but the folder is already filled in beside the message.
    return result;
  }
  // Single choosers fill `path` from the first row alone, the others fill `paths`; the caller has
  // to read the member that suits its kind.
  if (instance_->selection == FileSelection::Single) {
    result.path = result.folder + view_.file_lines[rows[0]];
  } else {
    for (int r : rows) result.paths.push_back(result.folder + view_.file_lines[r]);
  }
  result.accepted = true;
  return result;
}

}  // namespace brisalto::app
