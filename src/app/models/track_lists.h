// The main dialog's two lists over the project: the folder entries on the left (list
// 114), the tracks of the selected entry on the right (list 108), the program's private
// clipboard of tracks, and the editing commands with their limits and messages. The
// dialog renders the ListsView each command hands back and forwards clicks, focus and
// selection changes; nothing here knows the widgets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/models/list_view.h"
#include "audio/import.h"
#include "platform/file.h"
#include "project/lpcm_format.h"
#include "project/project.h"
#include "text/language.h"

namespace brisalto::app {

// Control ids of the main dialog that the lists drive.
namespace main_dialog {
constexpr int kInputFiles = 101;
constexpr int kCut = 102;
constexpr int kInsert = 103;
constexpr int kAppend = 104;
constexpr int kTitleSplit = 105;
constexpr int kPlay = 106;
constexpr int kFileList = 108;
constexpr int kCopy = 109;
constexpr int kFolderList = 114;
constexpr int kFolderCaption = 115;
constexpr int kFileCaption = 116;
}  // namespace main_dialog

// Narrowest widths before the lists scroll sideways.
constexpr int kEntryListWidthBase = 40;
constexpr int kTrackListWidthBase = 34;

// The folder of a track as its entry's line shows it: its directory, ending with "/".
std::string TrackFolder(const std::string& track_path);
// "%02u: " + folder, the blank after the colon a ">" for an entry that opens a title.
std::string FolderLine(int entry_index, const std::string& folder, bool title_start);
// "%03u: " + the file name with its extension.
std::string FileLine(int track_index, const std::string& track_path);
// The same for a track of a cue sheet (a part of its file): the file name, then where the
// part starts in it and the track's title.
std::string FileLine(int track_index, const std::string& track_path, const TrackPart& part);

// What the two lists, their captions and the buttons show after a command, and what the
// dialog is to do once (move the focus, raise the window, show messages in order).
struct ListsView {
  std::vector<std::string> folder_lines;
  int folder_caret = -1;  // caret and selection of the folder list; -1 while it is empty
  std::vector<std::string> file_lines;
  int file_caret = -1;
  std::vector<int> file_selected;  // ascending
  std::string folder_caption;      // control 115
  std::string file_caption;        // control 116
  ScrollExtent folder_extent{kEntryListWidthBase, kEntryListWidthBase};
  ScrollExtent file_extent{kTrackListWidthBase, kTrackListWidthBase};

  bool cut_enabled = false;          // 102
  bool copy_enabled = false;         // 109
  bool insert_enabled = false;       // 103
  bool append_enabled = false;       // 104
  bool title_split_enabled = false;  // 105
  bool play_enabled = false;         // 106

  // Once, for the command just run.
  bool focus_folder_list = false;
  bool raise_window = false;  // after a drop
  std::vector<DialogMessage> messages;

  // The enabled state of button `control_id` (102, 103, 104, 105, 106, 109); other ids
  // are not the lists' business and read as enabled.
  bool ButtonEnabled(int control_id) const;
};

// What only the dialog knows when a command arrives: the caret index of each list
// (negative for an empty list) and the selected rows of the file list.
struct ListsInput {
  int folder_caret = -1;
  int file_caret = -1;
  std::vector<int> file_selected;
};

// The private clipboard: tracks cut or copied, and the title-start mark of an entry taken
// as a whole (0 when single tracks were taken). Pasting leaves it as it is.
struct TrackClipboard {
  std::vector<std::string> ClipNames;
  std::vector<double> ClipEstimates;
  std::vector<TrackPart> ClipParts;  // each track's span and names
  int ClipTitleStart = 0;

  int ClipCount() const { return static_cast<int>(ClipNames.size()); }
};

class TrackLists {
 public:
  // Tells whether a build or an extraction is running; every command is ignored then.
  using BusyQuery = std::function<bool()>;

  // `project` belongs to the session and outlives the lists; the WAVE probe of added
  // files runs through `io` with the schedule's `exe_data_enable`. The project is taken
  // as it stands; the lists are first filled by the first edit.
  // `lang`: the language of the list captions and of the messages the commands hand back.
  TrackLists(Project& project, platform::Io& io, int exe_data_enable, text::Language lang,
             BusyQuery busy = {});

  // Tells whether import of other audio forms is on (AuthoringSettings::Import): added
  // files are then judged by audio::CheckTrack and folders give all their audio files.
  using ImportQuery = std::function<bool()>;
  void SetImportQuery(ImportQuery import) { import_ = std::move(import); }
  bool ImportOn() const { return Import(); }
  // Tells the schedule's ExeDataEnable as it is now (the long-tracks setting can change
  // it while the window is open); without one, the value given at construction.
  using ScheduleQuery = std::function<int()>;
  void SetScheduleQuery(ScheduleQuery query) { schedule_ = std::move(query); }
  // Tells the titles' LPCM format (AuthoringSettings::Format): added files are held to
  // the length it allows and estimated by its bytes; without one, 16-bit 48 kHz.
  using FormatQuery = std::function<LpcmFormat()>;
  void SetFormatQuery(FormatQuery query) { format_ = std::move(query); }
  // Every track's estimate again, in the format as it is now (the settings dialog may have
  // changed it); a track that can no longer be read keeps the estimate it had.
  void Reestimate();

  // The main dialog's set-up: no entries, no tracks, an empty clipboard, the buttons
  // disabled, the folder list active.
  ListsView Clear();

  // The view as the last command left it (without its one-time events).
  const ListsView& View() const { return view_; }
  int ActiveList() const { return active_list_; }
  const std::vector<double>& TrackEstimate() const { return estimates_; }
  const TrackClipboard& Clipboard() const { return clipboard_; }
  // The sum of every track's estimate, in bytes, for the size display.
  double EstimatedBytes() const;

  // List notifications.
  ListsView FolderFocused();
  ListsView FileFocused();
  ListsView FolderSelectionChanged(const ListsInput& in);
  ListsView FileSelectionChanged(const ListsInput& in);

  // Buttons 109, 102, 103, 104 and 105.
  ListsView Copy(const ListsInput& in);
  ListsView Cut(const ListsInput& in);
  ListsView Insert(const ListsInput& in);
  ListsView Append(const ListsInput& in);
  ListsView ToggleTitleStart(const ListsInput& in);

  // Button 101 once the input file dialog was confirmed: its files, in list order, become
  // one new entry (as far as they are accepted); the folder list becomes active and shows
  // the last entry.
  ListsView AddInputFiles(const std::vector<std::string>& paths);
  // Files and folders dropped on the window: the loose WAVE files as one entry, then one
  // entry per folder.
  ListsView Drop(const std::vector<std::string>& items);

 private:
  bool Busy() const { return busy_ && busy_(); }
  bool Import() const { return import_ && import_(); }
  void Begin(const ListsInput* in);
  ListsView Finish();
  int TotalTracks() const { return project_.TrackCount(); }
  int EntryCount() const { return static_cast<int>(project_.entries.size()); }
  int Base(int entry) const;
  void TakeIntoClipboard(int first, int count, int title_start);
  // The clipboard's track parts into TrackParts at `at`, beside its names.
  void InsertClipParts(int at);
  void RemoveEntry(int entry);
  ListsView Paste(const ListsInput& in, bool append);
  int AddFilesAsEntry(const std::vector<std::string>& paths);
  // A cue sheet's tracks as a new entry that opens a title; false (with its message) when
  // the sheet is refused.
  bool AddCueEntry(const std::string& sheet);
  void RefreshLists(int selection);
  void FillFileList(int entry, int track);
  void UpdateCaptions();

  Project& project_;
  platform::Io& io_;
  int exe_data_enable_;
  text::Language lang_;
  BusyQuery busy_;
  ImportQuery import_;
  ScheduleQuery schedule_;
  int ExeDataEnable() const { return schedule_ ? schedule_() : exe_data_enable_; }
  FormatQuery format_;
  LpcmFormat Format() const { return format_ ? format_() : LpcmFormat{}; }
  // The estimate in bytes of a track the probe accepted with `code`.
  double Estimate(const std::string& path, int code, const audio::ImportProbe& imported,
                  const audio::FormatProbe& in_format, const LpcmFormat& format) const;

  std::vector<double> estimates_;  // TrackEstimate, beside project_.SRC_SrcFName
  TrackClipboard clipboard_;
  int active_list_ = 0;  // 0 folder list, 1 file list
  ListsView view_;
  // One-time events of the running command.
  bool focus_folder_list_ = false;
  bool raise_window_ = false;
  std::vector<DialogMessage> messages_;
};

}  // namespace brisalto::app
