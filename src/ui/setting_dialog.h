// The settings dialog (template 5, "設定"), opened by the main dialog's button 107: a view
// over SettingDialogModel. It shows the authoring settings and the player path, browses
// for the player in PlayerSelectDialog, and on OK stores what the model accepts; Cancel
// and the close box change nothing.
#pragma once

#include <QDialog>
#include <string>

#include "app/models/setting_dialog_model.h"
#include "app/session.h"
#include "platform/prompter.h"

class QComboBox;
class QLineEdit;

namespace brisalto::ui {

class SettingDialog : public QDialog {
  Q_OBJECT

 public:
  // `settings` is written only by an accepted OK; `program_folder` roots the player
  // browser when the path buffer is empty.
  SettingDialog(AuthoringSettings& settings, const std::string& program_folder,
                platform::Prompter& prompter, QWidget* parent = nullptr);

 private:
  void Render(const app::SettingDialogState& state);
  app::SettingDialogState States();
  void Browse();
  void Ok();

  AuthoringSettings& settings_;
  std::string program_folder_;
  platform::Prompter& prompter_;
  app::SettingDialogModel model_;
  QLineEdit* path_edit_;
  QComboBox* back_color_;
  QComboBox* lpcm_format_;
};

// Button 107 of the main dialog: the settings dialog over the session's authoring
// settings, run modally; nothing while a build or an extraction runs. True when the
// dialog was closed with OK.
bool RunSettingDialog(QWidget* parent, app::Session& session, platform::Prompter& prompter);

}  // namespace brisalto::ui
