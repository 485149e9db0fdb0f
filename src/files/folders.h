// The folders the game's files live in: the user's XDG folders, and making a folder with its parents.
#pragma once

#include <string>

namespace kvz::files {

// The folder part of `path`: "." for a bare name, "/" for a file at the root.
std::string ParentFolder(const std::string& path);

// The last part of `path`.
std::string FileName(const std::string& path);

// mkdir -p (new folders 0755); false when `folder` is not a folder afterwards.
bool MakeFolders(const std::string& folder);

// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither is an absolute path.
std::string DataHome();

// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither is an absolute path.
std::string ConfigHome();

}  // namespace kvz::files
