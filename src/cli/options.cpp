/*
 * Parses command lines from tables of option rows and uses the same rows for everything else about
 * an option. ParseOptions turns words into items, checking values as it goes, and its errors list
 * the allowed values or the nearest known name. ApplySetting later writes an item to the session
 * through its row's setter, relying on those checks, and SettingDefault reads the value back for
 * the help that OptionLines lays out.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>

namespace brisalto::cli {

namespace {

using text::Fill;
using text::Msg;

std::string Spelled(const OptionRow& row) { return "--" + std::string(row.name); }

// The value's check against the row: nothing when it is allowed, else the message.
std::string CheckValue(std::string_view command, const OptionRow& row, const std::string& value,
                       text::Language lang) {
  // A row with neither choices nor a range accepts any value, the empty one included.
  bool fine = true;
  if (!row.values.empty()) {
    fine = std::any_of(row.values.begin(), row.values.end(),
                       [&value](const Choice& c) { return c.name == value; });
  } else if (row.max >= row.min) {
    int n = 0;
    const char* end = value.data() + value.size();
    auto [p, ec] = std::from_chars(value.data(), end, n);
    // The number must fill the whole value: with a range of 1 to 8, "8" passes, while "9", "8x",
    // "+8" and an empty value are refused.
    fine = !value.empty() && ec == std::errc() && p == end && n >= row.min && n <= row.max;
  }
  if (fine) return "";
  return Fill(Text(Msg::CliBadValue, lang),
              {command, value, Spelled(row), AllowedValues(row, ", ")});
}

std::string UnknownOption(std::string_view command, const std::string& given,
                          std::span<const OptionRow> rows, text::Language lang) {
  std::string error = Fill(Text(Msg::CliUnknownOption, lang), {command, given});
  std::vector<std::string> names;
  for (const OptionRow& s : rows) {
    names.push_back(Spelled(s));
    // The --no- form competes as a name of its own, so a slip in it is matched to it.
    if (s.negatable) names.push_back("--no-" + std::string(s.name));
  }
  // Cut at the equals sign so that a long value does not count as misspelling.
  const std::string bare = given.substr(0, given.find('='));
  if (std::string near = Nearest(bare, names); !near.empty())
    (error += '\n') += Fill(Text(Msg::CliDidYouMean, lang), {near});
  return error;
}

}  // namespace

std::string AllowedValues(const OptionRow& row, std::string_view separator) {
  // The test mirrors CheckValue's: a maximum below the minimum means the row has no range.
  if (row.max >= row.min) return std::to_string(row.min) + "-" + std::to_string(row.max);
  std::string out;
  for (const Choice& c : row.values) {
    if (!out.empty()) out += separator;
    out += c.name;
  }
  return out.empty() ? std::string(row.metavar) : out;
}

const OptionRow* RowOf(std::span<const OptionRow> rows, int id) {
  for (const OptionRow& row : rows)
    if (row.id == id) return &row;
  return nullptr;
}

// A stored number that matches no choice is shown as the number itself.
std::string ChoiceName(const OptionRow& row, int stored) {
  for (const Choice& c : row.values)
    if (c.stored == stored) return std::string(c.name);
  return std::to_string(stored);
}

// Returns false for an option without a setter, telling the caller that the item is still its own
// to handle.
bool ApplySetting(const OptionRow& row, const ParsedItem& item, app::Session& session) {
  if (!row.setting.set) return false;
  if (row.arg == ArgKind::None || item.negated) {
    // A switch is stored as 1, and its negated form as 0. Negating a valued option stores 0 as
    // well, as such an item carries no value.
    row.setting.set(session, item.negated ? 0 : 1);
  } else if (!row.values.empty()) {
    for (const Choice& c : row.values)
      if (c.name == item.value) row.setting.set(session, c.stored);
  } else {
    int n = 0;  // the parser checked the range
    std::from_chars(item.value.data(), item.value.data() + item.value.size(), n);
    row.setting.set(session, n);
  }
  return true;
}

std::string SettingDefault(const OptionRow& row, app::Session& session) {
  if (!row.setting.get) return "";
  const int stored = row.setting.get(session);
  if (row.arg == ArgKind::None) return (stored == 1 ? "--" : "--no-") + std::string(row.name);
  if (!row.values.empty()) return ChoiceName(row, stored);
  return std::to_string(stored);
}

// Counts the insertions, deletions and replacements between two words, keeping one row of the
// usual table. Row entry j is the distance from the letters of a read so far to the first j of b.
// For "ab" and "b" the row goes from 0,1 to 1,1 to 2,1, and the answer is 1.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, because the next column needs it as its diagonal.
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::string Nearest(std::string_view given, std::span<const std::string> candidates) {
  std::string best;
  size_t best_distance = 0;
  for (const std::string& c : candidates) {
    const size_t d = EditDistance(given, c);
    // An empty best means no candidate has been taken yet. On a tie the earlier one stays, so the
    // order of the list matters.
    if (best.empty() || d < best_distance) {
      best = c;
      best_distance = d;
    }
  }
  // A third of the word may be wrong, and at least two letters.
  const size_t allowed = std::max<size_t>(2, given.size() / 3);
  // "--outptu" has 8 characters and may differ by 2, just enough for "--output", as two swapped
  // letters count as two replacements. With no candidates the result is empty.
  return best_distance <= allowed ? best : "";
}

// Items come back in the order typed, with operands among them, because some commands give meaning
// to position. The first error ends the parse and is returned in the result. With stop_at_operand
// the parse ends at the first plain word, and rest receives that word and all that follow.
ParseResult ParseOptions(std::string_view command, std::span<const OptionRow> rows,
                         std::span<const std::string> args, text::Language lang,
                         bool stop_at_operand, std::vector<std::string>* rest) {
  ParseResult result;
  const auto fail = [&](std::string error) {
    result.error = std::move(error);
    return result;
  };
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" is too short to be an option and counts as an operand, as does every word after
    // "--".
    const bool option = !options_done && a.size() > 1 && a[0] == '-';
    if (!option) {
      if (stop_at_operand) {
        if (rest) rest->assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
        return result;
      }
      result.items.push_back({kOperand, a, false});
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (a[1] == '-') {
      // "--name", "--name=value", "--no-name".
      const size_t eq = a.find('=');
      // For "--lang=ja" the equals sign is at 6, so 4 characters from position 2 give "lang".
      const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const OptionRow* row = nullptr;
      bool negated = false;
      for (const OptionRow& s : rows) {
        if (name == s.name) {
          row = &s;
        } else if (s.negatable && name.size() > 3 && name.compare(0, 3, "no-") == 0 &&
                   name.compare(3, std::string::npos, s.name) == 0) {
          row = &s;
          negated = true;
        }
        if (row) break;
      }
      if (!row) return fail(UnknownOption(command, a, rows, lang));
      ParsedItem item{row->id, "", negated};
      // A negated option takes no value even when its plain form needs one.
      if (row->arg == ArgKind::None || negated) {
        if (eq != std::string::npos)
          return fail(Fill(Text(Msg::CliTakesNoValue, lang), {command, "--" + name}));
      } else if (eq != std::string::npos) {
        item.value = a.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        // Stepping i here keeps the value from being read again as a word of its own. It is taken
        // as it stands, even if it begins with a dash.
        item.value = args[++i];
      } else {
        return fail(Fill(Text(Msg::CliNeedsValue, lang),
                         {command, Spelled(*row), AllowedValues(*row, "|")}));
      }
      if (row->arg == ArgKind::Value && !negated) {
        if (std::string bad = CheckValue(command, *row, item.value, lang); !bad.empty())
          return fail(bad);
      }
      result.items.push_back(std::move(item));
      continue;
    }
    // "-o DIR", "-oDIR", "-qt": short options, a value taking the rest of the word.
    for (size_t k = 1; k < a.size(); ++k) {
      const OptionRow* row = nullptr;
      for (const OptionRow& s : rows)
        if (s.short_name != 0 && s.short_name == a[k]) row = &s;
      if (!row)
        return fail(UnknownOption(command, std::string(1, '-') += a.substr(k, 1), rows, lang));
      ParsedItem item{row->id, "", false};
      if (row->arg == ArgKind::Value) {
        if (k + 1 < a.size()) {
          item.value = a.substr(k + 1);
        } else if (i + 1 < args.size()) {
          item.value = args[++i];
        } else {
          return fail(
              Fill(Text(Msg::CliNeedsValue, lang),
                   {command, std::string("-") + row->short_name, AllowedValues(*row, "|")}));
        }
        if (std::string bad = CheckValue(command, *row, item.value, lang); !bad.empty())
          return fail(bad);
        result.items.push_back(std::move(item));
        break;
      }
      result.items.push_back(std::move(item));
    }
  }
  // No plain word was met, so rest is emptied; Main reads that as no sub-command given.
  if (stop_at_operand && rest) rest->clear();
  return result;
}

std::string OptionLines(std::span<const OptionRow> rows,
                        const std::function<std::string(int id)>& default_of, text::Language lang) {
  constexpr size_t kColumn = 30;
  std::string out;
  for (const OptionRow& s : rows) {
    // Six spaces match the width of "  -o, ", which lines up the long names whether or not there
    // is a short one.
    std::string left = s.short_name ? std::string("  -") + s.short_name + ", " : "      ";
    left += s.negatable ? "--[no-]" : "--";
    left += s.name;
    if (s.arg == ArgKind::Value) (left += '=') += AllowedValues(s, "|");
    std::string right(Text(s.help, lang));
    if (default_of) {
      if (std::string d = default_of(s.id); !d.empty())
        right += Fill(Text(Msg::CliHelpDefault, lang), {d});
    }
    // At least two spaces must separate the columns: a left part of 28 characters still fits,
    // while one of 29 gets its own line, with the help text below it.
    if (left.size() + 2 > kColumn) {
      out += left + "\n" + std::string(kColumn, ' ') + right + "\n";
    } else {
      out += left + std::string(kColumn - left.size(), ' ') + right + "\n";
    }
  }
  return out;
}

}  // namespace brisalto::cli
