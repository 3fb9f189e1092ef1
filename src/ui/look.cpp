#include "ui/look.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QScreen>
#include <QSpacerItem>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace brisalto::ui {

namespace {

constexpr QColor kLightGrey{192, 192, 192};

QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
  const QPointF centre = disc.center();

  // The disc: a silver face with a soft rainbow sheen, the clear hub and the hole.
  QRadialGradient face(centre, disc.width() / 2);
  face.setColorAt(0.0, QColor(250, 250, 252));
  face.setColorAt(0.55, QColor(205, 214, 230));
  face.setColorAt(0.8, QColor(228, 206, 236));
  face.setColorAt(1.0, QColor(150, 164, 196));
  p.setPen(QPen(QColor(70, 80, 110), qMax(1.0, size / 32.0)));
  p.setBrush(face);
  p.drawEllipse(disc);

  // A note on the disc's face: the audio this disc carries.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 60, 140));
  // One unit is 1/64 of the icon's side, so the note keeps its shape and place at each size: at 32
  // pixels u is 0.5 and the stem is 1.25 pixels wide and 16 high.
  const double u = size / 64.0;
  p.drawEllipse(QRectF(centre.x() + 2 * u, centre.y() + 8 * u, 12 * u, 9 * u));
  p.drawRect(QRectF(centre.x() + 11.5 * u, centre.y() - 20 * u, 2.5 * u, 32 * u));
  QPainterPath flag;
  flag.moveTo(centre.x() + 14 * u, centre.y() - 20 * u);
  flag.cubicTo(centre.x() + 18 * u, centre.y() - 14 * u, centre.x() + 24 * u, centre.y() - 14 * u,
               centre.x() + 22 * u, centre.y() - 4 * u);
  flag.cubicTo(centre.x() + 21 * u, centre.y() - 10 * u, centre.x() + 17 * u, centre.y() - 12 * u,
               centre.x() + 14 * u, centre.y() - 12 * u);
  flag.closeSubpath();
  p.drawPath(flag);

  const double hub = disc.width() * 0.17;
  p.setPen(QPen(QColor(120, 130, 160), qMax(1.0, size / 64.0)));
  p.setBrush(QColor(236, 238, 244));
  p.drawEllipse(centre, hub, hub);
  // Clear wipes pixels to transparent whatever the brush colour, so the hole shows what lies
  // behind the icon. It has to come after the disc and the hub, and the pen is off because an
  // outline would widen the hole.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setBrush(Qt::black);
  p.setPen(Qt::NoPen);
  p.drawEllipse(centre, hub * 0.45, hub * 0.45);
  return pixmap;
}

// What keeps a window of fixed size so: a maximised or full-screen state a window manager
// (or a key binding of its) sets is taken back, and a dialog's strut of no height across
// its top layout keeps it at least as wide as its caption as that or the font changes.
class FixedWindow : public QObject {
 public:
  FixedWindow(QWidget* window, QSpacerItem* strut) : QObject(window), strut_(strut) {
    window->installEventFilter(this);
    Update(window);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::WindowTitleChange:
      case QEvent::FontChange:
      case QEvent::Polish:
      case QEvent::ScreenChangeInternal:
        Update(window);
        break;
      case QEvent::Show:
        // Once the opener's placement is done and the frame is known.
        QTimer::singleShot(0, window, [window] { KeepOnScreen(window); });
        break;
      case QEvent::WindowStateChange:
        if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
          // Not from inside the change itself.
          QTimer::singleShot(0, window, [window] {
            window->setWindowState(window->windowState() &
                                   ~(Qt::WindowMaximized | Qt::WindowFullScreen));
          });
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Update(QWidget* window) {
    QLayout* layout = window->layout();
    if (!layout || !strut_) return;
    const QMargins m = layout->contentsMargins();
    const int width = std::max(0, TitleBarWidth(window, 1) - m.left() - m.right());
    if (width == width_) return;
    width_ = width;
    strut_->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->invalidate();
  }

  QSpacerItem* strut_;
  int width_ = -1;
};

}  // namespace

namespace {

// Takes a pixel off every vertical spacing and margin of the window's layouts (down to
// a little room each); false when nothing could give way any more.
bool TightenLayouts(QWidget* window) {
  bool changed = false;
  for (QLayout* layout : window->findChildren<QLayout*>()) {
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
      const int v = grid->verticalSpacing();
      if (v > 1) {
        grid->setVerticalSpacing(v - 1);
        changed = true;
      }
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout);
               box && (box->direction() == QBoxLayout::TopToBottom ||
                       box->direction() == QBoxLayout::BottomToTop)) {
      if (box->spacing() > 1) {
        box->setSpacing(box->spacing() - 1);
        changed = true;
      }
    }
    QMargins m = layout->contentsMargins();
    if (m.top() > 2 || m.bottom() > 2) {
      m.setTop(std::max(m.top() - 1, std::min(m.top(), 2)));
      m.setBottom(std::max(m.bottom() - 1, std::min(m.bottom(), 2)));
      layout->setContentsMargins(m);
      changed = true;
    }
  }
  if (changed && window->layout()) window->layout()->activate();
  return changed;
}

}  // namespace

void KeepOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (!screen || !window->isVisible()) return;
  const QRect area = screen->availableGeometry();
  // A dialog taller than the area (a small screen at a large scale) closes up its rows
  // first, as far as they give way.
  const int frame_height = window->frameGeometry().height() - window->height();
  const auto height = [window] {
    return window->layout() ? window->layout()->totalSizeHint().height() : window->height();
  };
  while (frame_height + height() > area.height() && TightenLayouts(window)) {
  }
  const QRect frame = window->frameGeometry();
  QPoint to = frame.topLeft();
  // Right and bottom edges inside, then left and top, which win where the window is
  // larger than the area: its caption stays reachable.
  if (frame.right() > area.right()) to.rx() -= frame.right() - area.right();
  if (frame.bottom() > area.bottom()) to.ry() -= frame.bottom() - area.bottom();
  to.setX(std::max(to.x(), area.left()));
  to.setY(std::max(to.y(), area.top()));
  if (to != frame.topLeft()) window->move(to);
}

int TitleBarWidth(const QWidget* window, int buttons) {
  // The window manager draws the caption in a font of its own, commonly a bold one a
  // little larger than the program's: the text is measured a quarter larger.
  QFont font = window->font();
  font.setBold(true);
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * 1.25);
  else
    font.setPixelSize(font.pixelSize() * 5 / 4);
  const QFontMetrics fm(font);
  // A title-bar button is about as wide as the bar is high, about a line and a half of
  // the caption. Some managers draw minimise and maximise boxes whatever the window asks
  // for, so room for three is kept at least; the icon takes one more square, the frame
  // and the space around the text two.
  const int square = fm.height() * 3 / 2;
  return fm.horizontalAdvance(window->windowTitle()) + (std::max(buttons, 3) + 3) * square;
}

void SetFixedDialogFlags(QWidget* dialog) {
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void MakeFixedDialog(QWidget* dialog) {
  SetFixedDialogFlags(dialog);
  QLayout* layout = dialog->layout();
  QSpacerItem* strut = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    grid->addItem(strut, grid->rowCount(), 0, 1, std::max(grid->columnCount(), 1));
  } else if (auto* box = qobject_cast<QBoxLayout*>(layout);
             box && (box->direction() == QBoxLayout::TopToBottom ||
                     box->direction() == QBoxLayout::BottomToTop)) {
    box->addItem(strut);
  } else {
    // A layout of one row (or none): its own width is what the dialog keeps.
    delete strut;
    strut = nullptr;
  }
  new FixedWindow(dialog, strut);
}

void KeepNormalState(QWidget* window) { new FixedWindow(window, nullptr); }

void SetUpLook(QApplication& app) {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  QFont font = app.font();
  font.setFamilies({QStringLiteral("IPAGothic")});
  font.setStyleHint(QFont::SansSerif);
  app.setFont(font);
  app.setWindowIcon(AppIcon());
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(DrawIcon(size));
  return icon;
}

void PaintLightGrey(QWidget* dialog, bool grey_lists) {
  // Starts from the dialog's present palette, so the roles not set below keep their colours.
  QPalette palette = dialog->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, kLightGrey);
    palette.setColor(group, QPalette::Button, kLightGrey);
    if (grey_lists) palette.setColor(group, QPalette::Base, kLightGrey);
  }
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, Qt::black);
    palette.setColor(group, QPalette::ButtonText, Qt::black);
    palette.setColor(group, QPalette::Text, Qt::black);
  }
  // Disabled texts in the darker grey of the same scheme, so they stay readable.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    palette.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
  palette.setColor(QPalette::Disabled, QPalette::Light, Qt::white);
  dialog->setPalette(palette);
  // Without this a child widget leaves its background to its parent, and the grey Window colour
  // would not be filled in.
  dialog->setAutoFillBackground(true);
}

}  // namespace brisalto::ui
