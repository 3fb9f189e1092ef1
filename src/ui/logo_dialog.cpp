#include "ui/logo_dialog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstring>

#include "app/bundled_file.h"
#include "ui_logo_dialog.h"

namespace brisalto::ui {

namespace {

// The frame drawn around the picture, in place of a window manager's thin dialog frame.
constexpr int kFrame = 1;

}  // namespace

LogoDialog::LogoDialog(const app::LogoImage& logo, int milliseconds, QWidget* parent)
    : QDialog(parent), milliseconds_(milliseconds) {
  Ui::LogoDialog form;
  form.setupUi(this);
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  const std::vector<uint32_t> rgb = logo.ToRgb32();
  image_ = QImage(app::kLogoWidth, app::kLogoHeight, QImage::Format_RGB32);
  for (int y = 0; y < app::kLogoHeight; ++y)
    std::memcpy(image_.scanLine(y), rgb.data() + static_cast<size_t>(y) * app::kLogoWidth,
                app::kLogoWidth * sizeof(uint32_t));
  setFixedSize(app::kLogoWidth + 2 * kFrame, app::kLogoHeight + 2 * kFrame);
}

void LogoDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Without an owner it goes to the middle of the screen, where the main window follows.
  if (!parentWidget()) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
  }
  // One shot: the modal run ends when it fires.
  QTimer::singleShot(milliseconds_, this, &QDialog::accept);
}

void LogoDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QColor(64, 64, 64));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // Unscaled, as the bitmap's pixels are.
  p.drawImage(QPoint(kFrame, kFrame), image_);
}

app::LogoImage ProgramLogo(platform::Io& io, const std::string& program_folder) {
  const std::string path = program_folder + "LOGO.BMP";
  if (const auto bundled = app::FindBundledFile("LOGO.BMP"); !bundled.empty())
    app::EnsureBundledFile(io, path, bundled);
  app::LogoImage logo = app::InitialLogo();
  app::ReadLogoBmp(io, path, logo);
  return logo;
}

}  // namespace brisalto::ui
