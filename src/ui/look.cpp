/*
 * Gives the application its style, font and window icon, and paints single dialogs grey. SetUpLook
 * needs the QApplication to exist, since fonts and pixmaps depend on it, and takes its icon from
 * AppIcon, which has DrawIcon paint a separate picture for each size instead of scaling one.
 * PaintLightGrey works apart from that, on the palette of the one widget it is given, so each
 * dialog that wants the grey calls it for itself.
 */
#include "ui/look.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QStyleFactory>
#include <QWidget>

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

}  // namespace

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
