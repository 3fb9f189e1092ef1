// One GNU-style option parser for every sub-command: "--name=value", "--name value",
// "-oVALUE", "-o VALUE", bundled short flags, "--no-name" for the options that have it,
// and "--" ending the options. Each sub-command states its options as one table of
// OptionRow rows; the parser, the usage errors, the help text, the defaults it shows and
// the settings the options write all come from it.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/messages.h"

namespace brisalto::app {
class Session;
}

namespace brisalto::cli {

enum class ArgKind { None, Value };

// One allowed value of an option and the number it stands for in the stored setting.
struct Choice {
  std::string_view name;
  int stored = 0;
};

// The stored setting an option stands for: read for the default the help shows, written
// when the option is given. A flag stores 1 (0 for "--no-NAME"), a choice its number, a
// range the integer given.
struct Setting {
  int (*get)(app::Session&) = nullptr;
  void (*set)(app::Session&, int) = nullptr;
};

struct OptionRow {
  int id;                 // the sub-command's own number for the option
  std::string_view name;  // the long name without "--"
  char short_name = 0;    // 0 when there is none
  ArgKind arg = ArgKind::None;
  std::string_view metavar = {};    // shown in the help for a free value ("DIR")
  std::vector<Choice> values = {};  // the allowed values; empty: any
  int min = 0, max = -1;            // an integer range when max >= min
  bool negatable = false;           // "--no-NAME" too
  text::Msg help = text::Msg::CliOptHelp;
  Setting setting = {};  // the stored setting the option writes; none when get is null
};

// The operand's id in a parse result.
constexpr int kOperand = -1;

struct ParsedItem {
  int id = kOperand;
  std::string value;     // the option's value, or the operand
  bool negated = false;  // given as "--no-NAME"
};

struct ParseResult {
  std::vector<ParsedItem> items;  // options and operands in the order given
  std::string error;              // empty when the arguments parse; else the usage error
  bool ok() const { return error.empty(); }
};

// Parses `args` against `rows`. With `stop_at_operand` the parse ends at the first
// operand, which stays unparsed with everything after it in `rest` (the global options
// before the sub-command).
ParseResult ParseOptions(std::string_view command, std::span<const OptionRow> rows,
                         std::span<const std::string> args, text::Language lang,
                         bool stop_at_operand = false, std::vector<std::string>* rest = nullptr);

// The allowed values of an option as the help and the bad-value message name them.
std::string AllowedValues(const OptionRow& row, std::string_view separator);

// The row of `id` among `rows`, or null.
const OptionRow* RowOf(std::span<const OptionRow> rows, int id);

// The name of the choice that stands for `stored`, else the number itself.
std::string ChoiceName(const OptionRow& row, int stored);

// Writes a parsed option into the setting its row stands for; false when it stands for none.
bool ApplySetting(const OptionRow& row, const ParsedItem& item, app::Session& session);

// The stored setting of the row as the option would give it ("--NAME", "--no-NAME", the
// choice's name, the number); "" when the row stands for no setting.
std::string SettingDefault(const OptionRow& row, app::Session& session);

// Levenshtein distance, for the nearest option or command.
size_t EditDistance(std::string_view a, std::string_view b);
// The candidate nearest `given`, or "" when none is near enough to be meant.
std::string Nearest(std::string_view given, std::span<const std::string> candidates);

// The help lines of `rows`: each option with its value form and description, and the
// default `default_of` gives for it ("" for none).
std::string OptionLines(std::span<const OptionRow> rows,
                        const std::function<std::string(int id)>& default_of, text::Language lang);

}  // namespace brisalto::cli
