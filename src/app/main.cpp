// The game's entry: reads the command line, then either watches a replay or plays. The two runs in
// replay_watch.h and play_game.h are the one place that knows every concrete class, each building its parts
// in the order they must live.
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "play_game.h"
#include "replay_watch.h"
#include "termination_signals.h"

int main(int argc, char* argv[]) {
  // First of all: a termination signal during the start-up ends the program at once, one after it reaches
  // the window closes it cleanly, through the close steps.
  kvz::CatchTerminationSignals();

  const kvz::CommandLine command_line = kvz::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto status = kvz::RunWithoutWindow(command_line, "kavolenz", std::cout, std::cerr)) return *status;
  if (command_line.replay) return kvz::RunReplayWatch(argc, argv, command_line);
  return kvz::RunGame(argc, argv, command_line);
}
