// The headless driver: runs the game's rules and lifecycle from a script and prints every event.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "game_state.h"
#include "script_runner.h"

namespace kvz::sim {

using script::kExitEmptyRandomQueue;
using script::kExitMalformedLine;

// Runs `script` with `program_dir` standing in for the program's directory. Events and dumps go to `out`,
// messages to `err`. Returns the process exit status: 0 at the end of the script or after the program
// ended, 2 at a malformed line, 3 at a draw from the empty random queue.
int RunScript(std::istream& script, std::ostream& out, std::ostream& err, const std::string& program_dir);

// The "dump" block: every variable, the pair, then the kinds, locks and marks grids.
void WriteDump(std::ostream& out, const GameState& state, std::int32_t interval);

}  // namespace kvz::sim
