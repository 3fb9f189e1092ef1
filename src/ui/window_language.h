// The window's language. The dialog templates hold the Japanese texts, the ones the
// window was made with; in English a translator hands Qt the English rendering of each of
// them from the message table, where both renderings of every text are written once.
// Qt's own strings (the context menus of the edit boxes, standard buttons) come from Qt's
// translations: Japanese ones where they are installed, Qt's English otherwise.
#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>
#include <memory>
#include <optional>

#include "text/language.h"

namespace brisalto::ui {

// Answers every Japanese text of the message table with its English rendering; any other
// text it leaves to the next translator (Qt then keeps the text as it is).
class EnglishWindowTexts : public QTranslator {
 public:
  EnglishWindowTexts();
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }

 private:
  QHash<QByteArray, QString> english_;
};

// Installs the translators of `lang` on the application for as long as it lives; windows
// made meanwhile take their texts in that language. One at a time.
class WindowLanguage {
 public:
  explicit WindowLanguage(text::Language lang);
  ~WindowLanguage();
  WindowLanguage(const WindowLanguage&) = delete;
  WindowLanguage& operator=(const WindowLanguage&) = delete;

  text::Language language() const { return lang_; }

 private:
  text::Language lang_;
  std::unique_ptr<QTranslator> window_;
  std::unique_ptr<QTranslator> qt_;
};

// The window's language: `flag` (--lang) when given, else as the command line chooses it
// (BRISALTO_LANG, then the locale).
text::Language ChooseWindowLanguage(std::optional<text::Language> flag);

}  // namespace brisalto::ui
