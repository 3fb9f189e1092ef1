// Each window as a window manager gets it: every dialog a fixed-size dialog (a caption
// and the close box, no minimise or maximise box) at least as wide as its caption needs,
// the main window with a minimise box only, and neither maximised nor full screen.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <memory>

#include "ui/about_dialog.h"
#include "ui/browser_dialog.h"
#include "ui/extraction_dialogs.h"
#include "ui/gui_fixture.h"
#include "ui/look.h"
#include "ui/progress_dialog.h"
#include "ui/qt_prompter.h"
#include "ui/setting_dialog.h"

namespace brisalto::ui::testing {
namespace {

using WindowFlagsTest = MainWindowTest;

// Waits for the show to be processed before reading anything, since flags and size may be settled
// only as the dialog appears. The text in what goes into each failure message, because one helper
// serves many dialogs.
void ExpectFixedDialog(QWidget* dialog, const std::string& what) {
  dialog->show();
  QApplication::processEvents();
  const Qt::WindowFlags flags = dialog->windowFlags();
  // Compares the whole window type: Qt::Dialog contains the Qt::Window bit, so a plain mask test
  // would also pass for an ordinary window.
  EXPECT_EQ(dialog->windowType(), Qt::Dialog) << what;
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << what;
  EXPECT_TRUE(flags & Qt::WindowTitleHint) << what;
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << what;
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << what;
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << what << ": fixed size";
  EXPECT_GE(dialog->width(), TitleBarWidth(dialog, 1))
      << what << ": " << dialog->windowTitle().toStdString();
  // Hiding lets a second call on the same dialog go through a real show again, with whatever
  // caption it has by then.
  dialog->hide();
}

TEST_F(WindowFlagsTest, EveryDialogIsAFixedDialogAsWideAsItsCaption) {
  const std::string folder = session_.program_folder();
  // Factories rather than finished dialogs, so that each one is built in its own turn of the loop
  // and destroyed before the next. The captures are references to locals and fixture members that
  // outlive the loop.
  std::vector<std::pair<std::string, std::function<std::unique_ptr<QWidget>()>>> dialogs = {
      {"SrcPathSelectDialog",
       [&] {
         return std::make_unique<SrcPathSelectDialog>(folder, folder, frame_->dialog()->lists(),
                                                      prompter_, frame_.get());
       }},
      {"DstPathSelectDialog",
       [&] {
         return std::make_unique<DstPathSelectDialog>(folder, folder, prompter_, frame_.get());
       }},
      {"SmpFileSelectDialog",
       [&] {
         return std::make_unique<SmpFileSelectDialog>(folder, folder, prompter_, frame_.get());
       }},
      {"PlayerSelectDialog",
       [&] {
         return std::make_unique<PlayerSelectDialog>(folder, folder, prompter_, frame_.get());
       }},
      {"ExtPathSelectDialog",
       [&] {
         return std::make_unique<ExtPathSelectDialog>(session_.extraction(), session_.io(), folder,
                                                      prompter_, frame_.get());
       }},
      {"ExtDetailDialog",
       [&] {
         return std::make_unique<ExtDetailDialog>(session_.extraction(), prompter_.language(),
                                                  frame_.get());
       }},
      {"SettingDialog",
       [&] {
         return std::make_unique<SettingDialog>(session_.authoring(), folder, prompter_,
                                                frame_.get());
       }},
      {"AboutDialog", [&] { return std::make_unique<AboutDialog>(frame_->dialog()); }},
  };
  for (auto& [name, make] : dialogs) {
    std::unique_ptr<QWidget> dialog = make();
    ExpectFixedDialog(dialog.get(), name);
    // A caption set later (as openers do) widens the dialog with it.
    dialog->setWindowTitle(dialog->windowTitle() + QStringLiteral("（とても長い見出しの続き）"));
    // The full check runs again, so the minimum and maximum size must have moved together with the
    // caption, not just the width.
    ExpectFixedDialog(dialog.get(), name + " with a longer caption");
  }

  // The progress window takes the caption of its run; the bar follows the width.
  ProgressDialog progress([] {}, frame_->dialog());
  // Read before the caption is set, as the baseline for the growth tested below.
  const int template_width = progress.width();
  progress.setWindowTitle(QStringLiteral("音声抽出（VOB/VRO→WAVE）"));
  ExpectFixedDialog(&progress, "ProgressDialog");
  EXPECT_GT(progress.width(), template_width);
  EXPECT_GT(progress.BarRect().width(), template_width / 2);
}

TEST_F(WindowFlagsTest, ADialogPlacedBeyondTheScreenComesBackOntoItsAvailableArea) {
  const QRect area = frame_->screen()->availableGeometry();
  // On an area of 1920 × 1080 at the origin, right() is 1919 and bottom() 1079, so the dialog is
  // put at 1879,1049 and then at -300,-200: off the lower right corner, then off the upper left.
  for (const QPoint& at : {QPoint(area.right() - 40, area.bottom() - 30),
                           QPoint(area.left() - 300, area.top() - 200)}) {
    SettingDialog d(session_.authoring(), session_.program_folder(), prompter_, frame_.get());
    // Moving before the show marks the position as chosen, so Qt does not place the dialog itself.
    d.move(at);
    d.show();
    QApplication::processEvents();
    // A second round handles events that the first one gave rise to, such as a move made in answer
    // to the show.
    QApplication::processEvents();
    // frameGeometry() includes the caption and borders, so these must lie on the available area
    // too.
    EXPECT_TRUE(area.contains(d.frameGeometry())) << at.x() << "," << at.y();
  }
}

TEST_F(WindowFlagsTest, MessageBoxesAreFixedDialogs) {
  QtPrompter prompter(text::Language::Japanese);
  prompter.SetOwner(frame_.get());
  bool seen = false;
  // Queued before Show, because the box can only be inspected while Show is waiting in its modal
  // event loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->windowType(), Qt::Dialog);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowCloseButtonHint);
    // Closes the box, which lets Show return to the test.
    box->accept();
  });
  prompter.Show(platform::Caption::Error, "テスト");
  // Without this, a Show that returned before the timer fired would pass with nothing checked.
  EXPECT_TRUE(seen);
}

TEST_F(WindowFlagsTest, MainWindowMinimisesButNeitherMaximisesNorGoesFullScreen) {
  const Qt::WindowFlags flags = frame_->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(frame_->minimumSize(), frame_->maximumSize());
  // The size to which the window must return after each refused state.
  const QSize size = frame_->size();
  for (Qt::WindowState state : {Qt::WindowFullScreen, Qt::WindowMaximized}) {
    // As a window manager's full-screen key or a maximise request would set it.
    frame_->setWindowState(state);
    QApplication::processEvents();
    QApplication::processEvents();
    // Both bits are tested on each pass, so swapping one state for the other fails as well; other
    // state bits, such as the active one, are ignored.
    EXPECT_FALSE(frame_->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) << state;
    EXPECT_EQ(frame_->size(), size) << state;
  }
}

}  // namespace
}  // namespace brisalto::ui::testing
