#include "app/models/setting_dialog_model.h"

#include "platform/fs.h"
#include "platform/player.h"
#include "project/project.h"
#include "text/messages.h"

namespace brisalto::app {

namespace sd = setting_dialog;

namespace {

template <size_t N>
bool InGroup(const std::array<int, N>& group, int id) {
  for (int g : group)
    if (g == id) return true;
  return false;
}

// The field of a check box, or null for another id.
template <typename State>
auto* CheckBoxField(State& s, int id) {
  switch (id) {
    case sd::kAutoPlay:
      return &s.auto_play;
    case sd::kRegionAll:
      return &s.region_all;
    case sd::kVobuPointer:
      return &s.vobu_pointer;
    case sd::kVtsAttributes:
      return &s.vts_attributes;
    case sd::kCaptions:
      return &s.captions;
    case sd::kCaptionsOn:
      return &s.captions_on;
    case sd::kMenuKeyNext:
      return &s.menu_key_next;
    case sd::kAspect169:
      return &s.aspect_169;
    case sd::kGapless:
      return &s.gapless;
    case sd::kImport:
      return &s.import;
    case sd::kLongTracks:
      return &s.long_tracks;
    case sd::kPictures:
      return &s.pictures;
    case sd::kMenu:
      return &s.menu;
    case sd::kNowPlaying:
      return &s.now_playing;
    default:
      return static_cast<decltype(&s.auto_play)>(nullptr);
  }
}

// The checked radio of the group `id` belongs to, or null for an id of no group.
template <typename State>
auto* RadioField(State& s, int id) {
  if (InGroup(sd::kTitleSeriesRadios, id)) return &s.title_series_radio;
  if (InGroup(sd::kCellIdRadios, id)) return &s.cell_id_radio;
  if (InGroup(sd::kRateConvRadios, id)) return &s.rate_conv_radio;
  return static_cast<decltype(&s.title_series_radio)>(nullptr);
}

int Flag(bool checked) { return checked ? 1 : 0; }

}  // namespace

bool SettingDialogState::Checked(int id) const {
  if (const bool* box = CheckBoxField(*this, id)) return *box;
  if (const int* radio = RadioField(*this, id)) return *radio == id;
  return false;
}

void SettingDialogState::SetChecked(int id, bool checked) {
  if (bool* box = CheckBoxField(*this, id)) {
    *box = checked;
  } else if (int* radio = RadioField(*this, id)) {
    if (checked)
      *radio = id;
    else if (*radio == id)
      *radio = 0;
  }
}

std::vector<std::string> LpcmRows() {
  std::vector<std::string> rows;
  for (int i = 0; i < sd::kLpcmRows; ++i) {
    const LpcmFormat f = LpcmFormat::Of(static_cast<LpcmChoice>(i));
    rows.push_back(std::to_string(f.bits) + "bit/" + std::to_string(f.rate / 1000) + "kHz");
  }
  return rows;
}

std::vector<std::string> BackColorRows(text::Language lang) {
  std::vector<std::string> rows;
  for (int row = 0; row < sd::kBackColorRows; ++row) rows.push_back(BackColorRowText(row, lang));
  return rows;
}

std::string LimitChars(const std::string& utf8, size_t max_chars) {
  size_t chars = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // A character starts at every byte that is not a continuation byte.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && chars++ == max_chars)
      return utf8.substr(0, i);
  }
  return utf8;
}

SettingDialogModel::SettingDialogModel(const AuthoringSettings& settings, text::Language lang)
    : settings_(settings), path_buffer_(settings.PlayerPath), lang_(lang) {}

SettingDialogState SettingDialogModel::Initial() const {
  const AuthoringSettings& s = settings_;
  SettingDialogState st;
  st.auto_play = s.DC_FirstPlayPgc == 1;
  st.region_all = s.DC_Region == 1;
  st.vobu_pointer = s.DC_VobuPointer == 1;
  st.vts_attributes = s.DC_VtsAtr == 1;
  st.captions = s.CaptionMode == 1;
  st.captions_on = s.CaptionInitOn == 1;
  st.menu_key_next = s.DC_NoMenuMode == 1;
  st.aspect_169 = s.DC_Aspect == 1;
  st.gapless = s.Gapless;
  st.import = s.Import;
  st.long_tracks = s.LongTracks;
  st.pictures = s.Pictures;
  st.menu = s.Menu;
  // Box 135 stays usable with box 112 cleared: a build with it turns subtitles on.
  st.now_playing = s.NowPlaying;
  // A stored value outside the listed ones checks the group's last button, as the
  // navigation writers treat it as their last case.
  switch (s.DC_TitleSeries) {
    case 0:
      st.title_series_radio = sd::kNextTitle;
      break;
    case 1:
      st.title_series_radio = sd::kEndless;
      break;
    case 2:
      st.title_series_radio = sd::kStopEachTitle;
      break;
    default:
      st.title_series_radio = sd::kRepeatInTitle;
  }
  st.cell_id_radio = s.DC_CellIdCnt == 0   ? sd::kVobFirst
                     : s.DC_CellIdCnt == 1 ? sd::kCellFirst
                                           : sd::kCellIdAuto;
  st.rate_conv_radio = s.RateConvType == 0   ? sd::kTypeI
                       : s.RateConvType == 2 ? sd::kTypeHq
                                             : sd::kTypeII;
  st.back_color_row =
      s.CapBackColor >= 0 && s.CapBackColor < sd::kBackColorRows ? s.CapBackColor : -1;
  st.lpcm_row = static_cast<int>(s.Lpcm);
  return st;
}

std::string SettingDialogModel::BrowseStartFolder() const {
  return platform::DirName(path_buffer_);
}

const std::string& SettingDialogModel::Browsed(const std::string& chosen) {
  path_buffer_ = LimitChars(chosen, sd::kPlayerPathChars);
  return path_buffer_;
}

SettingDialogOutcome SettingDialogModel::Ok(const std::string& edit_text,
                                            const SettingDialogState& st) {
  SettingDialogOutcome out;
  path_buffer_ = LimitChars(edit_text, sd::kPlayerPathChars);
  // The settings file keeps 259 bytes of it: a longer path would work for this run and
  // keep every setting of the run from being saved at its end.
  if (path_buffer_.size() >= static_cast<size_t>(kPathBytes)) {
    out.message = {platform::Caption::Error,
                   std::string(text::Text(text::Msg::PlayerPathTooLong, lang_))};
    out.settings = settings_;
    return out;
  }
  // Playing a track with this program itself would only open it once more: such a path
  // is refused as one that names no player.
  if (!platform::AnyMatch(path_buffer_) || platform::IsThisProgram(path_buffer_)) {
    out.message = {platform::Caption::Error,
                   std::string(text::Text(text::Msg::PlayerMissing, lang_))};
    out.settings = settings_;
    return out;
  }
  AuthoringSettings s = settings_;
  s.DC_NoMenuMode = Flag(st.menu_key_next);
  s.DC_FirstPlayPgc = Flag(st.auto_play);
  s.DC_VtsAtr = Flag(st.vts_attributes);
  s.DC_Region = Flag(st.region_all);
  s.DC_VobuPointer = Flag(st.vobu_pointer);
  s.DC_Aspect = Flag(st.aspect_169);
  s.CaptionMode = Flag(st.captions);
  s.CaptionInitOn = Flag(st.captions_on);
  s.Gapless = st.gapless;
  s.DC_TitleSeries = st.Checked(sd::kNextTitle)       ? 0
                     : st.Checked(sd::kEndless)       ? 1
                     : st.Checked(sd::kStopEachTitle) ? 2
                                                      : 3;
  s.DC_CellIdCnt = st.Checked(sd::kVobFirst) ? 0 : st.Checked(sd::kCellFirst) ? 1 : 2;
  s.RateConvType = st.Checked(sd::kTypeI) ? 0 : st.Checked(sd::kTypeHq) ? 2 : 1;
  s.Import = st.import;
  s.LongTracks = st.long_tracks;
  s.Pictures = st.pictures;
  s.Menu = st.menu;
  s.NowPlaying = st.now_playing;
  s.CapBackColor = st.back_color_row >= 0 && st.back_color_row < sd::kBackColorRows
                       ? st.back_color_row
                       : settings_.BackColor();
  // No row (an empty list) keeps the format the dialog opened with.
  if (st.lpcm_row >= 0 && st.lpcm_row < sd::kLpcmRows)
    s.Lpcm = static_cast<LpcmChoice>(st.lpcm_row);
  s.PlayerPath = path_buffer_;
  settings_ = s;
  out.accepted = true;
  out.settings = s;
  return out;
}

}  // namespace brisalto::app
