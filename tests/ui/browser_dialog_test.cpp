// The five browser dialogs: each template agrees with its instance of the browser model,
// and the drive list, the root button and the confirm of the single-file choosers work
// through the widgets.
#include "ui/browser_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "text/messages.h"
#include "ui/extraction_dialogs.h"
#include "ui/gui_fixture.h"

namespace brisalto::ui::testing {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Builds the real dialogs over a temporary folder and a scripted prompter, whose shown list
// records the messages a dialog puts up.
class BrowserDialogs : public ::testing::Test {
 protected:
  // The caller owns the dialog and may start it at a folder or, as the template chooser's test
  // does, at a file's full path. It is shown without a modal loop, so the test goes on and can
  // click its controls.
  std::unique_ptr<BrowserDialog> Open(app::BrowserKind kind, const std::string& initial) {
    std::unique_ptr<BrowserDialog> d;
    switch (kind) {
      case app::BrowserKind::TemplateFile:
        d = std::make_unique<SmpFileSelectDialog>(initial, temp_.path(), prompter_);
        break;
      case app::BrowserKind::OutputFolder:
        d = std::make_unique<DstPathSelectDialog>(initial, temp_.path(), prompter_);
        break;
      case app::BrowserKind::InputFiles:
        d = std::make_unique<SrcPathSelectDialog>(initial, temp_.path(), lists_, prompter_);
        break;
      case app::BrowserKind::Player:
        d = std::make_unique<PlayerSelectDialog>(initial, temp_.path(), prompter_);
        break;
      case app::BrowserKind::ExtractSources:
        // This dialog gets no start path in its constructor; it takes the settings object, so the
        // folder has to be set there first.
        extraction_.SourceFolder = initial;
        d = std::make_unique<ExtPathSelectDialog>(extraction_, io_, temp_.path(), prompter_);
        break;
    }
    d->show();
    Settle();
    return d;
  }

  TempDir temp_;
  Project project_;
  platform::Io io_;
  // lists_ is built from project_ and io_, so it must stay declared after them: members are made
  // in the order of their declaration.
  app::TrackLists lists_{project_, io_, 0, text::Language::Japanese};
  ExtractionSettings extraction_;
  platform::ScriptedPrompter prompter_;
};

TEST_F(BrowserDialogs, EachTemplateHasTheControlsOfItsInstance) {
  for (const app::BrowserInstance& instance : app::BrowserInstances()) {
    SCOPED_TRACE(instance.dialog);
    auto d = Open(instance.kind, temp_.path());
    // metaObject() gives the name of the class that has its own Q_OBJECT. A dialog class lacking
    // the macro would show up here under its base's name.
    EXPECT_EQ(d->metaObject()->className(), std::string("brisalto::ui::") + instance.dialog);
    EXPECT_EQ(d->windowTitle(),
              QString::fromUtf8(text::Text(instance.caption, text::Language::Japanese)));
    auto* confirm = FindControl<QPushButton>(d.get(), 1);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(),
              QString::fromUtf8(text::Text(instance.confirm_text, text::Language::Japanese)));
    EXPECT_TRUE(confirm->isDefault());
    EXPECT_EQ(FindControl<QAbstractButton>(d.get(), 2)->text(), "ｷｬﾝｾﾙ(&C)");
    // The drive root of a Linux path: "/", with the accelerator kept.
    EXPECT_EQ(FindControl<QAbstractButton>(d.get(), instance.root_button_id)->text(), "&/");
    for (int id : {101, 102, 103}) EXPECT_NE(FindControl<QWidget>(d.get(), id), nullptr) << id;

    // A file_list_id of 0 means the browser has no file list. files is then null, and only the
    // branch that expects a list may use it.
    auto* files =
        instance.file_list_id ? FindControl<QListWidget>(d.get(), instance.file_list_id) : nullptr;
    if (instance.selection == app::FileSelection::None) {
      // 104 is the root button in the output folder browser, so the check asks for a list widget
      // with that id, not for any control.
      EXPECT_EQ(FindControl<QListWidget>(d.get(), 104), nullptr);
      EXPECT_EQ(FindControl<QListWidget>(d.get(), 119), nullptr);
    } else {
      ASSERT_NE(files, nullptr);
      EXPECT_EQ(files->selectionMode(), instance.selection == app::FileSelection::Single
                                            ? QAbstractItemView::SingleSelection
                                            : QAbstractItemView::ExtendedSelection);
    }
    const bool select_buttons = instance.kind == app::BrowserKind::InputFiles;
    // The caption is compared as well as the id, so another control numbered 106 in a different
    // browser does not count. The null test comes first and keeps text() from being called on
    // nothing.
    EXPECT_EQ(FindControl<QAbstractButton>(d.get(), 106) != nullptr &&
                  FindControl<QAbstractButton>(d.get(), 106)->text() == "全選択(&A)",
              select_buttons);
    EXPECT_EQ(FindControl<QAbstractButton>(d.get(), 107) != nullptr &&
                  FindControl<QAbstractButton>(d.get(), 107)->text() == "選択解除(&Z)",
              select_buttons);
    // Fixed in size, like the program's other windows.
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
  }
}

TEST_F(BrowserDialogs, DriveListAndRootButtonMove) {
  const std::string folder = temp_.path() + "a/b/";
  std::filesystem::create_directories(folder);
  auto d = Open(app::BrowserKind::OutputFolder, folder);
  auto* label = FindControl<QLabel>(d.get(), 101);
  auto* drives = FindControl<QListWidget>(d.get(), 103);
  EXPECT_EQ(label->text(), Q(folder));
  // This one is an ASSERT because the next line uses item(0), which is null in an empty list.
  ASSERT_GE(drives->count(), 1);
  EXPECT_EQ(drives->item(0)->text(), "/");
  // A mount point longer than the list shows shortened in the middle, whole in its tooltip.
  EXPECT_EQ(drives->textElideMode(), Qt::ElideMiddle);
  EXPECT_EQ(drives->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  for (int row = 0; row < drives->count(); ++row)
    EXPECT_EQ(drives->item(row)->toolTip(), drives->item(row)->text());
  // The drive that holds the temporary folder depends on the machine's mounts, so the expected row
  // comes from DriveRoot() and is not written as "/".
  EXPECT_EQ(drives->currentItem()->text(), Q(d->browser().DriveRoot(folder)));

  ClickControl(d.get(), 104);
  EXPECT_EQ(label->text(), Q(d->browser().DriveRoot(folder)));

  // The root's line of the drive list, already selected, is clicked: still there, no "..".
  ClickRow(drives, 0);
  Settle();
  EXPECT_EQ(label->text(), "/");
  EXPECT_EQ(RowOf(FindControl<QListWidget>(d.get(), 102), ".."), -1);
  EXPECT_EQ(drives->currentRow(), 0);

  // The output folder browser hands back the folder it shows.
  ClickControl(d.get(), 1);
  EXPECT_TRUE(d->result().accepted);
  EXPECT_EQ(d->result().folder, "/");
}

TEST_F(BrowserDialogs, SingleFileChooserConfirmsTheSelectedFile) {
  const std::string folder = temp_.path() + "VIDEO_TS/";
  std::filesystem::create_directories(folder);
  // The lower-case name must be listed too and the .IFO file left out, so the filter goes by the
  // extension without regard to case.
  for (const char* name : {"VTS_01_1.VOB", "vts_01_2.vob", "VTS_01_0.IFO"})
    brisalto::testing::WriteText(folder + name, "");
  auto d = Open(app::BrowserKind::TemplateFile, folder + "VTS_01_1.VOB");
  auto* files = FindControl<QListWidget>(d.get(), 119);
  EXPECT_EQ(Lines(files), QStringList({"VTS_01_1.VOB", "vts_01_2.vob"}));
  // Row 1 is not the file the dialog was opened with, so the path checked below can only come from
  // this click. It must keep the lower case of the name on disk.
  ClickRow(files, 1);
  ClickControl(d.get(), 1);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result().path, folder + "vts_01_2.vob");
  EXPECT_TRUE(prompter_.shown.empty());
}

// With import on, the input file list shows the files of every form import reads.
TEST_F(BrowserDialogs, InputFilesListOtherFormsWithImportOn) {
  // TempDir's operator/ adds no slash at the end, so the file names below need their own "/".
  const std::string music = temp_ / "music";
  std::filesystem::create_directories(music);
  // The contents are a single "x", no valid audio at all: what is listed depends on the names
  // alone.
  for (const char* name : {"a.wav", "b.flac", "c.aiff", "notes.txt"})
    brisalto::testing::WriteText(music + "/" + name, "x");
  for (bool import : {false, true}) {
    SCOPED_TRACE(import);
    // The query captures import by value, because lists_ keeps it after the loop variable is gone.
    // It is set before the dialog opens, and each pass opens a new dialog, so the list is filled
    // under the right setting.
    lists_.SetImportQuery([import] { return import; });
    auto d = Open(app::BrowserKind::InputFiles, music);
    auto* files =
        FindControl<QListWidget>(d.get(), app::Instance(app::BrowserKind::InputFiles).file_list_id);
    ASSERT_NE(files, nullptr);
    QStringList names;
    // The row text is trimmed so that only the file name is compared, whatever spaces the list
    // puts around it.
    for (int i = 0; i < files->count(); ++i) names << files->item(i)->text().trimmed();
    EXPECT_EQ(names, import ? QStringList({"a.wav", "b.flac", "c.aiff"}) : QStringList({"a.wav"}));
  }
}

}  // namespace
}  // namespace brisalto::ui::testing
