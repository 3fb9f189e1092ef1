#include "ui/main_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

#include "app/bundled_file.h"
#include "app/models/size_display.h"
#include "platform/launch.h"
#include "platform/player.h"
#include "text/messages.h"
#include "ui/about_dialog.h"
#include "ui/browser_dialog.h"
#include "ui/control_id.h"
#include "ui/extraction_dialogs.h"
#include "ui/help_window.h"
#include "ui/list_widgets.h"
#include "ui/look.h"
#include "ui/setting_dialog.h"
#include "ui_main_dialog.h"

namespace brisalto::ui {

namespace {

namespace ids = app::main_dialog;

// Room the lists give their lines before they scroll sideways, and their height.
constexpr int kListRows = 18;

// The controls of this dialog beside the lists.
constexpr int kExit = 2;
constexpr int kSizeDisplay = 110;
constexpr int kBrowseOutput = 111;
constexpr int kBuild = 112;
constexpr int kOutputEdit = 113;
constexpr int kSettings = 107;
constexpr int kExtract = 117;
constexpr int kTemplateOption = 118;
constexpr int kTemplateEdit = 119;
constexpr int kBrowseTemplate = 120;
constexpr int kHelp = 121;

// Reads the bytes as UTF-8, the encoding toStdString() writes, so text taken from an edit box
// comes back unchanged.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

MyDialog::MyDialog(app::Session& session, platform::Prompter& prompter, QWidget* parent)
    : QWidget(parent),
      session_(session),
      prompter_(prompter),
      lists_(session.project(), session.io(), session.exe_data_enable(), prompter.language(),
             [&session] { return session.busy(); }) {
  lists_.SetImportQuery([&session] { return session.authoring().TakesOtherForms(); });
  lists_.SetScheduleQuery([&session] { return session.exe_data_enable(); });
  lists_.SetFormatQuery([&session] { return session.authoring().Format(); });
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
  template_option_ = FindControl<QCheckBox>(this, kTemplateOption);
  template_edit_ = FindControl<QLineEdit>(this, kTemplateEdit);
  output_edit_ = FindControl<QLineEdit>(this, kOutputEdit);
  size_display_ = FindControl<QLabel>(this, kSizeDisplay);

  connect(FindControl<QAbstractButton>(this, ids::kInputFiles), &QAbstractButton::clicked, this,
          &MyDialog::InputFiles);
  ConnectButton(ids::kCut, &app::TrackLists::Cut);
  ConnectButton(ids::kCopy, &app::TrackLists::Copy);
  ConnectButton(ids::kInsert, &app::TrackLists::Insert);
  ConnectButton(ids::kAppend, &app::TrackLists::Append);
  ConnectButton(ids::kTitleSplit, &app::TrackLists::ToggleTitleStart);
  // Exit: the frame's close asks the exit confirmation.
  connect(FindControl<QAbstractButton>(this, kExit), &QAbstractButton::clicked, this, [this] {
    if (!session_.busy()) window()->close();
  });
  ConnectCommand(kTemplateOption, &MyDialog::TemplateOption);
  ConnectCommand(kBrowseTemplate, &MyDialog::BrowseTemplate);
  ConnectCommand(kBrowseOutput, &MyDialog::BrowseOutput);
  ConnectCommand(ids::kPlay, &MyDialog::Play);
  ConnectCommand(kHelp, &MyDialog::Help);
  ConnectCommand(kBuild, &MyDialog::BuildVolume);
  ConnectCommand(kSettings, &MyDialog::Settings);
  ConnectCommand(kExtract, &MyDialog::ExtractAudio);
  for (int id : {kOutputEdit, kBrowseOutput, kSizeDisplay, kHelp, kBuild, kSettings, kExtract})
    FindControl<QWidget>(this, id)->setEnabled(true);
  template_option_->setEnabled(true);

  // The paths as the settings file left them.
  template_edit_->setText(Q(session_.project().TemplatePath));
  output_edit_->setText(Q(session_.project().OutputFolder));
  ShowTemplateOption();

  connect(folder_list_, &QListWidget::itemSelectionChanged, this,
          [this] { Apply(lists_.FolderSelectionChanged(Input())); });
  connect(file_list_, &QListWidget::itemSelectionChanged, this,
          [this] { Apply(lists_.FileSelectionChanged(Input()), Parts::CaptionsAndButtons); });

  AddShortcut(QKeySequence::Delete, ids::kCut);
  AddShortcut(QKeySequence::Cut, ids::kCut);
  AddShortcut(QKeySequence::Copy, ids::kCopy);
  AddShortcut(QKeySequence::Paste, ids::kAppend);
  AddShortcut(QKeySequence(Qt::Key_Insert), ids::kInsert);
  // Return and Enter as in a dialog: a focused button is pressed, otherwise the default
  // button "終了(&X)", which asks the exit confirmation.
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
      auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
      QAbstractButton* button = focused && focused->window() == window()
                                    ? focused
                                    : FindControl<QAbstractButton>(this, kExit);
      if (button->isEnabled()) button->click();
    });
  }

  Apply(lists_.Clear());
}

// The command is a pointer to a TrackLists method, called with the carets and selection as they
// stand at the click, not at the time of connecting.
void MyDialog::ConnectButton(int id,
                             app::ListsView (app::TrackLists::*command)(const app::ListsInput&)) {
  connect(FindControl<QAbstractButton>(this, id), &QAbstractButton::clicked, this, [this, command] {
    // Copy rebuilds neither list; every other command ends with both rebuilt.
    const bool copy = command == &app::TrackLists::Copy;
    Apply((lists_.*command)(Input()), copy ? Parts::CaptionsAndButtons : Parts::All);
    // Every command but Copy refreshes the lists, and the size display with them.
    if (!copy) UpdateSizeDisplay();
  });
}

void MyDialog::ConnectCommand(int id, void (MyDialog::*command)()) {
  connect(FindControl<QAbstractButton>(this, id), &QAbstractButton::clicked, this, command);
}

// The shortcut clicks the button instead of calling the command, so both take the same path. It
// works anywhere in the window, but a focused edit box claims the copy, cut, paste and delete keys
// first for its own text.
void MyDialog::AddShortcut(const QKeySequence& keys, int button_id) {
  auto* shortcut = new QShortcut(keys, this);
  shortcut->setContext(Qt::WindowShortcut);
  QAbstractButton* button = FindControl<QAbstractButton>(this, button_id);
  // A disabled button's shortcut does nothing, as its click would.
  connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
}

// A list without a current row reports -1 as its caret, and the same value means no caret on the
// way back in a ListsView.
app::ListsInput MyDialog::Input() const {
  app::ListsInput in;
  in.folder_caret = folder_list_->currentRow();
  in.file_caret = file_list_->currentRow();
  in.file_selected = SelectedRows(file_list_);
  return in;
}

// Renders a view in a fixed order. Messages come first, so the user reads them before the lists
// change. In each list the lines go in before the caret and the extent, because the caret is a row
// among the new lines and the extent depends on their widths. With CaptionsAndButtons the view's
// lines, carets and extents are ignored, while captions, button states, focus and raising are
// still carried out.
void MyDialog::Apply(const app::ListsView& view, Parts parts) {
  for (const app::DialogMessage& message : view.messages)
    prompter_.Show(message.caption, message.text);
  if (parts == Parts::All) {
    ShowLines(folder_list_, view.folder_lines);
    // The folder list selects just its caret row: caret 2 gives {2}, and -1 gives an empty
    // selection.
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
  for (int id : {ids::kCut, ids::kCopy, ids::kInsert, ids::kAppend, ids::kTitleSplit, ids::kPlay})
    FindControl<QWidget>(this, id)->setEnabled(view.ButtonEnabled(id));
  // Setting the focus can send a FocusIn through eventFilter() and so run a nested Apply(); that
  // one touches only captions and buttons.
  if (view.focus_folder_list) folder_list_->setFocus(Qt::OtherFocusReason);
  if (view.raise_window) {
    window()->raise();
    window()->activateWindow();
  }
}

// Tells TrackLists which list has become the active one, which decides the captions and the
// enabled buttons. The event is only watched: the base class returns false, so the list still
// handles its own focus.
bool MyDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == folder_list_) Apply(lists_.FolderFocused(), Parts::CaptionsAndButtons);
    if (watched == file_list_) Apply(lists_.FileFocused(), Parts::CaptionsAndButtons);
  }
  return QWidget::eventFilter(watched, event);
}

// The selection dialog works on lists_ directly and hands back the view to render. The folder it
// ended in is stored in the session only after Accepted, and is where the next call starts.
void MyDialog::InputFiles() {
  if (session_.busy()) return;
  SrcPathSelectDialog dialog(session_.input_folder(), session_.program_folder(), lists_, prompter_,
                             this);
  if (dialog.exec() != QDialog::Accepted) return;
  session_.input_folder() = dialog.browser().Folder();
  Apply(dialog.lists_view());
  UpdateSizeDisplay();
}

void MyDialog::Drop(const std::vector<std::string>& items) {
  if (session_.busy()) return;
  Apply(lists_.Drop(items));
  UpdateSizeDisplay();
}

bool MyDialog::CanClose() {
  if (session_.busy()) return false;
  if (session_.project().entries.empty()) return true;
  return prompter_.Ask(std::string(text::Text(text::Msg::ExitQuestion, prompter_.language())));
}

std::string MyDialog::TemplateText() const { return template_edit_->text().toStdString(); }

std::string MyDialog::OutputText() const { return output_edit_->text().toStdString(); }

// Only the value 1 counts as on. setChecked() does not emit clicked, so calling this from
// TemplateOption() does not start that command again.
void MyDialog::ShowTemplateOption() {
  const bool on = session_.authoring().SmpEnable == 1;
  template_option_->setChecked(on);
  template_edit_->setEnabled(on);
  FindControl<QWidget>(this, kBrowseTemplate)->setEnabled(on);
}

void MyDialog::TemplateOption() {
  // The box cannot be clicked while busy: the build reads SmpEnable as it goes.
  session_.authoring().SmpEnable = template_option_->isChecked() ? 1 : 0;
  ShowTemplateOption();
  UpdateSizeDisplay();
}

void MyDialog::UpdateSizeDisplay() {
  const bool on = template_option_->isChecked();
  if (on) session_.project().TemplatePath = TemplateText();
  const app::SizeDisplay size =
      app::UpdateSizeDisplay(session_.io(), on, session_.project().TemplatePath,
                             lists_.TrackEstimate(), prompter_.language());
  size_display_->setText(Q(size.text));
}

void MyDialog::BrowseTemplate() {
  if (session_.busy()) return;
  // The typed path is stored before the dialog opens, so that browsing starts from it; it
  // therefore stays stored when the user cancels.
  session_.project().TemplatePath = TemplateText();
  SmpFileSelectDialog dialog(session_.project().TemplatePath, session_.program_folder(), prompter_,
                             this);
  if (dialog.exec() != QDialog::Accepted) return;
  session_.project().TemplatePath = dialog.result().path;
  template_edit_->setText(Q(dialog.result().path));
  UpdateSizeDisplay();
}

// Works like BrowseTemplate(), but leaves the size display alone, as the output folder plays no
// part in the estimate.
void MyDialog::BrowseOutput() {
  if (session_.busy()) return;
  session_.project().OutputFolder = OutputText();
  DstPathSelectDialog dialog(session_.project().OutputFolder, session_.program_folder(), prompter_,
                             this);
  if (dialog.exec() != QDialog::Accepted) return;
  session_.project().OutputFolder = dialog.result().folder;
  output_edit_->setText(Q(dialog.result().folder));
}

void MyDialog::Play() {
  if (session_.busy()) return;
  if (session_.project().entries.empty()) {
    prompter_.Show(platform::Caption::Error,
                   std::string(text::Text(text::Msg::NoWaveFiles, prompter_.language())));
    return;
  }
  // The caret track of the file list in the entry at the folder list's caret.
  const Project& project = session_.project();
  const int entry = std::max(folder_list_->currentRow(), 0);
  int base = 0;
  for (int e = 0; e < entry && e < static_cast<int>(project.entries.size()); ++e)
    base += project.entries[static_cast<size_t>(e)].TrackCount;
  const int track = base + std::max(file_list_->currentRow(), 0);
  if (track >= project.TrackCount()) return;
  const std::string& player = session_.authoring().PlayerPath;
  // A stored path to this program (an older default, a hand-edited settings file) would
  // open the authoring window once more instead of playing.
  if (platform::IsThisProgram(player)) {
    prompter_.Show(platform::Caption::Error,
                   std::string(text::Text(text::Msg::PlayerMissing, prompter_.language())));
    return;
  }
  // The player's result is not examined: a missing player gives no message.
  platform::StartDetached(
      player, platform::PlayerArguments(player, project.SRC_SrcFName[static_cast<size_t>(track)]));
}

void MyDialog::Help() {
  // Also while busy: the help document is read beside a running build. The copy the
  // program carries goes into the program folder first when none is there.
  std::vector<app::BundledFile> help;
  for (const app::BundledFile& file : app::BundledFiles())
    if (file.path != "LOGO.BMP") help.push_back(file);
  app::EnsureBundledFiles(session_.io(), session_.program_folder(), help);
  // The program's own window: no browser needs to be installed, and it is there at once.
  if (!help_window_) help_window_ = new HelpWindow(window());
  help_window_->Open(session_.program_folder() + "README.HTM", prompter_.language());
}

void MyDialog::About() {
  if (session_.busy()) return;
  AboutDialog dialog(this);
  dialog.exec();
}

void MyDialog::Settings() {
  const LpcmFormat before = session_.authoring().Format();
  if (!RunSettingDialog(this, session_, prompter_)) return;
  session_.UseLongTracksSetting();
  // The size display counts the bytes of the titles' format.
  if (session_.authoring().Format() != before) {
    lists_.Reestimate();
    UpdateSizeDisplay();
  }
}

void MyDialog::RunJob(const std::function<void(QtProgress&)>& job) {
  if (session_.busy()) return;
  QtProgress progress(this, [this] { session_.RequestCancel(); });
  if (progress_hook_) progress_hook_(progress);
  progress_ = &progress;
  // Kept out for the whole run rather than ignored: a build reads SmpEnable as it goes.
  template_option_->setEnabled(false);
  job(progress);
  template_option_->setEnabled(true);
  progress_ = nullptr;
}

void MyDialog::ExtractAudio() {
  // The output folder as the box reads now; the extraction does not store it.
  RunJob([this](QtProgress& progress) {
    session_.Extract(OutputText(), MakeExtractionChooser(this, session_, prompter_), prompter_,
                     progress);
  });
}

namespace {

// The build's messages as they are, but for the final one of a region 2 disc: it says
// which players that leaves out and where the setting is.
class FinalMessagePrompter : public platform::Prompter {
 public:
  FinalMessagePrompter(platform::Prompter& inner, const AuthoringSettings& settings)
      : inner_(inner), settings_(settings) {}
  void Show(platform::Caption caption, const std::string& text) override {
    const text::Language lang = inner_.language();
    if (caption == platform::Caption::Info && settings_.DC_Region != 1 &&
        text == text::Text(text::Msg::Finished, lang)) {
      inner_.Show(caption,
                  text + "\n" + std::string(text::Text(text::Msg::RegionNoteWindow, lang)));
      return;
    }
    inner_.Show(caption, text);
  }
  bool Ask(const std::string& text) override { return inner_.Ask(text); }
  text::Language language() const override { return inner_.language(); }

 private:
  platform::Prompter& inner_;
  const AuthoringSettings& settings_;
};

}  // namespace

void MyDialog::BuildVolume() {
  RunJob([this](QtProgress& progress) {
    // The build reads the boxes' texts from the project; the template's only with the
    // template option on.
    if (session_.authoring().SmpEnable == 1) session_.project().TemplatePath = TemplateText();
    session_.project().OutputFolder = OutputText();
    FinalMessagePrompter prompter(prompter_, session_.authoring());
    session_.Author(prompter, progress);
  });
}

}  // namespace brisalto::ui
