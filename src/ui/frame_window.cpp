/*
 * Sets up the top-level window around the dialog that does the work, and routes window events to
 * it. Dropped paths and close requests are handed to the dialog; the window itself adds only a
 * check of the session's busy state, on the exit command and while a drag is over it. Placement
 * runs from show and activation events through Place() to Centre(), until the window manager's
 * frame has been seen.
 */
#include "ui/frame_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

#include "ui/control_id.h"
#include "ui/look.h"
#include "ui/main_dialog.h"
#include "ui_main_frame.h"

namespace brisalto::ui {

namespace {

// The local files and folders among the dropped URLs, as file-system paths.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  // URLs that are not local are skipped one by one, so a mixed drop still yields its local part.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}

}  // namespace

// A 1920 x 1080 screen with a 40-pixel panel on top and a frame of 801 x 600 give x = 1119 / 2 =
// 559 and y = 40 + 440 / 2 = 260.
QPoint CentredPosition(const QRect& screen, const QRect& available, const QSize& frame) {
  return {screen.x() + (screen.width() - frame.width()) / 2,
          available.y() + (available.height() - frame.height()) / 2};
}

MyFrameWindow::MyFrameWindow(app::Session& session, platform::Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), session_(session) {
  Ui::MyFrameWindow form;
  form.setupUi(this);
  setObjectName(QStringLiteral("BRISALTOLight:MAIN"));
  setWindowIcon(AppIcon());
  // The frame's standard buttons without the maximize box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // Created before the connections below, which use it as their receiver.
  dialog_ = new MyDialog(session, prompter, this);
  setCentralWidget(dialog_);
  // Sized to fit the client, then neither resizable nor maximizable.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // Neither maximised nor full screen, whatever the window manager offers.
  KeepNormalState(this);
  setAcceptDrops(true);

  connect(FindControl<QAction>(this, kMenuExit), &QAction::triggered, this, [this] {
    // close() ends in closeEvent(), so the menu goes through the same CanClose() as the close box;
    // while the session is busy the command does nothing.
    if (!session_.busy()) close();
  });
  for (int id : {kMenuHelp, kMenuAbout}) FindControl<QAction>(this, id)->setEnabled(true);
  connect(FindControl<QAction>(this, kMenuHelp), &QAction::triggered, dialog_, &MyDialog::Help);
  connect(FindControl<QAction>(this, kMenuAbout), &QAction::triggered, dialog_, &MyDialog::About);
}

void MyFrameWindow::Centre() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Style and font must be applied first, since adjustSize() works from the size hints they
  // determine.
  ensurePolished();
  adjustSize();
  QSize frame = frameGeometry().size();
  if (frame.isEmpty()) frame = sizeHint();
  move(CentredPosition(screen->geometry(), screen->availableGeometry(), frame));
  // On a screen smaller than the window (a large scale), its caption stays on it.
  KeepOnScreen(this);
}

void MyFrameWindow::Place() {
  if (framed_) return;
  const QSize frame = frameGeometry().size();
  // Frame and client size are equal until the window manager has added its decoration. With 600 x
  // 400 for both, the first show centres and leaves framed_ false; an activation with a frame of
  // 604 x 430 then sets it and centres once more. After that the window stays where the user moves
  // it.
  framed_ = frame != size();
  // placed_size_ starts as an invalid size, so the first call gets past this test; a later
  // activation with an unchanged frame moves nothing.
  if (frame == placed_size_) return;
  placed_size_ = frame;
  Centre();
}

void MyFrameWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  Place();
}

void MyFrameWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) Place();
}

void MyFrameWindow::closeEvent(QCloseEvent* event) {
  if (dialog_->CanClose())
    event->accept();
  else
    event->ignore();
}

void MyFrameWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!session_.busy() && !DroppedPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void MyFrameWindow::dragMoveEvent(QDragMoveEvent* event) {
  // Tested again on each move instead of being remembered from the enter event, as the busy state
  // can change while the drag hovers.
  if (!session_.busy() && !DroppedPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void MyFrameWindow::dropEvent(QDropEvent* event) {
  const std::vector<std::string> paths = DroppedPaths(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  dialog_->Drop(paths);
}

}  // namespace brisalto::ui
