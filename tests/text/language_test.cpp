// The language of a run: --lang, then BRISALTO_LANG, then the locale as gettext reads it.
#include "text/language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace brisalto::text {
namespace {

constexpr Language J = Language::Japanese;
constexpr Language E = Language::English;

// No flag stands for a run without --lang, and env holds only the variables that are set. A name
// mapped to "" is set but empty, which is a different input from a name left out.
struct Case {
  std::optional<Language> flag;
  std::map<std::string, std::string> env;
  Language expected;
};

TEST(Language, ChosenAsGettextWouldWithTheOverridesFirst) {
  const Case cases[] = {
      {{}, {}, E},  // nothing set: the untranslated messages
      {{}, {{"LANG", "C"}}, E},
      {{}, {{"LANG", "C.UTF-8"}}, E},
      {{}, {{"LANG", "POSIX"}}, E},
      {{}, {{"LC_ALL", "POSIX.UTF-8"}}, E},
      {{}, {{"LANG", "ja_JP.eucJP@mod"}}, J},
      {{}, {{"LANG", "ja_JP.UTF-8"}}, J},
      {{}, {{"LANG", "ja"}}, J},
      {{}, {{"LANG", "en_US.UTF-8"}}, E},
      {{}, {{"LANG", "de_DE@euro"}}, E},
      {{}, {{"LANG", "jam"}}, E},                    // not Japanese, only like it
      {{}, {{"LANG", ""}, {"LC_MESSAGES", ""}}, E},  // empty is unset
      {{}, {{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", ""}}, J},
      {{}, {{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, E},
      {{}, {{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "en_GB.UTF-8"}}, E},
      {{}, {{"LC_ALL", "C"}, {"LANG", "ja_JP.UTF-8"}}, E},          // LC_ALL decides
      {{}, {{"LANGUAGE", "en:ja"}, {"LC_ALL", "ja_JP.UTF-8"}}, E},  // its first entry
      {{}, {{"LANGUAGE", "ja:en"}, {"LANG", "en_US.UTF-8"}}, J},
      {{}, {{"LANGUAGE", ":en"}, {"LANG", "ja_JP.UTF-8"}}, J},  // empty first entry
      {{}, {{"BRISALTO_LANG", "en"}, {"LANGUAGE", "ja"}, {"LC_ALL", "ja_JP"}}, E},
      {{}, {{"BRISALTO_LANG", "ja"}, {"LANG", "en_US.UTF-8"}}, J},
      {{}, {{"BRISALTO_LANG", "xx"}, {"LANG", "en_US.UTF-8"}}, E},  // not a choice
      {J, {{"BRISALTO_LANG", "en"}, {"LANG", "en_US.UTF-8"}}, J},   // --lang is strongest
      {E, {{"BRISALTO_LANG", "ja"}}, E},
  };
  for (const Case& c : cases) {
    // Plays the part of getenv: nullptr for a name the row lacks, otherwise a pointer into the
    // row's own string. The pointer stays good because cases outlives the call; one into a copy of
    // the map would not.
    const auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    // Every row fails at the same source line, so its variables are listed to tell it apart, for
    // example "LANG=C ". The flag is not in that list.
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    EXPECT_EQ(ChooseLanguage(c.flag, env), c.expected) << shown;
  }
}

// The match is exact: "EN" in capitals and a locale name such as "en_US" give no language, and the
// empty string gives none either, rather than a default.
TEST(Language, ParsesOnlyTheTwoNames) {
  EXPECT_EQ(ParseLanguage("ja"), J);
  EXPECT_EQ(ParseLanguage("en"), E);
  EXPECT_EQ(ParseLanguage("EN"), std::nullopt);
  EXPECT_EQ(ParseLanguage("en_US"), std::nullopt);
  EXPECT_EQ(ParseLanguage(""), std::nullopt);
}

}  // namespace
}  // namespace brisalto::text
