// The option parser every sub-command shares, on a small table of its own.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/session.h"
#include "cli/cli.h"

namespace brisalto::cli {
namespace {

using text::Language;

// The numbers count here: the expected strings below spell these ids out, so "4: 5: " means kQuiet
// then kTitle. Inserting or reordering an entry breaks those strings; add new ids at the end.
enum { kOut, kMode, kLevel, kAuto, kQuiet, kTitle };

// Only kOut, kQuiet and kTitle have a short name, which leaves -x unknown, and only kAuto is
// negatable, which makes --no-output an error.
const std::vector<OptionRow> kRows = {
    {.id = kOut, .name = "output", .short_name = 'o', .arg = ArgKind::Value, .metavar = "DIR"},
    {.id = kMode, .name = "play-mode", .arg = ArgKind::Value, .values = {{"next"}, {"stop"}}},
    {.id = kLevel, .name = "level", .arg = ArgKind::Value, .min = 0, .max = 6},
    {.id = kAuto, .name = "autoplay", .negatable = true},
    {.id = kQuiet, .name = "quiet", .short_name = 'q'},
    {.id = kTitle, .name = "title", .short_name = 't'},
};

// The items as "id:value" ("n" marks a negated flag; operands are "-1:...").
std::string Shown(const ParseResult& r) {
  std::string out;
  // A space follows every item, the last one too, so an empty value still shows: --output= gives
  // "0: ".
  for (const ParsedItem& i : r.items)
    out += std::to_string(i.id) + (i.negated ? "n" : "") + ":" + i.value + " ";
  return out;
}

// The command name is fixed to "author", which is why the expected errors start with "author: ".
ParseResult Parse(std::vector<std::string> args, Language lang = Language::English) {
  return ParseOptions("author", kRows, args, lang);
}

TEST(Options, EveryFormOfAnOptionAndItsValue) {
  struct Case {
    std::vector<std::string> args;
    std::string items;
  } cases[] = {
      {{"--output=D"}, "0:D "},
      {{"--output", "D"}, "0:D "},
      {{"-oD"}, "0:D "},
      {{"-o", "D"}, "0:D "},
      {{"--output="}, "0: "},                 // an empty value is a value
      {{"-o", "-x"}, "0:-x "},                // a value may start with "-"
      {{"-qt", "a.wav"}, "4: 5: -1:a.wav "},  // bundled flags
      {{"-qoD"}, "4: 0:D "},                  // a bundle ending in a value
      {{"--no-autoplay", "--autoplay"}, "3n: 3: "},
      {{"a", "--play-mode", "stop", "b"}, "-1:a 1:stop -1:b "},  // options among operands
      {{"--", "-o", "--x"}, "-1:-o -1:--x "},                    // "--" ends the options
      {{"-"}, "-1:- "},                                          // "-" is an operand
      {{"--level=6", "--level", "0"}, "2:6 2:0 "},
  };
  // The first argument labels a failure, so a case needs at least one argument.
  for (const Case& c : cases) {
    const ParseResult r = Parse(c.args);
    EXPECT_TRUE(r.ok()) << c.args[0] << ": " << r.error;
    EXPECT_EQ(Shown(r), c.items) << c.args[0];
  }
}

// An empty value passes for --output but not for --level, which has a range, and "1x" shows that a
// number with trailing text is refused whole.
TEST(Options, UsageErrorsNameWhatIsAllowed) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--play-mode=forever"},
       "author: bad value 'forever' for --play-mode (allowed: next, stop)"},
      {{"--level", "7"}, "author: bad value '7' for --level (allowed: 0-6)"},
      {{"--level=1x"}, "author: bad value '1x' for --level (allowed: 0-6)"},
      {{"--level="}, "author: bad value '' for --level (allowed: 0-6)"},
      {{"--play-mode"}, "author: --play-mode needs a value (next|stop)"},
      {{"-o"}, "author: -o needs a value (DIR)"},
      {{"--autoplay=1"}, "author: --autoplay takes no value"},
      {{"--no-output"},  // not negatable
       "author: unknown option '--no-output'\nDid you mean '--output'?"},
      {{"--playmode=next"},
       "author: unknown option '--playmode=next'\nDid you mean '--play-mode'?"},
      {{"--no-autoplya"}, "author: unknown option '--no-autoplya'\nDid you mean '--no-autoplay'?"},
      {{"--zzzzzzzz"}, "author: unknown option '--zzzzzzzz'"},  // nothing near: no guess
      {{"-x"}, "author: unknown option '-x'"},
  };
  // The whole message is compared, so a suggestion on its second line, or the lack of one, is
  // checked as well.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.args).error, c.error) << c.args[0];
  EXPECT_EQ(Parse({"--play-mode=x"}, Language::Japanese).error,
            "author: 'x' は --play-mode の値に使えません（使える値：next, stop）");
}

TEST(Options, StopsAtTheFirstOperandForTheGlobalOptions) {
  std::vector<std::string> rest;
  const std::vector<std::string> args = {"-q", "author", "-o", "D"};
  // With the stop flag set, parsing ends at "author" and the remaining words go to rest unparsed.
  // Without it, -o D would match kOut here and show up as "0:D ".
  const ParseResult r = ParseOptions("brisalto", kRows, args, Language::English, true, &rest);
  EXPECT_EQ(Shown(r), "4: ");
  EXPECT_EQ(rest, (std::vector<std::string>{"author", "-o", "D"}));
}

TEST(Options, NearestNeedsToBeNear) {
  const std::vector<std::string> names = {"author", "extract", "probe", "schedule"};
  EXPECT_EQ(Nearest("autor", names), "author");
  EXPECT_EQ(Nearest("shedule", names), "schedule");
  EXPECT_EQ(Nearest("xyz", names), "");
  // Three edits: k becomes s, e becomes i, and g is added.
  EXPECT_EQ(EditDistance("kitten", "sitting"), 3u);
  EXPECT_EQ(EditDistance("", "abc"), 3u);
}

// Every option that stands for a stored setting writes a value its help's default reads
// back in the same spelling, and no two choices of one option store the same number.
TEST(OptionRows, EverySettingOptionReadsBackWhatItWrote) {
  // One session serves all rows, so settings pile up; each value is read back right after it is
  // written, before another row can change it.
  app::Session session;
  int checked = 0;
  for (const auto* rows : {&AuthorOptions(), &ExtractOptions()}) {
    for (const OptionRow& row : *rows) {
      // Rows without a getter stand for no stored setting and are skipped.
      if (!row.setting.get) continue;
      SCOPED_TRACE(std::string(row.name));
      // Each form pairs an item, built by hand as the parser would return it, with the text
      // SettingDefault must give afterwards.
      std::vector<std::pair<ParsedItem, std::string>> forms;
      if (row.arg == ArgKind::None) {
        forms.push_back({{row.id, "", false}, "--" + std::string(row.name)});
        forms.push_back({{row.id, "", true}, "--no-" + std::string(row.name)});
      } else if (!row.values.empty()) {
        std::set<int> stored;
        for (const Choice& c : row.values) {
          forms.push_back({{row.id, std::string(c.name), false}, std::string(c.name)});
          // insert reports false for a number already seen; two choices sharing one could not be
          // told apart on reading back.
          EXPECT_TRUE(stored.insert(c.stored).second) << c.name;
        }
      } else {
        // A range is tried at its two ends only.
        for (int n : {row.min, row.max})
          forms.push_back({{row.id, std::to_string(n), false}, std::to_string(n)});
      }
      for (const auto& [item, shown] : forms) {
        // A refused item ends the test here, since the read below would show an older value.
        ASSERT_TRUE(ApplySetting(row, item, session));
        EXPECT_EQ(SettingDefault(row, session), shown);
        ++checked;
      }
    }
  }
  // Guards against a test that passes because no row had a getter and nothing was compared.
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace brisalto::cli
