// The version box `AboutDialog` (template 2), opened modally by menu command 1920: the
// program icon, static 100 "Brisalto Ver 2.00" and OK; placed over the main dialog and
// kept on the screen.
#pragma once

#include <QDialog>

namespace brisalto::ui {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  // `main_dialog`: the dialog it is placed over; the frame's caption and menu heights
  // come from its window.
  explicit AboutDialog(QWidget* main_dialog);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Place();
  QWidget* main_dialog_;
};

}  // namespace brisalto::ui
