/*
 * Sets which translator Qt asks for its strings: a table from Japanese to English, or Qt's own
 * Japanese catalogue, never both. The table is filled once, on construction, and then only looked
 * up by the source text's bytes.
 */
#include "ui/window_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstdlib>

#include "text/messages.h"

namespace brisalto::ui {

EnglishWindowTexts::EnglishWindowTexts() {
  for (int i = 0; i < text::kMsgCount; ++i) {
    const text::Rendering r = text::Renderings(static_cast<text::Msg>(i));
    // Without a Japanese text there is no key, and a text equal in both languages needs no entry.
    if (r.ja.empty() || r.ja == r.en) continue;
    english_.insert(QByteArray(r.ja.data(), static_cast<qsizetype>(r.ja.size())),
                    QString::fromUtf8(r.en.data(), static_cast<qsizetype>(r.en.size())));
  }
}

QString EnglishWindowTexts::translate(const char*, const char* source, const char*, int) const {
  if (!source) return {};
  // An unknown key gives a null QString, Qt's sign for "no translation here".
  return english_.value(QByteArray(source));
}

WindowLanguage::WindowLanguage(text::Language lang) : lang_(lang) {
  if (lang == text::Language::English) {
    window_ = std::make_unique<EnglishWindowTexts>();
    QCoreApplication::installTranslator(window_.get());
    return;
  }
  // Qt's own strings in Japanese where Qt's translations are installed.
  auto qt = std::make_unique<QTranslator>();
  if (qt->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
               QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Moving the unique_ptr leaves the translator at the same address, so the installed pointer
    // stays valid.
    QCoreApplication::installTranslator(qt.get());
    qt_ = std::move(qt);
  }
}

WindowLanguage::~WindowLanguage() {
  if (window_) QCoreApplication::removeTranslator(window_.get());
  if (qt_) QCoreApplication::removeTranslator(qt_.get());
}

text::Language ChooseWindowLanguage(std::optional<text::Language> flag) {
  return text::ChooseLanguage(flag, [](const char* name) { return std::getenv(name); });
}

}  // namespace brisalto::ui
