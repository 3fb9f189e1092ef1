// The two dialogs that prepare an extraction. ExtPathSelectDialog (template 8) is a
// browser dialog (its path label, drive, folder and file lists are a FolderBrowser's)
// with the split mode, the down-sampling box and a confirm that gathers the input of the
// run; ExtDetailDialog (template 10) sets the silence detector. Both edit the
// ExtractionSettings record in place: the split mode and the down-sampling the moment they
// are clicked (kept even if the dialog is then cancelled), the silence fields only when
// the detail dialog is confirmed.
#pragma once

#include <string>
#include <vector>

#include "app/models/folder_browser.h"
#include "platform/file.h"
#include "platform/prompter.h"
#include "project/extraction_settings.h"

namespace brisalto::app {

// Control ids of ExtPathSelectDialog besides those of every browser dialog
// (browser_dialog::kConfirm, kCancel, kPathLabel, kFolderList, kDriveList).
namespace ext_path_dialog {
constexpr int kFileList = 104;       // sorted, extended multiple selection
constexpr int kRootButton = 105;     // "&\:"
constexpr int kSplitChapters = 106;  // "ﾁｬﾌﾟﾀｰで分割(&A)", SplitMode 1
constexpr int kSplitCells = 107;     // "ｾﾙで分割(&B)", SplitMode 0
constexpr int kDownsample = 108;     // "fs=44.1kHzにﾀﾞｳﾝｻﾝﾌﾟﾘﾝｸﾞ(&Q)"
constexpr int kSplitSilence = 109;   // "無音で分割(&M)", SplitMode 2
constexpr int kDetail = 110;         // "設定(&T)...": ExtDetailDialog, only in SplitMode 2
}  // namespace ext_path_dialog

// Control ids of ExtDetailDialog.
namespace ext_detail_dialog {
constexpr int kOk = 1;              // "設定(&S)"
constexpr int kCancel = 2;          // "ｷｬﾝｾﾙ(&C)"
constexpr int kSilenceSplit = 101;  // "無音で分割する"
constexpr int kNoSplit = 102;       // "無音で分割しない"
constexpr int kLevel = 103;         // "無音と見なす音量：" … "dB"
constexpr int kTime = 104;          // "無音と見なす時間：" … "秒"
constexpr int kInterval = 105;      // "最低分割間隔：" … "秒"
}  // namespace ext_detail_dialog

// The masks of the source file list for a split mode: chapters "VTS_??_0.IFO", cells
// "VTS_??_?.VOB", silences "VTS_??_?.VOB" and "*.VRO" (listed together in name order).
// A stored mode outside 0–2 is treated as cells. For whoever opens the extraction
// browser: FolderBrowser::SetMasks(SplitModeMasks(settings.SplitMode)).
std::vector<std::string> SplitModeMasks(int split_mode);
// The radio button of a split mode (106 for 1, 109 for 2, 107 otherwise).
int SplitModeRadio(int split_mode);

// What ExtPathSelectDialog shows besides the browser's lists.
struct ExtPathView {
  int checked_radio = ext_path_dialog::kSplitCells;  // 106, 107 or 109; the others cleared
  bool detail_enabled = false;                       // button 110
  bool downsample_checked = false;                   // check box 108
  BrowserView browser;                               // the lists, refilled for the masks
};

// The outcome of the confirm button.
struct ExtPathConfirm {
  // True: the dialog closes with the confirm result and the run reads `sources`. False:
  // it stays open; the message (no file selected, or the title set's) has been shown.
  bool accepted = false;
  std::string folder;  // the dialog's folder, ending with "/"
};

class ExtPathSelectModel {
 public:
  // `settings` belong to the session and `browser` to the dialog; both outlive the model.
  ExtPathSelectModel(ExtractionSettings& settings, FolderBrowser& browser);

  // The set-up: the radio of SplitMode, button 110 for mode 2, box 108 from
  // Downsample441, the lists filled for the browser's folder with the mode's masks (only
  // the first file selected).
  ExtPathView SetUp();
  // A click on radio 106, 107 or 109 (other ids change nothing): SplitMode follows at
  // once, button 110 with it, and the lists are refilled with the new masks.
  ExtPathView SplitModeClicked(int radio_id);
  // A click on box 108: Downsample441 = 1 when it is now checked, else 0, at once.
  ExtPathView DownsampleClicked(bool checked);
  // The view as the last call left it.
  const ExtPathView& View() const { return view_; }

  // The confirm button with the rows selected in list 104 (any order; they are taken in
  // list order, at most 1000). Through extract::GatherInputFiles: cell and silence modes
  // take the files as they are, chapter mode reads the first selected IFO with
  // ReadTitleSetInfo; its failures and "ファイルが選択されていません." are shown on
  // `prompter` and the dialog stays open. On success `sources` are filled and
  // SourceFolder becomes the dialog's folder.
  ExtPathConfirm Confirm(const std::vector<int>& selected_rows, platform::Io& io,
                         platform::Prompter& prompter, ExtractionSources& sources);

 private:
  ExtPathView Render(const BrowserView& browser);

  ExtractionSettings& settings_;
  FolderBrowser& browser_;
  ExtPathView view_;
};

// What ExtDetailDialog shows.
struct ExtDetailView {
  int checked_radio = ext_detail_dialog::kSilenceSplit;  // 101 or 102
  bool lists_enabled = true;                             // lists 103, 104, 105
  std::vector<std::string> level_rows;                   // the rows in table order
  std::vector<std::string> time_rows;
  std::vector<std::string> interval_rows;
  int level_selected = -1;  // -1: a stored index outside its table selects nothing
  int time_selected = -1;
  int interval_selected = -1;

  bool operator==(const ExtDetailView&) const = default;
};

// The rows of the three drop-down lists (the level, duration and interval tables).
std::vector<std::string> SilenceLevelRowTexts(text::Language lang);
std::vector<std::string> SilenceTimeRowTexts(text::Language lang);
std::vector<std::string> MinIntervalRowTexts(text::Language lang);

class ExtDetailModel {
 public:
  // `lang`: the language of the rows' recommended mark.
  ExtDetailModel(ExtractionSettings& settings, text::Language lang);

  // The set-up: 101 checked when SilenceSplit is 1, else 102; the lists filled and the
  // stored rows selected; the lists enabled only with 101 checked (disabled ones keep
  // their selections).
  ExtDetailView SetUp() const;
  // A click on 101 or 102: the lists are enabled for 101 and disabled for 102 (keeping
  // their selections); nothing is stored yet.
  static bool ListsEnabled(int checked_radio) {
    return checked_radio == ext_detail_dialog::kSilenceSplit;
  }
  // OK with the checked radio and the three selected rows: SilenceSplit = 1 for 101, else
  // 0; each index becomes its selected row, a row outside its table (-1: none selected)
  // keeping the stored index brought within the table.
  void Ok(int checked_radio, int level_row, int time_row, int interval_row);
  // Cancel changes nothing: there is nothing to call.

 private:
  ExtractionSettings& settings_;
  text::Language lang_;
};

}  // namespace brisalto::app
