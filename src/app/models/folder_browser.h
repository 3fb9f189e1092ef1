// The program's own folder and file browsers: a path label with the current folder, the
// drive list ("/" and the mount points of real file systems), the folder's subfolders,
// the root button and, in four of the five dialogs, the folder's files that match a mask.
// The five dialogs are views over one FolderBrowser each; they render the BrowserView and
// forward clicks, and the confirm action hands back a BrowserResult.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/models/list_view.h"
#include "platform/fs.h"
#include "text/messages.h"

namespace brisalto::app {

// Control ids shared by the browser dialogs.
namespace browser_dialog {
constexpr int kConfirm = 1;
constexpr int kCancel = 2;
constexpr int kPathLabel = 101;
constexpr int kFolderList = 102;
constexpr int kDriveList = 103;
constexpr int kSelectAll = 106;   // input files only
constexpr int kSelectNone = 107;  // input files only
}  // namespace browser_dialog

enum class BrowserKind {
  TemplateFile,    // SmpFileSelectDialog
  OutputFolder,    // DstPathSelectDialog
  InputFiles,      // SrcPathSelectDialog
  Player,          // PlayerSelectDialog
  ExtractSources,  // ExtPathSelectDialog
};

enum class FileSelection { None, Single, Multiple };

constexpr int kBrowserFileListWidthBase = 22;

// One browser dialog as it differs from the others.
struct BrowserInstance {
  BrowserKind kind;
  const char* dialog;  // the dialog class
  int template_id;
  text::Msg caption;  // set by the opener
  text::Msg confirm_text;
  int file_list_id;  // 0: no file list
  FileSelection selection;
  int root_button_id;
  // The mask of the file list, matched without regard to case; empty for the output
  // folder and for the extraction sources, whose masks follow the split mode.
  const char* mask;
  // The player browser lists the files with an execute bit, as "*.EXE" did.
  bool executables_only;
  int folder_width_base;
};

std::span<const BrowserInstance> BrowserInstances();
const BrowserInstance& Instance(BrowserKind kind);

// What the dialog shows.
struct BrowserView {
  std::string path_label;  // the current folder, always ending with "/"
  std::vector<std::string> drive_lines;
  int drive_selected = -1;
  std::vector<std::string> folder_lines;  // ".." first where there is a level above
  int folder_selected = -1;
  std::vector<std::string> file_lines;
  int file_caret = -1;
  std::vector<int> file_selected;  // ascending
  ScrollExtent folder_extent;
  ScrollExtent file_extent{kBrowserFileListWidthBase, kBrowserFileListWidthBase};
  // Once, after select all / none: the keyboard focus goes to the file list.
  bool focus_file_list = false;
};

// The outcome of the confirm button.
struct BrowserResult {
  // True: the dialog closes with the confirm result. False: it stays open, and `message`
  // (when it has a text) is shown.
  bool accepted = false;
  std::string folder;              // the current folder (every instance)
  std::string path;                // the template and player choosers: folder + the selected file
  std::vector<std::string> paths;  // input files, extraction sources: in list order
  DialogMessage message;
};

// Where the drive list and the folder listings come from; the defaults are the platform's.
struct BrowserSources {
  std::function<std::vector<std::string>()> drives;
  std::function<bool(const std::string& folder, std::vector<platform::DirEntry>& out)> list;
};

class FolderBrowser {
 public:
  // `initial` is what the opener hands over: a folder (output folder, input folder,
  // extraction folder) or a full file path (template, player), whose folder is opened.
  // An empty folder opens the drive root of `program_folder`.
  // `lang`: the language of the messages the confirm button hands back.
  FolderBrowser(BrowserKind kind, const std::string& initial, std::string program_folder,
                text::Language lang, BrowserSources sources = {});

  const BrowserInstance& instance() const { return *instance_; }
  const BrowserView& View() const { return view_; }
  const std::string& Folder() const { return view_.path_label; }

  // The extraction dialog's masks for its split mode; the lists are refilled for the
  // current folder.
  BrowserView SetMasks(std::vector<std::string> masks);

  // The common refresh: the label, the folder list, the file list and the drive list.
  BrowserView FillLists(const std::string& path);
  // A click on a line of the folder list, ".." going up one level (never above the drive
  // root).
  BrowserView SelectFolder(int row);
  // A click on a line of the drive list: its root, or, when it cannot be read, an empty
  // folder list under its root with the file list left as it was.
  BrowserView SelectDrive(int row);
  // The root button: the drive root of the current folder.
  BrowserView Root();
  // Buttons 106 and 107 of the input-file browser: every file selected or none, the caret
  // (the dialog's, handed over) where it was.
  BrowserView SelectAll(int file_caret);
  BrowserView SelectNone(int file_caret);

  // The confirm button with the rows the dialog has selected in its file list.
  BrowserResult Confirm(const std::vector<int>& selected_files) const;

  // The listed mount point holding `path` (the longest), else "/".
  std::string DriveRoot(const std::string& path) const;

 private:
  std::vector<std::string> Drives() const;
  bool List(const std::string& folder, std::vector<platform::DirEntry>& out) const;
  BrowserView GoUp();

  const BrowserInstance* instance_;
  std::vector<std::string> masks_;
  std::string program_folder_;
  text::Language lang_;
  BrowserSources sources_;
  BrowserView view_;
};

}  // namespace brisalto::app
