// The language of the fixed texts: Japanese, as the system was made, or English. The
// front end chooses it once at start-up and hands it to everything that speaks.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace brisalto::text {

enum class Language { Japanese, English };

// "ja" or "en" as --lang and BRISALTO_LANG give it; nothing for any other text.
std::optional<Language> ParseLanguage(std::string_view name);

// The language a locale name asks for: Japanese for "ja" and "ja_…" (with or without a
// codeset or modifier); English for every other locale, "C", "POSIX" and the empty name
// included: there a program gives its untranslated messages, and those are English.
Language LanguageOfLocale(std::string_view locale);

// Reads one environment variable; null when it is not set.
using EnvLookup = std::function<const char*(const char*)>;

// The language of a run, strongest first: the --lang value (`flag`, when given),
// BRISALTO_LANG, then the locale as gettext looks it up — the first entry of LANGUAGE's
// colon list, LC_ALL, LC_MESSAGES, LANG; the first of them that is set and not empty
// decides; English when none is set. An unknown --lang or BRISALTO_LANG value is not a choice and
// is passed over (the command line refuses a bad --lang before it gets here).
Language ChooseLanguage(std::optional<Language> flag, const EnvLookup& env);

}  // namespace brisalto::text
