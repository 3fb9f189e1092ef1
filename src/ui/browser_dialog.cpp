/*
 * Turns the user's actions in a folder or file browser into calls on `browser_` and draws the view
 * each call returns, so the widgets hold no state of their own that decides where one is. Moves in
 * the drive and folder lists go through a queue of one; the root and selection buttons render at
 * once. Confirming stores the browser's result, lets the derived dialog act on it through
 * Confirmed and only then closes. The derived dialogs pick the browser kind and the form, and the
 * input file browser also adds the chosen files to the track lists.
 */
#include "ui/browser_dialog.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMetaObject>

#include "audio/import.h"
#include "text/messages.h"
#include "ui/control_id.h"
#include "ui/list_widgets.h"
#include "ui/look.h"
#include "ui_dst_path_select_dialog.h"
#include "ui_player_select_dialog.h"
#include "ui_smp_file_select_dialog.h"
#include "ui_src_path_select_dialog.h"

namespace brisalto::ui {

namespace {

namespace ids = app::browser_dialog;

constexpr int kFolderRows = 14;
constexpr int kDriveRows = 4;

// Each instantiation is a plain function that fits FormSetup, so the base constructor can build a
// form whose type it does not know. The form object may go at once: the widgets belong to the
// dialog and are found again by id.
template <class Form>
void Setup(QDialog* dialog) {
  Form form;
  form.setupUi(dialog);
}

}  // namespace

// The form is set up first, since every FindControl below looks among the children it creates.
// `file_list_` stays null when the instance names no file list, and all later uses test for that.
BrowserDialog::BrowserDialog(app::BrowserKind kind, const std::string& initial,
                             const std::string& program_folder, platform::Prompter& prompter,
                             FormSetup setup, QWidget* parent)
    : QDialog(parent),
      browser_(kind, initial, program_folder, prompter.language()),
      prompter_(prompter) {
  setup(this);
  PaintLightGrey(this, false);
  const app::BrowserInstance& instance = browser_.instance();
  setWindowTitle(QString::fromUtf8(text::Text(instance.caption, prompter_.language())));
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  MakeFixedDialog(this);

  path_label_ = FindControl<QLabel>(this, ids::kPathLabel);
  drive_list_ = FindControl<QListWidget>(this, ids::kDriveList);
  folder_list_ = FindControl<QListWidget>(this, ids::kFolderList);
  file_list_ =
      instance.file_list_id ? FindControl<QListWidget>(this, instance.file_list_id) : nullptr;
  // The layout fixes the dialog to its size hint; ignoring the label's width hint keeps a long
  // path from widening the whole dialog.
  path_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  path_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The lists hold the lines that do not scroll sideways; the file list reaches down to
  // the drive list.
  folder_list_->setFixedSize(TextListSize(folder_list_, instance.folder_width_base, kFolderRows));
  drive_list_->setFixedSize(TextListSize(drive_list_, instance.folder_width_base - 8, kDriveRows));
  if (file_list_) {
    file_list_->setFixedWidth(
        TextListSize(file_list_, app::kBrowserFileListWidthBase, kFolderRows).width());
    file_list_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  }
  // Whether the path fits depends on the label's width, which the layout can change after the text
  // was set, so its resizes are watched too.
  path_label_->installEventFilter(this);

  // Clicking another row raises both signals, and QueueMove merges them into one move. Pressing
  // the current row raises only `pressed`, while the arrow keys raise only `currentRowChanged`;
  // dropping either connection would lose one of these.
  for (QListWidget* list : {drive_list_, folder_list_}) {
    const bool drives = list == drive_list_;
    connect(list, &QListWidget::currentRowChanged, this,
            [this, drives](int row) { QueueMove(drives, row); });
    connect(list, &QListWidget::pressed, this,
            [this, drives](const QModelIndex& index) { QueueMove(drives, index.row()); });
  }
  // The root of a Linux path is "/": the template's "\:" (the drive root), which a
  // Japanese font draws as a yen sign, with its accelerator kept.
  QAbstractButton* root = FindControl<QAbstractButton>(this, instance.root_button_id);
  root->setText(QStringLiteral("&/"));
  connect(root, &QAbstractButton::clicked, this, [this] { Render(browser_.Root()); });
  // Mount points are longer than the list is wide: shortened in the middle, whole in a
  // tooltip, never behind a scroll bar.
  drive_list_->setTextElideMode(Qt::ElideMiddle);
  drive_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Confirm is virtual, so this connection reaches a derived dialog's override as well.
  connect(FindControl<QAbstractButton>(this, ids::kConfirm), &QAbstractButton::clicked, this,
          &BrowserDialog::Confirm);
  connect(FindControl<QAbstractButton>(this, ids::kCancel), &QAbstractButton::clicked, this,
          &QDialog::reject);
  if (QAbstractButton* all = FindControl<QAbstractButton>(this, ids::kSelectAll); all && file_list_)
    connect(all, &QAbstractButton::clicked, this,
            [this] { Render(browser_.SelectAll(file_list_->currentRow())); });
  if (QAbstractButton* none = FindControl<QAbstractButton>(this, ids::kSelectNone);
      none && file_list_)
    connect(none, &QAbstractButton::clicked, this,
            [this] { Render(browser_.SelectNone(file_list_->currentRow())); });

  Render(browser_.View());
}

// Redraws everything from one view, lines before caret, because the row numbers refer to the new
// lines. A drive or folder selection below 0 becomes an empty set of selected rows, while 2
// becomes the set {2}. The file list may have several rows selected besides its caret.
void BrowserDialog::Render(const app::BrowserView& view) {
  const QString path = QString::fromStdString(view.path_label);
  path_label_->setText(path);
  path_label_->setToolTip(path);
  AlignPath();

  ShowLines(drive_list_, view.drive_lines);
  for (int row = 0; row < drive_list_->count(); ++row)
    drive_list_->item(row)->setToolTip(drive_list_->item(row)->text());
  ShowCaret(drive_list_, view.drive_selected,
            view.drive_selected >= 0 ? std::vector<int>{view.drive_selected} : std::vector<int>{});
  ShowLines(folder_list_, view.folder_lines);
  ShowCaret(
      folder_list_, view.folder_selected,
      view.folder_selected >= 0 ? std::vector<int>{view.folder_selected} : std::vector<int>{});
  ShowExtent(folder_list_, view.folder_extent);
  if (file_list_) {
    ShowLines(file_list_, view.file_lines);
    ShowCaret(file_list_, view.file_caret, view.file_selected);
    ShowExtent(file_list_, view.file_extent);
    if (view.focus_file_list) file_list_->setFocus(Qt::OtherFocusReason);
  }
}

// A path 300 pixels wide in a label of 200 is aligned right, which cuts off its beginning; one of
// exactly 200 still counts as fitting.
void BrowserDialog::AlignPath() {
  const bool fits =
      path_label_->fontMetrics().horizontalAdvance(path_label_->text()) <= path_label_->width();
  path_label_->setAlignment((fits ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
}

// The resize is only observed: the event goes on to the base class, and the label still handles
// it.
bool BrowserDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == path_label_ && event->type() == QEvent::Resize) AlignPath();
  return QDialog::eventFilter(watched, event);
}

// Later calls overwrite the drive flag and the row, but only the first one posts Move. Two signals
// for row 3 thus give one move to row 3, and if the row changes before Move runs, the last one
// counts. A negative row, which a list reports when it has no current line, is ignored. Moving at
// once would refill the list while it is still handling its own mouse or key event.
void BrowserDialog::QueueMove(bool drive_list, int row) {
  if (row < 0) return;
  move_drive_ = drive_list;
  move_row_ = row;
  if (move_queued_) return;
  move_queued_ = true;
  QMetaObject::invokeMethod(this, &BrowserDialog::Move, Qt::QueuedConnection);
}

void BrowserDialog::Move() {
  // Cleared before rendering, so that a row signal raised from here on posts a move of its own
  // instead of being taken for part of this one.
  move_queued_ = false;
  Render(move_drive_ ? browser_.SelectDrive(move_row_) : browser_.SelectFolder(move_row_));
}

// A refusal leaves the dialog open, with a message only if the browser gave one. The result is
// stored even then, which is why it counts only after the dialog was accepted. Without a file list
// the browser gets an empty selection.
void BrowserDialog::Confirm() {
  result_ = browser_.Confirm(file_list_ ? SelectedRows(file_list_) : std::vector<int>{});
  if (!result_.accepted) {
    if (!result_.message.text.empty())
      prompter_.Show(result_.message.caption, result_.message.text);
    return;
  }
  Confirmed(result_);
  accept();
}

SmpFileSelectDialog::SmpFileSelectDialog(const std::string& template_path,
                                         const std::string& program_folder,
                                         platform::Prompter& prompter, QWidget* parent)
    : BrowserDialog(app::BrowserKind::TemplateFile, template_path, program_folder, prompter,
                    &Setup<Ui::SmpFileSelectDialog>, parent) {}

DstPathSelectDialog::DstPathSelectDialog(const std::string& output_folder,
                                         const std::string& program_folder,
                                         platform::Prompter& prompter, QWidget* parent)
    : BrowserDialog(app::BrowserKind::OutputFolder, output_folder, program_folder, prompter,
                    &Setup<Ui::DstPathSelectDialog>, parent) {}

// The base constructor has already drawn the folder with the browser's initial masks; with import
// on, the wider masks are set afterwards and the view is drawn a second time.
SrcPathSelectDialog::SrcPathSelectDialog(const std::string& input_folder,
                                         const std::string& program_folder, app::TrackLists& lists,
                                         platform::Prompter& prompter, QWidget* parent)
    : BrowserDialog(app::BrowserKind::InputFiles, input_folder, program_folder, prompter,
                    &Setup<Ui::SrcPathSelectDialog>, parent),
      lists_(lists) {
  // With import on, the files of every form it reads are listed beside the WAVE files.
  if (lists_.ImportOn()) Render(browser().SetMasks(audio::ImportMasks()));
}

void SrcPathSelectDialog::Confirmed(const app::BrowserResult& result) {
  // The files become an entry now; the probe's messages appear over this dialog.
  lists_view_ = lists_.AddInputFiles(result.paths);
  for (const app::DialogMessage& message : lists_view_.messages)
    prompter().Show(message.caption, message.text);
  // They have been shown by now, so the opener that reads lists_view() gets the lists without
  // them.
  lists_view_.messages.clear();
}

PlayerSelectDialog::PlayerSelectDialog(const std::string& player_path,
                                       const std::string& program_folder,
                                       platform::Prompter& prompter, QWidget* parent)
    : BrowserDialog(app::BrowserKind::Player, player_path, program_folder, prompter,
                    &Setup<Ui::PlayerSelectDialog>, parent) {}

}  // namespace brisalto::ui
