/*
 * Fills the settings dialog's widgets from the model and hands their contents back to it for
 * judgement. The constructor builds the form, finds the controls by id and renders the model's
 * initial state; from then on the widgets hold the user's edits. Ok gathers them with States and
 * copies the outcome into settings_ when the model accepts it, while Browse changes just the path
 * box.
 */
#include "ui/setting_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>

#include "text/messages.h"
#include "ui/browser_dialog.h"
#include "ui/control_id.h"
#include "ui/look.h"
#include "ui_setting_dialog.h"

namespace brisalto::ui {

namespace {

namespace ids = app::setting_dialog;

// Every check box and radio button of the dialog, in the order the model lists them.
template <class F>
void ForEachToggle(F&& f) {
  for (int id : ids::kCheckBoxes) f(id);
  for (int id : ids::kTitleSeriesRadios) f(id);
  for (int id : ids::kCellIdRadios) f(id);
  for (int id : ids::kRateConvRadios) f(id);
}

}  // namespace

SettingDialog::SettingDialog(AuthoringSettings& settings, const std::string& program_folder,
                             platform::Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      program_folder_(program_folder),
      prompter_(prompter),
      model_(settings, prompter.language()) {
  // The form object may go out of scope here: the widgets it makes belong to the dialog, and the
  // code reaches them by control id. FindControl therefore has to come after setupUi.
  Ui::SettingDialog form;
  form.setupUi(this);
  PaintLightGrey(this, false);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  MakeFixedDialog(this);

  path_edit_ = FindControl<QLineEdit>(this, ids::kPlayerPath);
  back_color_ = FindControl<QComboBox>(this, ids::kBackColor);
  path_edit_->setMaxLength(static_cast<int>(ids::kPlayerPathChars));
  // Wide enough for a path of a few folders.
  path_edit_->setMinimumWidth(path_edit_->fontMetrics().averageCharWidth() * 52);
  // Which players a region 2 disc leaves out, and how to reach them.
  FindControl<QWidget>(this, ids::kRegionAll)
      ->setToolTip(QString::fromUtf8(text::Text(text::Msg::RegionTooltip, prompter_.language())));
  // Both combo boxes must be filled before Render runs, since it selects by index. States reads
  // that index back as the row, so the order of the lists is what the model goes by.
  for (const std::string& row : app::BackColorRows(prompter_.language()))
    back_color_->addItem(QString::fromStdString(row));
  lpcm_format_ = FindControl<QComboBox>(this, ids::kLpcmFormat);
  for (const std::string& row : app::LpcmRows()) lpcm_format_->addItem(QString::fromStdString(row));
  lpcm_format_->setToolTip(
      QString::fromUtf8(text::Text(text::Msg::CliOptLpcm, prompter_.language())));

  connect(FindControl<QAbstractButton>(this, ids::kBrowse), &QAbstractButton::clicked, this,
          &SettingDialog::Browse);
  connect(FindControl<QAbstractButton>(this, ids::kOk), &QAbstractButton::clicked, this,
          &SettingDialog::Ok);
  connect(FindControl<QAbstractButton>(this, ids::kCancel), &QAbstractButton::clicked, this,
          &QDialog::reject);

  path_edit_->setText(QString::fromStdString(model_.PathBuffer()));
  Render(model_.Initial());
}

void SettingDialog::Render(const app::SettingDialogState& state) {
  ForEachToggle(
      [&](int id) { FindControl<QAbstractButton>(this, id)->setChecked(state.Checked(id)); });
  back_color_->setCurrentIndex(state.back_color_row);
  lpcm_format_->setCurrentIndex(state.lpcm_row);
}

// Only checked toggles are written; the rest keep what a fresh SettingDialogState holds for them.
app::SettingDialogState SettingDialog::States() {
  app::SettingDialogState state;
  ForEachToggle([&](int id) {
    if (FindControl<QAbstractButton>(this, id)->isChecked()) state.SetChecked(id, true);
  });
  state.back_color_row = back_color_->currentIndex();
  state.lpcm_row = lpcm_format_->currentIndex();
  return state;
}

void SettingDialog::Browse() {
  // The player browser opens where the path buffer points, whatever was typed since.
  PlayerSelectDialog browser(model_.BrowseStartPath(), program_folder_, prompter_, this);
  // Leaving the browser any other way keeps the typed path.
  if (browser.exec() != QDialog::Accepted) return;
  path_edit_->setText(QString::fromStdString(model_.Browsed(browser.result().path)));
}

void SettingDialog::Ok() {
  const app::SettingDialogOutcome outcome = model_.Ok(path_edit_->text().toStdString(), States());
  // A refusal leaves the dialog open with the user's edits in place; with an empty message it does
  // so silently.
  if (!outcome.accepted) {
    if (!outcome.message.text.empty())
      prompter_.Show(outcome.message.caption, outcome.message.text);
    return;
  }
  // Stored before accept() so that the caller finds the new settings once exec() returns.
  settings_ = outcome.settings;
  accept();
}

bool RunSettingDialog(QWidget* parent, app::Session& session, platform::Prompter& prompter) {
  if (session.busy()) return false;
  // The dialog holds a reference to the session's settings, so Ok writes straight into them.
  SettingDialog dialog(session.authoring(), session.program_folder(), prompter, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace brisalto::ui
