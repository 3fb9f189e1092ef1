/*
 * Edits the project's folder entries and tracks through two linked lists and hands back a view to
 * show. Tracks lie in one flat order in which an entry owns a run of TrackCount tracks; names,
 * parts and estimates are parallel arrays, so an edit must change them together at the same
 * position. A list event passes through Begin, changes the state, rebuilds lines where needed and
 * ends in Finish; while Busy() holds it returns the last view instead. active_list_ decides
 * whether cut, copy and paste handle a whole entry or single tracks.
 */
#include "app/models/track_lists.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "app/author.h"
#include "app/cue_input.h"
#include "app/folder_tracks.h"
#include "audio/cue_sheet.h"
#include "audio/import.h"
#include "audio/tags.h"
#include "audio/wave.h"
#include "platform/fs.h"
#include "platform/natural_order.h"
#include "text/messages.h"

namespace brisalto::app {

namespace {

// Size factors of the estimate: LPCM at 48 kHz with its pack overhead, and the same for a
// 44.1 kHz file, which grows by 48000 / 44100 on the way.
constexpr double kEstimate441 = 1.12629;
// The two factors belong together: 1.03478 × 48000 / 44100 = 1.12629.
constexpr double kEstimate48 = 1.03478;

// Only the part from the last dot counts, in either case: "a.b.WAV" passes, "wav" without a dot
// does not.
bool HasWavExtension(const std::string& path) {
  std::string name = platform::BaseName(path);
  size_t dot = name.rfind('.');
  return dot != std::string::npos && FoldedEqual(std::string_view(name).substr(dot), ".wav");
}

}  // namespace

std::string TrackFolder(const std::string& track_path) { return platform::DirName(track_path); }

// Entry 0 with folder "Album" reads "01: Album", or "01:>Album" when it starts a title. The marker
// replaces the space, so both forms are equally wide.
std::string FolderLine(int entry_index, const std::string& folder, bool title_start) {
  char head[16];
  std::snprintf(head, sizeof head, "%02u: ", static_cast<unsigned>(entry_index + 1));
  std::string line = head;
  if (title_start) line.back() = '>';
  return line + folder;
}

// The number is the one-based place within the entry, not within the project: index 4 gives "005:
// " and the file name without its folder.
std::string FileLine(int track_index, const std::string& track_path) {
  char head[16];
  std::snprintf(head, sizeof head, "%03u: ", static_cast<unsigned>(track_index + 1));
  return head + platform::BaseName(track_path);
}

// A track that is only a section of its file also shows where it starts, since several lines may
// otherwise carry the same file name; the title follows if there is one.
std::string FileLine(int track_index, const std::string& track_path, const TrackPart& part) {
  std::string line = FileLine(track_index, track_path);
  if (part.span.Whole()) return line;
  line += " [" + audio::CueTime(part.span.start) + "]";
  if (!part.names.title.empty()) line += " " + part.names.title;
  return line;
}

// Controls other than these six are reported as enabled, so a new button that can be disabled
// needs a case here.
bool ListsView::ButtonEnabled(int control_id) const {
  switch (control_id) {
    case main_dialog::kCut:
      return cut_enabled;
    case main_dialog::kCopy:
      return copy_enabled;
    case main_dialog::kInsert:
      return insert_enabled;
    case main_dialog::kAppend:
      return append_enabled;
    case main_dialog::kTitleSplit:
      return title_split_enabled;
    case main_dialog::kPlay:
      return play_enabled;
    default:
      return true;
  }
}

// Tracks already in the project start with an estimate of 0. The view gets its captions here but
// no lines; those come with RefreshLists.
TrackLists::TrackLists(Project& project, platform::Io& io, int exe_data_enable, text::Language lang,
                       BusyQuery busy)
    : project_(project),
      io_(io),
      exe_data_enable_(exe_data_enable),
      lang_(lang),
      busy_(std::move(busy)) {
  estimates_.assign(project_.SRC_SrcFName.size(), 0.0);
  UpdateCaptions();
}

// Names, parts, estimates and entries are emptied together to stay in step. Resetting the view
// also wipes the captions, so they are set again afterwards.
ListsView TrackLists::Clear() {
  Begin(nullptr);
  project_.entries.clear();
  project_.SRC_SrcFName.clear();
  project_.TrackParts.clear();
  estimates_.clear();
  clipboard_ = TrackClipboard{};
  active_list_ = 0;
  view_ = ListsView{};
  UpdateCaptions();
  return Finish();
}

double TrackLists::EstimatedBytes() const {
  double sum = 0;
  for (double e : estimates_) sum += e;
  return sum;
}

// Prepares a list event: drops the focus request, raise request and messages of the previous one
// and brings the parallel arrays into step before they are indexed. With input, the carets and the
// selection are fitted to the lines last shown, -1 standing for an empty list. A null input keeps
// them as they are.
void TrackLists::Begin(const ListsInput* in) {
  focus_folder_list_ = false;
  raise_window_ = false;
  messages_.clear();
  // Tracks the session put into the project by itself carry no estimate.
  estimates_.resize(project_.SRC_SrcFName.size(), 0.0);
  project_.AlignParts();
  if (!in) return;
  int folders = static_cast<int>(view_.folder_lines.size());
  int files = static_cast<int>(view_.file_lines.size());
  view_.folder_caret = folders == 0 ? -1 : std::clamp(in->folder_caret, 0, folders - 1);
  view_.file_caret = files == 0 ? -1 : std::clamp(in->file_caret, 0, files - 1);
  view_.file_selected = SelectedRows(in->file_selected, files, kMaxTracks);
}

// Focus, raise and messages go into the returned copy and not into view_, so a later call that
// returns view_ directly does not repeat them.
ListsView TrackLists::Finish() {
  ListsView out = view_;
  out.focus_folder_list = focus_folder_list_;
  out.raise_window = raise_window_;
  out.messages = std::move(messages_);
  // A moved-from vector has no specified content, hence the explicit clear.
  messages_.clear();
  return out;
}

// The flat position of an entry's first track: with counts 2, 3 and 4, entry 2 starts at 5. An
// index equal to the number of entries gives the end, 9, which Paste uses to add after the last
// one.
int TrackLists::Base(int entry) const {
  int base = 0;
  for (int j = 0; j < entry && j < EntryCount(); ++j) base += project_.entries[j].TrackCount;
  return base;
}

// Needed after every change of active_list_, as the captions are what marks the active list (0
// folders, 1 files).
void TrackLists::UpdateCaptions() {
  using text::Msg;
  view_.folder_caption =
      text::Text(active_list_ == 0 ? Msg::FolderListCaptionActive : Msg::FolderListCaption, lang_);
  view_.file_caption =
      text::Text(active_list_ == 1 ? Msg::FileListCaptionActive : Msg::FileListCaption, lang_);
}

// Rebuilds the file lines for one entry and selects just the caret row. An entry out of range,
// such as -1, leaves the list empty with caret -1; a track past the end lands on the last row.
void TrackLists::FillFileList(int entry, int track) {
  view_.file_lines.clear();
  view_.file_selected.clear();
  view_.file_caret = -1;
  if (entry >= 0 && entry < EntryCount()) {
    int base = Base(entry);
    // The second condition stops at the last known name should the entry counts add up to more.
    for (int i = 0; i < project_.entries[entry].TrackCount && base + i < TotalTracks(); ++i)
      view_.file_lines.push_back(FileLine(i, project_.SRC_SrcFName[base + i],
                                          project_.Part(static_cast<size_t>(base + i))));
  }
  if (!view_.file_lines.empty()) {
    view_.file_caret = std::clamp(track, 0, static_cast<int>(view_.file_lines.size()) - 1);
    view_.file_selected = {view_.file_caret};
  }
  view_.file_extent = ExtentOf(view_.file_lines, kTrackListWidthBase);
}

// Rebuilds both lists from the project. The selection is a row of the active list: an entry when
// that is the folder list, with the files then starting at row 0, or a track when it is the file
// list, the entry staying the same.
void TrackLists::RefreshLists(int selection) {
  // Read before the caret is reset below, which would lose the current entry.
  int entry = active_list_ == 0 ? selection : view_.folder_caret;
  int track = active_list_ == 0 ? 0 : selection;
  view_.folder_lines.clear();
  view_.folder_caret = -1;
  bool any = EntryCount() > 0;
  if (any) {
    for (int j = 0; j < EntryCount(); ++j) {
      int base = Base(j);
      // An entry is labelled with the folder of its first track; one without tracks gets an empty
      // folder text.
      std::string folder = base < TotalTracks() && project_.entries[j].TrackCount > 0
                               ? TrackFolder(project_.SRC_SrcFName[base])
                               : std::string();
      view_.folder_lines.push_back(FolderLine(j, folder, project_.entries[j].TitleStart == 1));
    }
    view_.folder_caret = std::clamp(entry, 0, EntryCount() - 1);
  }
  // Uses the clamped caret, so the files shown belong to the entry selected, or to none when there
  // are no entries.
  FillFileList(view_.folder_caret, track);
  view_.folder_extent = ExtentOf(view_.folder_lines, kEntryListWidthBase);
  view_.cut_enabled = view_.copy_enabled = view_.title_split_enabled = view_.play_enabled = any;
  // Pasting depends on the clipboard alone, so it remains possible after the last entry has been
  // cut.
  view_.insert_enabled = view_.append_enabled = clipboard_.ClipCount() > 0;
  UpdateCaptions();
}

// Focus alone switches what cut, copy and paste act on; lines and selection stay.
ListsView TrackLists::FolderFocused() {
  if (Busy()) return view_;
  Begin(nullptr);
  active_list_ = 0;
  UpdateCaptions();
  return Finish();
}

ListsView TrackLists::FileFocused() {
  if (Busy()) return view_;
  Begin(nullptr);
  active_list_ = 1;
  UpdateCaptions();
  return Finish();
}

// Moving to another entry shows its files from the first row. Without entries the active list
// stays what it was.
ListsView TrackLists::FolderSelectionChanged(const ListsInput& in) {
  if (Busy()) return view_;
  Begin(&in);
  if (EntryCount() > 0) {
    FillFileList(std::clamp(in.folder_caret, 0, EntryCount() - 1), 0);
    active_list_ = 0;
    UpdateCaptions();
  }
  return Finish();
}

// Begin has already stored the new caret and rows, so only the active list is left to change.
ListsView TrackLists::FileSelectionChanged(const ListsInput& in) {
  if (Busy()) return view_;
  Begin(&in);
  active_list_ = 1;
  UpdateCaptions();
  return Finish();
}

// Replaces the clipboard with a run of the flat arrays and the title mark of its entry. The caller
// must pass a run that exists, and must call this before removing the tracks.
void TrackLists::TakeIntoClipboard(int first, int count, int title_start) {
  clipboard_.ClipNames.assign(project_.SRC_SrcFName.begin() + first,
                              project_.SRC_SrcFName.begin() + first + count);
  clipboard_.ClipEstimates.assign(estimates_.begin() + first, estimates_.begin() + first + count);
  clipboard_.ClipParts.assign(project_.TrackParts.begin() + first,
                              project_.TrackParts.begin() + first + count);
  clipboard_.ClipTitleStart = title_start;
}

// Works on a copy padded to the number of names: exactly one part goes in per pasted name, and the
// clipboard stays ready for another paste.
void TrackLists::InsertClipParts(int at) {
  std::vector<TrackPart> parts = clipboard_.ClipParts;
  parts.resize(clipboard_.ClipNames.size());
  project_.TrackParts.insert(project_.TrackParts.begin() + at, parts.begin(), parts.end());
}

// The start and length come from the entry, so they are read before it is erased. The entry must
// exist; its tracks leave all three arrays.
void TrackLists::RemoveEntry(int entry) {
  int base = Base(entry);
  int count = project_.entries[entry].TrackCount;
  project_.SRC_SrcFName.erase(project_.SRC_SrcFName.begin() + base,
                              project_.SRC_SrcFName.begin() + base + count);
  estimates_.erase(estimates_.begin() + base, estimates_.begin() + base + count);
  project_.TrackParts.erase(project_.TrackParts.begin() + base,
                            project_.TrackParts.begin() + base + count);
  project_.entries.erase(project_.entries.begin() + entry);
}

// Copies the whole entry or the selected tracks, depending on the active list. A caret of -1
// counts as entry 0, and an entry without tracks leaves the clipboard alone.
ListsView TrackLists::Copy(const ListsInput& in) {
  if (Busy()) return view_;
  Begin(&in);
  int e = std::max(in.folder_caret, 0);
  if (e >= EntryCount() || project_.entries[e].TrackCount == 0) return Finish();
  const FolderEntry& entry = project_.entries[e];
  if (active_list_ == 0) {
    TakeIntoClipboard(Base(e), entry.TrackCount, entry.TitleStart);
  } else {
    // Single tracks do not carry the title mark of their entry.
    TrackClipboard clip;
    int base = Base(e);
    // The rows come back ascending, so the clipboard follows list order and not the order of
    // selection.
    for (int r : SelectedRows(in.file_selected, entry.TrackCount, kMaxTracks)) {
      clip.ClipNames.push_back(project_.SRC_SrcFName[base + r]);
      clip.ClipEstimates.push_back(estimates_[base + r]);
      clip.ClipParts.push_back(project_.TrackParts[base + r]);
    }
    clipboard_ = std::move(clip);
  }
  // As the dialog always did: both paste buttons come on, even for an empty clipboard.
  view_.insert_enabled = view_.append_enabled = true;
  return Finish();
}

// Cuts the whole entry or the selected tracks. Cutting every track of an entry removes the entry
// too, so no empty one is left behind.
ListsView TrackLists::Cut(const ListsInput& in) {
  if (Busy()) return view_;
  Begin(&in);
  int e = std::max(in.folder_caret, 0);
  if (e >= EntryCount() || project_.entries[e].TrackCount == 0) return Finish();
  if (active_list_ == 0) {
    const FolderEntry& entry = project_.entries[e];
    TakeIntoClipboard(Base(e), entry.TrackCount, entry.TitleStart);
    RemoveEntry(e);
    // The row stays and so falls on the next entry; cutting the last of three gives min(2, 1) = 1.
    RefreshLists(std::min(e, std::max(EntryCount() - 1, 0)));
    return Finish();
  }

  FolderEntry& entry = project_.entries[e];
  int base = Base(e);
  int t = std::max(in.file_caret, 0);
  // Sorted and free of duplicates, which the single pass and the binary search below rely on.
  std::vector<int> cut = SelectedRows(in.file_selected, entry.TrackCount, kMaxTracks);
  TrackClipboard clip;
  std::vector<std::string> kept_names;
  std::vector<double> kept_estimates;
  std::vector<TrackPart> kept_parts;
  size_t next_cut = 0;
  // Rows removed above the caret shift it up: cutting rows 1 and 3 with the caret on 4 leaves it
  // on 4 - 2 = 2, the same track as before.
  int cut_before_caret = 0;
  for (int i = 0; i < entry.TrackCount; ++i) {
    if (next_cut < cut.size() && cut[next_cut] == i) {
      clip.ClipNames.push_back(project_.SRC_SrcFName[base + i]);
      clip.ClipEstimates.push_back(estimates_[base + i]);
      clip.ClipParts.push_back(project_.TrackParts[base + i]);
      ++next_cut;
      if (i < t) ++cut_before_caret;
    } else {
      kept_names.push_back(project_.SRC_SrcFName[base + i]);
      kept_estimates.push_back(estimates_[base + i]);
      kept_parts.push_back(project_.TrackParts[base + i]);
    }
  }
  bool caret_cut = std::binary_search(cut.begin(), cut.end(), t);
  // The caret track keeps its identity when it stays; a cut caret leaves the row as it is.
  int selection = caret_cut ? t : t - cut_before_caret;
  // The kept tracks are packed to the front of the entry's run and the rest is erased. With five
  // tracks from position 10 and two cut, the kept ones fill 10 to 12 and 13 to 14 go, in all three
  // arrays.
  if (!kept_names.empty()) {
    clipboard_ = std::move(clip);
    std::copy(kept_names.begin(), kept_names.end(), project_.SRC_SrcFName.begin() + base);
    std::copy(kept_estimates.begin(), kept_estimates.end(), estimates_.begin() + base);
    std::copy(kept_parts.begin(), kept_parts.end(), project_.TrackParts.begin() + base);
    int removed = entry.TrackCount - static_cast<int>(kept_names.size());
    project_.SRC_SrcFName.erase(project_.SRC_SrcFName.begin() + base + kept_names.size(),
                                project_.SRC_SrcFName.begin() + base + entry.TrackCount);
    estimates_.erase(estimates_.begin() + base + kept_names.size(),
                     estimates_.begin() + base + entry.TrackCount);
    project_.TrackParts.erase(project_.TrackParts.begin() + base + kept_names.size(),
                              project_.TrackParts.begin() + base + entry.TrackCount);
    entry.TrackCount -= removed;
    // Cutting the last row with the caret on it would otherwise point one past the end.
    selection = std::min(selection, entry.TrackCount - 1);
  } else {
    // Taken before RemoveEntry, after which the reference no longer denotes this entry. The mark
    // travels along, so pasting the tracks as an entry restores it.
    clip.ClipTitleStart = entry.TitleStart;
    clipboard_ = std::move(clip);
    RemoveEntry(e);
    // The file list has lost its entry, so the folder list takes over, and the selection below is
    // a folder row.
    active_list_ = 0;
    focus_folder_list_ = true;
    selection = 0;
  }
  RefreshLists(selection);
  return Finish();
}

ListsView TrackLists::Insert(const ListsInput& in) { return Paste(in, false); }

ListsView TrackLists::Append(const ListsInput& in) { return Paste(in, true); }

// Pastes the clipboard as a new entry (folder list) or into the current entry (file list), before
// or after the caret. The checks come before the first change to the project, so a refused paste
// leaves it as it was.
ListsView TrackLists::Paste(const ListsInput& in, bool append) {
  if (Busy()) return view_;
  Begin(&in);
  const int clip_count = clipboard_.ClipCount();
  if (clip_count == 0) return Finish();
  // One past the last entry is allowed here, for a paste at the very end.
  int e = std::clamp(in.folder_caret, 0, EntryCount());
  int t = std::max(in.file_caret, 0);

  if (active_list_ == 1) {
    if (EntryCount() == 0) {
      // Nothing to paste into: the paste makes an entry.
      active_list_ = 0;
      focus_folder_list_ = true;
      UpdateCaptions();
    } else if (e < EntryCount() && project_.entries[e].TrackCount > 0) {
      // Tracks stay among the files of their own folder.
      const std::string& first = project_.SRC_SrcFName[Base(e)];
      // The first clipboard track stands for the others in this comparison, and ASCII case makes
      // no difference.
      if (!FoldedEqual(TrackFolder(clipboard_.ClipNames[0]), TrackFolder(first))) {
        messages_.push_back({platform::Caption::Error,
                             std::string(text::Text(text::Msg::PasteOtherFolder, lang_))});
        return Finish();
      }
    }
  }
  // The file list is still active only if an entry exists, so the result is a valid index.
  if (active_list_ == 1) e = std::min(e, EntryCount() - 1);
  const int tracks_in_e = active_list_ == 1 ? project_.entries[e].TrackCount : 0;
  // Appending is inserting one place further on, which lets both directions share the code below;
  // an empty list has no row to step past.
  if (append) {
    if (active_list_ == 0 && EntryCount() > 0) e = std::min(e + 1, EntryCount());
    if (active_list_ == 1 && tracks_in_e > 0) ++t;
  }
  // Reaching kMaxTracks exactly is allowed.
  if (clip_count + TotalTracks() > kMaxTracks) {
    messages_.push_back(
        {platform::Caption::Error, std::string(text::Text(text::Msg::PasteOverLimit, lang_))});
    return Finish();
  }

  // The row that was current is found again. With the caret on 1, inserting puts a new entry at 1
  // and selects 2, while appending puts it at 2 and selects 1. Among files the shift is the size
  // of the clipboard: three tracks inserted at row 1 select row 4.
  int selection;
  if (active_list_ == 0) {
    int base = Base(e);
    project_.entries.insert(project_.entries.begin() + e,
                            FolderEntry{clip_count, clipboard_.ClipTitleStart});
    project_.SRC_SrcFName.insert(project_.SRC_SrcFName.begin() + base, clipboard_.ClipNames.begin(),
                                 clipboard_.ClipNames.end());
    estimates_.insert(estimates_.begin() + base, clipboard_.ClipEstimates.begin(),
                      clipboard_.ClipEstimates.end());
    InsertClipParts(base);
    // The entry that was current before the paste stays selected.
    if (append)
      selection = std::clamp(e - 1, 0, EntryCount() - 1);
    else
      selection = EntryCount() == 1 ? 0 : e + 1;
  } else {
    // Keeps the position inside the entry's own run, so the tracks cannot land in the next entry.
    t = std::min(t, tracks_in_e);
    int at = Base(e) + t;
    project_.SRC_SrcFName.insert(project_.SRC_SrcFName.begin() + at, clipboard_.ClipNames.begin(),
                                 clipboard_.ClipNames.end());
    estimates_.insert(estimates_.begin() + at, clipboard_.ClipEstimates.begin(),
                      clipboard_.ClipEstimates.end());
    InsertClipParts(at);
    // The count must grow with the arrays, as the positions of all later entries are summed from
    // it.
    project_.entries[e].TrackCount += clip_count;
    if (append)
      selection = std::clamp(t - 1, 0, project_.entries[e].TrackCount - 1);
    else
      selection = tracks_in_e == 0 ? 0 : t + clip_count;
  }
  RefreshLists(selection);
  return Finish();
}

// Changes the mark and rewrites just that folder line. The file list and the scroll extent can
// stay, because the marker is as wide as the space it replaces. A stored value other than 1 counts
// as unmarked and becomes 1.
ListsView TrackLists::ToggleTitleStart(const ListsInput& in) {
  if (Busy()) return view_;
  Begin(&in);
  int e = std::max(in.folder_caret, 0);
  if (e >= EntryCount()) return Finish();
  FolderEntry& entry = project_.entries[e];
  entry.TitleStart = entry.TitleStart == 1 ? 0 : 1;
  if (e < static_cast<int>(view_.folder_lines.size())) {
    int base = Base(e);
    std::string folder = base < TotalTracks() && entry.TrackCount > 0
                             ? TrackFolder(project_.SRC_SrcFName[base])
                             : std::string();
    view_.folder_lines[e] = FolderLine(e, folder, entry.TitleStart == 1);
    view_.folder_caret = e;
  }
  return Finish();
}

// Adds the files as one unmarked entry and returns how many went in. The first refused file ends
// the run but keeps those before it: if the second of three fails, the entry has one track and one
// message is left. A full project stops it without a message.
int TrackLists::AddFilesAsEntry(const std::vector<std::string>& paths) {
  const int total = TotalTracks();
  int added = 0;
  for (const std::string& path : paths) {
    // The total is from before the loop, so the tracks added since are counted on top.
    if (total + added >= kMaxTracks) break;
    audio::ImportProbe imported;
    audio::FormatProbe in_format;
    const int exe_data_enable = ExeDataEnable();
    const LpcmFormat format = Format();
    const bool other_forms = Import() || !format.IsDefault();
    int code = audio::CheckTrackInFormat(io_, exe_data_enable, Import(), path, format, &imported,
                                         &in_format);
    if (code != audio::kWave441 && code != audio::kWave48) {
      // The fixed message, then what is wrong with the file, as the command line says it
      // (nothing more for a missing or unreadable file, or a long one that import took).
      std::string message =
          audio::WaveAddMessageInFormat(code, exe_data_enable, path, format, lang_);
      // The reason is looked up except for a file too large where import or another format is in
      // play.
      if (!(other_forms && code == audio::kWaveTooLarge)) {
        const std::string why = audio::RefusalLine(audio::FindRefusal(io_, path), lang_);
        if (!why.empty()) message += "\n" + why;
      }
      messages_.push_back({platform::Caption::Error, message});
      break;
    }
    // One element goes to each parallel array per accepted file; the entry follows after the loop
    // with their number.
    project_.SRC_SrcFName.push_back(path);
    project_.TrackParts.push_back({{}, audio::ReadTagNames(path)});
    estimates_.push_back(Estimate(path, code, imported, in_format, format));
    ++added;
  }
  // No accepted file means no entry, as an empty one would only show a blank folder.
  if (added > 0) project_.entries.push_back(FolderEntry{added, 0});
  return added;
}

// Adds a cue sheet as one entry, all of it or nothing: the limits are tested against the whole
// sheet before the first track goes in. The result says whether it was added.
bool TrackLists::AddCueEntry(const std::string& sheet) {
  CueEntry e;
  std::string message;
  if (!ReadCueEntry(io_, ExeDataEnable(), Import(), sheet, lang_, e, message)) {
    messages_.push_back({platform::Caption::Error, message});
    return false;
  }
  if (TotalTracks() + static_cast<int>(e.paths.size()) > kMaxTracks ||
      EntryCount() >= kMaxFolderEntries)
    return false;
  const LpcmFormat format = Format();
  for (size_t k = 0; k < e.paths.size(); ++k) {
    audio::ImportProbe imported;
    audio::FormatProbe in_format;
    // The span limits the check to this track's section, so tracks sharing one file get estimates
    // of their own.
    const int code = audio::CheckTrackInFormat(io_, ExeDataEnable(), Import(), e.paths[k], format,
                                               &imported, &in_format, e.parts[k].span);
    project_.SRC_SrcFName.push_back(e.paths[k]);
    project_.TrackParts.push_back(e.parts[k]);
    // Estimated by the copy (or the stream) its part becomes.
    estimates_.push_back(Estimate(e.paths[k], code, imported, in_format, format));
  }
  // Unlike loose files, a sheet starts a title of its own.
  project_.entries.push_back(FolderEntry{static_cast<int>(e.paths.size()), 1});
  return true;
}

// Three sources of size: the sectors of the stream in another format, the 48 kHz copy of an
// imported track, or the file itself. A 44.1 kHz file of 1,000,000 bytes comes to 1,126,290.
double TrackLists::Estimate(const std::string& path, int code, const audio::ImportProbe& imported,
                            const audio::FormatProbe& in_format, const LpcmFormat& format) const {
  // In another format: the packs its stream makes, as the build estimates them.
  if (!format.IsDefault())
    return static_cast<double>(FormatEstimateSectors(in_format.data_bytes, format)) * 2048.0;
  // A file whose size cannot be had counts as 0 bytes.
  uint32_t size = static_cast<uint32_t>(platform::FileSize(path).value_or(0));
  // An imported track is estimated by its 48 kHz copy.
  if (imported.code == audio::kWave48) size = static_cast<uint32_t>(imported.copy_bytes);
  return size * (code == audio::kWave441 ? kEstimate441 : kEstimate48);
}

// Measures every track again under the current format and import setting. A track that fails the
// check keeps its earlier estimate, apart from the overlong case below. Lines and selection are
// not touched.
void TrackLists::Reestimate() {
  if (Busy()) return;
  const LpcmFormat format = Format();
  estimates_.resize(project_.SRC_SrcFName.size(), 0.0);
  for (size_t i = 0; i < project_.SRC_SrcFName.size(); ++i) {
    const std::string& path = project_.SRC_SrcFName[i];
    audio::ImportProbe imported;
    audio::FormatProbe in_format;
    const int code = audio::CheckTrackInFormat(io_, ExeDataEnable(), Import(), path, format,
                                               &imported, &in_format, project_.Span(i));
    // A track too long for the format is still estimated by its stream: the build refuses it.
    if (code == audio::kWave441 || code == audio::kWave48 ||
        (code == audio::kWaveTooLarge && !format.IsDefault() && in_format.data_bytes > 0))
      estimates_[i] = Estimate(path, code, imported, in_format, format);
  }
}

// Keeps the paths in the order given and selects the last entry, which is the new one if a file
// was accepted.
ListsView TrackLists::AddInputFiles(const std::vector<std::string>& paths) {
  if (Busy()) return view_;
  Begin(nullptr);
  AddFilesAsEntry(paths);
  active_list_ = 0;
  focus_folder_list_ = true;
  RefreshLists(EntryCount() - 1);
  return Finish();
}

// Adds dropped items in a fixed order: loose files as one entry, then an entry per cue sheet, then
// the folders. Messages from all of these gather in the one view returned.
ListsView TrackLists::Drop(const std::vector<std::string>& items) {
  if (Busy()) return view_;
  Begin(nullptr);
  std::vector<std::string> dropped(
      items.begin(), items.begin() + std::min(items.size(), static_cast<size_t>(kMaxTracks)));

  std::vector<std::string> loose, sheets;
  for (const std::string& item : dropped) {
    // Folders are left for the second loop; items without a size, such as missing ones, are passed
    // over.
    if (!platform::FileSize(item) || platform::IsDirectory(item)) continue;
    if (IsCueName(item))
      sheets.push_back(item);
    else if (Import() ? audio::IsImportName(item) : HasWavExtension(item))
      loose.push_back(item);
  }
  // The order of a folder's own tracks, here over full paths.
  platform::SortNatural(loose);
  // Loose files share one entry even when they come from different folders; with none, nothing is
  // added.
  AddFilesAsEntry(loose);
  // Each cue sheet an entry of its own, after the loose files.
  platform::SortNatural(sheets);
  for (const std::string& sheet : sheets) AddCueEntry(sheet);

  // Sorted only now, for the folders; the loose files and sheets were put in order in their own
  // lists.
  platform::SortNatural(dropped);
  for (const std::string& item : dropped) {
    if (!platform::IsDirectory(item)) continue;
    // A folder with cue sheets is the entries of its sheets.
    if (const std::vector<std::string> cues = FolderCueSheets(item); !cues.empty()) {
      for (const std::string& cue : cues) AddCueEntry(cue);
      continue;
    }
    std::vector<std::string> tracks;
    FolderTracks(item, Import(), tracks);
    // More could not fit in any case; AddFilesAsEntry then counts against what the project already
    // holds.
    if (tracks.size() > static_cast<size_t>(kMaxTracks)) tracks.resize(kMaxTracks);
    AddFilesAsEntry(tracks);
  }

  raise_window_ = true;
  active_list_ = 0;
  focus_folder_list_ = true;
  // With an empty project this passes -1, which RefreshLists turns into empty lists.
  RefreshLists(EntryCount() - 1);
  return Finish();
}

}  // namespace brisalto::app
