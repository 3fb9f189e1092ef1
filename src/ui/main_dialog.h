// The main dialog (template 1), the client of the frame window: the folder list 114 and
// the file list 108 over the project with the editing buttons 101, 102, 109, 103, 104
// and 105; the template option 118 with its path 119 and browse 120, the output folder
// 113 with its browse 111, the size display 110, play 106, help 121, the build 112, the
// settings 107, the extraction 117 and exit 2. It renders what TrackLists hands back and
// forwards clicks, focus and selection changes; the build and the extraction run here,
// on the user-interface thread, with the progress window.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/models/track_lists.h"
#include "app/session.h"
#include "platform/prompter.h"
#include "ui/progress_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace brisalto::ui {

class HelpWindow;

class MyDialog : public QWidget {
  Q_OBJECT

 public:
  // The dialog's set-up: an empty project, the editing buttons disabled, the folder list
  // active. `session` and `prompter` outlive the dialog.
  MyDialog(app::Session& session, platform::Prompter& prompter, QWidget* parent = nullptr);

  // The exit confirmation every way of closing asks: refused while a build or an
  // extraction runs; with folder entries the user is asked "終了しますか？".
  bool CanClose();
  // Files and folders dropped on the window, as full paths; ignored while busy.
  void Drop(const std::vector<std::string>& items);

  // The commands, as their buttons and menu items run them. Each one that the busy state
  // keeps out checks it itself; Help works during a build.
  void TemplateOption();  // 118
  void BrowseTemplate();  // 120
  void BrowseOutput();    // 111
  void Play();            // 106
  void Help();            // 121, menu 1910
  void About();           // menu 1920
  void BuildVolume();     // 112
  void Settings();        // 107
  void ExtractAudio();    // 117
  // Static 110 from the estimates, with the template factor while the option is on.
  void UpdateSizeDisplay();

  app::TrackLists& lists() { return lists_; }
  // The help window once Help has made it, else nullptr.
  HelpWindow* help_window() { return help_window_; }
  // The progress window of the running build or extraction, or nullptr.
  QtProgress* progress() { return progress_; }
  // Called with the Progress a build or an extraction is about to use (tests and
  // screenshots set its pump interval and hook).
  void SetProgressHook(std::function<void(QtProgress&)> hook) { progress_hook_ = std::move(hook); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Parts { All, CaptionsAndButtons };

  app::ListsInput Input() const;
  void Apply(const app::ListsView& view, Parts parts = Parts::All);
  void ConnectButton(int id, app::ListsView (app::TrackLists::*command)(const app::ListsInput&));
  void AddShortcut(const QKeySequence& keys, int button_id);
  void InputFiles();
  void ConnectCommand(int id, void (MyDialog::*command)());
  // Edit boxes 119 and 113 as the user left them.
  std::string TemplateText() const;
  std::string OutputText() const;
  // The template option's controls as SmpEnable says.
  void ShowTemplateOption();
  // A build or an extraction under its progress window (unless busy), the template box
  // kept out meanwhile.
  void RunJob(const std::function<void(QtProgress&)>& job);

  app::Session& session_;
  platform::Prompter& prompter_;
  app::TrackLists lists_;
  QListWidget* folder_list_;
  QListWidget* file_list_;
  QCheckBox* template_option_;
  QLineEdit* template_edit_;
  QLineEdit* output_edit_;
  QLabel* size_display_;
  QtProgress* progress_ = nullptr;
  HelpWindow* help_window_ = nullptr;  // made on first use, owned by the main window
  std::function<void(QtProgress&)> progress_hook_;
};

}  // namespace brisalto::ui
