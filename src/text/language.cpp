/*
 * Maps option text, environment values and locale names to a Language without keeping any state.
 * ChooseLanguage hands BRISALTO_LANG to ParseLanguage, which takes exact names, and locale
 * variables to the more lenient LanguageOfLocale.
 */
#include "text/language.h"

#include <string>

namespace brisalto::text {

std::optional<Language> ParseLanguage(std::string_view name) {
  if (name == "ja") return Language::Japanese;
  if (name == "en") return Language::English;
  return std::nullopt;
}

Language LanguageOfLocale(std::string_view locale) {
  // "ja_JP.UTF-8@modifier" → "ja_JP"; "C.UTF-8" → "C".
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  // The underscore keeps out longer language codes that merely begin with "ja", such as "jav".
  if (name == "ja" || name.starts_with("ja_")) return Language::Japanese;
  return Language::English;
}

Language ChooseLanguage(std::optional<Language> flag, const EnvLookup& env) {
  if (flag) return *flag;
  if (const char* v = env("BRISALTO_LANG"); v && *v) {
    if (auto chosen = ParseLanguage(v)) return *chosen;
  }
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = env(name);
    if (!v || !*v) continue;
    std::string_view value(v);
    if (std::string_view(name) == "LANGUAGE") {
      value = value.substr(0, value.find(':'));
      // LANGUAGE=":ja" has an empty first entry, so the search moves on to LC_ALL; "ja:en" gives
      // "ja".
      if (value.empty()) continue;
    }
    return LanguageOfLocale(value);
  }
  // No locale at all: the untranslated messages, as every other program gives them.
  return Language::English;
}

}  // namespace brisalto::text
