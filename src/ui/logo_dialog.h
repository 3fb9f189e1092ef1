// The start-up logo `LogoDialog` (template 9): a thin frame without caption around the
// 320 × 200 logo bitmap, shown modally for two seconds before the main window appears.
#pragma once

#include <QDialog>
#include <QImage>

#include "app/models/logo_bmp.h"

namespace brisalto::ui {

class LogoDialog : public QDialog {
  Q_OBJECT

 public:
  // Closes itself `milliseconds` after it is shown.
  LogoDialog(const app::LogoImage& logo, int milliseconds = app::kLogoShowMilliseconds,
             QWidget* parent = nullptr);

  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QImage image_;
  int milliseconds_;
};

// The logo of `program_folder`: LOGO.BMP read over the initial bitmap; without a usable
// file the initial bitmap. A missing LOGO.BMP is first written there from the copy that
// comes with the program, where there is one.
app::LogoImage ProgramLogo(platform::Io& io, const std::string& program_folder);

}  // namespace brisalto::ui
