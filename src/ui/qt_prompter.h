// Message boxes of the window: the three captions with their icons, modal over the
// dialog that is open (the main window when none is).
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "platform/prompter.h"

namespace brisalto::ui {

class QtPrompter : public platform::Prompter {
 public:
  explicit QtPrompter(text::Language lang, QWidget* owner = nullptr) : owner_(owner), lang_(lang) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // Once the program is told to stop nobody may be there to answer a box: messages then
  // go to stderr and every question is answered No.
  void SetUnattended() { unattended_ = true; }
  text::Language language() const override { return lang_; }

  // "エラー" with the warning icon, "情報" with the information icon, OK.
  void Show(platform::Caption caption, const std::string& text) override;
  // "確認" with the question icon, Yes and No; true for Yes.
  bool Ask(const std::string& text) override;
  void ShowInfoWarning(const std::string& text) override;

 private:
  QWidget* Parent() const;
  // One OK box with `icon` under `caption`'s text (stderr when unattended).
  void ShowBox(QMessageBox::Icon icon, platform::Caption caption, const std::string& text);

  QPointer<QWidget> owner_;
  text::Language lang_;
  bool unattended_ = false;
};

}  // namespace brisalto::ui
