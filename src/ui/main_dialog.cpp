#include "ui/main_dialog.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>

#include "text/messages.h"
#include "ui/browser_dialog.h"
#include "ui/control_id.h"
#include "ui/list_widgets.h"
#include "ui/look.h"
#include "ui_main_dialog.h"

namespace brisalto::ui {

namespace {

namespace ids = app::main_dialog;

// Room the lists give their lines before they scroll sideways, and their height.
constexpr int kListRows = 18;

}  // namespace

MyDialog::MyDialog(app::Session& session, platform::Prompter& prompter, QWidget* parent)
    : QWidget(parent),
      session_(session),
      prompter_(prompter),
      lists_(session.project(), session.io(), session.exe_data_enable(),
             [&session] { return session.busy(); }) {
  Ui::MyDialog form;
  form.setupUi(this);
  PaintLightGrey(this, true);
  folder_list_ = FindControl<QListWidget>(this, ids::kFolderList);
  file_list_ = FindControl<QListWidget>(this, ids::kFileList);
  // At least as wide as the lines that do not scroll sideways; wider as the window allows.
  folder_list_->setMinimumSize(TextListSize(folder_list_, app::kEntryListWidthBase, kListRows));
  file_list_->setMinimumSize(TextListSize(file_list_, app::kTrackListWidthBase, kListRows));
  folder_list_->installEventFilter(this);
  file_list_->installEventFilter(this);

  connect(FindControl<QAbstractButton>(this, ids::kInputFiles), &QAbstractButton::clicked, this,
          &MyDialog::InputFiles);
  ConnectButton(ids::kCut, &app::TrackLists::Cut);
  ConnectButton(ids::kCopy, &app::TrackLists::Copy);
  ConnectButton(ids::kInsert, &app::TrackLists::Insert);
  ConnectButton(ids::kAppend, &app::TrackLists::Append);
  ConnectButton(ids::kTitleSplit, &app::TrackLists::ToggleTitleStart);
  // Exit: the frame's close asks the exit confirmation.
  connect(FindControl<QAbstractButton>(this, 2), &QAbstractButton::clicked, this, [this] {
    if (!session_.busy()) window()->close();
  });

  connect(folder_list_, &QListWidget::itemSelectionChanged, this,
          [this] { Apply(lists_.FolderSelectionChanged(Input())); });
  connect(file_list_, &QListWidget::itemSelectionChanged, this,
          [this] { Apply(lists_.FileSelectionChanged(Input()), Parts::CaptionsAndButtons); });

  AddShortcut(QKeySequence::Delete, ids::kCut);
  AddShortcut(QKeySequence::Cut, ids::kCut);
  AddShortcut(QKeySequence::Copy, ids::kCopy);
  AddShortcut(QKeySequence::Paste, ids::kAppend);
  AddShortcut(QKeySequence(Qt::Key_Insert), ids::kInsert);

  Apply(lists_.Clear());
}

void MyDialog::ConnectButton(int id,
                             app::ListsView (app::TrackLists::*command)(const app::ListsInput&)) {
  connect(FindControl<QAbstractButton>(this, id), &QAbstractButton::clicked, this, [this, command] {
    // Copy rebuilds neither list; every other command ends with both rebuilt.
    Apply((lists_.*command)(Input()),
          command == &app::TrackLists::Copy ? Parts::CaptionsAndButtons : Parts::All);
  });
}

void MyDialog::AddShortcut(const QKeySequence& keys, int button_id) {
  auto* shortcut = new QShortcut(keys, this);
  shortcut->setContext(Qt::WindowShortcut);
  QAbstractButton* button = FindControl<QAbstractButton>(this, button_id);
  // A disabled button's shortcut does nothing, as its click would.
  connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
}

app::ListsInput MyDialog::Input() const {
  app::ListsInput in;
  in.folder_caret = folder_list_->currentRow();
  in.file_caret = file_list_->currentRow();
  in.file_selected = SelectedRows(file_list_);
  return in;
}

void MyDialog::Apply(const app::ListsView& view, Parts parts) {
  for (const app::DialogMessage& message : view.messages)
    prompter_.Show(message.caption, message.text);
  if (parts == Parts::All) {
    ShowLines(folder_list_, view.folder_lines);
    ShowCaret(folder_list_, view.folder_caret,
              view.folder_caret >= 0 ? std::vector<int>{view.folder_caret} : std::vector<int>{});
    ShowExtent(folder_list_, view.folder_extent);
    ShowLines(file_list_, view.file_lines);
    ShowCaret(file_list_, view.file_caret, view.file_selected);
    ShowExtent(file_list_, view.file_extent);
  }
  FindControl<QLabel>(this, ids::kFolderCaption)
      ->setText(QString::fromStdString(view.folder_caption));
  FindControl<QLabel>(this, ids::kFileCaption)->setText(QString::fromStdString(view.file_caption));
  // Play (106) is enabled with the lists once its command is wired.
  for (int id : {ids::kCut, ids::kCopy, ids::kInsert, ids::kAppend, ids::kTitleSplit})
    FindControl<QWidget>(this, id)->setEnabled(view.ButtonEnabled(id));
  if (view.focus_folder_list) folder_list_->setFocus(Qt::OtherFocusReason);
  if (view.raise_window) {
    window()->raise();
    window()->activateWindow();
  }
}

bool MyDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == folder_list_) Apply(lists_.FolderFocused(), Parts::CaptionsAndButtons);
    if (watched == file_list_) Apply(lists_.FileFocused(), Parts::CaptionsAndButtons);
  }
  return QWidget::eventFilter(watched, event);
}

void MyDialog::InputFiles() {
  if (session_.busy()) return;
  SrcPathSelectDialog dialog(session_.input_folder(), session_.program_folder(), lists_, prompter_,
                             this);
  if (dialog.exec() != QDialog::Accepted) return;
  session_.input_folder() = dialog.browser().Folder();
  Apply(dialog.lists_view());
}

void MyDialog::Drop(const std::vector<std::string>& items) {
  if (session_.busy()) return;
  Apply(lists_.Drop(items));
}

bool MyDialog::CanClose() {
  if (session_.busy()) return false;
  if (session_.project().entries.empty()) return true;
  return prompter_.Ask(std::string(text::Text(text::Msg::ExitQuestion)));
}

}  // namespace brisalto::ui
