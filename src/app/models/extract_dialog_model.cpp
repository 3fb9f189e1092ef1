/*
 * Holds the logic behind the two extraction dialogs, apart from any window code: each call takes
 * what the user did and changes the settings, and the display calls return a view to draw. In the
 * path dialog the split mode decides the file masks, the browser refills its lists with them, and
 * Confirm turns the selected rows into paths for GatherInputFiles. The detail dialog reads the
 * settings in SetUp and writes them only in Ok. Both models hold a reference to the caller's
 * settings, so a change is visible there at once.
 */
#include "app/models/extract_dialog_model.h"

#include <algorithm>
#include <string_view>

#include "extract/vtsi_reader.h"
#include "text/messages.h"

namespace brisalto::app {

namespace pd = ext_path_dialog;
namespace dd = ext_detail_dialog;

std::vector<std::string> SplitModeMasks(int split_mode) {
  switch (split_mode) {
    case kSplitChapters:
      return {"VTS_??_0.IFO"};
    case kSplitSilence:
      return {"VTS_??_?.VOB", "*.VRO"};
    default:
      return {"VTS_??_?.VOB"};
  }
}

// Falls back to cells for an unknown mode just as SplitModeMasks does; the two must agree, or the
// checked radio would not match the listed files.
int SplitModeRadio(int split_mode) {
  switch (split_mode) {
    case kSplitChapters:
      return pd::kSplitChapters;
    case kSplitSilence:
      return pd::kSplitSilence;
    default:
      return pd::kSplitCells;
  }
}

ExtPathSelectModel::ExtPathSelectModel(ExtractionSettings& settings, FolderBrowser& browser)
    : settings_(settings), browser_(browser) {}

// Rebuilds the view from the settings, so a caller must store a new mode before calling it. Until
// SetUp has run once, View() holds only the defaults.
ExtPathView ExtPathSelectModel::Render(const BrowserView& browser) {
  view_.checked_radio = SplitModeRadio(settings_.SplitMode);
  view_.detail_enabled = settings_.SplitMode == kSplitSilence;
  view_.downsample_checked = settings_.Downsample441 == 1;
  view_.browser = browser;
  return view_;
}

ExtPathView ExtPathSelectModel::SetUp() {
  return Render(browser_.SetMasks(SplitModeMasks(settings_.SplitMode)));
}

ExtPathView ExtPathSelectModel::SplitModeClicked(int radio_id) {
  int mode;
  switch (radio_id) {
    case pd::kSplitCells:
      mode = kSplitCells;
      break;
    case pd::kSplitChapters:
      mode = kSplitChapters;
      break;
    case pd::kSplitSilence:
      mode = kSplitSilence;
      break;
    default:
      // An unknown id returns before anything is stored or refilled, so the file selection
      // survives.
      return view_;
  }
  settings_.SplitMode = mode;
  // The lists are refilled for the folder the path label shows.
  return Render(browser_.SetMasks(SplitModeMasks(mode)));
}

ExtPathView ExtPathSelectModel::DownsampleClicked(bool checked) {
  settings_.Downsample441 = checked ? 1 : 0;
  // Only this flag changes in the kept view; going through SetMasks here would refill the lists
  // and reset the selection to the first file.
  view_.downsample_checked = checked;
  return view_;
}

// Works in two stages, either of which can leave the dialog open: the browser turns rows into full
// paths, then GatherInputFiles fills `sources` from them according to the split mode.
ExtPathConfirm ExtPathSelectModel::Confirm(const std::vector<int>& selected_rows, platform::Io& io,
                                           platform::Prompter& prompter,
                                           ExtractionSources& sources) {
  ExtPathConfirm out;
  const BrowserResult picked = browser_.Confirm(selected_rows);
  // Set before the checks, so a refused confirm still reports the folder.
  out.folder = picked.folder;
  if (!picked.accepted) {
    if (!picked.message.text.empty()) prompter.Show(picked.message.caption, picked.message.text);
    return out;
  }
  if (!extract::GatherInputFiles(io, prompter, settings_.SplitMode, picked.paths, sources))
    return out;
  // Reached only after the input was gathered, so a failed attempt leaves the remembered folder as
  // it was.
  settings_.SourceFolder = out.folder;
  out.accepted = true;
  return out;
}

namespace {

// The rows as the table words them; the recommended row's mark in `lang`.
template <size_t N>
std::vector<std::string> RowTexts(const std::array<ExtractionRow, N>& rows, text::Language lang) {
  // The leading space belongs to the mark, so cutting it off leaves the bare row text for the
  // RowRecommended pattern, with no space at its end.
  constexpr std::string_view kMark = " 推奨";
  std::vector<std::string> out;
  for (const ExtractionRow& r : rows) {
    const std::string_view row = r.text;
    if (row.ends_with(kMark))
      out.push_back(text::Fill(text::Text(text::Msg::RowRecommended, lang),
                               {row.substr(0, row.size() - kMark.size())}));
    else
      out.emplace_back(row);
  }
  return out;
}

// The row of a stored index, -1 when it lies outside its table.
template <size_t N>
int RowOf(int index, const std::array<ExtractionRow, N>&) {
  // The array is passed only so that N is deduced from the table.
  return index >= 0 && static_cast<size_t>(index) < N ? index : -1;
}

// Counterpart of RowOf when saving. With a stored index beyond the table, SetUp selects nothing
// (-1), and an Ok with that row still -1 writes the clamped index, so the setting is back in
// range.
template <size_t N>
int StoredIndex(int row, int stored, const std::array<ExtractionRow, N>& rows) {
  if (row >= 0 && static_cast<size_t>(row) < N) return row;
  return static_cast<int>(ClampIndex(stored, rows));
}

}  // namespace

std::vector<std::string> SilenceLevelRowTexts(text::Language lang) {
  return RowTexts(kSilenceLevelRows, lang);
}
std::vector<std::string> SilenceTimeRowTexts(text::Language lang) {
  return RowTexts(kSilenceTimeRows, lang);
}
std::vector<std::string> MinIntervalRowTexts(text::Language lang) {
  return RowTexts(kMinIntervalRows, lang);
}

ExtDetailModel::ExtDetailModel(ExtractionSettings& settings, text::Language lang)
    : settings_(settings), lang_(lang) {}

ExtDetailView ExtDetailModel::SetUp() const {
  ExtDetailView v;
  v.checked_radio = settings_.SilenceSplit == 1 ? dd::kSilenceSplit : dd::kNoSplit;
  v.lists_enabled = ListsEnabled(v.checked_radio);
  v.level_rows = SilenceLevelRowTexts(lang_);
  v.time_rows = SilenceTimeRowTexts(lang_);
  v.interval_rows = MinIntervalRowTexts(lang_);
  v.level_selected = RowOf(settings_.SilenceLevelIndex, kSilenceLevelRows);
  v.time_selected = RowOf(settings_.SilenceTimeIndex, kSilenceTimeRows);
  v.interval_selected = RowOf(settings_.MinIntervalIndex, kMinIntervalRows);
  return v;
}

void ExtDetailModel::Ok(int checked_radio, int level_row, int time_row, int interval_row) {
  // The rows are stored even when splitting is turned off, so the choices are there when it is
  // turned on again.
  settings_.SilenceSplit = checked_radio == dd::kSilenceSplit ? 1 : 0;
  settings_.SilenceLevelIndex =
      StoredIndex(level_row, settings_.SilenceLevelIndex, kSilenceLevelRows);
  settings_.SilenceTimeIndex = StoredIndex(time_row, settings_.SilenceTimeIndex, kSilenceTimeRows);
  settings_.MinIntervalIndex =
      StoredIndex(interval_row, settings_.MinIntervalIndex, kMinIntervalRows);
}

}  // namespace brisalto::app
