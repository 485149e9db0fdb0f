// Starting a program that outlives the game, its arguments passed byte for byte.
#pragma once

#include <string>
#include <vector>

namespace kvz {

// Starts `arguments[0]` with `arguments` as its argv, in a session of its own and not as our child, so it
// goes on after the game ends and leaves no zombie. A path need not be UTF-8: Qt's own detached start
// would turn such bytes into U+FFFD on the way. False when the program could not be started.
bool StartDetached(const std::vector<std::string>& arguments);
// The same, the program given `environment` ("NAME=value" each) in place of this process's.
bool StartDetached(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);

}  // namespace kvz
