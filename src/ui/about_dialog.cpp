/*
 * Builds the version box from its form and, on each show, works out where it belongs from the live
 * geometry of the main dialog, its window and that window's screen. The arithmetic itself is left
 * to PlaceAboutBox.
 */
#include "ui/about_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

#include "app/models/dialog_geometry.h"
#include "ui/control_id.h"
#include "ui/look.h"
#include "ui_about_dialog.h"

namespace brisalto::ui {

namespace {

constexpr char kVersion[] = "Brisalto Ver 2.00";

}  // namespace

AboutDialog::AboutDialog(QWidget* main_dialog)
    : QDialog(main_dialog ? main_dialog->window() : nullptr), main_dialog_(main_dialog) {
  Ui::AboutDialog form;
  form.setupUi(this);
  MakeFixedDialog(this);
  PaintLightGrey(this, false);
  form.icon->setPixmap(AppIcon().pixmap(32, 32));
  FindControl<QLabel>(this, 100)->setText(QString::fromLatin1(kVersion));
  auto* ok = FindControl<QAbstractButton>(this, 1);
  connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
  ok->setFocus();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::showEvent(QShowEvent* event) {
  // QDialog may centre the box over its parent in its own handler, so Place comes after it and its
  // position wins.
  QDialog::showEvent(event);
  Place();
}

void AboutDialog::Place() {
  if (!main_dialog_) return;
  const QRect parent(main_dialog_->mapToGlobal(QPoint(0, 0)), main_dialog_->size());
  QWidget* frame = main_dialog_->window();
  // Client top less frame top: a client area at y 130 in a frame at y 100 gives 30.
  const int caption = frame->geometry().y() - frame->frameGeometry().y();
  int menu = 0;
  if (auto* main = qobject_cast<QMainWindow*>(frame); main && main->menuBar())
    menu = main->menuBar()->height();
  QScreen* screen = frame->screen();
  // With no screen to ask, a square of 1048576 pixels takes its place as the bounds.
  const QRect s = screen ? screen->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
  const QSize own = frameGeometry().size();
  const app::Rect at = app::PlaceAboutBox(
      app::Rect::FromSize(parent.x(), parent.y(), parent.width(), parent.height()), own.width(),
      own.height(), caption, menu, app::Rect::FromSize(s.x(), s.y(), s.width(), s.height()));
  move(at.left, at.top);
}

}  // namespace brisalto::ui
