// The main window driven as a user drives it: drops, clicks on the lists and the buttons,
// the keyboard, the input file dialog, every way of closing; what the widgets show is
// compared with what the lists must read.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "app/context.h"
#include "text/messages.h"
#include "ui/browser_dialog.h"
#include "ui/gui_fixture.h"
#include "ui/main_dialog.h"

namespace brisalto::ui::testing {
namespace {

using platform::Caption;

QString Q(const std::string& s) { return QString::fromStdString(s); }

class DroppedProject : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    loose_ = Folder("loose");
    album_ = Folder("album");
    for (const char* name : {"one.wav", "Two.WAV", "three.wave", "notes.txt"})
      WriteWave(loose_ + name);
    for (const char* name : {"b.wav", "a.wav", "C.WAV"}) WriteWave(album_ + name);
    Folder("album/sub");
    WriteWave(album_ + "sub/deeper.wav");
  }
  // The loose WAVE files and the album folder, as a file manager drops them.
  void DropAll() {
    ASSERT_TRUE(DragAndDrop(frame_.get(), {album_, loose_ + "Two.WAV", loose_ + "three.wave",
                                           loose_ + "one.wav", loose_ + "notes.txt"}));
  }

  std::string loose_, album_;
};

TEST_F(DroppedProject, DropMakesTheLooseFilesOneEntryThenOneEntryPerFolder) {
  DropAll();
  EXPECT_EQ(Lines(folder_list()), QStringList({"01: " + Q(loose_), "02: " + Q(album_)}));
  // The last entry is shown, with its first track selected.
  EXPECT_EQ(folder_list()->currentRow(), 1);
  EXPECT_EQ(Lines(file_list()), QStringList({"001: a.wav", "002: b.wav", "003: C.WAV"}));
  EXPECT_EQ(file_list()->currentRow(), 0);
  EXPECT_EQ(Caption(115), "◆ﾌｫﾙﾀﾞ：");
  EXPECT_EQ(Caption(116), "◇ﾌｧｲﾙ：");
  EXPECT_TRUE(folder_list()->hasFocus());
  for (int id : {102, 109, 105}) EXPECT_TRUE(Enabled(id)) << id;
  for (int id : {103, 104}) EXPECT_FALSE(Enabled(id)) << id;

  // A click on the first entry shows its tracks: ".wave" and other files left out.
  ClickRow(folder_list(), 0);
  EXPECT_EQ(Lines(file_list()), QStringList({"001: one.wav", "002: Two.WAV"}));
  EXPECT_TRUE(prompter_.shown.empty());
}

TEST_F(DroppedProject, NothingIsDroppedWhileBusy) {
  {
    BusyGuard busy(session_.context());
    EXPECT_FALSE(DragAndDrop(frame_.get(), {album_}));
  }
  EXPECT_EQ(folder_list()->count(), 0);
  EXPECT_TRUE(session_.project().entries.empty());
}

TEST_F(DroppedProject, CutAndPasteThroughTheButtons) {
  DropAll();
  // The file list becomes active on a click; b.wav is cut.
  ClickRow(file_list(), 1);
  EXPECT_EQ(Caption(115), "◇ﾌｫﾙﾀﾞ：");
  EXPECT_EQ(Caption(116), "◆ﾌｧｲﾙ：");
  ClickControl(frame_->dialog(), 102);
  EXPECT_EQ(Lines(file_list()), QStringList({"001: a.wav", "002: C.WAV"}));
  EXPECT_TRUE(Enabled(103));
  EXPECT_TRUE(Enabled(104));

  // Appended after the caret track, which stayed on the cut one's place.
  ClickControl(frame_->dialog(), 104);
  EXPECT_EQ(Lines(file_list()), QStringList({"001: a.wav", "002: C.WAV", "003: b.wav"}));

  // Into the entry of another folder it is refused, with the message, and nothing changes.
  ClickRow(folder_list(), 0);
  ClickRow(file_list(), 0);
  ClickControl(frame_->dialog(), 103);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].caption, Caption::Error);
  EXPECT_EQ(prompter_.shown[0].text, "異なるﾌｫﾙﾀﾞ間でﾌｧｲﾙの移動はできません.");
  EXPECT_EQ(Lines(file_list()), QStringList({"001: one.wav", "002: Two.WAV"}));

  // The whole album entry copied in the folder list and inserted before it.
  ClickRow(folder_list(), 1);
  ClickControl(frame_->dialog(), 109);
  ClickControl(frame_->dialog(), 103);
  EXPECT_EQ(Lines(folder_list()),
            QStringList({"01: " + Q(loose_), "02: " + Q(album_), "03: " + Q(album_)}));
  EXPECT_EQ(folder_list()->currentRow(), 2);

  // The title-start mark of the current entry, and off again.
  ClickControl(frame_->dialog(), 105);
  EXPECT_EQ(folder_list()->item(2)->text(), "03:>" + Q(album_));
  ClickControl(frame_->dialog(), 105);
  EXPECT_EQ(folder_list()->item(2)->text(), "03: " + Q(album_));
}

TEST_F(DroppedProject, KeyboardCutCopyAndPaste) {
  DropAll();
  // Delete cuts the selected track of the file list, Ctrl+V appends it after the caret.
  ClickRow(file_list(), 0);
  QTest::keyClick(file_list(), Qt::Key_Delete);
  EXPECT_EQ(Lines(file_list()), QStringList({"001: b.wav", "002: C.WAV"}));
  QTest::keyClick(file_list(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Lines(file_list()), QStringList({"001: b.wav", "002: a.wav", "003: C.WAV"}));

  // Ctrl+C on the folder list takes the whole entry; Ctrl+V makes a new entry after it.
  ClickRow(folder_list(), 0);
  QTest::keyClick(folder_list(), Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(folder_list(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Lines(folder_list()),
            QStringList({"01: " + Q(loose_), "02: " + Q(loose_), "03: " + Q(album_)}));
  // Ctrl+X cuts it again.
  ClickRow(folder_list(), 1);
  QTest::keyClick(folder_list(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Lines(folder_list()), QStringList({"01: " + Q(loose_), "02: " + Q(album_)}));
}

TEST_F(DroppedProject, ALongLineScrollsTheListSideways) {
  const std::string folder = Folder("long");
  WriteWave(folder + "short.wav");
  DragAndDrop(frame_.get(), {folder});
  EXPECT_EQ(file_list()->horizontalScrollBar()->maximum(), 0);
  WriteWave(folder + std::string(60, 'x') + ".wav");
  DragAndDrop(frame_.get(), {folder});
  EXPECT_GT(file_list()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(DroppedProject, EveryCommandWaitsWhileBusy) {
  DropAll();
  const QStringList folders = Lines(folder_list());
  const QStringList files = Lines(file_list());
  BusyGuard busy(session_.context());
  for (int id : {102, 109, 105}) ClickControl(frame_->dialog(), id);
  QTest::keyClick(folder_list(), Qt::Key_Delete);
  EXPECT_FALSE(WithModal<SrcPathSelectDialog>([&] { ClickControl(frame_->dialog(), 101); },
                                              [](SrcPathSelectDialog*) {}));
  EXPECT_EQ(Lines(folder_list()), folders);
  EXPECT_EQ(Lines(file_list()), files);
  EXPECT_TRUE(prompter_.shown.empty());
}

class InputFiles : public MainWindowTest {};

TEST_F(InputFiles, BrowseSelectAndConfirmInTheInputFileDialog) {
  const std::string music = Folder("music");
  const std::string disc = Folder("music/disc1");
  for (const char* name : {"a.wav", "b.wav", "d.wav", "E.WAV"}) WriteWave(disc + name);
  brisalto::testing::WriteText(disc + "c.wav", "not a WAVE file");
  session_.input_folder() = music;

  const bool opened = WithModal<SrcPathSelectDialog>(
      [&] { ClickControl(frame_->dialog(), 101); },
      [&](SrcPathSelectDialog* d) {
        EXPECT_EQ(d->windowTitle(), "入力ﾌｧｲﾙ選択");
        auto* label = FindControl<QLabel>(d, 101);
        auto* folders = FindControl<QListWidget>(d, 102);
        auto* files = FindControl<QListWidget>(d, 104);
        EXPECT_EQ(label->text(), Q(music));
        // ".." is selected after the refresh; a click on it still goes up.
        ASSERT_EQ(folders->currentRow(), RowOf(folders, ".."));
        ClickRow(folders, RowOf(folders, ".."));
        Settle();
        EXPECT_EQ(label->text(), Q(temp_.path()));
        ClickRow(folders, RowOf(folders, "music"));
        Settle();
        ClickRow(folders, RowOf(folders, "disc1"));
        Settle();
        EXPECT_EQ(label->text(), Q(disc));
        EXPECT_EQ(Lines(files), QStringList({"a.wav", "b.wav", "c.wav", "d.wav", "E.WAV"}));
        EXPECT_EQ(files->selectedItems().size(), 1);

        // With nothing selected the dialog says so and stays open.
        ClickControl(d, 107);
        EXPECT_TRUE(files->selectedItems().isEmpty());
        EXPECT_TRUE(files->hasFocus());
        ClickControl(d, 1);
        EXPECT_TRUE(d->isVisible());
        ClickControl(d, 106);
        EXPECT_EQ(files->selectedItems().size(), 5);
        ClickControl(d, 1);
        EXPECT_FALSE(d->isVisible());
      });
  ASSERT_TRUE(opened);

  // The failing third file stops the batch: an entry of the two before it, one message.
  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_EQ(prompter_.shown[0].text,
            text::Text(text::Msg::NoFileSelected, text::Language::Japanese));
  EXPECT_EQ(prompter_.shown[1].caption, Caption::Error);
  EXPECT_NE(prompter_.shown[1].text.find(disc + "c.wav"), std::string::npos);
  EXPECT_EQ(Lines(folder_list()), QStringList({"01: " + Q(disc)}));
  EXPECT_EQ(Lines(file_list()), QStringList({"001: a.wav", "002: b.wav"}));
  EXPECT_EQ(Caption(115), "◆ﾌｫﾙﾀﾞ：");
  EXPECT_EQ(session_.input_folder(), disc);
}

TEST_F(InputFiles, CancelChangesNothing) {
  const std::string music = Folder("music");
  WriteWave(music + "a.wav");
  session_.input_folder() = music;
  ASSERT_TRUE(WithModal<SrcPathSelectDialog>([&] { ClickControl(frame_->dialog(), 101); },
                                             [&](SrcPathSelectDialog* d) {
                                               ClickRow(FindControl<QListWidget>(d, 102), 0);
                                               Settle();
                                               ClickControl(d, 2);
                                             }));
  EXPECT_EQ(folder_list()->count(), 0);
  EXPECT_EQ(session_.input_folder(), music);
}

// Every way of closing the window: the menu's exit, the exit button, the close box.
struct CloseWay {
  const char* name;
  std::function<void(MyFrameWindow&)> close;
};

const CloseWay kCloseWays[] = {
    {"menu 1050", [](MyFrameWindow& f) { FindControl<QAction>(&f, kMenuExit)->trigger(); }},
    {"button 2", [](MyFrameWindow& f) { ClickControl(f.dialog(), 2); }},
    {"close box", [](MyFrameWindow& f) { f.close(); }},
};

class Closing : public MainWindowTest {
 protected:
  void AddEntry() {
    const std::string folder = Folder("music");
    WriteWave(folder + "a.wav");
    DragAndDrop(frame_.get(), {folder});
    ASSERT_EQ(session_.project().entries.size(), 1u);
  }
  void Reopen() {
    frame_->show();
    QApplication::processEvents();
  }
};

TEST_F(Closing, AnEmptyProjectClosesWithoutAsking) {
  for (const CloseWay& way : kCloseWays) {
    Reopen();
    way.close(*frame_);
    EXPECT_FALSE(frame_->isVisible()) << way.name;
  }
  EXPECT_TRUE(prompter_.shown.empty());
}

TEST_F(Closing, EntriesAskFirstAndNoKeepsTheWindow) {
  AddEntry();
  for (const CloseWay& way : kCloseWays) {
    prompter_.shown.clear();
    prompter_.answers = {false};
    Reopen();
    way.close(*frame_);
    EXPECT_TRUE(frame_->isVisible()) << way.name;
    ASSERT_EQ(prompter_.shown.size(), 1u) << way.name;
    EXPECT_EQ(prompter_.shown[0].caption, Caption::Confirm);
    EXPECT_EQ(prompter_.shown[0].text, "終了しますか？");

    prompter_.answers = {true};
    way.close(*frame_);
    EXPECT_FALSE(frame_->isVisible()) << way.name;
  }
}

TEST_F(Closing, NothingClosesWhileBusy) {
  AddEntry();
  prompter_.answers = {true, true, true};
  BusyGuard busy(session_.context());
  for (const CloseWay& way : kCloseWays) {
    way.close(*frame_);
    EXPECT_TRUE(frame_->isVisible()) << way.name;
  }
  EXPECT_TRUE(prompter_.shown.empty());
}

TEST_F(MainWindowTest, FrameTitleMenuFixedSizeAndPlace) {
  EXPECT_EQ(frame_->windowTitle(), "Brisalto Ver 2.00");
  struct Item {
    int id;
    const char* text;
    bool enabled;
  };
  for (const Item& item : {Item{kMenuExit, "終了(&X)", true}, Item{kMenuHelp, "ﾍﾙﾌﾟ(&H)", true},
                           Item{kMenuAbout, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", true}}) {
    auto* action = FindControl<QAction>(frame_.get(), item.id);
    ASSERT_NE(action, nullptr) << item.id;
    EXPECT_EQ(action->text(), item.text);
    EXPECT_EQ(action->isEnabled(), item.enabled) << item.id;
  }
  EXPECT_EQ(frame_->minimumSize(), frame_->maximumSize());
  EXPECT_EQ(frame_->size(), frame_->minimumSize());
  EXPECT_FALSE(frame_->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(frame_->windowIcon().isNull());

  QScreen* screen = QGuiApplication::primaryScreen();
  EXPECT_EQ(frame_->frameGeometry().topLeft(),
            CentredPosition(screen->geometry(), screen->availableGeometry(),
                            frame_->frameGeometry().size()));
}

TEST(CentredPosition, CentresOnTheScreenWidthAndTheAvailableHeight) {
  struct Case {
    QRect screen, available;
    QSize frame;
    QPoint expected;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {761, 601}, {579, 219}},
      // A panel at the top; the other screen of two on the right.
      {{1920, 0, 1280, 1024}, {1920, 30, 1280, 994}, {760, 600}, {2180, 227}},
      // Larger than the screen: truncated toward zero, not rounded down.
      {{0, 0, 640, 480}, {0, 0, 640, 480}, {761, 601}, {-60, -60}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CentredPosition(c.screen, c.available, c.frame), c.expected) << c.frame.width();
}

}  // namespace
}  // namespace brisalto::ui::testing
