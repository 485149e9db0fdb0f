// Parsing the command line from a table of options.
#include "command_line.h"

#include <algorithm>
#include <string_view>

namespace kvz {

namespace {

// A flag of the command line's own; the player's options bring theirs from kOptions.
struct OwnFlag {
  std::string_view name;
  // Shown in the help after the name; empty for a flag without a value.
  std::string_view value_name;
  std::string_view help;
  // Applies the flag; returns an error text, or empty.
  std::string (*apply)(CommandLine& line, std::string_view value);
};

// "--speed" may come before "--replay"; a missing file is told once every option is read.
replay::ReplayOptions& Replay(CommandLine& line) {
  // Created on first use by any of the replay flags, so --speed or --refusal-box given before
  // --replay fills the same options; ParseCommandLine refuses them afterwards if no file was ever
  // set.
  if (!line.replay) line.replay.emplace();
  return *line.replay;
}

// An empty value, as from "--replay=", is refused here; a repeated --replay keeps the last file.
std::string ReplayFile(CommandLine& line, std::string_view value) {
  if (value.empty()) return "--replay needs a file name";
  Replay(line).file = std::string(value);
  return {};
}

// replay::ParseSpeed decides which texts and paces are accepted; the text it returns, if not
// empty, becomes the parse's error.
std::string Speed(CommandLine& line, std::string_view value) { return replay::ParseSpeed(value, Replay(line)); }

// An empty value_name makes ParseCommandLine refuse "=value" and read no following argument; a
// non-empty one makes the flag take the text after '=' or else the next argument.
constexpr OwnFlag kOwnFlags[] = {
    {"--replay", "FILE", "watch a recorded game (a .kvz file) in the window instead of playing", ReplayFile},
    {"--speed", "S", "with --replay: S times the game's pace (0.25 to 16), or max", Speed},
    {"--refusal-box", "", "with --replay: tell a file that cannot be watched in a box too",
     [](CommandLine& line, std::string_view) {
       Replay(line).refusal_box = true;
       return std::string();
     }},
    {"--help", "", "show this help and exit",
     [](CommandLine& line, std::string_view) {
       line.action = CommandLine::Action::kHelp;
       return std::string();
     }},
    {"--version", "", "show the version and exit",
     [](CommandLine& line, std::string_view) {
       line.action = CommandLine::Action::kVersion;
       return std::string();
     }},
};

// Every flag the line takes: the player's options' first, then the command line's own, as --help lists them.
// `setting` is the player's option a flag sets, or null for one of the own.
struct Flag {
  std::string_view name;
  std::string_view value_name;
  std::string_view help;
  // When non-null the value goes to SetOption and apply stays null; the command line's own flags
  // leave this null and set apply instead.
  const Option* setting = nullptr;
  std::string (*apply)(CommandLine& line, std::string_view value) = nullptr;
};

// Rebuilt on every call; an option with an empty flag has no command-line form and is left out, an
// on/off option takes no value, and any other shows N.
std::vector<Flag> Flags() {
  std::vector<Flag> flags;
  for (const Option& option : kOptions)
    if (!option.flag.empty()) flags.push_back({option.flag, option.IsOnOff() ? "" : "N", option.flag_help, &option});
  for (const OwnFlag& own : kOwnFlags) flags.push_back({own.name, own.value_name, own.help, nullptr, own.apply});
  return flags;
}

// An on/off option's flag turns it away from its default; a number's reads its value.
std::string SetOption(CommandLine& line, const Option& option, std::string_view value) {
  // The option's position in kOptions is its index in the overrides; this holds because setting
  // always points into kOptions itself.
  std::optional<int>& overridden = line.overrides.values[static_cast<std::size_t>(&option - kOptions)];
  if (option.IsOnOff()) {
    // Giving an on/off flag twice sets the same opposite of its default again and never toggles
    // back: a default of 0 gives 1, any other default gives 0.
    overridden = option.default_value == 0 ? 1 : 0;
    return {};
  }
  // ReadValue decides which text and range are accepted; an empty optional means the value is
  // refused.
  if (const std::optional<int> number = ReadValue(option, value)) {
    overridden = number;
    return {};
  }
  // A refused value gives the flag, RangeText's wording and the text as typed, e.g. --scale with
  // "x" ends in: not "x".
  return std::string(option.flag) + " takes " + RangeText(option) + ", not \"" + std::string(value) + "\"";
}

// Anything read before the error is dropped: the returned line carries only kError and the text.
CommandLine Fail(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  const std::vector<Flag> flags = Flags();
  CommandLine line;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    // Only the first '=' splits, so "--scale=2=3" gives the name --scale and the value "2=3"; with
    // no '=' the name is the whole argument.
    const auto equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const Flag* option = nullptr;
    for (const Flag& candidate : flags)
      if (candidate.name == name) option = &candidate;
    // Arguments that are not flags are refused too: every argument must name a row of the table.
    if (option == nullptr) return Fail("unknown option \"" + std::string(argument) + "\"");
    std::string_view value;
    if (option->value_name.empty()) {
      if (equals != std::string_view::npos) return Fail(std::string(name) + " takes no value");
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (at + 1 < arguments.size()) {
      // The next argument is taken even if it starts with "--", so "--scale --help" reads "--help"
      // as the scale's value.
      value = arguments[++at];
    } else {
      return Fail(std::string(name) + " needs a value (" + std::string(option->value_name) + ")");
    }
    std::string error =
        option->setting != nullptr ? SetOption(line, *option->setting, value) : option->apply(line, value);
    if (!error.empty()) return Fail(std::move(error));
    // Any action other than kPlay ends the parse at once, so arguments after --help or --version
    // are neither read nor checked.
    if (line.action != CommandLine::Action::kPlay) return line;
  }
  // Checked only once the whole line is read, so --speed, --refusal-box and --replay may come in
  // any order; when both came without a file, the --refusal-box message is the one given.
  if (line.replay && line.replay->file.empty())
    return Fail(line.replay->refusal_box ? "--refusal-box needs --replay FILE" : "--speed needs --replay FILE");
  return line;
}

std::string HelpText(const std::string& program) {
  std::string text =
      "Usage: " + program + " [OPTION]...\n" + "A falling-blocks puzzle where gravity turns.\n\nOptions:\n";
  for (const Flag& option : Flags()) {
    std::string left = "  " + std::string(option.name);
    if (!option.value_name.empty()) left += " " + std::string(option.value_name);
    // Pads the name column to 18 characters, or two past a longer one: "  --replay FILE" (15)
    // grows to 18, a 20-character entry to 22.
    left.resize(std::max<std::size_t>(left.size() + 2, 18), ' ');
    text += left + std::string(option.help) + "\n";
  }
  text +=
      "\nControls:\n"
      "  arrow keys, keypad 2 4 6 8   act in their screen direction: along gravity drops the pair,\n"
      "                               against gravity swaps its blocks, across gravity moves it\n"
      "  game pad                     d-pad or left stick as the arrows, START starts or pauses,\n"
      "                               BACK exits, A answers Yes/OK and B No/Cancel in a box\n"
      "  F2, Ctrl+N                   a new game (S T A R T)\n"
      "  P, Pause                     pause or resume (P A U S E)\n"
      "  F1                           How to play, with live demonstrations\n"
      "  Ctrl+Q                       quit, as the window's close box does\n"
      "  right click, Menu, Shift+F10 the options menu\n"
      "  Ctrl+M, Ctrl+E               music, sound effects on or off\n"
      "  Ctrl+B                       the best games and the statistics\n"
      "  F11, Esc                     full screen on, off\n"
      "  in a replay's window         Space pauses, + and - change the pace, Home plays it again,\n"
      "                               Esc, Ctrl+W or Ctrl+Q close it\n"
      "\nThe options are kept in $XDG_CONFIG_HOME/kavolenz/kavolenz.conf (~/.config/kavolenz/);\n"
      "SDL's game-pad mappings are read from gamecontrollerdb.txt in that folder.\n"
      "Every game is kept as a replay in $XDG_DATA_HOME/kavolenz/replays/ (~/.local/share/kavolenz/):\n"
      "last.kvz, the last game, and record.kvz, the game that set the high score.\n"
      "The ten best games and the statistics are kept in $XDG_DATA_HOME/kavolenz/best-games.txt,\n"
      "each game's replay beside the others as replays/best-N.kvz.\n";
  return text;
}

std::vector<std::string_view> FlagNames() {
  std::vector<std::string_view> names;
  // The same order as HelpText, since both walk Flags().
  for (const Flag& flag : Flags()) names.push_back(flag.name);
  return names;
}

std::string VersionText() { return std::string("KavolenZ ") + KVZ_VERSION + "\n"; }

}  // namespace kvz

namespace kvz {

std::optional<int> RunWithoutWindow(const CommandLine& line, const std::string& program, std::ostream& out,
                                    std::ostream& err) {
  // kPlay answers empty so the caller goes on to open a window; every other action prints and
  // gives the exit status.
  switch (line.action) {
    case CommandLine::Action::kPlay: return std::nullopt;
    case CommandLine::Action::kHelp: out << HelpText(program); return 0;
    case CommandLine::Action::kVersion: out << VersionText(); return 0;
    case CommandLine::Action::kError:
      err << program << ": " << line.error << "\nTry '" << program << " --help'.\n";
      return kUsageExitStatus;
  }
  // Reached only by a value outside the four enumerators.
  return kUsageExitStatus;
}

}  // namespace kvz
