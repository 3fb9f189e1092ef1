// The two dialogs that prepare an extraction, views over the extraction dialog models:
// ExtPathSelectDialog (template 8), the source browser with the split mode, the
// down-sampling and a confirm that gathers the run's input, and ExtDetailDialog
// (template 10), the silence detector opened from it. Both edit the session's
// ExtractionSettings in place.
#pragma once

#include <QDialog>
#include <string>

#include "app/models/extract_dialog_model.h"
#include "app/session.h"
#include "extract/engine.h"
#include "platform/file.h"
#include "platform/prompter.h"
#include "project/extraction_settings.h"
#include "ui/browser_dialog.h"

class QComboBox;

namespace brisalto::ui {

// Template 8, "音声抽出（VOB/VRO→WAVE）": opens in settings.SourceFolder. A click on a
// split-mode radio or on box 108 changes the settings at once, kept even if the dialog
// is then cancelled. On confirm sources() holds the run's input and SourceFolder the
// dialog's folder; on a failure the message is shown and the dialog stays open.
class ExtPathSelectDialog : public BrowserDialog {
  Q_OBJECT
 public:
  ExtPathSelectDialog(ExtractionSettings& settings, platform::Io& io,
                      const std::string& program_folder, platform::Prompter& prompter,
                      QWidget* parent = nullptr);

  const ExtractionSources& sources() const { return sources_; }

 protected:
  void Confirm() override;

 private:
  void Show(const app::ExtPathView& view);
  void OpenDetail();

  ExtractionSettings& settings_;
  platform::Io& io_;
  app::ExtPathSelectModel model_;
  ExtractionSources sources_;
};

// Template 10, the silence detector: stores the four silence fields on "設定(&S)" only.
class ExtDetailDialog : public QDialog {
  Q_OBJECT
 public:
  ExtDetailDialog(ExtractionSettings& settings, text::Language lang, QWidget* parent = nullptr);

 private:
  void EnableLists(int checked_radio);
  void Ok();

  app::ExtDetailModel model_;
  QComboBox* level_;
  QComboBox* time_;
  QComboBox* interval_;
};

// The source choice of the main dialog's extraction (button 117): ExtPathSelectDialog
// over the session's extraction settings, opened in SourceFolder, modal over `parent`.
// On its confirm SourceFolder holds the dialog's folder and the sources are filled.
extract::SourceChooser MakeExtractionChooser(QWidget* parent, app::Session& session,
                                             platform::Prompter& prompter);

}  // namespace brisalto::ui
