// The main dialog (template 1), the client of the frame window: the folder list 114 and
// the file list 108 over the project with the editing buttons 101, 102, 109, 103, 104
// and 105. It renders what TrackLists hands back and forwards clicks, focus and
// selection changes; the other controls of the template are laid out and stay disabled
// until their commands are wired.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/track_lists.h"
#include "platform/prompter.h"

class QListWidget;

namespace brisalto::ui {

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

  app::TrackLists& lists() { return lists_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Parts { All, CaptionsAndButtons };

  app::ListsInput Input() const;
  void Apply(const app::ListsView& view, Parts parts = Parts::All);
  void ConnectButton(int id, app::ListsView (app::TrackLists::*command)(const app::ListsInput&));
  void AddShortcut(const QKeySequence& keys, int button_id);
  void InputFiles();

  app::Session& session_;
  platform::Prompter& prompter_;
  app::TrackLists lists_;
  QListWidget* folder_list_;
  QListWidget* file_list_;
};

}  // namespace brisalto::ui
