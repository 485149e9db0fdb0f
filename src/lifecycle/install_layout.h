// Where the game's sounds and songs lie, found from where its executable lies, and whether this copy is
// installed (a package or `cmake --install`) or portable (a build tree, an unpacked folder).
#pragma once

#include <string>

namespace kvz {

// The file the install writes into the data folder; its presence is what makes a copy installed.
inline constexpr const char* kInstalledMarker = "installed";

struct GameLayout {
  std::string data_dir;  // the sounds and songs
  bool installed = false;
};

// An installed copy has its data at `program_dir` + "/" + `installed_data` (a relative path such as
// "../share/games/kavolenz", so a relocated install still finds it) holding the marker; any other copy has
// its data beside the executable.
GameLayout FindGameLayout(const std::string& program_dir, const std::string& installed_data);

}  // namespace kvz
