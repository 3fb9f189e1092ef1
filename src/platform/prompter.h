// Message boxes and confirmations. The three captions of the system: "エラー" with the
// exclamation icon, "確認" with Yes/No and the question icon, "情報" for the final report.
#pragma once

#include <string>

#include "text/language.h"

namespace brisalto::platform {

enum class Caption { Error, Confirm, Info };

// The caption text of a message box (a literal of the message table).
const char* CaptionText(Caption caption, text::Language lang);

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A modal message with OK.
  virtual void Show(Caption caption, const std::string& text) = 0;
  // The final report of a run that failed or was cancelled: the caption "情報" with the
  // exclamation icon. Where a prompter has no icons, Show(Caption::Info, text).
  virtual void ShowInfoWarning(const std::string& text) { Show(Caption::Info, text); }
  // A Yes/No question with the caption "確認"; true for Yes.
  virtual bool Ask(const std::string& text) = 0;
  // The language its messages and questions are given in; the core words what it shows
  // through this prompter in it. Every prompter says which: there is no default.
  virtual text::Language language() const = 0;
};

}  // namespace brisalto::platform
