// The settings dialog (template 5, "設定"): what its check boxes, radio groups, colour list
// and player path show when it opens, and what its OK button stores. The dialog renders a
// SettingDialogState, hands back the one it holds when OK is pressed, and closes only when
// the outcome says so. The authoring settings change only through an accepted outcome;
// Cancel and the close box change nothing.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "app/models/list_view.h"
#include "project/settings.h"
#include "text/language.h"

namespace brisalto::app {

// Control ids of the settings dialog.
namespace setting_dialog {
constexpr int kOk = 1;      // "設定(&S)"
constexpr int kCancel = 2;  // "ｷｬﾝｾﾙ(&C)"
constexpr int kPlayerPath = 101;
constexpr int kBrowse = 102;  // "参照(&R)...": PlayerSelectDialog
// Check boxes.
constexpr int kAutoPlay = 103;       // DC_FirstPlayPgc
constexpr int kRegionAll = 104;      // DC_Region
constexpr int kVobuPointer = 109;    // DC_VobuPointer
constexpr int kVtsAttributes = 110;  // DC_VtsAtr
constexpr int kCaptions = 112;       // CaptionMode
constexpr int kCaptionsOn = 114;     // CaptionInitOn
constexpr int kMenuKeyNext = 115;    // DC_NoMenuMode
constexpr int kAspect169 = 120;      // DC_Aspect
constexpr int kGapless = 122;     // Gapless: "曲間を空けない（ｷﾞｬｯﾌﾟﾚｽ）"
constexpr int kImport = 131;      // Import: other audio forms become 48 kHz copies
constexpr int kLongTracks = 132;  // LongTracks: the extension schedule made in memory
constexpr int kPictures = 133;    // Pictures: each track's picture in place of the black still
constexpr int kMenu = 134;        // Menu: a disc menu of the titles and their tracks
constexpr int kNowPlaying = 135;  // NowPlaying: each track's name on a caption page at its start
// Radio group DC_TitleSeries.
constexpr int kNextTitle = 105;
constexpr int kEndless = 106;
constexpr int kStopEachTitle = 107;
constexpr int kRepeatInTitle = 108;
// Radio group DC_CellIdCnt.
constexpr int kVobFirst = 111;
constexpr int kCellFirst = 116;
constexpr int kCellIdAuto = 117;
// Radio group RateConvType.
constexpr int kTypeI = 118;
constexpr int kTypeII = 119;
constexpr int kTypeHq = 130;  // RateConvType 2, libsoxr
// Drop-down list of the subtitle background colour, CapBackColor = its row.
constexpr int kBackColor = 113;
// Drop-down list of the titles' LPCM format, Lpcm = its row (LpcmChoice).
constexpr int kLpcmFormat = 140;

// The check boxes, in id order.
inline constexpr std::array<int, 14> kCheckBoxes = {
    kAutoPlay,  kRegionAll, kVobuPointer, kVtsAttributes, kCaptions, kCaptionsOn, kMenuKeyNext,
    kAspect169, kGapless,   kImport,      kLongTracks,    kPictures, kMenu,       kNowPlaying};
// The three radio groups, each in its order of precedence on OK.
inline constexpr std::array<int, 4> kTitleSeriesRadios = {kNextTitle, kEndless, kStopEachTitle,
                                                          kRepeatInTitle};
inline constexpr std::array<int, 3> kCellIdRadios = {kVobFirst, kCellFirst, kCellIdAuto};
inline constexpr std::array<int, 3> kRateConvRadios = {kTypeI, kTypeII, kTypeHq};

// Edit 101 holds at most this many characters (the dialog's path buffer of 260 bytes).
constexpr size_t kPlayerPathChars = 259;
// Rows of the colour list.
constexpr int kBackColorRows = 16;
// Rows of the LPCM format list.
constexpr int kLpcmRows = kLpcmChoices;
}  // namespace setting_dialog

// What the controls of the dialog hold, other than the path edit box.
struct SettingDialogState {
  // Check boxes 103, 104, 109, 110, 112, 114, 115, 120, 122, 131, 132, 133, 134, 135.
  bool auto_play = false;
  bool region_all = false;
  bool vobu_pointer = false;
  bool vts_attributes = false;
  bool captions = false;
  bool captions_on = false;
  bool menu_key_next = false;
  bool aspect_169 = false;
  bool gapless = false;
  bool import = false;
  bool long_tracks = false;
  bool pictures = false;
  bool menu = false;
  bool now_playing = false;
  // The checked radio button of each group (its id), or 0 for none checked.
  int title_series_radio = 0;
  int cell_id_radio = 0;
  int rate_conv_radio = 0;
  // The selected row of the colour list (0–15), -1 for none.
  int back_color_row = -1;
  // The selected row of the LPCM format list (LpcmChoice), -1 for none.
  int lpcm_row = -1;

  // Whether check box or radio button `id` is checked (false for other ids).
  bool Checked(int id) const;
  // Sets check box `id`; for a radio button, checking it makes it its group's checked one
  // and clearing it leaves its group with none when it was the checked one. Other ids are
  // ignored.
  void SetChecked(int id, bool checked);

  bool operator==(const SettingDialogState&) const = default;
};

// The 16 rows of the colour list, row index = CapBackColor.
std::vector<std::string> BackColorRows(text::Language lang);
// The rows of the LPCM format list, row index = LpcmChoice ("16bit/48kHz" …).
std::vector<std::string> LpcmRows();

// What OK came to.
struct SettingDialogOutcome {
  // True: the dialog closes and `settings` are the authoring settings to keep (PlayerPath
  // included). False: the dialog stays open as the user left it, after `message`.
  bool accepted = false;
  DialogMessage message;
  AuthoringSettings settings;
};

class SettingDialogModel {
 public:
  // The dialog opens over `settings`; its path buffer holds settings.PlayerPath.
  // `lang`: the language of the messages OK hands back.
  SettingDialogModel(const AuthoringSettings& settings, text::Language lang);

  // The set-up: every check box checked when its field is 1 (or true); the radio of each group
  // (DC_TitleSeries 0, 1, 2 → 105, 106, 107, anything else 108; DC_CellIdCnt 0, 1 → 111,
  // 116, anything else 117; RateConvType 0 → 118, 2 → 130, anything else 119); the colour row
  // CapBackColor, none for a value outside 0–15.
  SettingDialogState Initial() const;
  // What edit 101 shows: the path buffer.
  const std::string& PathBuffer() const { return path_buffer_; }

  // Button 102: PlayerSelectDialog opens in the folder of the path buffer (the path the
  // dialog opened with, or the last one chosen by browsing; text typed into edit 101
  // meanwhile is not used). Handing the buffer itself to the player browser does the
  // same, as it opens the folder of a file path.
  std::string BrowseStartFolder() const;
  const std::string& BrowseStartPath() const { return path_buffer_; }
  // The browser was confirmed with `chosen` (folder + file): it becomes the path buffer,
  // and edit 101 is to show it (the return value).
  const std::string& Browsed(const std::string& chosen);

  // Button 1 with the text of edit 101 and the controls' states. The text (cut to 259
  // characters) becomes the path buffer. When nothing exists at that path (a folder, or a
  // path with wildcards matching an entry, passes), or when the path resolves to this
  // program (brisalto-gui or brisalto): refused with "指定した再生プログラムは存在しま
  // せん." under the caption "エラー". Otherwise every field takes its control's
  // value and PlayerPath the buffer; with no colour row selected CapBackColor keeps its
  // stored value brought within 0–15. WinDvdMode and SmpEnable pass unchanged.
  SettingDialogOutcome Ok(const std::string& edit_text, const SettingDialogState& states);

 private:
  AuthoringSettings settings_;
  std::string path_buffer_;
  text::Language lang_;
};

// The first `max_chars` characters of UTF-8 text (a sequence is never cut).
std::string LimitChars(const std::string& utf8, size_t max_chars);

}  // namespace brisalto::app
