// The five folder and file browser dialogs (templates 11, 3, 6, 7 and 8): one view over
// a FolderBrowser, which decides what the path label, the drive, folder and file lists
// show and what confirming does. Each dialog is created for one use and run modally; the
// opener reads the result after a confirm. The extraction source browser (template 8),
// with its split mode and down-sampling, is ExtPathSelectDialog in
// ui/extraction_dialogs.h.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/models/folder_browser.h"
#include "app/models/track_lists.h"
#include "platform/prompter.h"

class QLabel;
class QListWidget;

namespace brisalto::ui {

class BrowserDialog : public QDialog {
  Q_OBJECT

 public:
  const app::FolderBrowser& browser() const { return browser_; }
  app::FolderBrowser& browser() { return browser_; }
  // What the confirm button handed back (valid once the dialog was confirmed).
  const app::BrowserResult& result() const { return result_; }

 protected:
  // `setup` builds the dialog's controls from its template.
  using FormSetup = void (*)(QDialog* dialog);
  BrowserDialog(app::BrowserKind kind, const std::string& initial,
                const std::string& program_folder, platform::Prompter& prompter, FormSetup setup,
                QWidget* parent);

  // The instance's own action on a confirm the browser accepted, before the dialog closes.
  virtual void Confirmed(const app::BrowserResult&) {}
  // The confirm button: the browser's confirm, the message it gives or the instance's
  // action and the close. The extraction sources have a confirm of their own.
  virtual void Confirm();

  void Render(const app::BrowserView& view);
  platform::Prompter& prompter() { return prompter_; }
  QListWidget* file_list() const { return file_list_; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A click or a keyboard move in the drive or folder list moves at once. A press on the
  // line already selected moves too (".." is selected after every refresh); the move runs
  // once the list's own event is done.
  void QueueMove(bool drive_list, int row);
  // A path too long for the label shows its end, the part that tells where one is.
  void AlignPath();
  void Move();

  app::FolderBrowser browser_;
  platform::Prompter& prompter_;
  app::BrowserResult result_;
  QLabel* path_label_;
  QListWidget* drive_list_;
  QListWidget* folder_list_;
  QListWidget* file_list_;  // null in the output folder browser
  bool move_queued_ = false;
  bool move_drive_ = false;
  int move_row_ = -1;
};

// Template 11, "雛形ファイル選択": the template file; result().path on confirm.
class SmpFileSelectDialog : public BrowserDialog {
  Q_OBJECT
 public:
  SmpFileSelectDialog(const std::string& template_path, const std::string& program_folder,
                      platform::Prompter& prompter, QWidget* parent = nullptr);
};

// Template 3, "出力先フォルダ選択": the output folder; result().folder on confirm.
class DstPathSelectDialog : public BrowserDialog {
  Q_OBJECT
 public:
  DstPathSelectDialog(const std::string& output_folder, const std::string& program_folder,
                      platform::Prompter& prompter, QWidget* parent = nullptr);
};

// Template 6, "入力ﾌｧｲﾙ選択": the selected WAVE files become one folder entry before the
// dialog closes; lists_view() is what the main dialog's lists then show.
class SrcPathSelectDialog : public BrowserDialog {
  Q_OBJECT
 public:
  SrcPathSelectDialog(const std::string& input_folder, const std::string& program_folder,
                      app::TrackLists& lists, platform::Prompter& prompter,
                      QWidget* parent = nullptr);
  const app::ListsView& lists_view() const { return lists_view_; }

 protected:
  void Confirmed(const app::BrowserResult& result) override;

 private:
  app::TrackLists& lists_;
  app::ListsView lists_view_;
};

// Template 7, "再生プログラム選択": the player program; result().path on confirm.
class PlayerSelectDialog : public BrowserDialog {
  Q_OBJECT
 public:
  PlayerSelectDialog(const std::string& player_path, const std::string& program_folder,
                     platform::Prompter& prompter, QWidget* parent = nullptr);
};

}  // namespace brisalto::ui
