#include "ui/about_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

#include "ui/control_id.h"
#include "ui/look.h"
#include "ui_about_dialog.h"

namespace brisalto::ui {

namespace {

constexpr char kVersion[] = "Brisalto Ver 2.00";

// Over the main dialog: centred across, a third of the way down below the frame's caption
// and menu, never left of or above the main dialog; then pulled back inside the screen.
QPoint AboutPosition(const QRect& parent, const QSize& own, int caption, int menu,
                     const QSize& screen) {
  int x = std::max(parent.x() + (parent.width() - own.width()) / 2, parent.x());
  int y = std::max(parent.y() + (parent.height() - own.height()) / 3 + caption + menu, parent.y());
  if (x + own.width() > screen.width()) x = screen.width() - own.width();
  if (y + own.height() > screen.height()) y = screen.height() - own.height();
  return {x, y};
}

}  // namespace

AboutDialog::AboutDialog(QWidget* main_dialog)
    : QDialog(main_dialog ? main_dialog->window() : nullptr), main_dialog_(main_dialog) {
  Ui::AboutDialog form;
  form.setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  PaintLightGrey(this, false);
  form.icon->setPixmap(AppIcon().pixmap(32, 32));
  FindControl<QLabel>(this, 100)->setText(QString::fromLatin1(kVersion));
  auto* ok = FindControl<QAbstractButton>(this, 1);
  connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
  ok->setFocus();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Place();
}

void AboutDialog::Place() {
  if (!main_dialog_) return;
  const QRect parent(main_dialog_->mapToGlobal(QPoint(0, 0)), main_dialog_->size());
  QWidget* frame = main_dialog_->window();
  const int caption = frame->geometry().y() - frame->frameGeometry().y();
  int menu = 0;
  if (auto* main = qobject_cast<QMainWindow*>(frame); main && main->menuBar())
    menu = main->menuBar()->height();
  QScreen* screen = frame->screen();
  const QSize screen_size = screen ? screen->geometry().size() : QSize(1 << 20, 1 << 20);
  move(AboutPosition(parent, frameGeometry().size(), caption, menu, screen_size));
}

}  // namespace brisalto::ui
