// Watching a recorded game named on the command line: its own window, with the player's sound options and
// size, whose menu steers only the replay. It changes no option, reads no high score and records nothing.
#pragma once

#include <string>

#include "command_line.h"
#include "replay_options.h"
#include "replay_window.h"
#include "window_with_sound.h"

namespace kvz {

// A replay file that was read and checked: what the window plays.
struct CheckedReplay {
  replay::ReplayOptions options;
  std::string script;
};

// Members in the order they must live.
struct ReplayWatch {
  ReplayWatch(int& argc, char** argv, const CommandLine& command_line, CheckedReplay checked);

  // Starts the replay, shows the window and runs until it closes; returns the exit status.
  int Run();

  const CheckedReplay replay;
  WindowWithSound shell;
  ReplayWindow replay_window;
};

// Watches `command_line.replay`: one watch window per replay file, and a file that cannot be played ends the
// program with a message naming the file and line (and a box, if asked). Returns the exit status.
int RunReplayWatch(int& argc, char** argv, const CommandLine& command_line);

}  // namespace kvz
