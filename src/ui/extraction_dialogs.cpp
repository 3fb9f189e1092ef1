/*
 * Lets the user choose what to extract and how to split it, and hands the gathered sources to the
 * extraction through a chooser function. The source browser reuses the common folder browser but
 * sends its split and down-sampling buttons to its own model, whose view includes the browser's.
 * The detail dialog is opened from it on the same settings and passes its choices to a model when
 * OK is pressed.
 */
#include "ui/extraction_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLayout>
#include <QListWidget>
#include <QPointer>

#include "text/messages.h"
#include "ui/control_id.h"
#include "ui/list_widgets.h"
#include "ui/look.h"
#include "ui_ext_detail_dialog.h"
#include "ui_ext_path_select_dialog.h"

namespace brisalto::ui {

namespace {

namespace path_ids = app::ext_path_dialog;
namespace detail_ids = app::ext_detail_dialog;

void SetUpPathForm(QDialog* dialog) {
  Ui::ExtPathSelectDialog form;
  form.setupUi(dialog);
}

// The rows go in first because the index refers to them. Qt selects the first row added to an
// empty combo box, so the index is set explicitly even when it is -1, for no selection.
void Fill(QComboBox* list, const std::vector<std::string>& rows, int selected) {
  for (const std::string& row : rows) list->addItem(QString::fromStdString(row));
  list->setCurrentIndex(selected);
}

}  // namespace

// The base class is complete before the members are initialised, so `model_` can be given its
// browser. The base has then drawn a first view, which the model's own SetUp view replaces at the
// end.
ExtPathSelectDialog::ExtPathSelectDialog(ExtractionSettings& settings, platform::Io& io,
                                         const std::string& program_folder,
                                         platform::Prompter& prompter, QWidget* parent)
    : BrowserDialog(app::BrowserKind::ExtractSources, settings.SourceFolder, program_folder,
                    prompter, &SetUpPathForm, parent),
      settings_(settings),
      io_(io),
      model_(settings, browser()) {
  for (int id : {path_ids::kSplitChapters, path_ids::kSplitCells, path_ids::kSplitSilence})
    connect(FindControl<QAbstractButton>(this, id), &QAbstractButton::clicked, this,
            [this, id] { Show(model_.SplitModeClicked(id)); });
  connect(FindControl<QAbstractButton>(this, path_ids::kDownsample), &QAbstractButton::clicked,
          this, [this](bool checked) { Show(model_.DownsampleClicked(checked)); });
  connect(FindControl<QAbstractButton>(this, path_ids::kDetail), &QAbstractButton::clicked, this,
          &ExtPathSelectDialog::OpenDetail);
  Show(model_.SetUp());
}

// The buttons are connected through `clicked`, which setChecked does not emit, so drawing the
// state here cannot call back into the model.
void ExtPathSelectDialog::Show(const app::ExtPathView& view) {
  for (int id : {path_ids::kSplitChapters, path_ids::kSplitCells, path_ids::kSplitSilence})
    FindControl<QAbstractButton>(this, id)->setChecked(id == view.checked_radio);
  FindControl<QWidget>(this, path_ids::kDetail)->setEnabled(view.detail_enabled);
  FindControl<QAbstractButton>(this, path_ids::kDownsample)->setChecked(view.downsample_checked);
  Render(view.browser);
}

void ExtPathSelectDialog::OpenDetail() {
  ExtDetailDialog detail(settings_, prompter().language(), this);
  detail.exec();
}

// Replaces the base confirm entirely: result() is not filled and Confirmed is not called. The
// sources are gathered into a local object and moved to `sources_` only on acceptance, so a
// refused attempt leaves nothing half-gathered behind.
void ExtPathSelectDialog::Confirm() {
  ExtractionSources gathered;
  const app::ExtPathConfirm confirm =
      model_.Confirm(SelectedRows(file_list()), io_, prompter(), gathered);
  if (!confirm.accepted) return;
  sources_ = std::move(gathered);
  accept();
}

ExtDetailDialog::ExtDetailDialog(ExtractionSettings& settings, text::Language lang, QWidget* parent)
    : QDialog(parent), model_(settings, lang) {
  Ui::ExtDetailDialog form;
  form.setupUi(this);
  PaintLightGrey(this, false);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  MakeFixedDialog(this);
  // The template's title gives way to the caption the dialog opens with.
  setWindowTitle(
      QString::fromStdString(std::string(text::Text(text::Msg::ExtDetailCaption, lang))));

  level_ = FindControl<QComboBox>(this, detail_ids::kLevel);
  time_ = FindControl<QComboBox>(this, detail_ids::kTime);
  interval_ = FindControl<QComboBox>(this, detail_ids::kInterval);
  const app::ExtDetailView view = model_.SetUp();
  Fill(level_, view.level_rows, view.level_selected);
  Fill(time_, view.time_rows, view.time_selected);
  Fill(interval_, view.interval_rows, view.interval_selected);
  FindControl<QAbstractButton>(this, view.checked_radio)->setChecked(true);
  // Checking the radio button in code emits no `clicked`, so the lists are enabled or disabled by
  // hand for the opening state.
  EnableLists(view.checked_radio);

  for (int id : {detail_ids::kSilenceSplit, detail_ids::kNoSplit})
    connect(FindControl<QAbstractButton>(this, id), &QAbstractButton::clicked, this,
            [this, id] { EnableLists(id); });
  connect(FindControl<QAbstractButton>(this, detail_ids::kOk), &QAbstractButton::clicked, this,
          &ExtDetailDialog::Ok);
  connect(FindControl<QAbstractButton>(this, detail_ids::kCancel), &QAbstractButton::clicked, this,
          &QDialog::reject);
}

void ExtDetailDialog::EnableLists(int checked_radio) {
  const bool enabled = app::ExtDetailModel::ListsEnabled(checked_radio);
  for (QComboBox* list : {level_, time_, interval_}) list->setEnabled(enabled);
}

// Whenever the silence button is not checked, the choice counts as no split. The three list
// positions are passed on in either case, even when the lists are disabled.
void ExtDetailDialog::Ok() {
  const bool split = FindControl<QAbstractButton>(this, detail_ids::kSilenceSplit)->isChecked();
  model_.Ok(split ? detail_ids::kSilenceSplit : detail_ids::kNoSplit, level_->currentIndex(),
            time_->currentIndex(), interval_->currentIndex());
  accept();
}

// The function keeps references to the session and the prompter, so both must outlive it. The
// parent is held in a QPointer, which turns null if the widget is destroyed; the dialog then opens
// without a parent. On a cancel it returns false and leaves the caller's `sources` untouched.
extract::SourceChooser MakeExtractionChooser(QWidget* parent, app::Session& session,
                                             platform::Prompter& prompter) {
  QPointer<QWidget> owner(parent);
  return [owner, &session, &prompter](ExtractionSources& sources) {
    ExtPathSelectDialog dialog(session.extraction(), session.io(), session.program_folder(),
                               prompter, owner.data());
    if (dialog.exec() != QDialog::Accepted) return false;
    sources = dialog.sources();
    return true;
  };
}

}  // namespace brisalto::ui
