// The player's options as one table: every value of every option through the file and the command line and
// back, the table's rows kept apart from one another, and the hand-written man page and README naming every
// flag and menu item the table and the command line have.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "settings.h"

namespace kvz {
namespace {

// Every value the option takes, in order.
std::vector<int> ValuesOf(const Option& option) {
  std::vector<int> values;
  for (int value = option.IsOnOff() ? 0 : option.min; value <= (option.IsOnOff() ? 1 : option.max); ++value)
    values.push_back(value);
  return values;
}

std::string Named(const Option& option) { return std::string(option.key); }

// A row copied from another and half edited sets the other's member or answers to its name.
TEST(OptionsTable, EachRowIsOfOneKindAndOwnsItsKeyMemberFlagAndMenuItem) {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const Option& option = kOptions[i];
    EXPECT_NE(option.on_off == nullptr, option.number == nullptr) << Named(option);
    if (option.IsOnOff()) {
      EXPECT_TRUE(option.default_value == 0 || option.default_value == 1) << Named(option);
    } else {
      EXPECT_LE(option.min, option.default_value) << Named(option);
      EXPECT_LE(option.default_value, option.max) << Named(option);
      EXPECT_EQ(option.menu_label, "") << Named(option) << ": a number's menu is a submenu of its own";
    }
    EXPECT_EQ(option.flag.empty(), option.flag_help.empty()) << Named(option);
    for (std::size_t j = i + 1; j < kOptionCount; ++j) {
      const Option& other = kOptions[j];
      EXPECT_NE(option.key, other.key);
      EXPECT_FALSE(option.IsOnOff() && option.on_off == other.on_off) << Named(option) << ", " << Named(other);
      EXPECT_FALSE(!option.IsOnOff() && option.number == other.number) << Named(option) << ", " << Named(other);
      if (!option.flag.empty()) {
        EXPECT_NE(option.flag, other.flag);
      }
      if (!option.menu_label.empty()) {
        EXPECT_NE(option.menu_label, other.menu_label);
      }
      if (!option.menu_shortcut.empty()) {
        EXPECT_NE(option.menu_shortcut, other.menu_shortcut);
      }
    }
  }
  // Nor may an option's flag take the name of one of the command line's own.
  const std::vector<std::string_view> flags = FlagNames();
  for (std::size_t i = 0; i < flags.size(); ++i)
    for (std::size_t j = i + 1; j < flags.size(); ++j) EXPECT_NE(flags[i], flags[j]);
}

// Each value alone in a file and among the others' defaults; a spelling the game never writes, or a number
// just outside the range, makes the file unusable rather than half read.
TEST(OptionsTable, EveryValueOfEveryOptionGoesThroughTheFileAndBack) {
  for (const Option& option : kOptions) {
    for (const int value : ValuesOf(option)) {
      Settings settings;
      SetValue(option, value, settings);
      ASSERT_EQ(ValueOf(option, settings), value) << Named(option);
      EXPECT_EQ(ParseSettings(SettingsFileText(settings)), settings) << Named(option) << "=" << value;
      const std::string line = std::string(option.key) + "=" + ValueText(option, value) + "\n";
      EXPECT_EQ(ParseSettings(line), settings) << line;
    }
    const std::vector<std::string> foreign =
        option.IsOnOff()
            ? std::vector<std::string>{"1", "0", "On", "yes", ""}
            : std::vector<std::string>{std::to_string(option.min - 1), std::to_string(option.max + 1),
                                       "0" + std::to_string(option.min), "+" + std::to_string(option.max), ""};
    for (const std::string& text : foreign)
      EXPECT_EQ(ParseSettings(std::string(option.key) + "=" + text + "\n"), std::nullopt)
          << Named(option) << "=" << text;
  }
}

// A flag holds for the run: the option in force has the flag's value, the saved one stays, and no other
// option is touched.
TEST(OptionsTable, EveryFlagSetsItsOptionForTheRunOnly) {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const Option& option = kOptions[i];
    if (option.flag.empty()) continue;
    const std::string flag(option.flag);
    // An on/off option's flag turns it away from its default; a number's flag takes each of its numbers.
    std::vector<std::pair<std::vector<std::string>, int>> lines;
    if (option.IsOnOff()) {
      lines.push_back({{flag}, 1 - option.default_value});
    } else {
      for (const int value : ValuesOf(option)) {
        lines.push_back({{flag, std::to_string(value)}, value});
        lines.push_back({{flag + "=" + std::to_string(value)}, value});
      }
    }
    for (const auto& [arguments, value] : lines) {
      const CommandLine line = ParseCommandLine(arguments);
      ASSERT_EQ(line.action, CommandLine::Action::kPlay) << arguments[0] << ": " << line.error;
      for (std::size_t j = 0; j < kOptionCount; ++j)
        EXPECT_EQ(line.overrides.values[j], j == i ? std::optional<int>(value) : std::nullopt)
            << arguments[0] << " and " << Named(kOptions[j]);
      const SettingsStore store("", Settings{}, line.overrides);
      EXPECT_EQ(ValueOf(option, store.in_force()), value) << arguments[0];
      EXPECT_EQ(store.saved(), Settings{}) << arguments[0];
    }
    if (!option.IsOnOff()) {
      for (const int outside : {option.min - 1, option.max + 1}) {
        const CommandLine line = ParseCommandLine({flag, std::to_string(outside)});
        EXPECT_EQ(line.action, CommandLine::Action::kError) << flag << " " << outside;
        EXPECT_EQ(line.error.rfind(flag + " takes ", 0), 0U) << line.error;
      }
    }
  }
}

std::string ReadText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text of a menu item as a reader sees it: without the "&" that marks its key.
std::string Shown(std::string_view label) {
  std::string shown;
  for (const char c : label)
    if (c != '&') shown += c;
  return shown;
}

// Whether `text` has `flag` as a whole word ("--scale" is not in "--scales").
bool NamesFlag(const std::string& text, std::string_view flag) {
  for (auto at = text.find(flag); at != std::string::npos; at = text.find(flag, at + 1)) {
    const char next = at + flag.size() < text.size() ? text[at + flag.size()] : ' ';
    if (!(next == '-' || (next >= 'a' && next <= 'z'))) return true;
  }
  return false;
}

// The man page and the README are written by hand; these are what they must not lose when an option comes
// or goes.
TEST(OptionsTable, TheManPageTheHelpAndTheReadmeNameEveryFlagAndMenuItem) {
  const std::string man = ReadText(KVZ_MAN_PAGE);
  const std::string readme = ReadText(KVZ_README);
  const std::string help = HelpText("kavolenz");
  const auto options_at = man.find("\n.SH OPTIONS\n");
  ASSERT_NE(options_at, std::string::npos) << KVZ_MAN_PAGE;
  const std::string man_options = man.substr(options_at, man.find("\n.SH ", options_at + 1) - options_at);
  for (const std::string_view flag : FlagNames()) {
    // roff writes each "-" as "\-"; each flag heads an entry of the OPTIONS section.
    std::string roff;
    for (const char c : flag) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_TRUE(man_options.find("\n.TP\n.B " + roff + "\n") != std::string::npos ||
                man_options.find("\n.TP\n.BI " + roff + " \"") != std::string::npos)
        << flag << " has no entry in the man page's OPTIONS";
    EXPECT_NE(help.find("\n  " + std::string(flag) + " "), std::string::npos) << flag << " is not in --help";
  }
  for (const Option& option : kOptions) {
    if (!option.flag.empty()) {
      EXPECT_TRUE(NamesFlag(readme, option.flag)) << option.flag << " in the README";
    }
    if (option.menu_label.empty()) continue;
    // The README's table row: the item, its shortcut and its default.
    const std::string shortcut = option.menu_shortcut.empty() ? " " : " " + std::string(option.menu_shortcut) + " ";
    const std::string row =
        "| " + Shown(option.menu_label) + " |" + shortcut + "| " + (option.default_value != 0 ? "on" : "off") + " |";
    EXPECT_NE(readme.find("\n" + row + "\n"), std::string::npos) << row << " in the README";
    const std::string in_man = option.menu_shortcut.empty()
                                   ? Shown(option.menu_label)
                                   : Shown(option.menu_label) + " (" + std::string(option.menu_shortcut) + ")";
    EXPECT_NE(man.find(in_man), std::string::npos) << in_man << " in the man page";
  }
}

}  // namespace
}  // namespace kvz
