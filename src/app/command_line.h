// The game's command line: the player's options for one run (their flags are in the options' own table),
// the replay's, --help and --version. Each flag is one row of a table, which also writes the help text.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "replay_options.h"
#include "settings.h"

namespace kvz {

struct CommandLine {
  enum class Action { kPlay, kHelp, kVersion, kError };
  Action action = Action::kPlay;
  // Options for this run only.
  SettingsOverrides overrides;
  // "--replay FILE [--speed S]": a recorded game to watch instead of playing.
  std::optional<replay::ReplayOptions> replay;
  // Set with kError: what was wrong, in one line.
  std::string error;
};

// `arguments` are argv[1..]. Accepts "--scale N" and "--scale=N" (and so every option with a value). The first fault
// ends the parsing;
// --help and --version win over any other option that comes before them.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The --help text: usage, options, the controls and where the options are kept.
std::string HelpText(const std::string& program);
// Every flag the command line takes, in the order --help lists them.
std::vector<std::string_view> FlagNames();
// The --version line.
std::string VersionText();

// The exit status of a run that ended with a command-line error.
inline constexpr int kUsageExitStatus = 2;

// Carries out --help, --version or an error (help and version on `out`, the error on `err` with a hint
// at --help) and returns the exit status; empty when the game is to be played.
std::optional<int> RunWithoutWindow(const CommandLine& line, const std::string& program, std::ostream& out,
                                    std::ostream& err);

}  // namespace kvz
