// The frame window `MyFrameWindow`: title, menu template 1, the icon, the main dialog as
// its client, a fixed size without a maximize button, centred on the primary screen. It
// takes the files and folders a file manager drops on it, and every way of closing it
// goes through the main dialog's exit confirmation.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "app/session.h"
#include "platform/prompter.h"

namespace brisalto::ui {

class MyDialog;

// Menu command ids.
constexpr int kMenuExit = 1050;
constexpr int kMenuHelp = 1910;
constexpr int kMenuAbout = 1920;

// Where the frame goes: horizontally centred on the screen, vertically in the screen's
// part not taken by panels, divisions truncating toward zero.
QPoint CentredPosition(const QRect& screen, const QRect& available, const QSize& frame);

class MyFrameWindow : public QMainWindow {
  Q_OBJECT

 public:
  MyFrameWindow(app::Session& session, platform::Prompter& prompter, QWidget* parent = nullptr);

  MyDialog* dialog() const { return dialog_; }
  // Places the frame by CentredPosition on the primary screen.
  void Centre();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Centres the frame at its first show, and once more when the window manager has put its
  // frame around it (the frame's size is known only then).
  void Place();

  app::Session& session_;
  MyDialog* dialog_;
  QSize placed_size_;
  bool framed_ = false;
};

}  // namespace brisalto::ui
