/*
 * Puts messages and yes/no questions to the user in modal boxes, or, with unattended_ set, opens
 * none: messages go to stderr and questions are answered no. Show and ShowInfoWarning both end in
 * ShowBox, while Ask builds its own box because it needs two buttons and an answer.
 */
#include "ui/qt_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "text/messages.h"
#include "ui/look.h"

namespace brisalto::ui {

namespace {

QMessageBox::Icon IconOf(platform::Caption caption) {
  switch (caption) {
    case platform::Caption::Error:
      return QMessageBox::Warning;
    case platform::Caption::Confirm:
      return QMessageBox::Question;
    case platform::Caption::Info:
      return QMessageBox::Information;
  }
  // Reached for a value that no case names; the box then has no icon.
  return QMessageBox::NoIcon;
}

}  // namespace

// An active modal dialog takes precedence over owner_, so a box raised from within it stacks above
// it.
QWidget* QtPrompter::Parent() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return owner_.data();
}

void QtPrompter::Show(platform::Caption caption, const std::string& text) {
  ShowBox(IconOf(caption), caption, text);
}

// Pairs the warning icon with the Info caption, which IconOf would give the information icon.
void QtPrompter::ShowInfoWarning(const std::string& text) {
  ShowBox(QMessageBox::Warning, platform::Caption::Info, text);
}

void QtPrompter::ShowBox(QMessageBox::Icon icon, platform::Caption caption,
                         const std::string& text) {
  // Returns before exec(), which would wait for a click.
  if (unattended_) {
    std::fprintf(stderr, "brisalto-gui: %s: %s\n", platform::CaptionText(caption, lang_),
                 text.c_str());
    return;
  }
  QMessageBox box(icon, QString::fromUtf8(platform::CaptionText(caption, lang_)),
                  QString::fromStdString(text), QMessageBox::Ok, Parent());
  SetFixedDialogFlags(&box);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  box.exec();
}

bool QtPrompter::Ask(const std::string& text) {
  if (unattended_) return false;
  QMessageBox box(QMessageBox::Question,
                  QString::fromUtf8(platform::CaptionText(platform::Caption::Confirm, lang_)),
                  QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, Parent());
  SetFixedDialogFlags(&box);
  // The buttons of a Japanese system's message box; Yes is the default, as there.
  box.button(QMessageBox::Yes)->setText(QString::fromUtf8(text::Text(text::Msg::ButtonYes, lang_)));
  box.button(QMessageBox::No)->setText(QString::fromUtf8(text::Text(text::Msg::ButtonNo, lang_)));
  box.setDefaultButton(QMessageBox::Yes);
  // Escape or the close box counts as No, so the result is false.
  return box.exec() == QMessageBox::Yes;
}

}  // namespace brisalto::ui
